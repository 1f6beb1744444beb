/*
 * Builds an ApiReply for a 2xx body that the caller reads as a stream. It walks only the top-level
 * members with a streaming reader, takes the envelope flag and texts, skips every other value, and
 * keeps the raw bytes in the reply. Other statuses go to the ordinary interpret().
 */
#include "client/core/raw_reply.h"

#include "domain/text/json_stream_reader.h"

namespace veltora::core::envelope {

ApiReply interpretRaw(int status, const HeaderList &headers, const QByteArray &body)
{
    if (status < 200 || status > 299)
        return interpret(status, headers, body);
    ApiReply reply;
    reply.status = status;
    reply.headers = headers;
    reply.body = body;
    reply.error.status = status;
    // This stays false unless `success` is present as a boolean set to false, so a body without
    // that member counts as accepted.
    bool refused = false;
    domain::JsonStreamReader reader(body);
    if (reader.beginObject()) {
        while (reader.nextMember()) {
            const QByteArrayView name = reader.name();
            if (name == "success" && reader.peek() == domain::JsonStreamReader::Kind::Bool) {
                refused = !reader.readBool();
            } else if (name == "error" || name == "message" || name == "code") {
                const bool isText = reader.peek() == domain::JsonStreamReader::Kind::String;
                // A non-string member is stepped over and blanks its field, so the reader stays in
                // step.
                const QString text = isText ? reader.readString() : (reader.skipValue(), QString());
                (name == "error" ? reply.error.error : name == "message" ? reply.error.message : reply.error.code) = text;
            } else {
                reader.skipValue();
            }
        }
    }
    // A body that is no JSON object is left to the caller's reader, which will refuse it.
    reply.ok = !refused;
    return reply;
}

} // namespace veltora::core::envelope
