#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QStackedLayout;

namespace veltora::core {

class LocalSettings;
class ServerDialog;

// What the root is built with; the host fills it from the build, the settings and the command line.
struct StartupOptions
{
    QString buildDefaultUrl;  // compiled-in service address (may be empty)
    QString overrideUrl;      // --server for this run only (not stored)
    QString initialRoute;     // deep link or --open
};

// The root of the window: the first-launch server dialog when no address is known, else the
// router built by the factory the host registers. A successful dialog asks the host for a
// controlled restart, which rebuilds the service client and this root on the new address.
class AppRoot : public QWidget
{
    Q_OBJECT
public:
    using RouterFactory = std::function<QWidget *(const QString &baseUrl, const QString &initialRoute, QWidget *parent)>;

    AppRoot(const StartupOptions &options, LocalSettings &settings, RouterFactory factory, QWidget *parent = nullptr);

    // The base address in force for this run (empty while the dialog is shown).
    QString baseUrl() const { return m_baseUrl; }
    ServerDialog *serverDialog() const { return m_dialog; }
    QWidget *router() const { return m_router; }

    static QString resolveBaseUrl(const StartupOptions &options, LocalSettings &settings);
    // Asks the root above `from` for a controlled restart (new server address); false when none.
    static bool requestRestart(QWidget *from);

signals:
    void restartRequested();

private:
    QStackedLayout *m_stack;
    ServerDialog *m_dialog = nullptr;
    QWidget *m_router = nullptr;
    QString m_baseUrl;
};

} // namespace veltora::core
