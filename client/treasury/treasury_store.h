#pragma once

#include "client/core/api_client.h"
#include "domain/treasury/money_places.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>

namespace veltora::treasury {

using domain::treasury::PlaceKind;

// A money place as the service keeps it, with its balance.
struct Place
{
    QString id;
    PlaceKind kind = PlaceKind::Banque;
    QString name, label, banque, intitule, numero, operateur, responsable, devise, agenceNom;
    qint64 soldeCents = 0;
    int movementCount = 0;
    QString account, journalCode;
    bool hasStatement = false;
    qint64 statementClosingCents = 0;
    qint64 statementGapCents = 0;
    QString statementDate;

    static Place fromJson(const QJsonObject &o);
};

struct Piece
{
    QString id, name, url;
};

struct Movement
{
    QString id, placeId, date, libelle, ref, status;
    qint64 montantCents = 0;
    QList<Piece> pieces;

    static Movement fromJson(const QJsonObject &o);
};

// The company's money places and their movements, read from the service and written through it:
// a change shows once the service has stored it, and a refused one is reported, never kept.
class TreasuryStore : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const core::ApiReply &)>;

    explicit TreasuryStore(QObject *parent = nullptr, core::ApiClient *client = nullptr);

    const QList<Place> &places() const { return m_places; }
    const Place *place(const QString &id) const;
    QList<Movement> movements(const QString &placeId) const { return m_movements.value(placeId); }
    bool hasLoaded() const { return m_loaded; }
    bool isLoading() const { return m_loading; }
    QString loadError() const { return m_loadError; }
    QDateTime loadedAt() const { return m_loadedAt; }

    void reload(Done done = {});
    // Every page of a place's movements (500 per page).
    void loadMovements(const QString &placeId, Done done = {});

    void createPlace(const QJsonObject &body, Done done);
    void addMovement(const QString &placeId, const QJsonObject &body, Done done);
    void updateMovement(const QString &placeId, const QString &id, const QJsonObject &patch, Done done);
    void removeMovement(const QString &placeId, const QString &id, Done done);
    // Uploads a file and links it to the movement with the ones it already has.
    void attachPiece(const QString &placeId, const Movement &movement, const QString &fileName, const QByteArray &bytes, Done done);
    void detachPiece(const QString &placeId, const Movement &movement, const QString &pieceId, Done done);

    // The service's reading of a statement file (nothing stored).
    void analyseStatement(const QString &placeId, const QString &fileName, const QByteArray &bytes, Done done);
    void confirmImport(const QString &placeId, const QJsonObject &analysis, Done done);

signals:
    void changed();
    void loadingChanged(bool loading);

private:
    core::ApiClient &client() const;
    void afterWrite(const QString &placeId, const core::ApiReply &reply, const Done &done);
    void fetchPage(const QString &placeId, const QString &path, QList<Movement> collected, int generation, Done done);

    core::ApiClient *m_client;
    QList<Place> m_places;
    QHash<QString, QList<Movement>> m_movements;
    QHash<QString, int> m_movementGeneration;
    bool m_loaded = false;
    bool m_loading = false;
    QString m_loadError;
    QDateTime m_loadedAt;
};

} // namespace veltora::treasury
