#pragma once

#include "tests/support/http_call.h"
#include "tests/support/test_service.h"

#include <QNetworkAccessManager>
#include <QObject>

namespace veltora::testing {

// The base of a test class that talks to one throw-away service over HTTP, as the accounts it
// makes there.
class ServiceTest : public QObject
{
protected:
    TestService m_service;
    QNetworkAccessManager m_network;

    HttpResult call(const TestAccount &who, const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        return jsonCall(m_network, method, m_service.baseUrl() + path, who.accessToken, body);
    }
};

} // namespace veltora::testing
