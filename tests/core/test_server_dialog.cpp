/*
 * Exercises ServerDialog, the form where a server address is typed and tested. Each test gets its
 * own LocalSettings file, fills field(), and submits by Return, by click or through submit(). It
 * then follows the state through errorText, successText, busy and the submit button. The rows
 * expect a failed validation to send no request, an HTTP failure to store nothing, and a success
 * to store the base URL under kApiUrl and emit connected after the restart delay.
 */
#include "client/core/local_settings.h"
#include "client/core/views/server_dialog.h"
#include "tiny_http_server.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace veltora::core;

class TestServerDialog : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test; the counter gives each test a new ini file in the temporary
    // directory, so stored values never carry over.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_settings = std::make_unique<LocalSettings>(m_dir.filePath(QString("s%1.ini").arg(m_counter++)));
    }

    // In the settings the page shows the address in use, in the field too, without the
    // first-launch welcome and its footer pointing to the settings themselves.
    void settingsTabShowsTheAddressInUse()
    {
        ServerDialog dialog(*m_settings, nullptr, ServerDialog::Mode::Settings, "http://127.0.0.1:5055/api");
        dialog.resize(900, 600);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.inUseText(), QString("Adresse en cours : http://127.0.0.1:5055/api"));
        QVERIFY(dialog.field()->text().startsWith("http://127.0.0.1:5055"));
        QCOMPARE(dialog.submitButton()->text(), QString("Changer de serveur"));
        // Only visible labels are checked, so hidden welcome text does not fail the test.
        for (QLabel *label : dialog.findChildren<QLabel *>()) {
            if (label->isVisible()) {
                QVERIFY(!label->text().contains("Bienvenue"));
                QVERIFY(!label->text().contains("Paramètres → Connexion serveur"));
            }
        }
    }

    void refusesBeforeSending_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << "Veuillez saisir l'URL de votre serveur Veltora.";
        QTest::newRow("no scheme") << "127.0.0.1:8080" << "L'URL doit commencer par https:// (ou http:// en interne).";
    }
    void refusesBeforeSending()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        // The server runs only so the test can show that no request reached it.
        TinyHttpServer server;
        ServerDialog dialog(*m_settings);
        dialog.show();
        QTest::keyClicks(dialog.field(), typed);
        QTest::keyClick(dialog.field(), Qt::Key_Return);
        QCOMPARE(dialog.errorText(), message);
        QVERIFY(!dialog.busy());
        QVERIFY(server.requests.isEmpty());
        // Typing again clears the error.
        QTest::keyClick(dialog.field(), Qt::Key_A);
        QCOMPARE(dialog.errorText(), QString());
    }

    void successStoresAndRestarts()
    {
        TinyHttpServer server;
        ServerDialog dialog(*m_settings);
        // A 10 ms delay lets connected arrive within the QTRY wait.
        dialog.setRestartDelayMs(10);
        QSignalSpy connected(&dialog, &ServerDialog::connected);
        dialog.show();
        // base() ends in "/api", four characters; dropping them and adding "//" checks that the
        // dialog rebuilds exactly base() before storing it.
        const QString typed = server.base().chopped(4) + "//"; // no /api, trailing slashes
        dialog.field()->setText(typed);
        QTest::mouseClick(dialog.submitButton(), Qt::LeftButton);
        // The busy state shows at once, before any reply, since the reply can only arrive once the
        // event loop runs.
        QVERIFY(dialog.busy());
        QCOMPARE(dialog.submitButton()->text(), QString("Test de connexion…"));
        QVERIFY(!dialog.submitButton()->isEnabled());
        QTRY_COMPARE(dialog.successText(), QString("Connexion réussie ! Redémarrage…"));
        QVERIFY(!dialog.busy());
        QCOMPARE(m_settings->value(LocalSettings::kApiUrl), server.base());
        QTRY_COMPARE(connected.count(), 1);
        QCOMPARE(connected.at(0).at(0).toString(), server.base());
    }

    void failureStoresNothing()
    {
        TinyHttpServer server;
        server.status = 503;
        ServerDialog dialog(*m_settings);
        dialog.show();
        dialog.field()->setText(server.base());
        dialog.submit();
        QTRY_COMPARE(dialog.errorText(), QString("Le serveur répond mais avec un code d'erreur 503. Vérifiez l'URL."));
        QVERIFY(!m_settings->contains(LocalSettings::kApiUrl));
        QCOMPARE(dialog.submitButton()->text(), QString("Connecter Veltora"));
        QVERIFY(dialog.submitButton()->isEnabled());
    }

    void prefillsStoredAddressWithoutApi()
    {
        m_settings->setValue(LocalSettings::kApiUrl, "https://erp.example.com/api");
        ServerDialog dialog(*m_settings);
        // The stored /api suffix is removed, so the field shows the address without it.
        QCOMPARE(dialog.field()->text(), QString("https://erp.example.com"));
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<LocalSettings> m_settings;
    int m_counter = 0;
};

QTEST_MAIN(TestServerDialog)
#include "test_server_dialog.moc"
