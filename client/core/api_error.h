#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

namespace veltora::core {

// A failed call: either the service answered (status, and the envelope's `error`, `message`,
// `code`), or no answer came (network failure, time limit).
struct ApiError
{
    int status = 0;           // HTTP status; 0 when nothing came back
    QString error;            // envelope `error`, meant for the user
    QString message;          // envelope `message`, used when `error` is absent
    QString code;             // envelope `code`, machine-readable
    QString networkMessage;   // the transport's own message when there was no reply
    bool timedOut = false;

    bool isHttp() const { return status > 0; }
    bool isNetwork() const { return status == 0; }

    // What a view shows: `error`, else `message`, else (for network failures) the transport's
    // message, else the view's own fallback.
    QString displayText(const QString &fallback) const;
};

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// The outcome of one call as its caller sees it.
struct ApiReply
{
    bool ok = false;
    int status = 0;
    HeaderList headers;
    QByteArray body;
    QJsonValue data;          // the envelope's `data` (Undefined when absent)
    ApiError error;           // meaningful when !ok

    QByteArray header(const QByteArray &name) const;
};

// What the user reads when a call got no reply at all: the transport's failure, in French
// (the transport's own messages are English).
QString networkErrorText(int networkError);

namespace envelope {

// Reads a reply body into an ApiReply. Status 2xx with `success:false` is a failure: callers
// that take the payload must never mistake a refusal for a result.
ApiReply interpret(int status, const HeaderList &headers, const QByteArray &body);

} // namespace envelope
} // namespace veltora::core
