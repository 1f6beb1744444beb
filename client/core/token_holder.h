#pragma once

#include <QObject>
#include <QString>

namespace veltora::core {

// The one slot holding the current access token. Memory only: never written to disk, to the
// local settings or to a log.
class TokenHolder : public QObject
{
    Q_OBJECT
public:
    static TokenHolder &instance();

    QString token() const { return m_token; }
    bool hasToken() const { return !m_token.isEmpty(); }
    void set(const QString &token);
    void clear() { set(QString()); }

signals:
    void changed();

private:
    QString m_token;
};

} // namespace veltora::core
