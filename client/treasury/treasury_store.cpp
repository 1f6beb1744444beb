/*
 * Holds the treasury places and, per place, their movements, loaded from the service and turned
 * into Place and Movement values. reload refreshes the place list. loadMovements follows the paged
 * movement list, and a per-place generation counter drops replies made stale by a newer load. Each
 * write goes through afterWrite, which reloads the places and then that place's movements before
 * calling the caller back with the write's own reply. changed() is emitted after each refresh that
 * finishes.
 */
#include "client/treasury/treasury_store.h"

#include "client/frame/output/attachments_api.h"
#include "domain/money/money.h"

#include <QJsonArray>

namespace veltora::treasury {

Place Place::fromJson(const QJsonObject &o)
{
    Place p;
    p.id = o.value(QStringLiteral("id")).toString();
    // An unknown or missing type is read as a bank.
    p.kind = domain::treasury::kindFromKey(o.value(QStringLiteral("type")).toString()).value_or(PlaceKind::Banque);
    const auto s = [&o](const char *key) { return o.value(QLatin1String(key)).toString(); };
    p.name = s("name");
    p.label = s("label");
    p.banque = s("banque");
    p.intitule = s("intitule");
    p.numero = s("numero");
    p.operateur = s("operateur");
    p.responsable = s("responsable");
    p.devise = s("devise");
    p.agenceNom = s("agenceNom");
    p.soldeCents = domain::toCents(o.value(QStringLiteral("solde")));
    p.movementCount = o.value(QStringLiteral("mouvements")).toInt();
    p.account = s("accountTresorerie");
    p.journalCode = s("journalCode");
    const QJsonObject releve = o.value(QStringLiteral("releve")).toObject();
    // A statement counts as present only when the "releve" object has at least one key.
    p.hasStatement = !releve.isEmpty();
    p.statementClosingCents = domain::toCents(releve.value(QStringLiteral("soldeCloture")));
    p.statementGapCents = domain::toCents(releve.value(QStringLiteral("ecart")));
    p.statementDate = releve.value(QStringLiteral("date")).toString();
    return p;
}

Movement Movement::fromJson(const QJsonObject &o)
{
    Movement m;
    m.id = o.value(QStringLiteral("id")).toString();
    m.placeId = o.value(QStringLiteral("placeId")).toString();
    // Only the date part of the value is kept, so time suffixes never reach the page.
    m.date = o.value(QStringLiteral("date")).toString().left(10);
    m.libelle = o.value(QStringLiteral("libelle")).toString();
    m.ref = o.value(QStringLiteral("ref")).toString();
    m.status = o.value(QStringLiteral("status")).toString();
    m.montantCents = domain::toCents(o.value(QStringLiteral("montant")));
    for (const QJsonValue &v : o.value(QStringLiteral("pieces")).toArray()) {
        const QJsonObject p = v.toObject();
        m.pieces.append({p.value(QStringLiteral("id")).toString(), p.value(QStringLiteral("nom")).toString(),
                         p.value(QStringLiteral("url")).toString()});
    }
    return m;
}

TreasuryStore::TreasuryStore(QObject *parent, core::ApiClient *client)
    : QObject(parent)
    , m_client(client)
{
}

core::ApiClient &TreasuryStore::client() const
{
    // An injected client takes precedence; otherwise the current global client is used.
    return m_client ? *m_client : *core::ApiClient::current();
}

// The pointer points into m_places, which the next successful reload clears, so it must not be
// kept past that.
const Place *TreasuryStore::place(const QString &id) const
{
    for (const Place &p : m_places)
        if (p.id == id)
            return &p;
    return nullptr;
}

void TreasuryStore::reload(Done done)
{
    // loadingChanged(true) is emitted only on the change from idle to loading, not again for
    // overlapping reloads.
    if (!m_loading) {
        m_loading = true;
        emit loadingChanged(true);
    }
    client().get(QStringLiteral("/treasury/accounts"), this, [this, done](const core::ApiReply &r) {
        if (r.ok) {
            m_places.clear();
            for (const QJsonValue &v : r.data.toObject().value(QStringLiteral("items")).toArray())
                m_places.append(Place::fromJson(v.toObject()));
            m_loadedAt = QDateTime::currentDateTime();
            m_loadError.clear();
        } else {
            // On failure the previous places are kept, and only the error text changes.
            m_loadError = r.error.displayText(QStringLiteral("Impossible de charger les comptes de trésorerie"));
        }
        // The store counts as loaded even after a failed first load, so views can show m_loadError
        // instead of waiting.
        m_loaded = true;
        m_loading = false;
        emit loadingChanged(false);
        emit changed();
        if (done)
            done(r);
    });
}

void TreasuryStore::loadMovements(const QString &placeId, Done done)
{
    // Each call takes a new generation for this place. With loads 1 and 2 started for the same
    // place, replies to load 1 are dropped without calling its done.
    const int generation = ++m_movementGeneration[placeId];
    // The place id is percent-encoded, and pages hold up to 500 movements.
    fetchPage(placeId, QStringLiteral("/treasury?placeId=%1&limit=500").arg(QString::fromLatin1(QUrl::toPercentEncoding(placeId))), {},
              generation, std::move(done));
}

void TreasuryStore::fetchPage(const QString &placeId, const QString &path, QList<Movement> collected, int generation, Done done)
{
    client().get(path, this, [this, placeId, collected, generation, done](const core::ApiReply &r) mutable {
        // A superseded load stops here without storing anything or calling done.
        if (generation != m_movementGeneration.value(placeId))
            return;
        if (!r.ok) {
            // On a failed page, the partly collected list is dropped and the place's earlier
            // movements stay.
            if (done)
                done(r);
            return;
        }
        const QJsonObject page = r.data.toObject();
        for (const QJsonValue &v : page.value(QStringLiteral("items")).toArray())
            collected.append(Movement::fromJson(v.toObject()));
        const QString next = page.value(QStringLiteral("next")).toString();
        if (!next.isEmpty()) {
            // The next path from the service is followed as given, with the movements collected so
            // far carried along.
            fetchPage(placeId, next, collected, generation, done);
            return;
        }
        // The list is replaced only once the last page has arrived.
        m_movements.insert(placeId, collected);
        emit changed();
        if (done)
            done(r);
    });
}

void TreasuryStore::afterWrite(const QString &placeId, const core::ApiReply &reply, const Done &done)
{
    if (!reply.ok) {
        if (done)
            done(reply);
        return;
    }
    // The service's balances and lists are read again: what shows is what it stored.
    reload([this, placeId, reply, done](const core::ApiReply &) {
        if (placeId.isEmpty()) {
            if (done)
                done(reply);
            return;
        }
        loadMovements(placeId, [reply, done](const core::ApiReply &) {
            if (done)
                done(reply);
        });
    });
}

void TreasuryStore::createPlace(const QJsonObject &body, Done done)
{
    client().post(QStringLiteral("/treasury/accounts"), body, this,
                  [this, done](const core::ApiReply &r) { afterWrite(QString(), r, done); });
}

void TreasuryStore::addMovement(const QString &placeId, const QJsonObject &body, Done done)
{
    QJsonObject withPlace = body;
    // The given place id overwrites any placeId already in the body.
    withPlace.insert(QStringLiteral("placeId"), placeId);
    client().post(QStringLiteral("/treasury"), withPlace, this, [this, placeId, done](const core::ApiReply &r) { afterWrite(placeId, r, done); });
}

void TreasuryStore::updateMovement(const QString &placeId, const QString &id, const QJsonObject &patch, Done done)
{
    client().patch(QStringLiteral("/treasury/") + id, patch, this, [this, placeId, done](const core::ApiReply &r) { afterWrite(placeId, r, done); });
}

void TreasuryStore::removeMovement(const QString &placeId, const QString &id, Done done)
{
    client().del(QStringLiteral("/treasury/") + id, this, [this, placeId, done](const core::ApiReply &r) { afterWrite(placeId, r, done); });
}

void TreasuryStore::attachPiece(const QString &placeId, const Movement &movement, const QString &fileName, const QByteArray &bytes, Done done)
{
    QJsonArray ids;
    for (const Piece &p : movement.pieces)
        ids.append(p.id);
    const QString movementId = movement.id;
    // The file is uploaded first. The movement is then patched with its existing ids plus the new
    // ones, so earlier pieces are kept.
    client().upload(QStringLiteral("/attachments/upload"), output::AttachmentsApi::uploadForm({{fileName, bytes}}, {}, {}), this,
                    [this, placeId, movementId, ids, done](const core::ApiReply &r) mutable {
                        if (!r.ok) {
                            if (done)
                                done(r);
                            return;
                        }
                        for (const QJsonValue &v : r.data.toArray())
                            ids.append(v.toObject().value(QStringLiteral("id")));
                        updateMovement(placeId, movementId, {{QStringLiteral("attachmentIds"), ids}}, done);
                    });
}

void TreasuryStore::detachPiece(const QString &placeId, const Movement &movement, const QString &pieceId, Done done)
{
    QJsonArray ids;
    // If the piece is not on the movement, the id list is unchanged and the file is still deleted
    // after the patch.
    for (const Piece &p : movement.pieces)
        if (p.id != pieceId)
            ids.append(p.id);
    // The movement lets go of the piece first, so that it never points at a deleted file; the
    // detach is done only once the file is deleted too, and a failed delete reaches the caller.
    updateMovement(placeId, movement.id, {{QStringLiteral("attachmentIds"), ids}}, [this, pieceId, done](const core::ApiReply &r) {
        if (!r.ok) {
            if (done)
                done(r);
            return;
        }
        client().del(QStringLiteral("/attachments/") + pieceId, this, [done](core::ApiReply deleted) {
            if (!deleted.ok)
                deleted.error.error = QStringLiteral("La pièce a été retirée du mouvement, mais son fichier n'a pas pu être supprimé : %1")
                                          .arg(deleted.error.displayText(QStringLiteral("erreur inconnue")));
            if (done)
                done(deleted);
        });
    });
}

void TreasuryStore::analyseStatement(const QString &placeId, const QString &fileName, const QByteArray &bytes, Done done)
{
    QList<core::FormPart> form{core::FormPart::file(QStringLiteral("file"), fileName, bytes, QStringLiteral("application/octet-stream"))};
    // The place id goes before the file part when given; without it, only the file is sent.
    if (!placeId.isEmpty())
        form.prepend(core::FormPart::field(QStringLiteral("placeId"), placeId));
    // The reply is passed straight through, with no reload, because nothing is recorded yet.
    client().upload(QStringLiteral("/bank/import/upload"), form, this, std::move(done));
}

void TreasuryStore::confirmImport(const QString &placeId, const QJsonObject &analysis, Done done)
{
    // Only the transactions, plus closingBalance and periodEnd when present, go back to the
    // service. The other analysis keys are display-only.
    QJsonObject body{{QStringLiteral("placeId"), placeId}, {QStringLiteral("transactions"), analysis.value(QStringLiteral("transactions"))}};
    for (const char *key : {"closingBalance", "periodEnd"})
        if (analysis.contains(QLatin1String(key)))
            body.insert(QLatin1String(key), analysis.value(QLatin1String(key)));
    client().post(QStringLiteral("/bank/import/confirm"), body, this, [this, placeId, done](const core::ApiReply &r) { afterWrite(placeId, r, done); });
}

} // namespace veltora::treasury

#include "moc_treasury_store.cpp"
