/*
 * Mirrors the jar's lasting cookies into a CredentialStore: each set or delete reserializes the
 * jar and writes only when the text differs from m_saved, and an empty result removes the stored
 * credential. restore fills the jar at start and sets m_saved, so restoring alone causes no write.
 */
#include "client/core/persistent_cookie_jar.h"

#include "client/core/credential_store.h"

#include <QDateTime>
#include <QNetworkCookie>

namespace veltora::core {

PersistentCookieJar::PersistentCookieJar(CredentialStore *store, QObject *parent)
    : QNetworkCookieJar(parent)
    , m_store(store)
{
}

void PersistentCookieJar::restore(const QByteArray &saved)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QByteArray &line : saved.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        for (const QNetworkCookie &cookie : QNetworkCookie::parseCookies(line)) {
            // A cookie without its domain could go to any server: such a line is not ours.
            if (cookie.isSessionCookie() || cookie.expirationDate() <= now || cookie.domain().isEmpty())
                continue;
            insertCookie(cookie);
        }
    }
    // m_saved holds the jar's own serialization, which drops expired or domainless lines, so it
    // may differ from the input.
    m_saved = serialize();
}

QByteArray PersistentCookieJar::serialize() const
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QByteArray out;
    for (const QNetworkCookie &cookie : allCookies()) {
        if (cookie.isSessionCookie() || cookie.expirationDate() <= now)
            continue;
        if (!out.isEmpty())
            out += '\n';
        out += cookie.toRawForm(QNetworkCookie::Full);
    }
    return out;
}

void PersistentCookieJar::clearAll()
{
    setAllCookies({});
    m_saved.clear();
    if (m_store)
        m_store->remove();
}

bool PersistentCookieJar::setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url)
{
    // persist runs even when nothing changed; the comparison with m_saved keeps that from writing.
    const bool changed = QNetworkCookieJar::setCookiesFromUrl(cookies, url);
    persist();
    return changed;
}

bool PersistentCookieJar::deleteCookie(const QNetworkCookie &cookie)
{
    const bool deleted = QNetworkCookieJar::deleteCookie(cookie);
    persist();
    return deleted;
}

void PersistentCookieJar::persist()
{
    const QByteArray now = serialize();
    // A cookie that expired since the last save drops out of serialize, so the next set or delete
    // writes the shorter list.
    if (now == m_saved || !m_store)
        return;
    m_saved = now;
    if (now.isEmpty())
        m_store->remove();
    else
        m_store->save(now);
}

} // namespace veltora::core

#include "moc_persistent_cookie_jar.cpp"
