/*
 * Builds the Reply values handlers return and turns a non-streamed, non-raw reply into the JSON
 * envelope the server sends: success, data, and for failures error, message and code. A reply made
 * by created() carries its data as ready-made JSON text, which envelope splices in without
 * re-parsing.
 */
#include "service/http/reply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace veltora::service {

Reply Reply::ok(const QJsonValue &data, int status)
{
    Reply r;
    r.status = status;
    r.data = data;
    return r;
}

Reply Reply::created(std::string dataText)
{
    Reply r;
    r.status = 201;
    r.dataText = std::move(dataText);
    return r;
}

Reply Reply::fail(int status, const QString &error, const QString &code, const QString &message)
{
    Reply r;
    r.status = status;
    r.success = false;
    r.error = error;
    r.code = code;
    r.message = message;
    return r;
}

QByteArray Reply::envelope() const
{
    // Splices the text in directly. For example, dataText [1,2] gives
    // {"data":[1,2],"success":true}, the key order QJsonObject's sorted output would give.
    if (success && !dataText.empty()) {
        // The keys in the order the object form writes them.
        QByteArray out;
        out.reserve(qsizetype(dataText.size()) + 24);
        out.append("{\"data\":").append(dataText.data(), qsizetype(dataText.size())).append(",\"success\":true}");
        return out;
    }
    QJsonObject o;
    o.insert(QStringLiteral("success"), success);
    // Undefined data is left out of the envelope, while null is written.
    if (!data.isUndefined())
        o.insert(QStringLiteral("data"), data);
    if (!success) {
        // An empty error falls back to the status text.
        o.insert(QStringLiteral("error"), error.isEmpty() ? defaultErrorText(status) : error);
        if (!message.isEmpty())
            o.insert(QStringLiteral("message"), message);
        if (!code.isEmpty())
            o.insert(QStringLiteral("code"), code);
    }
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QString defaultErrorText(int status)
{
    switch (status) {
    case 400: return QStringLiteral("Requête invalide.");
    case 401: return QStringLiteral("Authentification requise.");
    case 403: return QStringLiteral("Accès refusé.");
    case 404: return QStringLiteral("Ressource introuvable.");
    case 405: return QStringLiteral("Méthode non autorisée.");
    case 409: return QStringLiteral("Conflit avec l'état actuel de la ressource.");
    case 413: return QStringLiteral("Requête trop volumineuse.");
    case 414: return QStringLiteral("Adresse trop longue.");
    case 415: return QStringLiteral("Type de contenu non pris en charge.");
    case 422: return QStringLiteral("Données invalides.");
    case 429: return QStringLiteral("Trop de requêtes. Réessayez plus tard.");
    default: break;
    }
    // Unlisted statuses of 500 and above, such as 502, get the internal-error text; others, such
    // as 418, get "Erreur.".
    return status >= 500 ? QStringLiteral("Erreur interne du serveur.") : QStringLiteral("Erreur.");
}

} // namespace veltora::service
