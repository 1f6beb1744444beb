/*
 * Pure helpers for the server address: resolve and setupNeeded choose between the build-time and
 * stored addresses, prefill strips the API suffix for editing, and normalize validates typed text
 * into a base URL ending in /api.
 */
#include "client/core/api_address.h"

#include <QHostAddress>

namespace veltora::core::api_address {

QString resolve(const QString &buildDefault, const QString &stored)
{
    const QString fixed = buildDefault.trimmed();
    if (!fixed.isEmpty())
        return fixed;
    return stored.trimmed();
}

bool setupNeeded(const QString &buildDefault, const QString &stored)
{
    return buildDefault.trimmed().isEmpty() && stored.trimmed().isEmpty();
}

QString prefill(const QString &stored)
{
    QString text = stored;
    // Both suffix forms are removed, so host/api/ and host/api both become host.
    if (text.endsWith(QLatin1String("/api/")))
        text.chop(5);
    else if (text.endsWith(QLatin1String("/api")))
        text.chop(4);
    return text;
}

bool plainHttpAllowed(const QUrl &url)
{
    const QString host = url.host().toLower();
    // Names under these suffixes count as internal without a lookup; any other name that is not an
    // IP literal is refused.
    if (host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost"))
        || host.endsWith(QLatin1String(".local")) || host.endsWith(QLatin1String(".lan"))
        || host.endsWith(QLatin1String(".internal")))
        return true;
    QHostAddress address;
    if (!address.setAddress(host))
        return false;
    if (address.isLoopback())
        return true;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        const quint32 ip = address.toIPv4Address();
        return (ip >> 24) == 10                      // 10.0.0.0/8
               || (ip >> 20) == ((172u << 4) | 1)    // 172.16.0.0/12
               || (ip >> 16) == ((192u << 8) | 168)  // 192.168.0.0/16
               || (ip >> 16) == ((169u << 8) | 254); // link-local
    }
    // IPv6 unique-local (fc00::/7) and link-local (fe80::/10).
    const Q_IPV6ADDR v6 = address.toIPv6Address();
    // Tests the first two address bytes against the fc00::/7 and fe80::/10 prefixes.
    return (v6[0] & 0xfe) == 0xfc || (v6[0] == 0xfe && (v6[1] & 0xc0) == 0x80);
}

Normalized normalize(const QString &typed)
{
    QString text = typed.trimmed();
    // Trailing slashes go first, so host/api/ reaches the /api test below as host/api.
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    if (text.isEmpty())
        return {{}, QString::fromUtf8(kEmptyMessage)};
    const bool https = text.startsWith(QLatin1String("https://"));
    const bool http = text.startsWith(QLatin1String("http://"));
    // The scheme is checked before parsing, so errors come in the order: empty, scheme, invalid,
    // plain http.
    if (!https && !http)
        return {{}, QString::fromUtf8(kSchemeMessage)};
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {{}, QString::fromUtf8(kInvalidMessage)};
    if (http && !plainHttpAllowed(url))
        return {{}, QString::fromUtf8(kPlainHttpMessage)};
    // An address already ending in /api is kept as is; otherwise srv becomes srv/api.
    const QString base = text.endsWith(QLatin1String("/api")) ? text : text + QLatin1String("/api");
    return {base, {}};
}

} // namespace veltora::core::api_address
