// veltora --sign-in: the program signs in before opening the route, with the password taken
// from VELTORA_PASSWORD only, and stops with a clear message where a second factor is asked.
#include "tests/support/auth_fixtures.h"
#include "tests/support/test_service.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace veltora;

namespace {
// The password each test sets on its account and passes to the program through the environment;
// the wrong-password test passes a different one.
constexpr const char *kPassword = "Motdepasse1";

// Outcome of one program run: the exit code, or -1 when the process crashed or did not start or
// finish in time, and its standard error as text, or a fixed message on timeout.
struct Run
{
    int exitCode = -1;
    QString err;
};
} // namespace

class TestSignIn : public QObject
{
    Q_OBJECT
private slots:
    // Speeds up password hashing for the accounts made here, starts the service with
    // --auto-approve, and creates the screenshot folder under VELTORA_BUILD_DIR, or under the
    // system temp folder when that variable is unset.
    void initTestCase()
    {
        testing::useFastPasswordHashing();
        QVERIFY2(m_service.start({"--auto-approve"}), qPrintable(m_service.errorString()));
        QVERIFY(m_dir.isValid());
        m_out = qEnvironmentVariable("VELTORA_BUILD_DIR", QDir::tempPath()) + "/screens";
        QDir().mkpath(m_out);
    }

    void signsInThenOpensTheRoute()
    {
        const testing::TestAccount account = m_service.createAccount();
        testing::setPassword(m_service, account.email, kPassword);
        const QString shot = m_out + "/auth-sign-in-app.png";
        // An earlier screenshot is removed first, so the QImage check below proves that this run
        // wrote it.
        QFile::remove(shot);
        const Run r = run({"--sign-in", account.email, "--open", "/app/settings", "--screenshot", shot}, kPassword);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QImage image(shot);
        QVERIFY(!image.isNull());
        QVERIFY(image.width() > 600);
        // The credential of this run was kept where the program was told to keep it.
        QVERIFY(QFile::exists(m_dir.filePath("credential/renewal-credential")));
    }

    void secondFactorStopsWithAMessage()
    {
        const testing::TestAccount account = m_service.createAccount();
        testing::setPassword(m_service, account.email, kPassword);
        QVERIFY(testing::setMfa(m_service, account.email, "totp"));
        const Run r = run({"--sign-in", account.email, "--open", "/app"}, kPassword);
        // The wrong-password case below expects the same exit code 3, so the message text is what
        // tells the two stops apart.
        QCOMPARE(r.exitCode, 3);
        QVERIFY2(r.err.contains("vérification en 2 étapes"), qPrintable(r.err));
    }

    void wrongPasswordStopsWithTheServiceText()
    {
        const testing::TestAccount account = m_service.createAccount();
        testing::setPassword(m_service, account.email, kPassword);
        const Run r = run({"--sign-in", account.email, "--open", "/app"}, "Mauvais1");
        QCOMPARE(r.exitCode, 3);
        QVERIFY2(r.err.contains("Connexion impossible"), qPrintable(r.err));
    }

    void passwordNeverFromTheCommandLine()
    {
        // An empty password makes run() leave VELTORA_PASSWORD unset, so the program must stop
        // with exit code 2 and name the variable in its error.
        const Run r = run({"--sign-in", "quelquun@exemple.cm", "--open", "/app"}, QString());
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains("VELTORA_PASSWORD"));
    }

private:
    // Runs the built program offscreen against the test service; the settings file and credential
    // folder sit in the test's temporary directory, so every run shares them and none touches the
    // user's own.
    Run run(const QStringList &args, const QString &password)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VELTORA_SETTINGS_FILE", m_dir.filePath("settings.ini"));
        env.insert("VELTORA_CREDENTIAL_DIR", m_dir.filePath("credential"));
        // Any inherited VELTORA_PASSWORD is removed so that only the password given here can reach
        // the program.
        env.remove("VELTORA_PASSWORD");
        if (!password.isEmpty())
            env.insert("VELTORA_PASSWORD", password);
        p.setProcessEnvironment(env);
        // The binary path depends only on VELTORA_BUILD_DIR, with no fallback, unlike the
        // screenshot folder.
        const QString bin = qEnvironmentVariable("VELTORA_BUILD_DIR") + "/bin/veltora";
        p.start(bin, QStringList{"--server", m_service.baseUrl()} + args);
        Run r;
        // Allows 20 s to start and 60 s to finish; on either timeout the process is killed and
        // reaped before the run is reported with exit code -1.
        if (!p.waitForStarted(20000) || !p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            r.err = "le programme n'a pas fini";
            return r;
        }
        // A crash counts as -1 rather than whatever exit code Qt reports for it.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    testing::TestService m_service;
    QTemporaryDir m_dir;
    QString m_out;
};

QTEST_GUILESS_MAIN(TestSignIn)
#include "test_sign_in.moc"
