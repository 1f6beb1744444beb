#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class QNetworkAccessManager;

namespace veltora::testing {

// A company user made directly in the database of a test service, with a signed access token
// and a renewal credential: the way tests get a session until they log in through the API.
struct TestAccount
{
    QString userId;
    QString companyId;
    QString email;
    QString accessToken;
    QString refreshValue;
};

struct AccountProfile
{
    QString email;                       // generated when empty
    QString companyName = QStringLiteral("Société Test SARL");
    QString accountType = QStringLiteral("COMPANY");
    QString role = QStringLiteral("ADMIN");
    QStringList modules = {QStringLiteral("gestion"), QStringLiteral("comptabilite"), QStringLiteral("rh"),
                           QStringLiteral("juridique"), QStringLiteral("esg"), QStringLiteral("fiscalite")};
    bool withCompany = true;
};

// A veltora-service process on a free loopback port with a temporary data folder
// (the binary comes from VELTORA_SERVICE_BIN).
class TestService
{
public:
    TestService();
    ~TestService();

    bool start(const QStringList &extraArgs = {});
    QString errorString() const { return m_error; }
    // SIGTERM, then the exit code (-1 when it crashed or hung).
    int stop();
    bool running() const;

    int port() const { return m_port; }
    qint64 processId() const;        // 0 when not running (benchmarks read its memory)
    QString origin() const;          // http://127.0.0.1:PORT
    QString baseUrl() const;         // origin + /api
    QString dataDir() const;
    QString databasePath() const;
    QByteArray signingKey() const;

    // `veltora-service outbox` of this data folder, one object per message.
    QList<QJsonObject> outbox() const;

    TestAccount createAccount(const AccountProfile &wanted = {});
    QString mintToken(const QJsonObject &claims) const;

    static QString serviceBinary();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    QString m_error;
    int m_accounts = 0;
};

// Puts a renewal credential in a client's cookie jar, as the service's login would.
void giveRefreshCookie(QNetworkAccessManager *network, const QString &origin, const QString &value);
QString refreshCookie(QNetworkAccessManager *network, const QString &origin);

} // namespace veltora::testing
