/*
 * Hosts the application root in one container widget and replaces it with a fresh root when asked.
 * rebuild() makes each root from m_options, so openRoute can store a route there for the next root
 * when no router exists yet. changeEvent has the service client's cache refetch stale queries
 * whenever the window becomes active.
 */
#include "host/main_window.h"

#include "client/core/api_client.h"
#include "client/core/local_settings.h"
#include "client/core/query_cache.h"
#include "client/core/toast_list.h"
#include "client/core/views/toast_host.h"
#include "host/app_identity.h"

#include <QEvent>
#include <QVBoxLayout>

namespace veltora::host {

MainWindow::MainWindow(const core::StartupOptions &options, core::AppRoot::RouterFactory factory, QWidget *parent)
    : QMainWindow(parent)
    , m_options(options)
    , m_factory(std::move(factory))
    , m_container(new QWidget(this))
{
    setObjectName(QString::fromLatin1(kWindowLabel));
    setWindowTitle(QString::fromLatin1(kWindowTitle));
    resize(kInitialWidth, kInitialHeight);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    auto *layout = new QVBoxLayout(m_container);
    layout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(m_container);
    // The first root is built before the toast host exists. The host, created last, already stacks
    // above it, and later rebuilds raise it again.
    rebuild();
    new core::ToastHost(core::ToastList::instance(), m_container);
}

void MainWindow::openRoute(const QString &route)
{
    if (m_root && m_root->router()) {
        QMetaObject::invokeMethod(m_root->router(), "navigate", Q_ARG(QString, route));
    } else {
        // With no router yet, the route becomes the initial route. The root is rebuilt with it
        // unless that root is currently showing its server dialog.
        m_options.initialRoute = route;
        if (m_root && !m_root->serverDialog())
            rebuild();
    }
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Back to the window after working elsewhere (or in another program): what went stale
    // meanwhile is read again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (core::ApiClient *client = core::ApiClient::current())
            client->cache().refetchStale();
    }
}

void MainWindow::rebuild()
{
    if (m_root) {
        m_root->hide();
        // The old root is hidden at once and deleted when control returns to the event loop, and
        // m_root is reassigned just below.
        m_root->deleteLater();
    }
    m_root = new core::AppRoot(m_options, core::LocalSettings::instance(), m_factory, m_container);
    m_container->layout()->addWidget(m_root);
    // The address chosen in the dialog replaces any one-off --server address from now on.
    connect(m_root, &core::AppRoot::restartRequested, this, [this] {
        m_options.overrideUrl.clear();
        rebuild();
    }, Qt::QueuedConnection);
    for (QObject *child : m_container->children()) {
        if (child->objectName() == QLatin1String("toastHost"))
            static_cast<QWidget *>(child)->raise();
    }
}

} // namespace veltora::host

#include "moc_main_window.cpp"
