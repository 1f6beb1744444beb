/*
 * Runs the service binary as a child process over a temporary data folder, and lets tests reach
 * into that folder: its database, its signing key and its outbox. start() launches the binary with
 * port 0 and learns the chosen port from the first line the service prints; origin() and baseUrl()
 * are built from that port, so they only mean something after a successful start. createAccount
 * writes a company and a user straight into the database file the process uses, issues a renewal
 * credential and session claims in one transaction, then signs the claims with the key file found
 * in the data folder. The destructor calls stop(), so a TestService leaves no child running. The
 * two free functions set or read the renewal cookie in a client's jar at the refresh endpoint's
 * URL.
 */
#include "tests/support/test_service.h"

#include "service/auth/jwt.h"
#include "service/auth/refresh_credentials.h"
#include "service/auth/secrets.h"
#include "service/auth/session.h"
#include "service/storage/database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QProcessEnvironment>
#include <QUuid>
#include <csignal>

namespace veltora::testing {

// The directory is made once per instance and never replaced, so dataDir() stays the same across
// stop() and a later start(), and a second run sees what the first one wrote.
TestService::TestService()
    : m_dir(std::make_unique<QTemporaryDir>())
{
}

TestService::~TestService()
{
    stop();
}

QString TestService::serviceBinary()
{
    // Empty when the variable is unset; start() turns that into an error message instead of trying
    // to run it.
    return qEnvironmentVariable("VELTORA_SERVICE_BIN");
}

bool TestService::start(const QStringList &extraArgs)
{
    const QString bin = serviceBinary();
    if (bin.isEmpty() || !QFile::exists(bin)) {
        m_error = QStringLiteral("VELTORA_SERVICE_BIN does not name the service binary: ") + bin;
        return false;
    }
    m_process = std::make_unique<QProcess>();
    // The child's stderr goes straight to the test's stderr, while stdout stays readable here for
    // the address line.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child would otherwise inherit these from the test's own environment; the arguments below
    // name the port and the data folder.
    env.remove(QStringLiteral("VELTORA_PORT"));
    env.remove(QStringLiteral("VELTORA_SIGNING_KEY_FILE"));
    m_process->setProcessEnvironment(env);
    // Port 0 leaves the choice of a free port to the service; the port it got is read from its
    // first output line below.
    m_process->start(bin, QStringList{QStringLiteral("--data"), dataDir(), QStringLiteral("--port"), QStringLiteral("0")}
                              + extraArgs);
    if (!m_process->waitForStarted(20'000)) {
        m_error = m_process->errorString();
        return false;
    }
    // canReadLine needs a complete line, so partial output keeps the loop waiting, up to 20 s for
    // each new chunk.
    while (!m_process->canReadLine()) {
        if (!m_process->waitForReadyRead(20'000)) {
            m_error = QStringLiteral("the service printed no address");
            m_process->kill();
            m_process->waitForFinished();
            return false;
        }
    }
    const QString first = QString::fromUtf8(m_process->readLine()).trimmed();
    static const QString prefix = QStringLiteral("listening on http://127.0.0.1:");
    if (!first.startsWith(prefix)) {
        m_error = QStringLiteral("unexpected first line: ") + first;
        return false;
    }
    m_port = first.mid(prefix.size()).toInt();
    return m_port > 0;
}

bool TestService::running() const
{
    return m_process && m_process->state() == QProcess::Running;
}

int TestService::stop()
{
    if (!m_process)
        return -1;
    // SIGTERM first, so the service can shut down on its own and give its exit code; if it is
    // still running after 20 s it is killed and -1 is returned.
    if (m_process->state() != QProcess::NotRunning) {
        ::kill(pid_t(m_process->processId()), SIGTERM);
        if (!m_process->waitForFinished(20'000)) {
            m_process->kill();
            m_process->waitForFinished();
            m_process.reset();
            return -1;
        }
    }
    // exitCode only means something after a normal exit; a crash reports CrashExit and is mapped
    // to -1.
    const int code = m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
    m_process.reset();
    return code;
}

qint64 TestService::processId() const
{
    return m_process ? m_process->processId() : 0;
}

QString TestService::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString TestService::baseUrl() const
{
    return origin() + QStringLiteral("/api");
}

QString TestService::dataDir() const
{
    return m_dir->filePath(QStringLiteral("data"));
}

QString TestService::databasePath() const
{
    return QDir(dataDir()).filePath(QStringLiteral("veltora.db"));
}

QByteArray TestService::signingKey() const
{
    // The key file holds hex text; trimmed() drops a trailing newline before decoding. A missing
    // or unreadable file gives an empty key.
    QFile file(QDir(dataDir()).filePath(QString::fromLatin1(service::secrets::kSigningKeyFile)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QByteArray::fromHex(file.readAll().trimmed());
}

QList<QJsonObject> TestService::outbox() const
{
    // Runs the binary a second time with the outbox subcommand on the same data folder. Its stdout
    // is read as JSON lines: one object per non-blank line, and a line that is not a JSON object
    // becomes an empty object.
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(serviceBinary(), {QStringLiteral("outbox"), QStringLiteral("--data"), dataDir()});
    p.waitForFinished(20'000);
    QList<QJsonObject> out;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        if (!line.trimmed().isEmpty())
            out.append(QJsonDocument::fromJson(line).object());
    }
    return out;
}

TestAccount TestService::createAccount(const AccountProfile &wanted)
{
    using namespace veltora::service;
    TestAccount account;
    account.userId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The counter numbers generated addresses 1, 2, 3… within this instance, so two generated
    // accounts never share an email.
    account.email = wanted.email.isEmpty() ? QStringLiteral("utilisateur%1@exemple.test").arg(++m_accounts) : wanted.email;

    // The connection opens the same file the running service uses; the transaction makes the
    // company, the user and the credential appear together or not at all.
    Connection c(databasePath());
    Transaction tx(c);
    QVariant companyId;
    // Without a company, companyId stays a null QVariant, so company_id is stored as NULL and
    // account.companyId stays empty.
    if (wanted.withCompany) {
        account.companyId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        companyId = account.companyId;
        c.execute("INSERT INTO companies (id, name, veltora_number) VALUES (?, ?, ?)",
                  {account.companyId, wanted.companyName, QStringLiteral("VLT-%1").arg(account.companyId.left(8))});
    }
    // The modules are stored as compact JSON array text, for example ["gestion","rh"].
    const QByteArray modules = QJsonDocument(QJsonArray::fromStringList(wanted.modules)).toJson(QJsonDocument::Compact);
    c.execute("INSERT INTO users (id, email, first_name, last_name, account_type, role, modules, company_id, email_verified)"
              " VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)",
              {account.userId, account.email, QStringLiteral("Awa"), QStringLiteral("Ndiaye"), wanted.accountType,
               wanted.role, QString::fromUtf8(modules), companyId});
    // One timestamp for both: the renewal credential lives 3600 s and the access claims 900 s from
    // the same instant.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    account.refreshValue = refresh::issue(c, account.userId, now, 3600).value;
    const auto claims = sessionClaims(c, account.userId, now, 900);
    tx.commit();
    // sessionClaims can return nothing; the account then has an empty access token.
    account.accessToken = claims ? mintToken(*claims) : QString();
    return account;
}

QString TestService::mintToken(const QJsonObject &claims) const
{
    return service::jwt::sign(claims, signingKey());
}

void giveRefreshCookie(QNetworkAccessManager *network, const QString &origin, const QString &value)
{
    // Name and path come from the service's own constants, so the jar holds the cookie where the
    // service reads it; HttpOnly matches a cookie set at login.
    QNetworkCookie cookie(service::refresh::kCookieName, value.toLatin1());
    cookie.setPath(QString::fromLatin1(service::refresh::kCookiePath));
    cookie.setHttpOnly(true);
    // Set, and read in refreshCookie, at the refresh endpoint's URL, so the jar's domain and path
    // matching return this cookie to requests on that endpoint.
    network->cookieJar()->setCookiesFromUrl({cookie}, QUrl(origin + QStringLiteral("/api/auth/refresh")));
}

QString refreshCookie(QNetworkAccessManager *network, const QString &origin)
{
    const auto cookies = network->cookieJar()->cookiesForUrl(QUrl(origin + QStringLiteral("/api/auth/refresh")));
    for (const QNetworkCookie &c : cookies) {
        if (c.name() == service::refresh::kCookieName)
            return QString::fromLatin1(c.value());
    }
    // Empty when the jar holds no renewal cookie for this origin.
    return {};
}

} // namespace veltora::testing
