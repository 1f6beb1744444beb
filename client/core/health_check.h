#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace veltora::core {

// The connection test of the server address dialog: GET {base}/health with no token and no
// cookies, abandoned after a time limit.
class HealthCheck : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { Ok, HttpError, Refused, Timeout, NetworkError };
    struct Result
    {
        Outcome outcome = Outcome::NetworkError;
        int status = 0;
        QString message; // the French text for the dialog (empty on success)
    };

    explicit HealthCheck(QObject *parent = nullptr);
    ~HealthCheck() override;

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }

    void start(const QString &baseUrl);
    bool running() const { return !m_reply.isNull(); }

    // Pure reading of a finished reply, kept apart for tests.
    static Result interpret(int status, const QByteArray &body, bool timedOut, bool networkFailure,
                            const QString &networkMessage);

signals:
    void finished(const veltora::core::HealthCheck::Result &result);

private:
    void onFinished();

    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    QTimer *m_timer;
    bool m_timedOut = false;
    int m_timeoutMs = 8000;
};

} // namespace veltora::core
