#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

class QNetworkAccessManager;

namespace veltora::testing {

struct HttpResult
{
    int status = 0;
    QByteArray body;
    QJsonObject json;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray header(const QByteArray &name) const;
};

// One raw call, waited for in an event loop: for checking the service's own replies byte by
// byte, beside the client.
HttpResult httpCall(QNetworkAccessManager &network, const QByteArray &method, const QString &url,
                    const QByteArray &body = {}, const QList<QPair<QByteArray, QByteArray>> &headers = {});

// A call with a bearer token and, except for GET and DELETE, a JSON body.
HttpResult jsonCall(QNetworkAccessManager &network, const QByteArray &method, const QString &url, const QString &accessToken,
                    const QJsonObject &body = {});

// The fiscal year `year` of the token's company, created through the API; its id, empty when refused.
QString createFiscalYear(QNetworkAccessManager &network, const QString &baseUrl, const QString &accessToken, int year);

} // namespace veltora::testing
