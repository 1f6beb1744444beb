// Where the renewal credential outlives the program: the owner-only file, the keychain with its
// fallback, and the cookie jar that feeds them.
#include "client/core/credential_store.h"
#include "client/core/persistent_cookie_jar.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QNetworkCookie>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace veltora;

namespace {
// Turns the callback-based load into a blocking call. Events keep running for up to 30 s until the
// callback sets done. If it never fires, a French placeholder text is returned, which matches no
// expected value, so the following QCOMPARE fails and prints it.
QByteArray loadNow(core::CredentialStore &store)
{
    QByteArray out;
    bool done = false;
    // The lambda captures the locals by reference. qWaitFor keeps events flowing, so the callback
    // can arrive either during load or later from the event loop.
    store.load([&](const QByteArray &secret) {
        out = secret;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 30000))
        return "(pas de réponse)";
    return out;
}

// Builds cookies from a Set-Cookie header value, the way the service would send them.
QList<QNetworkCookie> setCookie(const QByteArray &header)
{
    return QNetworkCookie::parseCookies(header);
}

const QUrl kService("http://127.0.0.1:8123/api/auth/refresh");
} // namespace

class TestCredentialStore : public QObject
{
    Q_OBJECT
private slots:
    void fileIsOwnerOnly()
    {
        QTemporaryDir dir;
        // The "sub" directory does not exist yet, so writeNow has to create it, and the test then
        // checks that directory's permissions too.
        const QString path = dir.filePath("sub/renewal-credential");
        core::FileCredentialStore store(path);
        // Before anything is written, load yields an empty value, not an error text.
        QCOMPARE(loadNow(store), QByteArray());
        QVERIFY(store.writeNow("secret-1"));
        // testFlags needs both owner bits set, so read alone is not enough.
        QVERIFY(QFileInfo(path).permissions().testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                                | QFileDevice::WriteOther;
        QVERIFY(!(QFileInfo(path).permissions() & others));
        // On the directory, group and other must lack execute as well, so they cannot even pass
        // through it.
        QVERIFY(!(QFileInfo(dir.filePath("sub")).permissions() & (others | QFileDevice::ExeGroup | QFileDevice::ExeOther)));
        store.save("secret-2");
        // load sees the value given to save straight away.
        QCOMPARE(loadNow(store), QByteArray("secret-2"));
        // A write must leave no sibling file with the .new suffix behind.
        QVERIFY(!QFile::exists(path + ".new"));
        store.remove();
        QVERIFY(!QFile::exists(path));
        QCOMPARE(loadNow(store), QByteArray());
    }

    // Without a running secret service (CI), the keychain store must still keep the credential.
    // With one, the keychain keeps it and the file stays empty.
    void keychainOrItsFallback()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("renewal-credential");
        // A fresh service name per run, so entries left in a real keychain by other runs or tests
        // cannot be read here.
        const QString service = "veltora-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
            // The third argument is the file used when no keychain is reachable; it is checked
            // below.
            core::KeychainCredentialStore store(service, "renewal-credential", path);
            store.save("first");
            store.save("second");   // the newest wins
            QCOMPARE(loadNow(store), QByteArray("second"));
            // Which branch is checked depends on where this store actually wrote.
            if (store.usingFallback())
                QCOMPARE(core::FileCredentialStore(path).readNow(), QByteArray("second"));
            else
                QVERIFY(!QFile::exists(path));
        }
        {
            // Another run finds it, then logout removes it everywhere.
            core::KeychainCredentialStore store(service, "renewal-credential", path);
            QCOMPARE(loadNow(store), QByteArray("second"));
            store.remove();
            store.flush();
            // The file must be gone even when the keychain was in use, so remove clears both
            // places.
            QVERIFY(!QFile::exists(path));
            QCOMPARE(loadNow(store), QByteArray());
        }
    }

    void credentialOfAnEarlierFileRunIsStillRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("renewal-credential");
        // A plain file store writes first, as a run without a keychain would have done, and the
        // keychain store must still read it back.
        QVERIFY(core::FileCredentialStore(path).writeNow("from-file"));
        core::KeychainCredentialStore store("veltora-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces),
                                            "renewal-credential", path);
        QCOMPARE(loadNow(store), QByteArray("from-file"));
        // This cleans up, so nothing stays in a real keychain.
        store.remove();
        store.flush();
    }

    void jarKeepsLastingCookiesOnly()
    {
        QTemporaryDir dir;
        core::FileCredentialStore store(dir.filePath("c"));
        // The jar writes its lasting cookies through this store.
        core::PersistentCookieJar jar(&store);

        // There is no Max-Age or Expires, so this is a session cookie.
        jar.setCookiesFromUrl(setCookie("theme=sombre; Path=/api"), kService);
        QCOMPARE(store.readNow(), QByteArray());   // a session cookie dies with the program

        // A Max-Age of 2592000 seconds is 30 days, which makes the cookie lasting.
        jar.setCookiesFromUrl(setCookie("veltora_refresh=v1; HttpOnly; SameSite=Strict; Path=/api/auth; Max-Age=2592000"), kService);
        // The store is read right after the set, so the jar's write must already be done.
        const QByteArray saved = store.readNow();
        QVERIFY(saved.contains("veltora_refresh=v1"));
        QVERIFY(!saved.contains("theme"));

        // A restart: the value goes back to the same service, and only there.
        core::PersistentCookieJar next(&store);
        next.restore(saved);
        const auto sent = next.cookiesForUrl(kService);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().value(), QByteArray("v1"));
        QVERIFY(next.cookiesForUrl(QUrl("http://attaquant.example/api/auth/refresh")).isEmpty());
        // Same host, but /api/invoices is not under the cookie's /api/auth path.
        QVERIFY(next.cookiesForUrl(QUrl("http://127.0.0.1:8123/api/invoices")).isEmpty());

        // Rotation replaces it; the service clearing it removes it from the store.
        next.setCookiesFromUrl(setCookie("veltora_refresh=v2; HttpOnly; Path=/api/auth; Max-Age=2592000"), kService);
        QVERIFY(store.readNow().contains("veltora_refresh=v2"));
        // Max-Age=0 expires the cookie. With no lasting cookie left, the store file itself goes
        // away rather than staying empty.
        next.setCookiesFromUrl(setCookie("veltora_refresh=; HttpOnly; Path=/api/auth; Max-Age=0"), kService);
        QVERIFY(!QFile::exists(store.path()));
    }

    void expiredCookiesAreNotRestored()
    {
        QTemporaryDir dir;
        core::FileCredentialStore store(dir.filePath("c"));
        QNetworkCookie old("veltora_refresh", "ancien");
        old.setDomain("127.0.0.1");
        old.setPath("/api/auth");
        old.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(-1));
        QNetworkCookie noDomain("autre", "x");
        noDomain.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
        core::PersistentCookieJar jar(&store);
        // Restore takes one cookie per line. Here an expired cookie, a cookie without a domain and
        // an unparsable line must all be dropped.
        jar.restore(old.toRawForm() + "\n" + noDomain.toRawForm() + "\ngarbage");
        QVERIFY(jar.cookiesForUrl(kService).isEmpty());
        // An empty serialize shows that none of the three was kept, not just hidden from this URL.
        QVERIFY(jar.serialize().isEmpty());
    }

    void clearAllForgetsEverything()
    {
        QTemporaryDir dir;
        core::FileCredentialStore store(dir.filePath("c"));
        core::PersistentCookieJar jar(&store);
        // Max-Age=600 makes the cookie lasting, so it reaches the store.
        jar.setCookiesFromUrl(setCookie("veltora_refresh=v1; Path=/api/auth; Max-Age=600"), kService);
        QVERIFY(QFile::exists(store.path()));
        // clearAll empties the jar and deletes the stored file in one call.
        jar.clearAll();
        QVERIFY(!QFile::exists(store.path()));
        QVERIFY(jar.cookiesForUrl(kService).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCredentialStore)
#include "test_credential_store.moc"
