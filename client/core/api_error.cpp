#include "client/core/api_error.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace veltora::core {

QString ApiError::displayText(const QString &fallback) const
{
    if (!error.isEmpty())
        return error;
    if (!message.isEmpty())
        return message;
    if (isNetwork() && !networkMessage.isEmpty())
        return networkMessage;
    return fallback;
}

QByteArray ApiReply::header(const QByteArray &name) const
{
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
    reply.error.status = status;

    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const QJsonObject object = doc.object();
    if (doc.isObject()) {
        reply.data = object.value(QStringLiteral("data"));
        const auto text = [&object](const char *key) {
            const QJsonValue v = object.value(QLatin1String(key));
            return v.isString() ? v.toString() : QString();
        };
        reply.error.error = text("error");
        reply.error.message = text("message");
        reply.error.code = text("code");
    }
    const bool statusOk = status >= 200 && status <= 299;
    const QJsonValue success = object.value(QStringLiteral("success"));
    reply.ok = statusOk && !(success.isBool() && !success.toBool());
    return reply;
}

} // namespace envelope
} // namespace veltora::core
