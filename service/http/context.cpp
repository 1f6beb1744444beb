#include "service/http/context.h"

#include "service/service_config.h"

#include <QDateTime>
#include <QJsonDocument>
#include <httplib.h>

namespace veltora::service {

Context::Context(const httplib::Request &request, std::map<QString, QString> pathParams, const ServiceConfig &config,
                 Database &database, Connection &db, std::optional<Session> session, const QByteArray &signingKey)
    : m_request(request)
    , m_params(std::move(pathParams))
    , m_config(config)
    , m_database(database)
    , m_db(db)
    , m_session(std::move(session))
    , m_signingKey(signingKey)
{
}

qint64 Context::nowSecs() const
{
    return QDateTime::currentSecsSinceEpoch();
}

QString Context::param(const QString &name) const
{
    const auto it = m_params.find(name);
    if (it == m_params.end())
        throw HttpError(404, defaultErrorText(404));
    return it->second;
}

QString Context::query(const QString &name) const
{
    return QString::fromStdString(m_request.get_param_value(name.toStdString()));
}

bool Context::hasQuery(const QString &name) const
{
    return m_request.has_param(name.toStdString());
}

QString Context::header(const char *name) const
{
    return QString::fromStdString(m_request.get_header_value(name));
}

QString Context::cookie(const QString &name) const
{
    const std::string raw = m_request.get_header_value("Cookie");
    const QStringList pairs = QString::fromStdString(raw).split(QLatin1Char(';'));
    for (const QString &pair : pairs) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq > 0 && pair.left(eq).trimmed() == name)
            return pair.mid(eq + 1).trimmed();
    }
    return {};
}

QJsonValue Context::json() const
{
    if (!m_json) {
        if (m_request.body.empty()) {
            m_json = QJsonValue(QJsonValue::Undefined);
        } else {
            QJsonParseError error;
            // Wrapped so that any JSON value (not only objects and arrays) can be read.
            const QByteArray wrapped = "[" + QByteArray::fromStdString(m_request.body) + "]";
            const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &error);
            if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
                throw HttpError(400, QStringLiteral("Corps de requête JSON invalide."), QStringLiteral("INVALID_JSON"));
            m_json = doc.array().at(0);
        }
    }
    return *m_json;
}

QJsonObject Context::jsonObject() const
{
    const QJsonValue v = json();
    if (v.isUndefined())
        return {};
    if (!v.isObject())
        throw HttpError(400, QStringLiteral("Un objet JSON est attendu."), QStringLiteral("INVALID_JSON"));
    return v.toObject();
}

bool Context::isMultipart() const
{
    return m_request.is_multipart_form_data();
}

QList<const httplib::MultipartFormData *> Context::files(const QString &name) const
{
    QList<const httplib::MultipartFormData *> out;
    const auto range = m_request.files.equal_range(name.toStdString());
    for (auto it = range.first; it != range.second; ++it) {
        if (!it->second.filename.empty())
            out.append(&it->second);
    }
    return out;
}

QString Context::formField(const QString &name) const
{
    const auto range = m_request.files.equal_range(name.toStdString());
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.filename.empty())
            return QString::fromStdString(it->second.content);
    }
    return {};
}

const Session &Context::session() const
{
    if (!m_session)
        throw HttpError(401, defaultErrorText(401), QStringLiteral("UNAUTHORIZED"));
    return *m_session;
}

QString Context::companyId() const
{
    const QString id = session().companyId;
    if (id.isEmpty())
        throw HttpError(403, QStringLiteral("Aucune entreprise n'est associée à cette session."), QStringLiteral("NO_COMPANY"));
    return id;
}

} // namespace veltora::service
