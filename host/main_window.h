#pragma once

#include "client/core/views/app_root.h"

#include <QMainWindow>
#include <QPointer>

namespace veltora::host {

// The program's one window. Its content is the application root, which it rebuilds from scratch
// when the root asks for a controlled restart (a new server address).
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    MainWindow(const core::StartupOptions &options, core::AppRoot::RouterFactory factory, QWidget *parent = nullptr);

    core::AppRoot *root() const { return m_root; }
    void rebuild();
    // Shows a route in the running window (a link opened while Veltora runs).
    void openRoute(const QString &route);

protected:
    void changeEvent(QEvent *event) override;

private:
    core::StartupOptions m_options;
    core::AppRoot::RouterFactory m_factory;
    QWidget *m_container;
    QPointer<core::AppRoot> m_root;
};

} // namespace veltora::host
