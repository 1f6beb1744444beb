/*
 * Blocking HTTP helpers for tests. httpCall sends one request through a caller-owned
 * QNetworkAccessManager, runs a local event loop until the reply finishes or 30 s pass, and copies
 * out the status, body, parsed JSON and raw headers. jsonCall adds a bearer token and a compact
 * JSON body, and createFiscalYear is one such call that reads data.id from the reply.
 */
#include "tests/support/http_call.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace veltora::testing {

QByteArray HttpResult::header(const QByteArray &name) const
{
    // Header names match case-insensitively and the first match wins. A missing header and an
    // empty value both return an empty array.
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

HttpResult httpCall(QNetworkAccessManager &network, const QByteArray &method, const QString &url,
                    const QByteArray &body, const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QNetworkRequest request{QUrl(url)};
    // Manual cookie control keeps the manager's jar from adding or storing cookies, so Set-Cookie
    // stays visible in `headers` and calls do not share state.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Raw headers are set after the default content type, so a caller's Content-Type replaces it.
    for (const auto &h : headers)
        request.setRawHeader(h.first, h.second);
    QNetworkReply *reply = network.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
    loop.exec();
    HttpResult result;
    // After a timeout or a connection failure there is no status attribute, so status is 0.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    // A body that is not a JSON object, such as an array or an error page, gives an empty object.
    result.json = QJsonDocument::fromJson(result.body).object();
    result.headers = reply->rawHeaderPairs();
    reply->deleteLater();
    return result;
}

HttpResult jsonCall(QNetworkAccessManager &network, const QByteArray &method, const QString &url, const QString &accessToken,
                    const QJsonObject &body)
{
    QList<QPair<QByteArray, QByteArray>> headers{{"Authorization", "Bearer " + accessToken.toLatin1()}};
    QByteArray payload;
    // The comparison is case-sensitive, so "get" would still send a body. Other methods send "{}"
    // even when `body` is empty.
    if (method != "GET" && method != "DELETE") {
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
    }
    return httpCall(network, method, url, payload, headers);
}

QString createFiscalYear(QNetworkAccessManager &network, const QString &baseUrl, const QString &accessToken, int year)
{
    const HttpResult r = jsonCall(network, "POST", baseUrl + QStringLiteral("/accounting/fiscal-years"), accessToken,
                                  QJsonObject{{QStringLiteral("year"), year}});
    // Empty when the reply has no data.id, including refusals and timeouts.
    return r.json.value(QStringLiteral("data")).toObject().value(QStringLiteral("id")).toString();
}

} // namespace veltora::testing
