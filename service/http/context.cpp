/*
 * Turns a raw HTTP request into lookup maps and wraps it in a per-request Context that the route
 * handlers read from. HttpRequest::parse decodes the query string into params and, for multipart
 * bodies, splits the parts into files, with plain form fields held there too and told apart by an
 * empty filename. Context gives access to path parameters, query values, headers, cookies, a JSON
 * body parsed once on first use, and uploads. It also holds the session, with companyId going
 * through it. Its two action lists are run or dropped by committed or rolledBack, depending on how
 * the transaction ended.
 */
#include "service/http/context.h"

#include "service/service_config.h"

#include <QDateTime>
#include <QJsonDocument>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace veltora::service {

namespace {

// Returns -1 for anything that is not a hex digit, which callers use to leave a '%' sequence
// undecoded.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A form-encoded query component ('+' is a space), or a plain percent-encoded text.
std::string decodeQueryPart(std::string_view text, bool plusIsSpace = true)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+' && plusIsSpace) {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            // For example, "%2F" gives 2 * 16 + 15 = 47, which is '/'.
            out.push_back(char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Strips spaces and tabs from both ends, and also a carriage return at the end.
std::string trim(std::string_view text)
{
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t' || text[e - 1] == '\r'))
        --e;
    return std::string(text.substr(b, e - b));
}

// The value of `name` in a header such as `form-data; name="files"; filename="a.pdf"`
// (quoted or not); `found` tells an empty value from an absent one.
std::string headerParam(std::string_view header, std::string_view name, bool *found = nullptr)
{
    if (found)
        *found = false;
    // Scanning starts after the first ';', so the leading token, such as form-data, is never read
    // as a parameter.
    std::size_t i = 0;
    while (i < header.size()) {
        const std::size_t semi = header.find(';', i);
        if (semi == std::string_view::npos)
            break;
        i = semi + 1;
        while (i < header.size() && header[i] == ' ')
            ++i;
        const std::size_t eq = header.find('=', i);
        if (eq == std::string_view::npos)
            break;
        const std::string key = trim(header.substr(i, eq - i));
        std::size_t v = eq + 1;
        std::string value;
        // In a quoted value, a backslash keeps the next character literally. Scanning then resumes
        // after the closing quote.
        if (v < header.size() && header[v] == '"') {
            ++v;
            while (v < header.size() && header[v] != '"') {
                if (header[v] == '\\' && v + 1 < header.size())
                    ++v;
                value.push_back(header[v++]);
            }
            i = v + 1;
        } else {
            // An unquoted value runs to the next ';' or to the end of the header.
            const std::size_t end = header.find(';', v);
            value = trim(header.substr(v, end == std::string_view::npos ? std::string_view::npos : end - v));
            i = end == std::string_view::npos ? header.size() : end;
        }
        // Names are compared case-insensitively and must have the same length, so "filename" never
        // matches "filename*". The first match is returned.
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) {
            if (found)
                *found = true;
            return value;
        }
    }
    // An absent parameter returns an empty string and leaves *found false.
    return {};
}

} // namespace

// Returns the first header whose name matches case-insensitively, or an empty string if there is
// none.
std::string HttpRequest::header(const char *name) const
{
    for (const auto &[key, value] : headers) {
        if (strcasecmp(key.c_str(), name) == 0)
            return value;
    }
    return {};
}

bool HttpRequest::hasHeader(const char *name) const
{
    for (const auto &h : headers) {
        if (strcasecmp(h.first.c_str(), name) == 0)
            return true;
    }
    return false;
}

bool HttpRequest::isMultipart() const
{
    // Only the first 19 characters are compared, so parameters such as the boundary may follow the
    // media type.
    return strncasecmp(header("Content-Type").c_str(), "multipart/form-data", 19) == 0;
}

// Returns false only for a malformed multipart body. The query string is always decoded first,
// whatever the body holds.
bool HttpRequest::parse()
{
    std::string_view q(query);
    while (!q.empty()) {
        const std::size_t amp = q.find('&');
        const std::string_view pair = q.substr(0, amp);
        if (!pair.empty()) {
            const std::size_t eq = pair.find('=');
            // A pair without '=' gets an empty value, and an empty pair is skipped: "a=1&&b"
            // yields a = "1" and b = "".
            params.emplace(decodeQueryPart(pair.substr(0, eq)),
                           eq == std::string_view::npos ? std::string() : decodeQueryPart(pair.substr(eq + 1)));
        }
        if (amp == std::string_view::npos)
            break;
        q.remove_prefix(amp + 1);
    }
    if (!isMultipart())
        return true;

    // A boundary is required and may be at most 200 characters long.
    const std::string boundary = headerParam(header("Content-Type"), "boundary");
    if (boundary.empty() || boundary.size() > 200)
        return false;
    const std::string delimiter = "--" + boundary;
    // Any preamble before the first delimiter is skipped.
    std::size_t pos = body.find(delimiter);
    if (pos == std::string::npos)
        return false;
    pos += delimiter.size();
    for (;;) {
        // After each delimiter, "--" ends the body with success. Anything other than CRLF means
        // the body is malformed.
        if (body.compare(pos, 2, "--") == 0)
            return true;
        if (body.compare(pos, 2, "\r\n") != 0)
            return false;
        pos += 2;
        const std::size_t headersEnd = body.find("\r\n\r\n", pos);
        if (headersEnd == std::string::npos)
            return false;
        MultipartFormData part;
        bool named = false;
        std::string_view lines(body.data() + pos, headersEnd - pos);
        while (!lines.empty()) {
            const std::size_t eol = lines.find("\r\n");
            const std::string_view line = lines.substr(0, eol);
            const std::size_t colon = line.find(':');
            if (colon != std::string_view::npos) {
                const std::string key = trim(line.substr(0, colon));
                const std::string value = trim(line.substr(colon + 1));
                if (strcasecmp(key.c_str(), "Content-Disposition") == 0) {
                    // named records whether a name parameter existed, because an unnamed part
                    // fails the whole parse further down.
                    part.name = headerParam(value, "name", &named);
                    bool extended = false;
                    // A filename* value with the UTF-8'' prefix is percent-decoded with '+' kept
                    // literally, so UTF-8''a%20b.pdf gives "a b.pdf". Otherwise the plain filename
                    // parameter is used.
                    const std::string utf8 = headerParam(value, "filename*", &extended);
                    if (extended && strncasecmp(utf8.c_str(), "UTF-8''", 7) == 0)
                        part.filename = decodeQueryPart(std::string_view(utf8).substr(7), false);
                    else
                        part.filename = headerParam(value, "filename");
                } else if (strcasecmp(key.c_str(), "Content-Type") == 0) {
                    part.content_type = value;
                }
            }
            if (eol == std::string_view::npos)
                break;
            lines.remove_prefix(eol + 2);
        }
        const std::size_t start = headersEnd + 4;
        // The content stops before the CRLF that comes ahead of the next delimiter, because that
        // CRLF belongs to the delimiter.
        const std::size_t end = body.find("\r\n" + delimiter, start);
        if (end == std::string::npos || !named)
            return false;
        part.content = body.substr(start, end - start);
        // Parts are stored under their field name, whether they are files or plain fields.
        files.emplace(part.name, std::move(part));
        // Moves past the CRLF and the delimiter to the "--" or CRLF that the top of the loop
        // checks.
        pos = end + 2 + delimiter.size();
    }
}

Context::Context(const HttpRequest &request, std::map<QString, QString> pathParams, const ServiceConfig &config,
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

// An absent path parameter is answered with 404 rather than being returned empty.
QString Context::param(const QString &name) const
{
    const auto it = m_params.find(name);
    if (it == m_params.end())
        throw HttpError(404, defaultErrorText(404));
    return it->second;
}

// An absent key gives a null QString. hasQuery tells an absent key from one with an empty value.
QString Context::query(const QString &name) const
{
    const auto it = m_request.params.find(name.toStdString());
    return it == m_request.params.end() ? QString() : QString::fromStdString(it->second);
}

bool Context::hasQuery(const QString &name) const
{
    return m_request.params.count(name.toStdString()) > 0;
}

QString Context::header(const char *name) const
{
    return QString::fromStdString(m_request.header(name));
}

QString Context::cookie(const QString &name) const
{
    // Splits the Cookie header on ';' and returns the first pair whose trimmed name matches, with
    // its value trimmed. Pairs with an empty name are skipped because eq must be greater than 0.
    const std::string raw = m_request.header("Cookie");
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
    // Parsed once and cached in m_json, so later calls, and any parse error, give the same result.
    if (!m_json) {
        // An empty body gives Undefined, which jsonObject turns into an empty object.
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
    return m_request.isMultipart();
}

QList<const MultipartFormData *> Context::files(const QString &name) const
{
    QList<const MultipartFormData *> out;
    const auto range = m_request.files.equal_range(name.toStdString());
    for (auto it = range.first; it != range.second; ++it) {
        // Only parts with a filename count as files, and formField reads the others. For example,
        // a text field named "files" never shows up here.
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

namespace {

// Every action runs, whatever an earlier one threw: the request's reply is already decided.
void runAll(std::vector<std::function<void()>> actions, const char *when)
{
    // Exceptions derived from std::exception are logged to stderr with the phase label, and the
    // loop goes on to the next action.
    for (auto &action : actions) {
        try {
            action();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "veltora-service: %s: %s\n", when, e.what());
        }
    }
}

} // namespace

void Context::committed()
{
    // The other list is cleared first, and std::exchange empties the list being run before it
    // runs. So each action runs at most once, and only for the matching outcome.
    m_onRollback.clear();
    runAll(std::exchange(m_afterCommit, {}), "after commit");
}

void Context::rolledBack()
{
    m_afterCommit.clear();
    runAll(std::exchange(m_onRollback, {}), "after rollback");
}

const Session &Context::session() const
{
    // A request without a session gets 401.
    if (!m_session)
        throw HttpError(401, defaultErrorText(401), QStringLiteral("UNAUTHORIZED"));
    return *m_session;
}

QString Context::companyId() const
{
    const QString id = session().companyId;
    // A session that has no company gets 403 NO_COMPANY.
    if (id.isEmpty())
        throw HttpError(403, QStringLiteral("Aucune entreprise n'est associée à cette session."), QStringLiteral("NO_COMPANY"));
    return id;
}

} // namespace veltora::service
