/*
 * Turns a ChunkProducer into a Reply whose `stream` callback pulls one piece per call, and
 * supplies helpers that write JSON strings and currency amounts as text. The callback captures its
 * state through a shared_ptr, so the state outlives the handler. On the first call the state takes
 * a database lease and opens a deferred transaction on that lease's connection; every later piece
 * reads inside that one transaction. The statements, the transaction and the lease are released
 * when the producer reports the end, or else when the last copy of the callback is destroyed.
 */
#include "service/http/streamed_reply.h"

#include "service/storage/database.h"

#include <optional>

namespace veltora::service {

namespace {

// Destroyed in reverse order: the producer's statements, then the transaction, then the lease.
struct StreamState
{
    // A reference: the Database must outlive the Reply and every copy of its stream callback.
    Database &database;
    // Empty until the first piece is asked for, because the reply is produced after the handler's
    // own transaction has ended.
    std::optional<Database::Lease> lease;
    std::optional<Transaction> tx;
    std::unique_ptr<ChunkProducer> producer;
    bool started = false;

    StreamState(Database &db, std::unique_ptr<ChunkProducer> p)
        : database(db)
        , producer(std::move(p))
    {
    }
    // The resets keep the order producer, transaction, lease: the transaction runs on the leased
    // connection, so the lease must go last.
    ~StreamState()
    {
        producer.reset();
        tx.reset();
        lease.reset();
    }
};

} // namespace

Reply streamedReply(Database &database, std::string contentType, std::unique_ptr<ChunkProducer> producer)
{
    // Copies of the std::function share this one state. If the transfer is abandoned, the
    // destructor still closes everything when the last copy goes.
    auto state = std::make_shared<StreamState>(database, std::move(producer));
    Reply r;
    r.contentType = std::move(contentType);
    // The offset is not used: each call simply continues where the producer stopped.
    r.stream = [state](std::size_t, DataSink &sink) {
        // `started` makes sure the lease and the transaction are opened exactly once, on the first
        // call.
        if (!state->started) {
            state->started = true;
            state->lease.emplace(state->database.acquire());
            // `**state->lease` dereferences the optional and then the lease to reach the
            // Connection the transaction binds to.
            state->tx.emplace(**state->lease, Transaction::Mode::Deferred);
        }
        std::string out;
        // If `next` throws, the exception leaves the callback with the state still open; the
        // state's destructor then does the cleanup.
        const bool more = state->producer->next(**state->lease, out);
        // An empty piece is not written, for example when the last call only reports the end.
        if (!out.empty())
            sink.write(out.data(), out.size());
        if (!more) {
            // Everything is released before `done`, so the connection goes back to the database
            // before the reply is closed.
            state->producer.reset();
            state->tx.reset();
            state->lease.reset();
            sink.done();
        }
        return more;
    };
    return r;
}

namespace json_text {

namespace {
void appendEscaped(std::string &out, const char *s, std::size_t n)
{
    static const char hex[] = "0123456789abcdef";
    out.push_back('"');
    for (std::size_t i = 0; i < n; ++i) {
        // Reading the byte as unsigned keeps UTF-8 bytes of 0x80 and above out of the `< 0x20`
        // branch, so they are copied unchanged.
        const unsigned char ch = static_cast<unsigned char>(s[i]);
        switch (ch) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (ch < 0x20) {
                out += "\\u00";
                out.push_back(hex[ch >> 4]);
                out.push_back(hex[ch & 15]);
            } else {
                out.push_back(char(ch));
            }
        }
    }
    out.push_back('"');
}
} // namespace

void appendString(std::string &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    appendEscaped(out, utf8.constData(), std::size_t(utf8.size()));
}

void appendString(std::string &out, const char *utf8, int size)
{
    // A null pointer gives the empty JSON string "", whatever `size` says.
    appendEscaped(out, utf8 ? utf8 : "", utf8 ? std::size_t(size) : 0);
}

void appendCents(std::string &out, qint64 cents)
{
    // The shortest exact decimal: 1234.5, 1234, -0.05.
    if (cents < 0) {
        out.push_back('-');
        cents = -cents;
    }
    out += std::to_string(cents / 100);
    const int rest = int(cents % 100);
    // Trailing zeros are left out: 123450 gives "1234" and rest 50 gives ".5", so "1234.5"; 123400
    // gives "1234" with no point at all.
    if (rest != 0) {
        out.push_back('.');
        out.push_back(char('0' + rest / 10));
        if (rest % 10 != 0)
            out.push_back(char('0' + rest % 10));
    }
}

} // namespace json_text

} // namespace veltora::service
