#pragma once

#include "client/core/api_error.h"
#include "client/core/upload_progress.h"

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace veltora::core {

class QueryCache;

enum class HttpMethod { Get, Post, Put, Patch, Delete };
QByteArray methodName(HttpMethod method);

// One field of a multipart form: a file when `fileName` is set, else a plain field.
struct FormPart
{
    QString name;
    QByteArray data;
    QString fileName;
    QString contentType;

    static FormPart field(const QString &name, const QString &value) { return {name, value.toUtf8(), {}, {}}; }
    static FormPart file(const QString &name, const QString &fileName, const QByteArray &data,
                         const QString &contentType = QStringLiteral("application/octet-stream"))
    {
        return {name, data, fileName, contentType};
    }
};

using QueryParams = QList<QPair<QString, QString>>;

struct RequestOptions
{
    QueryParams params;   // encoded into the address, in this order
    HeaderList headers;   // extra headers
    std::function<void(const UploadProgress &)> onUploadProgress;
    // A 2xx body is handed over as bytes (ApiReply::body) for the caller to read with a stream
    // reader; only the envelope's own members are read here, `data` stays Undefined.
    bool rawBody = false;
};

struct ApiRequest
{
    HttpMethod method = HttpMethod::Get;
    QString path;                      // begins with '/', relative to the base address
    std::optional<QJsonValue> body;    // JSON body (post, put, patch)
    QList<FormPart> form;              // multipart body when not empty
    RequestOptions options;
    bool streamed = false;             // chunks go to the chunk callback; no time limit
};

using ReplyCallback = std::function<void(const ApiReply &)>;
using ChunkCallback = std::function<void(const QByteArray &)>;

// The one client of the service API. Adds the bearer token, keeps cookies, reads the envelope,
// and renews the token once for every call refused with 401, replaying the waiting calls.
//
// Callbacks run on the interface thread, once per call, unless their context object was
// destroyed first. The host builds one client per base address and replaces it on a controlled
// restart (install()); the token holder outlives it.
class ApiClient : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 60'000;
    static constexpr const char *kRefreshPath = "/auth/refresh";
    static constexpr const char *kLoginRoute = "/auth/login";

    explicit ApiClient(const QString &baseUrl, QObject *parent = nullptr);
    ~ApiClient() override;

    // The process-wide client; install() replaces (and deletes) the previous one.
    static ApiClient *current();
    static ApiClient &install(const QString &baseUrl);
    static void uninstall();

    QString baseUrl() const { return m_baseUrl; }
    QNetworkAccessManager *network() const { return m_network; }
    QueryCache &cache() const { return *m_cache; }

    // Stall limit of a call (time without any byte moving); streamed calls have none.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }

    void get(const QString &path, QObject *context, ReplyCallback done, const RequestOptions &options = {});
    void post(const QString &path, const QJsonValue &body, QObject *context, ReplyCallback done,
              const RequestOptions &options = {});
    void put(const QString &path, const QJsonValue &body, QObject *context, ReplyCallback done,
             const RequestOptions &options = {});
    void patch(const QString &path, const QJsonValue &body, QObject *context, ReplyCallback done,
               const RequestOptions &options = {});
    void del(const QString &path, QObject *context, ReplyCallback done, const RequestOptions &options = {});
    // POST multipart/form-data: `file`, or `files` repeated, other fields plain.
    void upload(const QString &path, const QList<FormPart> &form, QObject *context, ReplyCallback done,
                const RequestOptions &options = {});
    // A reply read as it arrives (2xx bodies go to `onChunk`); `done` gets the status at the end.
    void stream(HttpMethod method, const QString &path, const std::optional<QJsonValue> &body, QObject *context,
                ChunkCallback onChunk, ReplyCallback done, const RequestOptions &options = {});

    void send(const ApiRequest &request, QObject *context, ReplyCallback done, ChunkCallback onChunk = {});

    bool renewing() const { return m_renewing; }
    int queuedCount() const { return int(m_queue.size()); }

    // Whether a 401 on this path starts a renewal (not for the refresh itself nor the sign-in calls).
    static bool renewsOn401(const QString &path);

    // The full address of a path with its query parameters (reserved characters encoded).
    QUrl urlFor(const QString &path, const QueryParams &params) const;

signals:
    // A renewal failed: token, waiting calls and cache are already cleared. The host answers by
    // a controlled rebuild on kLoginRoute. Emitted through the event loop, never re-entrantly.
    void sessionEnded();
    void tokenRenewed();
    // A call waiting for the renewal is sent again (diagnostics: the replay order is the queue's).
    void callReplayed(const QString &path);

private:
    struct Call;
    using CallPtr = std::shared_ptr<Call>;

    void dispatch(const CallPtr &call);
    void onFinished(const CallPtr &call, QNetworkReply *reply);
    void deliver(const CallPtr &call, const ApiReply &reply);
    void startRenewal(const CallPtr &starter);
    void onRenewalDone(const ApiReply &reply);

    QString m_baseUrl;
    QNetworkAccessManager *m_network;
    std::unique_ptr<QueryCache> m_cache;
    int m_timeoutMs = kDefaultTimeoutMs;

    bool m_renewing = false;
    CallPtr m_renewalStarter;
    QList<CallPtr> m_queue;
    QHash<QNetworkReply *, CallPtr> m_inFlight;
};

} // namespace veltora::core
