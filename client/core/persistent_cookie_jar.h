#pragma once

#include <QByteArray>
#include <QNetworkCookieJar>
#include <QPointer>

namespace veltora::core {

class CredentialStore;

// The service client's cookie jar, keeping its lasting cookies (those with an expiry: the renewal
// credential) the way a browser does: written to the credential store whenever the service sets,
// renews or clears them, and put back at start. Session cookies stay in memory.
class PersistentCookieJar : public QNetworkCookieJar
{
    Q_OBJECT
public:
    explicit PersistentCookieJar(CredentialStore *store, QObject *parent = nullptr);

    // Puts back what `serialize` produced; expired cookies are skipped. Nothing is written back.
    void restore(const QByteArray &saved);
    // The lasting, unexpired cookies, one Set-Cookie line each.
    QByteArray serialize() const;
    // Forgets every cookie, here and in the store.
    void clearAll();

    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url) override;
    bool deleteCookie(const QNetworkCookie &cookie) override;

private:
    void persist();

    QPointer<CredentialStore> m_store;
    QByteArray m_saved;
};

} // namespace veltora::core
