// /settings/company and /settings/agences: the company record and its agencies, always those of
// the token's company.
#include "domain/country/country_profile.h"
#include "domain/money/money.h"
#include "domain/text/typed_text.h"
#include "service/registry.h"
#include "service/storage/database.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUuid>
#include <cmath>

namespace veltora::service {

namespace {

// Decides how storedValue checks a field and how companyRecord renders it. Money is stored in
// cents and shown as an amount; the other kinds pass through as stored.
enum class Kind { Text, LongText, Choice, Colour, Money, Days, Percent, AccountLength };

// Ties a request JSON key to its company_profiles column. updateCompany pastes the column into SQL
// text, so columns must come only from profileFields.
struct Field
{
    const char *json;
    const char *column;
    Kind kind;
    // Accepted values for Choice fields, compared exactly after normalization and trimming; empty
    // for the other kinds.
    QStringList choices = {};
};

// The writable fields of the company record. `name` lives on the companies row; the country is
// fixed at registration and is not among them.
const QList<Field> &profileFields()
{
    // A function-local static, built on the first call and only read afterwards. updateCompany
    // writes the fields in this order.
    static const QList<Field> fields = {
        {"legalForm", "legal_form", Kind::Choice,
         {"SARL", "SA", "SAS", "SNC", "GIE", "EI", "EURL", "SCP", "Coopérative", "Autre"}},
        {"siren", "siren", Kind::Text},
        {"siret", "siret", Kind::Text},
        {"naf", "naf", Kind::Text},
        {"vatNumber", "vat_number", Kind::Text},
        {"capital", "capital_cents", Kind::Money},
        {"address", "address", Kind::Text},
        {"postalCode", "postal_code", Kind::Text},
        {"city", "city", Kind::Text},
        {"phone", "phone", Kind::Text},
        {"contactEmail", "contact_email", Kind::Text},
        {"website", "website", Kind::Text},
        {"primaryColor", "primary_color", Kind::Colour},
        {"secondaryColor", "secondary_color", Kind::Colour},
        {"font", "font", Kind::Choice, {"Arial", "Helvetica", "Times New Roman", "Georgia", "Courier New"}},
        {"invoiceMentions", "invoice_mentions", Kind::LongText},
        {"paymentTerms", "payment_terms", Kind::Days},
        {"lateInterestRate", "late_interest_rate", Kind::Percent},
        {"discountRate", "discount_rate", Kind::Percent},
        {"locale", "locale", Kind::Text},
        {"timezone", "timezone", Kind::Text},
        {"accountingZone", "accounting_zone", Kind::Choice, {"OHADA", "FRANCE", "IFRS"}},
        {"accountNumberLength", "account_number_length", Kind::AccountLength},
    };
    return fields;
}

// Every validation failure here becomes a 400 with code VALIDATION_ERROR and a French message
// naming the field; callers throw the result.
HttpError invalid(const QString &field, const QString &why)
{
    return HttpError(400, QStringLiteral("Valeur invalide pour « %1 » : %2").arg(field, why), QStringLiteral("VALIDATION_ERROR"));
}

// A single-line text of the body in its kept form (NFC, trimmed); empty when absent or null.
QString singleLine(const QJsonObject &body, const char *key)
{
    const QJsonValue v = body.value(QLatin1String(key));
    // An absent key and a null key both give an empty string, so callers cannot tell them apart.
    if (v.isNull() || v.isUndefined())
        return {};
    if (!v.isString())
        throw invalid(QString::fromLatin1(key), QStringLiteral("texte attendu."));
    // The raw text is checked before it is normalized, so a rejected text never reaches the
    // normalized form.
    if (const QString why = domain::typed_text::problem(v.toString(), domain::typed_text::Kind::SingleLine); !why.isEmpty())
        throw invalid(QString::fromLatin1(key), why);
    return domain::typed_text::normalized(v.toString(), domain::typed_text::Kind::SingleLine);
}

// An agency code in its kept form: single line, folded (NFKC) and upper-cased.
QString agencyCode(const QJsonObject &body)
{
    // An absent or null code gives an empty string here, which createAgence and updateAgence both
    // refuse.
    return domain::typed_text::normalizedCode(singleLine(body, "code")).toUpper();
}

// The value to store for one field of the body (an invalid QVariant stores NULL).
QVariant storedValue(const Field &f, const QJsonValue &v)
{
    const QString name = QString::fromLatin1(f.json);
    // Null and blank strings clear the column for every kind, before any type check. So "  " sent
    // for a Days field stores NULL instead of raising an error.
    if (v.isNull() || (v.isString() && v.toString().trimmed().isEmpty()))
        return QVariant();
    switch (f.kind) {
    case Kind::Text:
    case Kind::LongText:
    case Kind::Choice:
    case Kind::Colour: {
        if (!v.isString())
            throw invalid(name, QStringLiteral("texte attendu."));
        // Only LongText may span several lines; Choice and Colour are checked as single lines.
        const auto kind = f.kind == Kind::LongText ? domain::typed_text::Kind::MultiLine : domain::typed_text::Kind::SingleLine;
        if (const QString why = domain::typed_text::problem(v.toString(), kind); !why.isEmpty())
            throw invalid(name, why);
        const QString text = domain::typed_text::normalized(v.toString(), kind).trimmed();
        // A text that trims to nothing after normalization also clears the column.
        if (text.isEmpty())
            return QVariant();
        // Lengths count UTF-16 units: at most 4000 for LongText and 300 for the rest.
        if (text.size() > (f.kind == Kind::LongText ? 4000 : 300))
            throw invalid(name, QStringLiteral("texte trop long."));
        if (f.kind == Kind::Choice && !f.choices.contains(text))
            throw invalid(name, QStringLiteral("valeur non reconnue."));
        // Compiled once and shared by every call.
        static const QRegularExpression colour(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
        if (f.kind == Kind::Colour && !colour.match(text).hasMatch())
            throw invalid(name, QStringLiteral("couleur attendue au format #RRGGBB."));
        return text;
    }
    case Kind::Money: {
        if (!v.isDouble() && !v.isString())
            throw invalid(name, QStringLiteral("montant attendu."));
        // Beyond 2^53 cents a double no longer holds every cent: refused, never clamped.
        constexpr double kLargest = 9007199254740991.0 / 100.0;
        // This check runs before toCents, so NaN, infinities and values such as 1e15 are refused
        // instead of converted. The largest accepted value is 90071992547409.91.
        if (v.isDouble() && !(std::isfinite(v.toDouble()) && std::fabs(v.toDouble()) <= kLargest))
            throw invalid(name, QStringLiteral("montant trop grand."));
        // Numbers go through toCents and strings through parseUserAmount, which may yield no
        // value. Either way the result must be zero or more.
        const std::optional<qint64> cents = v.isDouble() ? std::optional<qint64>(domain::toCents(v.toDouble()))
                                                         : domain::parseUserAmount(v.toString());
        if (!cents || *cents < 0)
            throw invalid(name, QStringLiteral("montant positif ou nul attendu."));
        return *cents;
    }
    case Kind::Days:
    case Kind::AccountLength: {
        bool ok = v.isDouble();
        const double d = v.isString() ? v.toString().trimmed().toDouble(&ok) : v.toDouble();
        if (!ok || !std::isfinite(d) || d != std::floor(d))
            throw invalid(name, QStringLiteral("nombre entier attendu."));
        if (f.kind == Kind::Days && (d < 0 || d > 3650))
            throw invalid(name, QStringLiteral("nombre de jours entre 0 et 3650 attendu."));
        if (f.kind == Kind::AccountLength && (d < 3 || d > 9))
            throw invalid(name, QStringLiteral("entre 3 et 9 chiffres."));
        return qint64(d);
    }
    case Kind::Percent: {
        bool ok = v.isDouble();
        // A string may use a decimal comma, so "12,5" becomes 12.5. The value is stored as a
        // double without rounding.
        const double d = v.isString() ? v.toString().trimmed().replace(u',', u'.').toDouble(&ok) : v.toDouble();
        if (!ok || !std::isfinite(d) || d < 0 || d > 100)
            throw invalid(name, QStringLiteral("pourcentage entre 0 et 100 attendu."));
        return d;
    }
    }
    return QVariant();
}

// Any zone other than OHADA and FRANCE, including an empty one, maps to IFRS.
QString planOfZone(const QString &zone)
{
    if (zone == QLatin1String("OHADA"))
        return QStringLiteral("SYSCOHADA Révisé 2017");
    if (zone == QLatin1String("FRANCE"))
        return QStringLiteral("PCG");
    return QStringLiteral("IFRS");
}

// Merges the companies row with the profile row. While no profile row exists, every profile field
// is null.
QJsonObject companyRecord(Connection &db, const QString &companyId)
{
    const auto company = db.selectOne("SELECT id, name, country, currency, veltora_number, created_at FROM companies WHERE id = ?",
                                      {companyId});
    if (!company)
        throw HttpError(404, QStringLiteral("Entreprise introuvable."), QStringLiteral("NOT_FOUND"));
    QJsonObject out{
        {QStringLiteral("id"), company->value(QStringLiteral("id")).toString()},
        {QStringLiteral("name"), company->value(QStringLiteral("name")).toString()},
        {QStringLiteral("country"), company->value(QStringLiteral("country")).toString()},
        {QStringLiteral("currency"), company->value(QStringLiteral("currency")).toString()},
        {QStringLiteral("veltoraNumber"), QJsonValue::fromVariant(company->value(QStringLiteral("veltora_number")))},
        {QStringLiteral("createdAt"), company->value(QStringLiteral("created_at")).toString()},
    };
    // SELECT * lets each Field find its column by name.
    const auto profile = db.selectOne("SELECT * FROM company_profiles WHERE company_id = ?", {companyId});
    for (const Field &f : profileFields()) {
        const QVariant v = profile ? profile->value(QString::fromLatin1(f.column)) : QVariant();
        QJsonValue value = QJsonValue::Null;
        if (v.isValid() && !v.isNull())
            value = f.kind == Kind::Money ? QJsonValue(domain::centsToAmount(v.toLongLong())) : QJsonValue::fromVariant(v);
        out.insert(QString::fromLatin1(f.json), value);
    }
    // The framework follows the country until the accounting settings change it; the chart follows the framework.
    if (out.value(QStringLiteral("accountingZone")).isNull())
        out.insert(QStringLiteral("accountingZone"),
                   domain::accountingZoneKey(domain::countryProfile(out.value(QStringLiteral("country")).toString()).accountingZone));
    // accountingPlan is never stored; it is always derived from the zone, whether that zone was
    // stored or taken from the country.
    out.insert(QStringLiteral("accountingPlan"), planOfZone(out.value(QStringLiteral("accountingZone")).toString()));
    return out;
}

Reply getCompany(Context &c)
{
    return Reply::ok(companyRecord(c.db(), c.companyId()));
}

// Only keys present in the body are touched, and a present null or blank value clears its column.
// The name is written first, then each profile field in its own UPDATE.
Reply updateCompany(Context &c)
{
    const QString companyId = c.companyId();
    const QJsonObject body = c.jsonObject();
    companyRecord(c.db(), companyId); // 404 before anything is written

    if (body.contains(QStringLiteral("name"))) {
        const QString name = singleLine(body, "name");
        // A present null name becomes empty and is refused, so the name can never be cleared.
        if (name.isEmpty() || name.size() > 300)
            throw invalid(QStringLiteral("name"), QStringLiteral("le nom de l'entreprise est requis."));
        c.db().execute("UPDATE companies SET name = ? WHERE id = ?", {name, companyId});
    }
    // Makes sure the profile row exists so the per-field UPDATEs have a row to change. A repeat
    // call leaves the existing row untouched.
    c.db().execute("INSERT OR IGNORE INTO company_profiles (company_id) VALUES (?)", {companyId});
    for (const Field &f : profileFields()) {
        const QString key = QString::fromLatin1(f.json);
        if (!body.contains(key))
            continue;
        const QVariant value = storedValue(f, body.value(key));
        // Column names come from the fixed table above, never from the request.
        const QByteArray sql = QByteArray("UPDATE company_profiles SET ") + f.column + " = ?, updated_at = strftime('%Y-%m-%dT%H:%M:%SZ','now') WHERE company_id = ?";
        c.db().execute(sql.constData(), {value, companyId});
    }
    // Read again so the reply shows the stored, normalized values and the derived zone and plan.
    return Reply::ok(companyRecord(c.db(), companyId));
}

// ---- agencies ----

QJsonObject agenceRecord(const QVariantMap &row)
{
    // Nullable columns become JSON null instead of an empty string.
    const auto text = [&](const char *column) {
        const QVariant v = row.value(QString::fromLatin1(column));
        return v.isValid() && !v.isNull() ? QJsonValue(v.toString()) : QJsonValue(QJsonValue::Null);
    };
    // _count.members comes from the subquery in kAgenceSelect; a row without that column gives 0.
    return {
        {QStringLiteral("id"), row.value(QStringLiteral("id")).toString()},
        {QStringLiteral("code"), row.value(QStringLiteral("code")).toString()},
        {QStringLiteral("nom"), row.value(QStringLiteral("nom")).toString()},
        {QStringLiteral("adresse"), text("adresse")},
        {QStringLiteral("ville"), text("ville")},
        {QStringLiteral("telephone"), text("telephone")},
        {QStringLiteral("email"), text("email")},
        {QStringLiteral("isActive"), row.value(QStringLiteral("is_active")).toLongLong() != 0},
        {QStringLiteral("isSiege"), row.value(QStringLiteral("is_siege")).toLongLong() != 0},
        {QStringLiteral("createdAt"), row.value(QStringLiteral("created_at")).toString()},
        {QStringLiteral("_count"), QJsonObject{{QStringLiteral("members"), row.value(QStringLiteral("members")).toLongLong()}}},
    };
}

// Every agency query starts here, scoped to one company. Callers append their own extra condition
// or ordering.
const char *kAgenceSelect =
    "SELECT a.*, (SELECT COUNT(*) FROM agence_members m WHERE m.agence_id = a.id) AS members"
    " FROM agences a WHERE a.company_id = ?";

// A missing id and an agency of another company give the same 404.
QVariantMap agenceRow(Connection &db, const QString &companyId, const QString &id)
{
    const QByteArray sql = QByteArray(kAgenceSelect) + " AND a.id = ?";
    const auto row = db.selectOne(sql.constData(), {companyId, id});
    if (!row)
        throw HttpError(404, QStringLiteral("Agence introuvable."), QStringLiteral("NOT_FOUND"));
    return *row;
}

// Absent, null, or blank after trimming all store NULL. A text longer than maxLength is refused.
QVariant optionalText(const QJsonObject &body, const char *key, int maxLength = 300)
{
    const QJsonValue v = body.value(QLatin1String(key));
    if (v.isNull() || v.isUndefined())
        return QVariant();
    const QString text = singleLine(body, key);
    if (text.size() > maxLength)
        throw invalid(QString::fromLatin1(key), QStringLiteral("texte trop long."));
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// An absent or null key keeps the fallback. Only JSON booleans are accepted, so 1 or "true" is
// refused.
bool flag(const QJsonObject &body, const char *key, bool fallback)
{
    const QJsonValue v = body.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (!v.isBool())
        throw invalid(QString::fromLatin1(key), QStringLiteral("vrai ou faux attendu."));
    return v.toBool();
}

// exceptId lets an agency keep its own code on update. createAgence passes an empty id, which no
// stored UUID equals. The 409 comes before the UNIQUE (company_id, code) constraint would fail the
// write.
void checkCodeFree(Connection &db, const QString &companyId, const QString &code, const QString &exceptId)
{
    if (db.selectOne("SELECT 1 FROM agences WHERE company_id = ? AND code = ? AND id <> ?", {companyId, code, exceptId}))
        throw HttpError(409, QStringLiteral("Une agence porte déjà le code %1.").arg(code), QStringLiteral("AGENCE_CODE_EXISTS"));
}

// One head office: marking an agency as such takes the mark from the others.
void takeHeadOffice(Connection &db, const QString &companyId, const QString &id)
{
    // Runs after the agency's own row is written, and clears is_siege on every other agency of the
    // company.
    db.execute("UPDATE agences SET is_siege = 0 WHERE company_id = ? AND id <> ?", {companyId, id});
}

Reply listAgences(Context &c)
{
    QJsonArray out;
    // Head office first, then names case-insensitively, then creation time for equal names.
    const QByteArray sql = QByteArray(kAgenceSelect) + " ORDER BY a.is_siege DESC, a.nom COLLATE NOCASE, a.created_at";
    for (const QVariantMap &row : c.db().select(sql.constData(), {c.companyId()}))
        out.append(agenceRecord(row));
    return Reply::ok(out);
}

// Every check runs before anything is written, including the optional texts and flags, which are
// evaluated as insert arguments. Only the head-office transfer follows the insert.
Reply createAgence(Context &c)
{
    const QString companyId = c.companyId();
    const QJsonObject body = c.jsonObject();
    const QString code = agencyCode(body);
    const QString nom = singleLine(body, "nom");
    if (code.isEmpty())
        throw HttpError(400, QStringLiteral("Le code est requis"), QStringLiteral("VALIDATION_ERROR"));
    if (nom.isEmpty())
        throw HttpError(400, QStringLiteral("Le nom est requis"), QStringLiteral("VALIDATION_ERROR"));
    // The code is limited to 20 units and the name to 300. When both are too long, the code is
    // reported.
    if (code.size() > 20 || nom.size() > 300)
        throw invalid(code.size() > 20 ? QStringLiteral("code") : QStringLiteral("nom"), QStringLiteral("texte trop long."));
    checkCodeFree(c.db(), companyId, code, {});
    // Ids are random UUIDs without braces.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const bool siege = flag(body, "isSiege", false);
    c.db().execute("INSERT INTO agences (id, company_id, code, nom, adresse, ville, telephone, email, is_active, is_siege)"
                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {id, companyId, code, nom, optionalText(body, "adresse"), optionalText(body, "ville"),
                    optionalText(body, "telephone"), optionalText(body, "email"), flag(body, "isActive", true) ? 1 : 0,
                    siege ? 1 : 0});
    if (siege)
        takeHeadOffice(c.db(), companyId, id);
    // Re-reads the row to include created_at and the member count.
    return Reply::created(agenceRecord(agenceRow(c.db(), companyId, id)));
}

// Starts from the current row, replaces only what the body names, then writes every column in one
// UPDATE.
Reply updateAgence(Context &c)
{
    const QString companyId = c.companyId();
    const QString id = c.param(QStringLiteral("id"));
    const QVariantMap current = agenceRow(c.db(), companyId, id);
    const QJsonObject body = c.jsonObject();
    QString code = current.value(QStringLiteral("code")).toString();
    QString nom = current.value(QStringLiteral("nom")).toString();
    if (body.contains(QStringLiteral("code"))) {
        code = agencyCode(body);
        if (code.isEmpty())
            throw HttpError(400, QStringLiteral("Le code est requis"), QStringLiteral("VALIDATION_ERROR"));
        if (code.size() > 20)
            throw invalid(QStringLiteral("code"), QStringLiteral("texte trop long."));
        // Checked only when the body carries a code; the agency's own row is excluded.
        checkCodeFree(c.db(), companyId, code, id);
    }
    if (body.contains(QStringLiteral("nom"))) {
        nom = singleLine(body, "nom");
        if (nom.isEmpty())
            throw HttpError(400, QStringLiteral("Le nom est requis"), QStringLiteral("VALIDATION_ERROR"));
    }
    // Present keys go through optionalText, so null clears them; absent keys keep the stored
    // value.
    const auto keep = [&](const char *key) {
        return body.contains(QLatin1String(key)) ? optionalText(body, key) : current.value(QString::fromLatin1(key));
    };
    // Sending isSiege false removes the mark without giving it to another agency, so a company may
    // end up with no head office.
    const bool siege = flag(body, "isSiege", current.value(QStringLiteral("is_siege")).toLongLong() != 0);
    const bool active = flag(body, "isActive", current.value(QStringLiteral("is_active")).toLongLong() != 0);
    c.db().execute("UPDATE agences SET code = ?, nom = ?, adresse = ?, ville = ?, telephone = ?, email = ?, is_active = ?, is_siege = ?"
                   " WHERE id = ? AND company_id = ?",
                   {code, nom, keep("adresse"), keep("ville"), keep("telephone"), keep("email"), active ? 1 : 0, siege ? 1 : 0,
                    id, companyId});
    // Runs again even if the agency already was head office; it only clears the others.
    if (siege)
        takeHeadOffice(c.db(), companyId, id);
    return Reply::ok(agenceRecord(agenceRow(c.db(), companyId, id)));
}

Reply deleteAgence(Context &c)
{
    const QString companyId = c.companyId();
    const QString id = c.param(QStringLiteral("id"));
    const QVariantMap row = agenceRow(c.db(), companyId, id);
    // Deletion is refused while members are attached, even though the schema would cascade them.
    // This way members are never removed as a side effect.
    const qint64 members = row.value(QStringLiteral("members")).toLongLong();
    if (members > 0)
        throw HttpError(409, QStringLiteral("%1 membre(s) rattaché(s) — vous devez les retirer d'abord.").arg(members),
                        QStringLiteral("AGENCE_HAS_MEMBERS"));
    c.db().execute("DELETE FROM agences WHERE id = ? AND company_id = ?", {id, companyId});
    return Reply::ok(QJsonObject{{QStringLiteral("id"), id}});
}

} // namespace

// Adds the settings schema as version 1 under its own migration name, then routes the six
// handlers.
void register_settings(Registry &registry)
{
    // company_profiles keeps at most one row per company through its primary key. agences enforces
    // unique codes per company, which checkCodeFree reports first as a 409.
    registry.migrations.add(QStringLiteral("settings"), 1, R"sql(
CREATE TABLE company_profiles (
  company_id TEXT PRIMARY KEY REFERENCES companies(id) ON DELETE CASCADE,
  legal_form TEXT, siren TEXT, siret TEXT, naf TEXT, vat_number TEXT,
  capital_cents INTEGER,
  address TEXT, postal_code TEXT, city TEXT, phone TEXT, contact_email TEXT, website TEXT,
  primary_color TEXT, secondary_color TEXT, font TEXT, invoice_mentions TEXT,
  payment_terms INTEGER, late_interest_rate REAL, discount_rate REAL,
  locale TEXT, timezone TEXT, accounting_zone TEXT, account_number_length INTEGER,
  updated_at TEXT
);
CREATE TABLE agences (
  id TEXT PRIMARY KEY,
  company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
  code TEXT NOT NULL,
  nom TEXT NOT NULL,
  adresse TEXT, ville TEXT, telephone TEXT, email TEXT,
  is_active INTEGER NOT NULL DEFAULT 1,
  is_siege INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  UNIQUE (company_id, code)
);
CREATE TABLE agence_members (
  agence_id TEXT NOT NULL REFERENCES agences(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  PRIMARY KEY (agence_id, user_id)
);
CREATE INDEX agences_company ON agences(company_id);
)sql");

    // Handlers read the {id} segment through c.param("id").
    Router &r = registry.router;
    r.get(QStringLiteral("/settings/company"), getCompany);
    r.put(QStringLiteral("/settings/company"), updateCompany);
    r.get(QStringLiteral("/settings/agences"), listAgences);
    r.post(QStringLiteral("/settings/agences"), createAgence);
    r.put(QStringLiteral("/settings/agences/{id}"), updateAgence);
    r.del(QStringLiteral("/settings/agences/{id}"), deleteAgence);
}

} // namespace veltora::service
