#pragma once

#include <QObject>

namespace veltora::core {

// Counts the service calls in flight in this process, so that automation (screenshots) can wait
// until a view is idle. Every network call of the client goes through begin()/end().
class Activity : public QObject
{
    Q_OBJECT
public:
    static Activity &instance();

    void begin();
    void end();
    int pending() const { return m_pending; }

signals:
    void idle();

private:
    int m_pending = 0;
};

} // namespace veltora::core
