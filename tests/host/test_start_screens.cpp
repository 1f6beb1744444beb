// Renders the start-up screens to PNG under the build folder, so that people can look at them;
// it also checks the states the pictures are meant to show.
#include "../core/tiny_http_server.h"
#include "client/core/local_settings.h"
#include "client/core/toast_list.h"
#include "client/core/views/server_dialog.h"
#include "host/main_window.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace veltora;

class TestStartScreens : public QObject
{
    Q_OBJECT
private slots:
    // Settings go to a temporary file, so the window starts without an address and shows the
    // server dialog.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("VELTORA_SETTINGS_FILE", (m_dir.path() + "/settings.ini").toLocal8Bit());
        // Pictures land in screens under VELTORA_BUILD_DIR, or under the system temp folder.
        m_out = qEnvironmentVariable("VELTORA_BUILD_DIR", QDir::tempPath()) + "/screens";
        QDir().mkpath(m_out);
    }

    void serverDialogStates()
    {
        host::MainWindow window(core::StartupOptions{}, [](const QString &, const QString &, QWidget *p) {
            return new QLabel("routeur", p);
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        core::ServerDialog *dialog = window.root()->serverDialog();
        QVERIFY(dialog);
        save(window, "server-dialog-empty");

        // The error state: the dialog does not accept this address and shows error text.
        dialog->field()->setText("erp.example.com");
        dialog->submit();
        QVERIFY(!dialog->errorText().isEmpty());
        save(window, "server-dialog-error");

        TinyHttpServer server;
        // A long restart delay keeps the success state on screen long enough to capture it.
        dialog->setRestartDelayMs(60000);
        // The tiny local server answers, so the success text appears; QTRY polls because the check
        // finishes later.
        dialog->field()->setText(server.base());
        dialog->submit();
        QTRY_VERIFY(!dialog->successText().isEmpty());
        save(window, "server-dialog-success");

        // Two toasts, one of each kind. Events are processed so they are laid out before the
        // picture, then the toasts are cleared so that none outlives the slot.
        core::ToastList::instance().add("Facture enregistrée", core::ToastKind::Success);
        core::ToastList::instance().add("Le serveur a refusé l'opération : montant invalide.", core::ToastKind::Error);
        QCoreApplication::processEvents();
        save(window, "toasts");
        core::ToastList::instance().clear();
    }

private:
    // Lets pending events run before grabbing, and fails the test if the PNG cannot be written.
    void save(QWidget &w, const char *name)
    {
        QCoreApplication::processEvents();
        QVERIFY(w.grab().save(m_out + "/" + name + ".png"));
    }
    QTemporaryDir m_dir;
    QString m_out;
};

QTEST_MAIN(TestStartScreens)
#include "test_start_screens.moc"
