/*
 * Serves the HTTP API through libmicrohttpd, whose internal epoll thread pool calls this file's
 * static callbacks. Each connection gets a Socket record that the watchdog thread checks for
 * deadlines. Each request gets a Request record. onRequestLine creates it. onRequest is then
 * called repeatedly: first with the headers (admit and decideDrain), then once per body chunk,
 * then once more to handle the request and send the reply. onCompleted frees the Request. listen
 * blocks on stateMutex/stateChanged until stop(), and the same condition variable paces and ends
 * the watchdog. dispatch runs the same admit and handle steps in-process, without a socket.
 */
#include "service/http/http_server.h"

#include "service/auth/jwt.h"
#include "service/service_config.h"
#include "service/storage/database.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <microhttpd.h>
#include <mutex>
#include <netinet/in.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>

namespace veltora::service {

namespace {

constexpr const char *kJson = "application/json; charset=utf-8";

// Steady clock, so wall-clock changes do not shift phase deadlines; only differences between two
// readings are used.
qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What the watchdog knows of a connection. `phase` says what the connection waits for.
struct Socket
{
    enum Phase : int { Headers, Body, Handling };
    int fd = -1;
    // Fields are atomic because the daemon's threads write them while the watchdog reads them;
    // socketsMutex guards only membership in the set, not these values.
    std::atomic<int> phase{Headers};
    std::atomic<qint64> since{0};       // start of the phase, in ms
    std::atomic<qint64> bodyBytes{0};
    // Set by the watchdog so a socket is shut down once; the Socket itself is freed only on the
    // daemon's close notification.
    std::atomic<bool> closed{false};
};

// One request from its request line to its reply.
struct Request
{
    HttpRequest http;
    // onRequest is called several times per request; only the first call, with this still false,
    // reads headers and runs admit.
    bool started = false;
    // Stays 0 when admit refuses before matching a route; such a request never stores its body, so
    // the limit is not consulted.
    std::size_t limit = 0;
    const Router::Route *route = nullptr;
    std::map<QString, QString> params;
    std::optional<Session> session;
    std::optional<Reply> early;   // a refusal decided before the body was read
    bool expectsBody = false;
    bool drain = false;           // refused, but its body is read and dropped before the reply
};

// Yields a session only for a header beginning with exactly "Bearer " (case-sensitive) plus a
// non-empty token that verifies against the key at the current time and whose claims give a
// non-empty userId.
std::optional<Session> bearerSession(const HttpRequest &req, const QByteArray &key)
{
    const std::string header = req.header("Authorization");
    static const std::string prefix = "Bearer ";
    if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    const jwt::Verified v = jwt::verify(QString::fromStdString(header.substr(prefix.size())), key,
                                        QDateTime::currentSecsSinceEpoch());
    if (!v.ok())
        return std::nullopt;
    Session s = Session::fromClaims(v.claims);
    if (s.userId.isEmpty())
        return std::nullopt;
    return s;
}

// An empty text falls back to defaultErrorText, so failure(404) carries "Ressource introuvable.".
Reply failure(int status, const QString &error = {}, const QString &code = {})
{
    return Reply::fail(status, error.isEmpty() ? defaultErrorText(status) : error, code);
}

// A chunked reply's producer, pulled by the server as the socket takes the bytes.
struct Stream
{
    std::function<bool(std::size_t, DataSink &)> producer;
    std::string pending;
    std::size_t offset = 0;   // bytes produced so far
    bool finished = false;
    DataSink sink;

    // The sink lambdas capture this, so a Stream must stay at the address it was built at; send
    // heap-allocates it and freeStream deletes it.
    explicit Stream(std::function<bool(std::size_t, DataSink &)> p)
        : producer(std::move(p))
    {
        sink.write = [this](const char *data, std::size_t size) {
            pending.append(data, size);
            return true;
        };
        sink.done = [this] { finished = true; };
    }

    // Calls the producer until it has appended bytes or finished, then hands out at most `max`
    // bytes. For example, one producer call writing 50000 bytes with max 32768 gives 32768 now and
    // 17232 on the next read, without calling the producer again.
    ssize_t read(char *buf, std::size_t max)
    {
        while (pending.empty() && !finished) {
            const std::size_t before = pending.size();
            bool more = false;
            try {
                more = producer(offset, sink);
            } catch (const std::exception &e) {
                std::fprintf(stderr, "veltora-service: stream failed: %s\n", e.what());
                return MHD_CONTENT_READER_END_WITH_ERROR;
            }
            // The offset passed to the next producer call advances only by what this call
            // appended.
            offset += pending.size() - before;
            if (!more) {
                // A producer that stops with nothing left ends the stream cleanly only if it
                // called done(); otherwise the reply ends with an error.
                if (pending.empty())
                    return finished ? MHD_CONTENT_READER_END_OF_STREAM : MHD_CONTENT_READER_END_WITH_ERROR;
                // Bytes appended alongside a final false are still delivered before the end of
                // stream.
                finished = true;
            }
        }
        if (pending.empty())
            return MHD_CONTENT_READER_END_OF_STREAM;
        const std::size_t n = std::min(max, pending.size());
        std::memcpy(buf, pending.data(), n);
        pending.erase(0, n);
        return ssize_t(n);
    }
};

} // namespace

struct HttpServer::Impl
{
    const Router &router;
    const ServiceConfig &config;
    Database &database;
    QByteArray signingKey;

    int listenFd = -1;
    MHD_Daemon *daemon = nullptr;
    // Guards `stopping`. stateChanged wakes both listen() and the watchdog when stop() sets it.
    std::mutex stateMutex;
    std::condition_variable stateChanged;
    bool stopping = false;
    // Atomic so isRunning can be read from any thread without stateMutex.
    std::atomic<bool> running{false};

    // onConnection inserts and erases under this lock, and the watchdog iterates under it, so a
    // Socket is never deleted while being checked.
    std::mutex socketsMutex;
    std::unordered_set<Socket *> sockets;
    std::thread watchdog;

    Impl(const Router &r, const ServiceConfig &c, Database &db, QByteArray key)
        : router(r)
        , config(c)
        , database(db)
        , signingKey(std::move(key))
    {
    }

    // Closes what is too slow: headers (or the wait for the next request on a kept-alive
    // connection) past their deadline, bodies under the minimum rate after their grace time.
    void watch()
    {
        // A tenth of the header timeout, kept within 20–250 ms: 10000 ms gives 250, and 100 ms
        // gives 20.
        const int tick = std::clamp(config.headerTimeoutMs / 10, 20, 250);
        std::unique_lock lock(stateMutex);
        while (!stopping) {
            // wait_for releases stateMutex while sleeping; stop()'s notify ends the wait early so
            // the loop sees `stopping`.
            stateChanged.wait_for(lock, std::chrono::milliseconds(tick));
            const qint64 now = nowMs();
            // Always taken after stateMutex, the only order in which both are held.
            std::lock_guard socketsLock(socketsMutex);
            for (Socket *s : sockets) {
                if (s->closed)
                    continue;
                const qint64 elapsed = now - s->since;
                bool tooSlow = false;
                if (s->phase == Socket::Headers) {
                    tooSlow = elapsed > config.headerTimeoutMs;
                } else if (s->phase == Socket::Body && elapsed > config.bodyGraceMs) {
                    // Same as bytes per second under the minimum, without dividing: with a minimum
                    // of 1000 B/s and 5000 ms elapsed, fewer than 5000 bytes is too slow. The
                    // Handling phase is never timed.
                    tooSlow = s->bodyBytes * 1000 < qint64(config.bodyMinBytesPerSec) * elapsed;
                }
                if (tooSlow) {
                    // shutdown rather than close: the descriptor stays owned by the daemon, which
                    // sees the failure, closes the socket itself and sends the close notification.
                    s->closed = true;
                    ::shutdown(s->fd, SHUT_RDWR);
                }
            }
        }
    }

    // Runs as the URI log callback once the request line is read; the returned pointer becomes the
    // request context that onRequest and onCompleted receive. The path is split at the first '?'
    // and stays percent-encoded; without a '?', the query stays empty.
    static void *onRequestLine(void *cls, const char *uri, MHD_Connection *)
    {
        (void)cls;
        auto *request = new Request;
        const std::string_view raw(uri ? uri : "");
        const std::size_t q = raw.find('?');
        request->http.path = std::string(raw.substr(0, q));
        if (q != std::string_view::npos)
            request->http.query = std::string(raw.substr(q + 1));
        return request;
    }

    static void onConnection(void *cls, MHD_Connection *connection, void **socketContext,
                             enum MHD_ConnectionNotificationCode code)
    {
        auto *self = static_cast<Impl *>(cls);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            // A new connection starts in the Headers phase, timed from now.
            auto *s = new Socket;
            const MHD_ConnectionInfo *info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            s->fd = info ? info->connect_fd : -1;
            s->since = nowMs();
            *socketContext = s;
            std::lock_guard lock(self->socketsMutex);
            self->sockets.insert(s);
        } else if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
            auto *s = static_cast<Socket *>(*socketContext);
            if (!s)
                return;
            {
                // Removed from the set before deletion so the watchdog cannot reach a freed
                // pointer.
                std::lock_guard lock(self->socketsMutex);
                self->sockets.erase(s);
            }
            delete s;
            *socketContext = nullptr;
        }
    }

    static void onCompleted(void *cls, MHD_Connection *connection, void **requestContext,
                            enum MHD_RequestTerminationCode)
    {
        (void)cls;
        // Runs once the reply is sent or the request is aborted.
        delete static_cast<Request *>(*requestContext);
        *requestContext = nullptr;
        if (Socket *s = socketOf(connection)) {
            // Resets to Headers so the wait for a kept-alive connection's next request is held to
            // the header timeout.
            s->since = nowMs();
            s->phase = Socket::Headers;
        }
    }

    static Socket *socketOf(MHD_Connection *connection)
    {
        const MHD_ConnectionInfo *info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        return info ? static_cast<Socket *>(info->socket_context) : nullptr;
    }

    // Headers are kept in arrival order, and a repeated header stays as separate entries; a null
    // key or value becomes empty.
    static MHD_Result collectHeader(void *cls, enum MHD_ValueKind, const char *key, const char *value)
    {
        auto *headers = static_cast<std::vector<std::pair<std::string, std::string>> *>(cls);
        headers->emplace_back(key ? key : "", value ? value : "");
        return MHD_YES;
    }

    static MHD_Result onRequest(void *cls, MHD_Connection *connection, const char *, const char *method,
                                const char *, const char *uploadData, size_t *uploadSize, void **requestContext)
    {
        auto *self = static_cast<Impl *>(cls);
        auto *request = static_cast<Request *>(*requestContext);
        // Fallback for a request whose context onRequestLine did not set.
        if (!request) {
            request = new Request;
            *requestContext = request;
        }
        Socket *socket = socketOf(connection);
        if (!request->started) {
            request->started = true;
            request->http.method = method ? method : "";
            MHD_get_connection_values(connection, MHD_HEADER_KIND, &Impl::collectHeader, &request->http.headers);
            // Body timing starts once headers are complete, with the byte count reset for this
            // request.
            if (socket) {
                socket->bodyBytes = 0;
                socket->since = nowMs();
                socket->phase = Socket::Body;
            }
            self->admit(*request);
            self->decideDrain(*request);
            // A refusal is sent before any body is read when the client waits for it (Expect:
            // 100-continue) or announces too much to drain. Otherwise the body is drained without
            // being kept and the refusal sent at its end: a client still sending when the socket
            // closes would lose the reply.
            if (request->early && request->expectsBody && !request->drain)
                return self->send(connection, *request->early);
            // Returning YES without a reply lets the daemon read on; a refused request without a
            // body gets its reply on the next call, when uploadSize is 0.
            return MHD_YES;
        }
        if (*uploadSize > 0) {
            if (socket)
                socket->bodyBytes += qint64(*uploadSize);
            // A refused request being drained: each chunk is marked consumed and dropped.
            if (request->early) {
                *uploadSize = 0;
                return MHD_YES;
            }
            // Past the limit without a Content-Length (a chunked body): the connection is cut,
            // as a reply cannot be given before the body ends.
            if (request->http.body.size() + *uploadSize > request->limit)
                return MHD_NO;
            // Zeroing uploadSize tells the daemon the chunk was consumed.
            request->http.body.append(uploadData, *uploadSize);
            *uploadSize = 0;
            return MHD_YES;
        }
        // The Handling phase is ignored by the watchdog, so a slow handler is not cut off.
        if (socket)
            socket->phase = Socket::Handling;
        if (request->early)
            return self->send(connection, *request->early);
        return self->send(connection, self->handle(*request));
    }

    // Everything that can be decided from the request line and the headers, before the body.
    void admit(Request &request)
    {
        HttpRequest &http = request.http;
        const std::string length = http.header("Content-Length");
        // A body is expected for any Transfer-Encoding or a Content-Length other than absent or
        // "0".
        request.expectsBody = http.hasHeader("Transfer-Encoding") || (!length.empty() && length != "0");
        if (http.headers.size() > std::size_t(config.maxHeaderCount)) {
            request.early = failure(431, QStringLiteral("En-têtes de requête trop nombreux."));
            return;
        }
        const std::string &path = http.path;
        // Only "/api" itself or paths under "/api/" are served: "/apix" gets 404.
        if (path != "/api" && path.compare(0, 5, "/api/") != 0) {
            request.early = failure(404);
            return;
        }
        // The router sees the path without its "/api" prefix: "/api/users/7" becomes "/users/7",
        // and "/api" becomes empty.
        const Router::Match match = router.match(QString::fromStdString(http.method),
                                                 QString::fromUtf8(path.data() + 4, qsizetype(path.size() - 4)));
        if (match.kind == Router::Match::Kind::NoPath) {
            request.early = failure(404);
            return;
        }
        if (match.kind == Router::Match::Kind::NoMethod) {
            Reply r = failure(405);
            r.header("Allow", match.allowed.join(QStringLiteral(", ")).toStdString());
            request.early = std::move(r);
            return;
        }
        request.route = match.route;
        request.params = match.params;
        request.limit = http.isMultipart() ? config.maxUploadBytes : config.maxJsonBytes;
        if (!length.empty()) {
            char *end = nullptr;
            errno = 0;
            // errno and the end pointer reject overflow and trailing text such as "12abc"; "-1"
            // wraps to a huge value and falls over the limit, giving 413.
            const unsigned long long announced = std::strtoull(length.c_str(), &end, 10);
            if (errno != 0 || *end != '\0' || announced > request.limit) {
                request.early = failure(413);
                return;
            }
            http.body.reserve(std::size_t(announced));
        }
        // Read for every route, so public routes still see a valid caller; only Session routes
        // refuse without one.
        request.session = bearerSession(http, signingKey);
        if (request.route->access == Access::Session && !request.session)
            request.early = failure(401, QStringLiteral("Session expirée ou invalide. Veuillez vous reconnecter."),
                                    QStringLiteral("UNAUTHORIZED"));
    }

    // A refused body is drained only when Content-Length is a clean number within drainLimit and
    // the client did not send Expect: 100-continue. drainLimit is the larger of 64 MiB and twice
    // the bigger body limit: with a 50 MiB upload limit, it is 100 MiB. A chunked body is never
    // drained.
    void decideDrain(Request &request) const
    {
        const HttpRequest &http = request.http;
        const std::string length = http.header("Content-Length");
        const std::size_t drainLimit = std::max<std::size_t>(64u << 20, 2 * std::max(config.maxUploadBytes, config.maxJsonBytes));
        char *end = nullptr;
        const unsigned long long announced = length.empty() ? 0 : std::strtoull(length.c_str(), &end, 10);
        request.drain = !length.empty() && end && *end == '\0' && announced <= drainLimit
            && strcasecmp(http.header("Expect").c_str(), "100-continue") != 0;
    }

    Reply handle(Request &request)
    {
        HttpRequest &http = request.http;
        // Parsing happens before any database lease is taken, so a broken multipart body costs no
        // connection.
        if (!http.parse())
            return failure(400, QStringLiteral("Corps de requête multipart invalide."), QStringLiteral("INVALID_MULTIPART"));
        const QString method = QString::fromStdString(http.method);
        std::optional<Context> ctx;
        try {
            // Every method but GET and OPTIONS counts as a write.
            const bool writes = method != QLatin1String("GET") && method != QLatin1String("OPTIONS");
            // Routes that manage their own transaction get a plain lease even when they write.
            const bool ownTransaction = request.route->transactions == Transactions::Handler;
            auto lease = writes && !ownTransaction ? database.acquireWriter() : database.acquire();
            if (ownTransaction) {
                // ctx is declared outside the try so the catch can still run its rollback actions.
                ctx.emplace(http, std::move(request.params), config, database, *lease, std::move(request.session), signingKey);
                Reply reply = request.route->handler(*ctx);
                // For these routes, a normal return from the handler counts as stored writes.
                ctx->committed();
                return reply;
            }
            // One transaction per request: writes take the write lock at once, reads see one snapshot.
            Transaction tx(*lease, writes ? Transaction::Mode::Immediate : Transaction::Mode::Deferred);
            ctx.emplace(http, std::move(request.params), config, database, *lease, std::move(request.session), signingKey);
            Reply reply = request.route->handler(*ctx);
            // Reached only if the handler returned; any throw skips the commit and goes to the
            // catch.
            tx.commit();
            // afterCommit actions run only once commit() has returned; a throwing commit runs the
            // rollback actions instead.
            ctx->committed();
            return reply;
        } catch (...) {
            // ctx is empty when the failure came before its construction, such as while acquiring
            // the lease, so there are no actions to run.
            if (ctx)
                ctx->rolledBack();
            return failureOf(std::current_exception(), method, http);
        }
    }

    // HttpError keeps its own status and texts. DatabaseBusy becomes a logged 503 with
    // Retry-After: 1. Any other exception is logged and answered with a generic 500, so its what()
    // text reaches only stderr.
    static Reply failureOf(std::exception_ptr error, const QString &method, const HttpRequest &http)
    {
        try {
            std::rethrow_exception(error);
        } catch (const HttpError &e) {
            return Reply::fail(e.status, e.error, e.code, e.message);
        } catch (const DatabaseBusy &e) {
            std::fprintf(stderr, "veltora-service: %s %s: %s\n", qPrintable(method), http.path.c_str(), e.what());
            Reply r = failure(503, QStringLiteral("Le service est momentanément occupé. Réessayez dans un instant."),
                              QStringLiteral("BUSY"));
            r.header("Retry-After", "1");
            return r;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "veltora-service: %s %s failed: %s\n", qPrintable(method), http.path.c_str(), e.what());
        } catch (...) {
            std::fprintf(stderr, "veltora-service: %s %s failed\n", qPrintable(method), http.path.c_str());
        }
        return failure(500);
    }

    // The offset argument is ignored because Stream keeps its own count.
    static ssize_t readStream(void *cls, uint64_t, char *buf, size_t max)
    {
        return static_cast<Stream *>(cls)->read(buf, max);
    }

    static void freeStream(void *cls)
    {
        delete static_cast<Stream *>(cls);
    }

    MHD_Result send(MHD_Connection *connection, const Reply &reply)
    {
        MHD_Response *response = nullptr;
        std::string contentType = reply.contentType;
        // A stream takes precedence over raw bytes, which take precedence over the JSON envelope.
        // A stream has no known size, so it is sent in chunks pulled in 32 KiB blocks.
        if (reply.stream) {
            response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 32 * 1024, &Impl::readStream,
                                                         new Stream(reply.stream), &Impl::freeStream);
            if (contentType.empty())
                contentType = "text/plain; charset=utf-8";
        } else if (reply.raw) {
            // MUST_COPY makes the daemon copy the bytes, so the reply and the local body may go
            // away once the response is created.
            response = MHD_create_response_from_buffer(std::size_t(reply.raw->size()), const_cast<char *>(reply.raw->constData()),
                                                       MHD_RESPMEM_MUST_COPY);
            if (contentType.empty())
                contentType = "application/octet-stream";
        } else {
            const QByteArray body = reply.envelope();
            response = MHD_create_response_from_buffer(std::size_t(body.size()), const_cast<char *>(body.constData()),
                                                       MHD_RESPMEM_MUST_COPY);
            // The envelope is always sent as JSON, whatever contentType the reply set.
            contentType = kJson;
        }
        // Returning NO makes the daemon close the connection.
        if (!response)
            return MHD_NO;
        bool cacheControl = false;
        bool noSniff = false;
        for (const auto &[name, value] : reply.headers) {
            MHD_add_response_header(response, name.c_str(), value.c_str());
            cacheControl = cacheControl || strcasecmp(name.c_str(), "Cache-Control") == 0;
            noSniff = noSniff || strcasecmp(name.c_str(), "X-Content-Type-Options") == 0;
        }
        MHD_add_response_header(response, "Content-Type", contentType.c_str());
        // The no-store and nosniff defaults are added only when the reply did not set these
        // headers itself.
        if (!cacheControl)
            MHD_add_response_header(response, "Cache-Control", "no-store");
        if (!noSniff)
            MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
        const MHD_Result queued = MHD_queue_response(connection, unsigned(reply.status), response);
        // The queued response keeps its own reference, so dropping this one does not free it
        // before it is sent.
        MHD_destroy_response(response);
        return queued;
    }

};

HttpServer::HttpServer(const Router &router, const ServiceConfig &config, Database &database, QByteArray signingKey)
    : d(std::make_unique<Impl>(router, config, database, std::move(signingKey)))
{
}

HttpServer::~HttpServer()
{
    stop();
    // Only a socket that was bound but never served is closed here; listen() closes it itself and
    // sets listenFd to -1.
    if (d->listenFd >= 0 && !d->daemon)
        ::close(d->listenFd);
}

// A refusal decided from the headers is returned as it is; the body, already whole, is then
// checked against the route's limit.
Reply HttpServer::dispatch(HttpRequest request)
{
    Request r;
    r.http = std::move(request);
    d->admit(r);
    if (r.early)
        return *r.early;
    if (r.http.body.size() > r.limit)
        return failure(413);
    Reply reply = d->handle(r);
    // Callers in this process read `data`.
    if (!reply.dataText.empty() && reply.data.isUndefined()) {
        const QByteArray wrapped = "[" + QByteArray::fromStdString(reply.dataText) + "]";
        reply.data = QJsonDocument::fromJson(wrapped).array().at(0);
    }
    return reply;
}

int HttpServer::bind()
{
    // Every socket counts against the open-file limit: take what the system allows.
    rlimit files{};
    // Each connection uses a descriptor, so the soft open-file limit is raised to the hard one.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the kernel choose; getsockname then reads back the real port. host must be a
    // numeric IPv4 address, since inet_pton does not resolve names.
    address.sin_port = htons(quint16(d->config.port));
    if (::inet_pton(AF_INET, d->config.host.toLatin1().constData(), &address.sin_addr) != 1
        || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(fd, d->config.listenBacklog) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    d->listenFd = fd;
    return ntohs(address.sin_port);
}

bool HttpServer::listen()
{
    if (d->listenFd < 0)
        return false;
    {
        std::lock_guard lock(d->stateMutex);
        // A stop() that came before listen() makes it return at once without serving.
        if (d->stopping)
            return true;
    }
    const ServiceConfig &c = d->config;
    // The header timeout rounded up to whole seconds, at least 1: 2500 ms gives 3 s, and 0 gives
    // 1. The daemon's own idle timeout backs up the watchdog.
    const unsigned idleSecs = unsigned(std::max(1, (c.headerTimeoutMs + 999) / 1000));
    d->daemon = MHD_start_daemon(
        MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ITC, 0, nullptr, nullptr, &Impl::onRequest, d.get(),
        MHD_OPTION_LISTEN_SOCKET, d->listenFd,
        MHD_OPTION_THREAD_POOL_SIZE, unsigned(std::max(1, c.threads)),
        MHD_OPTION_CONNECTION_LIMIT, unsigned(c.maxConnections),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, std::size_t(c.maxHeaderBytes),
        MHD_OPTION_CONNECTION_TIMEOUT, idleSecs,
        MHD_OPTION_URI_LOG_CALLBACK, &Impl::onRequestLine, d.get(),
        MHD_OPTION_NOTIFY_CONNECTION, &Impl::onConnection, d.get(),
        MHD_OPTION_NOTIFY_COMPLETED, &Impl::onCompleted, d.get(),
        MHD_OPTION_END);
    if (!d->daemon) {
        std::fprintf(stderr, "veltora-service: the HTTP server did not start\n");
        return false;
    }
    // Started only once the daemon runs; it exits after stop() because the loop re-checks
    // `stopping`.
    d->watchdog = std::thread([this] { d->watch(); });
    d->running = true;
    {
        std::unique_lock lock(d->stateMutex);
        d->stateChanged.wait(lock, [this] { return d->stopping; });
    }
    d->running = false;
    // Requests being handled finish; then every connection is closed.
    const MHD_socket released = MHD_quiesce_daemon(d->daemon);
    MHD_stop_daemon(d->daemon);
    d->daemon = nullptr;
    if (d->watchdog.joinable())
        d->watchdog.join();
    if (released != MHD_INVALID_SOCKET)
        ::close(released);
    d->listenFd = -1;
    return true;
}

// Callable from any thread; setting the flag under the lock means neither the waiting listen() nor
// the watchdog can miss it.
void HttpServer::stop()
{
    std::lock_guard lock(d->stateMutex);
    d->stopping = true;
    d->stateChanged.notify_all();
}

bool HttpServer::isRunning() const
{
    return d->running;
}

} // namespace veltora::service
