/*
 * Checks the main window with settings redirected to a temporary file. With an address given, the
 * window opens at 1280×800 and will not shrink below 900×600. Without one, the root shows the
 * server dialog and no router. After an address is stored and a restart is requested, the root is
 * rebuilt with the router from the factory, at the stored address.
 */
#include "client/core/local_settings.h"
#include "client/core/views/server_dialog.h"
#include "host/main_window.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace veltora;

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Set before any window reads settings, so each test starts with no stored address and
        // never touches the usual settings file.
        qputenv("VELTORA_SETTINGS_FILE", (m_dir.path() + "/settings.ini").toLocal8Bit());
    }

    void identityAndSizes()
    {
        core::StartupOptions options;
        options.overrideUrl = "http://127.0.0.1:1/api";
        host::MainWindow window(options, factory());
        QCOMPARE(window.windowTitle(), QString("Veltora"));
        QCOMPARE(window.size(), QSize(1280, 800));
        QCOMPARE(window.minimumSize(), QSize(900, 600));
        window.show();
        // A request smaller than the minimum size is clamped.
        window.resize(600, 400);
        QVERIFY(window.width() >= 900);
        QVERIFY(window.height() >= 600);
    }

    void dialogWhenNoAddressThenRouterAfterRestart()
    {
        core::StartupOptions options;
        // No override URL and an empty settings file: the dialog shows.
        host::MainWindow window(options, factory());
        QVERIFY(window.root()->serverDialog());
        QVERIFY(!window.root()->router());

        // What a successful dialog leaves behind: the stored address, then a restart.
        core::LocalSettings::instance().setValue(core::LocalSettings::kApiUrl, "http://127.0.0.1:2/api");
        emit window.root()->restartRequested();
        // The rebuild happens after the signal returns, so the test polls; root() is checked as
        // well, since the old root is replaced.
        QTRY_VERIFY(window.root() && window.root()->router());
        QCOMPARE(window.root()->baseUrl(), QString("http://127.0.0.1:2/api"));
        QCOMPARE(window.root()->router()->objectName(), QString("route:/next"));
    }

private:
    // A router factory that ignores both strings and returns a label whose object name the test
    // checks.
    core::AppRoot::RouterFactory factory()
    {
        return [](const QString &, const QString &, QWidget *parent) {
            auto *w = new QLabel(parent);
            w->setObjectName("route:/next");
            return w;
        };
    }
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
