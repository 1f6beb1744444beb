#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace veltora::host {

// Saves a window as PNG once its service calls have been answered, then quits.
class Screenshot : public QObject
{
    Q_OBJECT
public:
    Screenshot(QWidget *window, const QString &file, QObject *parent = nullptr);
    void start();

private:
    void poll();
    void save();

    QWidget *m_window;
    QString m_file;
    int m_quietMs = 0;
    int m_elapsedMs = 0;
};

} // namespace veltora::host
