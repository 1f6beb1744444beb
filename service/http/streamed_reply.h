#pragma once

#include "service/http/reply.h"

#include <functional>
#include <memory>
#include <string>

namespace veltora::service {

class Connection;
class Database;

// A large reply written in pieces as the socket takes them, so the service never holds it
// whole. The producer runs after the handler has returned, on a connection of its own inside
// one read transaction (one snapshot from the first piece to the last). Each call appends a
// piece of roughly `chunk` bytes to `out` and returns false once the reply is complete; a
// throw cuts the reply short (the client sees a broken transfer, never a whole-looking one).
class ChunkProducer
{
public:
    // The size of the pieces the producers append (about; a row is never split).
    static constexpr std::size_t kChunk = 64 * 1024;

    virtual ~ChunkProducer() = default;
    virtual bool next(Connection &db, std::string &out) = 0;
};

Reply streamedReply(Database &database, std::string contentType, std::unique_ptr<ChunkProducer> producer);

// JSON text pieces for producers that write JSON by hand.
namespace json_text {
void appendString(std::string &out, const QString &text);   // quoted and escaped
void appendString(std::string &out, const char *utf8, int size); // quoted and escaped, from SQLite text
void appendCents(std::string &out, qint64 cents);             // a JSON number in currency units, exact
} // namespace json_text

} // namespace veltora::service
