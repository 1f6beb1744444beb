/*
 * Turns raw HTTP outcomes into the values callers see. interpret builds an ApiReply from status,
 * headers and body, reading the JSON envelope's data, error, message and code. displayText then
 * picks the user-facing text from that error, and networkErrorText gives French wording for
 * transport failures that produced no reply at all.
 */
#include "client/core/api_error.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

namespace veltora::core {

QString ApiError::displayText(const QString &fallback) const
{
    // Precedence example: with error "A" and message "B" the result is "A". An HTTP failure with
    // both empty falls to the fallback even when networkMessage is set, because isNetwork() needs
    // status 0.
    if (!error.isEmpty())
        return error;
    if (!message.isEmpty())
        return message;
    if (isNetwork() && !networkMessage.isEmpty())
        return networkMessage;
    return fallback;
}

// The int is cast back to QNetworkReply::NetworkError; any value not listed, including unknown
// numbers, gets the generic default text.
QString networkErrorText(int networkError)
{
    switch (QNetworkReply::NetworkError(networkError)) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("connexion refusée (aucun service n'écoute à cette adresse)");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("connexion fermée par le serveur");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("serveur introuvable (vérifiez l'adresse)");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("délai dépassé");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("requête annulée");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("échec de la connexion sécurisée (certificat refusé)");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return QStringLiteral("réseau indisponible");
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("redirection refusée");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("le proxy refuse la connexion");
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
        return QStringLiteral("adresse ou protocole non pris en charge");
    default:
        return QStringLiteral("erreur réseau");
    }
}

QByteArray ApiReply::header(const QByteArray &name) const
{
    // Returns the first match. An absent header gives an empty array, the same as a header present
    // with an empty value.
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

namespace envelope {

ApiReply interpret(int status, const HeaderList &headers, const QByteArray &body)
{
    ApiReply reply;
    reply.status = status;
    reply.headers = headers;
    reply.body = body;
    // Copied even on success, so the error already carries the status if `ok` turns out false
    // below.
    reply.error.status = status;

    // A body that is empty, not JSON, or a JSON array gives a non-object document; object() is
    // then empty, so every lookup below yields Undefined and `data` stays Undefined.
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const QJsonObject object = doc.object();
    if (doc.isObject()) {
        reply.data = object.value(QStringLiteral("data"));
        const auto text = [&object](const char *key) {
            const QJsonValue v = object.value(QLatin1String(key));
            // A number or null under these keys becomes an empty string, so displayText skips it.
            return v.isString() ? v.toString() : QString();
        };
        reply.error.error = text("error");
        reply.error.message = text("message");
        reply.error.code = text("code");
    }
    const bool statusOk = status >= 200 && status <= 299;
    const QJsonValue success = object.value(QStringLiteral("success"));
    // Only a boolean false vetoes success. Example: 200 with success:false is not ok; 200 with
    // success absent or the string "false" is ok; 404 with success:true is not ok.
    reply.ok = statusOk && !(success.isBool() && !success.toBool());
    return reply;
}

} // namespace envelope
} // namespace veltora::core
