#pragma once

#include "service/auth/session.h"
#include "service/http/reply.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltora::service {

// One part of a multipart/form-data body; `filename` is empty for plain fields.
struct MultipartFormData
{
    std::string name;
    std::string content;
    std::string filename;
    std::string content_type;
};

// A request as the server received it, once its headers and body are complete.
struct HttpRequest
{
    std::string method;
    std::string path;   // as sent (percent-encoded), without the query
    std::string query;  // as sent, without '?'
    std::vector<std::pair<std::string, std::string>> headers;
    std::multimap<std::string, std::string> params;   // the query, decoded
    std::string body;
    std::multimap<std::string, MultipartFormData> files;

    // Case-insensitive; the first value, empty when absent.
    std::string header(const char *name) const;
    bool hasHeader(const char *name) const;
    bool isMultipart() const;
    // Fills `params` from `query` and, for a multipart body, `files`; false when the body's
    // multipart form is broken.
    bool parse();
};

class Connection;
class Database;
struct ServiceConfig;

// One request as a handler sees it: its parameters, body, caller and the connection whose
// transaction wraps the whole request.
class Context
{
public:
    Context(const HttpRequest &request, std::map<QString, QString> pathParams, const ServiceConfig &config,
            Database &database, Connection &db, std::optional<Session> session, const QByteArray &signingKey);

    const HttpRequest &request() const { return m_request; }
    const ServiceConfig &config() const { return m_config; }
    Connection &db() const { return m_db; }
    Database &database() const { return m_database; }
    const QByteArray &signingKey() const { return m_signingKey; }
    qint64 nowSecs() const;

    // {name} of the route; 404 when absent.
    QString param(const QString &name) const;
    // A query parameter (empty when absent).
    QString query(const QString &name) const;
    bool hasQuery(const QString &name) const;
    QString header(const char *name) const;
    QString cookie(const QString &name) const;

    // The JSON body; 400 "Corps de requête JSON invalide." when it does not parse.
    QJsonValue json() const;
    QJsonObject jsonObject() const;   // 400 unless the body is an object (an empty body gives {})

    bool isMultipart() const;
    QList<const MultipartFormData *> files(const QString &name) const;
    QString formField(const QString &name) const;

    // Work on files (or anything outside the database) that must follow the transaction's fate:
    // `afterCommit` runs once the request's writes are stored, `onRollback` when they are not.
    void afterCommit(std::function<void()> action) { m_afterCommit.push_back(std::move(action)); }
    void onRollback(std::function<void()> action) { m_onRollback.push_back(std::move(action)); }
    // Called by the server.
    void committed();
    void rolledBack();

    bool hasSession() const { return m_session.has_value(); }
    const Session &session() const;   // 401 when the route is public and nobody is logged in
    // The caller's company: every business row is read and written under it. 403 without one.
    QString companyId() const;

private:
    const HttpRequest &m_request;
    std::map<QString, QString> m_params;
    const ServiceConfig &m_config;
    Database &m_database;
    Connection &m_db;
    std::optional<Session> m_session;
    const QByteArray &m_signingKey;
    mutable std::optional<QJsonValue> m_json;
    std::vector<std::function<void()>> m_afterCommit;
    std::vector<std::function<void()>> m_onRollback;
};

} // namespace veltora::service
