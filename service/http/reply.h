#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace veltora::service {

// Where a chunked reply's producer writes: `write` appends a piece, `done` ends the reply.
struct DataSink
{
    std::function<bool(const char *data, std::size_t size)> write;
    std::function<void()> done;
};

// What a handler answers. Unless `raw` or `stream` is set, the body is the envelope:
// {"success":true,"data":…} or {"success":false,"error":…,"message":…,"code":…}.
struct Reply
{
    int status = 200;
    bool success = true;
    QJsonValue data = QJsonValue::Undefined;
    // The data already written as JSON text, in place of `data`: for hot replies built without
    // JSON objects (see json_text in streamed_reply.h).
    std::string dataText;
    QString error;
    QString message;
    QString code;
    std::vector<std::pair<std::string, std::string>> headers;

    // A file or other non-JSON body.
    std::optional<QByteArray> raw;
    std::string contentType;
    // A chunked reply, produced after the handler's transaction has ended: a producer must take
    // its own connection from the database if it needs one. Return false to end the reply.
    std::function<bool(std::size_t offset, DataSink &sink)> stream;

    static Reply ok(const QJsonValue &data = QJsonValue::Undefined, int status = 200);
    static Reply created(const QJsonValue &data) { return ok(data, 201); }
    static Reply created(std::string dataText);
    static Reply fail(int status, const QString &error, const QString &code = {}, const QString &message = {});

    Reply &header(std::string name, std::string value)
    {
        headers.emplace_back(std::move(name), std::move(value));
        return *this;
    }
    QByteArray envelope() const;
};

// Thrown by a handler to answer with a failure; the request's transaction is rolled back.
// (A failure returned as a Reply keeps what the handler wrote, e.g. a revoked credential.)
class HttpError : public std::runtime_error
{
public:
    HttpError(int status, QString error, QString code = {}, QString message = {})
        : std::runtime_error(error.toStdString())
        , status(status)
        , error(std::move(error))
        , code(std::move(code))
        , message(std::move(message))
    {
    }
    int status;
    QString error;
    QString code;
    QString message;
};

// The French text of a status when nothing more precise is known.
QString defaultErrorText(int status);

} // namespace veltora::service
