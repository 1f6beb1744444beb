// The widget-free rules of authentication: one-time codes, password hashing and policy,
// registration bodies, masks, sealed secrets.
#include "domain/country/country_profile.h"
#include "service/auth/password.h"
#include "service/auth/registration_rules.h"
#include "service/auth/secrets.h"
#include "service/auth/totp.h"

#include <QJsonObject>
#include <QtTest>

using namespace veltora::service;

// Lets totp::Algorithm be a column type in QTest data tables.
Q_DECLARE_METATYPE(totp::Algorithm)

namespace {

// Starts from a valid e-mail and password. Each pair sets a field, and a null value removes the
// key. For example, {"password", nullptr} leaves only the e-mail.
QJsonObject body(std::initializer_list<std::pair<const char *, const char *>> fields)
{
    QJsonObject o{{"email", "awa@exemple.test"}, {"password", "Motdepasse1"}};
    for (const auto &[k, v] : fields) {
        if (v)
            o.insert(QLatin1String(k), QString::fromUtf8(v));
        else
            o.remove(QLatin1String(k));
    }
    return o;
}

} // namespace

class TestAuthRules : public QObject
{
    Q_OBJECT

private slots:
    // Each time row gives three data rows, one per algorithm, named like "sha1 59".
    void totpVectors_data()
    {
        QTest::addColumn<totp::Algorithm>("algorithm");
        QTest::addColumn<QByteArray>("seed");
        QTest::addColumn<qint64>("time");
        QTest::addColumn<QString>("expected");
        // The three seeds are 20, 32 and 64 bytes, the digest sizes of SHA-1, SHA-256 and SHA-512.
        const QByteArray sha1 = "12345678901234567890";
        const QByteArray sha256 = "12345678901234567890123456789012";
        const QByteArray sha512 = "1234567890123456789012345678901234567890123456789012345678901234";
        const struct
        {
            qint64 t;
            const char *c1, *c256, *c512;
        } rows[] = {
            {59, "94287082", "46119246", "90693936"},
            {1111111109, "07081804", "68084774", "25091201"},
            {1111111111, "14050471", "67062674", "99943326"},
            {1234567890, "89005924", "91819424", "93441116"},
            {2000000000, "69279037", "90698825", "38618901"},
            {20000000000, "65353130", "77737706", "47863826"},
        };
        for (const auto &r : rows) {
            QTest::addRow("sha1 %lld", r.t) << totp::Algorithm::Sha1 << sha1 << r.t << QString(r.c1);
            QTest::addRow("sha256 %lld", r.t) << totp::Algorithm::Sha256 << sha256 << r.t << QString(r.c256);
            QTest::addRow("sha512 %lld", r.t) << totp::Algorithm::Sha512 << sha512 << r.t << QString(r.c512);
        }
    }

    // RFC 6238, appendix B.
    void totpVectors()
    {
        QFETCH(totp::Algorithm, algorithm);
        QFETCH(QByteArray, seed);
        QFETCH(qint64, time);
        QFETCH(QString, expected);
        // The third argument is the number of digits; here it is eight.
        QCOMPARE(totp::code(seed, time, 8, algorithm), expected);
        // The six-digit code the service asks for is the same number's last six digits.
        QCOMPARE(totp::code(seed, time, 6, algorithm), expected.right(6));
    }

    // RFC 4226, appendix D.
    void hotpVectors()
    {
        const char *expected[] = {"755224", "287082", "359152", "969429", "338314",
                                  "254676", "287922", "162583", "399871", "520489"};
        // The counter indexes the expected table directly, from 0 to 9.
        for (quint64 counter = 0; counter < 10; ++counter)
            QCOMPARE(totp::hotp("12345678901234567890", counter), QString(expected[counter]));
    }

    void base32()
    {
        // RFC 4648 section 10, without padding.
        const char *plain[] = {"", "f", "fo", "foo", "foob", "fooba", "foobar"};
        // No padding characters are produced.
        const char *encoded[] = {"", "MY", "MZXQ", "MZXW6", "MZXW6YQ", "MZXW6YTB", "MZXW6YTBOI"};
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(totp::toBase32(plain[i]), QString(encoded[i]));
            QCOMPARE(totp::fromBase32(encoded[i]).value(), QByteArray(plain[i]));
        }
        // Decoding accepts lowercase letters, spaces and trailing "=" padding.
        QCOMPARE(totp::fromBase32("mzxw 6ytb oi======").value(), QByteArray("foobar"));
        // "1" is outside the base-32 alphabet, so decoding gives no value.
        QVERIFY(!totp::fromBase32("MZXW1").has_value());
        // A fresh seed is 20 bytes and survives a round trip through base 32.
        const QByteArray secret = totp::newSecret();
        QCOMPARE(secret.size(), 20);
        QCOMPARE(totp::fromBase32(totp::toBase32(secret)).value(), secret);
    }

    void driftAndReplay()
    {
        const QByteArray key = "12345678901234567890";
        const qint64 now = 1111111111;
        // With 30-second steps, 1111111111 / 30 gives step 37037037, and match() returns the step
        // it matched.
        const qint64 step = totp::stepOf(now);
        QCOMPARE(totp::match(key, totp::code(key, now), now), std::optional<qint64>(step));
        QCOMPARE(totp::match(key, totp::code(key, now - 30), now), std::optional<qint64>(step - 1));
        QCOMPARE(totp::match(key, totp::code(key, now + 30), now), std::optional<qint64>(step + 1));
        // Two steps away in either direction is outside the one-step window.
        QVERIFY(!totp::match(key, totp::code(key, now - 60), now));
        QVERIFY(!totp::match(key, totp::code(key, now + 60), now));
        // A code once used is not accepted again, nor an older one; a newer one still is.
        QVERIFY(!totp::match(key, totp::code(key, now), now, 1, step));
        QVERIFY(!totp::match(key, totp::code(key, now - 30), now, 1, step));
        QCOMPARE(totp::match(key, totp::code(key, now + 30), now, 1, step), std::optional<qint64>(step + 1));
        // A truncated code and an empty string are both refused.
        QVERIFY(!totp::match(key, totp::code(key, now).left(5), now));
        QVERIFY(!totp::match(key, QString(), now));
    }

    void otpauthUri()
    {
        // The secret "foobar" is encoded as MZXW6YTBOI, as in the base-32 test above.
        QCOMPARE(totp::otpauthUri("foobar", "awa@exemple.test"),
                 QString("otpauth://totp/Veltora%3Aawa@exemple.test?secret=MZXW6YTBOI&issuer=Veltora&algorithm=SHA1"
                         "&digits=6&period=30"));
    }

    void passwordHashes()
    {
        // The stored form is "pbkdf2-sha256$<iterations>$" followed by the salt and the hash.
        const QString stored = password::hashPbkdf2("Motdepasse1", 1000);
        QVERIFY(stored.startsWith("pbkdf2-sha256$1000$"));
        QCOMPARE(password::iterationsOf(stored), 1000);
        QVERIFY(password::verify("Motdepasse1", stored));
        QVERIFY(!password::verify("motdepasse1", stored));
        QVERIFY(!password::verify("", stored));
        // A fresh salt each time.
        QVERIFY(password::hashPbkdf2("Motdepasse1", 1000) != stored);
        // An empty string, plain text, non-numeric iterations, an empty salt and hash, and an
        // unknown scheme are all refused, and each reports 0 iterations.
        for (const char *broken : {"", "Motdepasse1", "pbkdf2-sha256$x$AAAA$AAAA", "pbkdf2-sha256$1000$$",
                                   "sha1$1000$AAAA$AAAA"}) {
            QVERIFY(!password::verify("Motdepasse1", broken));
            QCOMPARE(password::iterationsOf(broken), 0);
        }

        // Argon2id, and when a stored hash is to be replaced at the next login.
        const password::Cost low{64, 1, 1};
        const QString argon = password::hash("Motdepasse1", low);
        QVERIFY(argon.startsWith("$argon2id$v=19$m=64,t=1,p=1$"));
        QVERIFY(password::verify("Motdepasse1", argon));
        QVERIFY(!password::verify("Motdepasse2", argon));
        // Changing the last two characters of the encoded hash makes verification fail.
        QVERIFY(!password::verify("Motdepasse1", argon.chopped(2) + "AA"));
        QVERIFY(!password::needsRehash(argon, low));
        // A rehash is due whenever the stored cost differs from the wanted one. It is also due for
        // any PBKDF2 hash and for an empty one.
        QVERIFY(password::needsRehash(argon, {128, 1, 1}));
        QVERIFY(password::needsRehash(argon, {64, 2, 1}));
        QVERIFY(password::needsRehash(stored, low));
        QVERIFY(password::needsRehash(QString(), low));
    }

    void passwordPolicy_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<bool>("accepted");
        // Accepted passwords need an unaccented capital, a digit and 8 to 128 characters. "A1"
        // plus 126 "x" is 128 characters and passes; one more character fails.
        QTest::newRow("ok") << "Abcdefg1" << true;
        QTest::newRow("no capital") << "abcdefg1" << false;
        QTest::newRow("no digit") << "Abcdefgh" << false;
        QTest::newRow("seven") << "Abcdef1" << false;
        QTest::newRow("accented capital only") << "Éabcdef1" << false;
        QTest::newRow("128") << "A1" + QString(126, 'x') << true;
        QTest::newRow("129") << "A1" + QString(127, 'x') << false;
    }

    void passwordPolicy()
    {
        QFETCH(QString, candidate);
        QFETCH(bool, accepted);
        // An empty policyError means the password is accepted.
        QCOMPARE(password::policyError(candidate).isEmpty(), accepted);
    }

    void registration_data()
    {
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("code");
        // An empty expected code means the body is valid. The lowercase country "sn" is accepted.
        QTest::newRow("personal") << body({{"accountType", "PERSONAL"}, {"country", "sn"}}) << "";
        QTest::newRow("company, optional fields absent") << body({{"accountType", "COMPANY"}, {"companyName", "Kamer SARL"},
                                                                  {"country", "CM"}}) << "";
        QTest::newRow("company FR with SIREN") << body({{"accountType", "COMPANY"}, {"companyName", "Dupont SAS"},
                                                        {"taille", "TPE"}, {"country", "FR"}, {"siren", "123 456 789"}}) << "";
        QTest::newRow("firm with SIRET and NIU") << body({{"accountType", "CABINET"}, {"cabinetName", "Audit Plus"},
                                                          {"country", "FR"}, {"siret", "12345678900012"},
                                                          {"niu", "m111111111111a"}}) << "";
        QTest::newRow("no password") << body({{"accountType", "PERSONAL"}, {"country", "CM"}, {"password", nullptr}})
                                     << "VALIDATION_ERROR";
        QTest::newRow("bad e-mail") << body({{"accountType", "PERSONAL"}, {"country", "CM"}, {"email", "awa@exemple"}})
                                    << "INVALID_EMAIL";
        QTest::newRow("weak password") << body({{"accountType", "PERSONAL"}, {"country", "CM"}, {"password", "motdepasse"}})
                                       << "WEAK_PASSWORD";
        QTest::newRow("no type") << body({{"country", "CM"}}) << "INVALID_ACCOUNT_TYPE";
        QTest::newRow("company without name") << body({{"accountType", "COMPANY"}, {"companyName", "  "}, {"country", "CM"}})
                                              << "COMPANY_NAME_REQUIRED";
        QTest::newRow("firm without name") << body({{"accountType", "CABINET"}, {"country", "CM"}}) << "CABINET_NAME_REQUIRED";
        QTest::newRow("bad size") << body({{"accountType", "COMPANY"}, {"companyName", "X"}, {"taille", "XL"}, {"country", "CM"}})
                                  << "INVALID_TAILLE";
        QTest::newRow("no country") << body({{"accountType", "PERSONAL"}}) << "INVALID_COUNTRY";
        QTest::newRow("unknown country") << body({{"accountType", "PERSONAL"}, {"country", "ZZ"}}) << "INVALID_COUNTRY";
        QTest::newRow("SIREN of 8") << body({{"accountType", "COMPANY"}, {"companyName", "X"}, {"country", "FR"},
                                             {"siren", "12345678"}}) << "INVALID_SIREN";
        QTest::newRow("SIREN with letter") << body({{"accountType", "COMPANY"}, {"companyName", "X"}, {"country", "FR"},
                                                    {"siren", "12345678A"}}) << "INVALID_SIREN";
        QTest::newRow("SIRET of 9") << body({{"accountType", "CABINET"}, {"cabinetName", "X"}, {"country", "FR"},
                                             {"siret", "123456789"}}) << "INVALID_SIRET";
        QTest::newRow("NIU too short") << body({{"accountType", "COMPANY"}, {"companyName", "X"}, {"country", "CM"},
                                                {"niu", "M11111111111A"}}) << "INVALID_NIU";
        QTest::newRow("NIU digits only") << body({{"accountType", "CABINET"}, {"cabinetName", "X"}, {"country", "CM"},
                                                  {"niu", "11111111111111"}}) << "INVALID_NIU";
        // A number where text is expected gives VALIDATION_ERROR before the country itself is
        // checked.
        QTest::newRow("number instead of text") << QJsonObject{{"email", "awa@exemple.test"}, {"password", "Motdepasse1"},
                                                               {"accountType", "PERSONAL"}, {"country", 237}}
                                                << "VALIDATION_ERROR";
    }

    void registration()
    {
        QFETCH(QJsonObject, input);
        QFETCH(QString, code);
        const RegistrationCheck check = checkRegistration(input);
        QCOMPARE(check.code, code);
        // The error text is empty exactly when the code is empty.
        QCOMPARE(check.error.isEmpty(), code.isEmpty());
    }

    void registrationIsNormalised()
    {
        const RegistrationCheck company = checkRegistration(
            body({{"accountType", "company"}, {"email", "  Awa.Ndiaye@Exemple.TEST "}, {"companyName", " Kamer SARL "},
                  {"country", " cm "}, {"niu", "m 111111111111 a"}, {"secteur", " Commerce "}}));
        // Shows the normalisation: the type and country are uppercased, the e-mail is trimmed and
        // lowercased, names are trimmed, and spaces are removed from the NIU. A company with no
        // size gets "PME".
        QVERIFY2(company.ok(), qPrintable(company.error));
        QCOMPARE(company.value.accountType, QString("COMPANY"));
        QCOMPARE(company.value.email, QString("awa.ndiaye@exemple.test"));
        QCOMPARE(company.value.companyName, QString("Kamer SARL"));
        QCOMPARE(company.value.country, QString("CM"));
        QCOMPARE(company.value.niu, QString("M111111111111A"));
        QCOMPARE(company.value.taille, QString("PME"));
        QCOMPARE(company.value.secteur, QString("Commerce"));
        // The password is kept exactly as typed.
        QCOMPARE(checkRegistration(body({{"accountType", "PERSONAL"}, {"country", "CM"}, {"password", " Motdepasse1 "}}))
                     .value.password,
                 QString(" Motdepasse1 "));
    }

    void masks()
    {
        QCOMPARE(maskEmail("awa.ndiaye@exemple.test"), QString("aw***@exemple.test"));
        // A one-character local part keeps only that character.
        QCOMPARE(maskEmail("a@x.io"), QString("a***@x.io"));
        QCOMPARE(maskPhone("+237691234567"), QString("+237*******67"));
        // Spaces, dashes, dots and parentheses are removed. A number without a leading "+" is
        // refused, and so is one this short.
        QCOMPARE(normalizePhone("+237 69-12.34(56)7"), QString("+237691234567"));
        QCOMPARE(normalizePhone("237691234567"), QString());
        QCOMPARE(normalizePhone("+1234567"), QString());
    }

    void sealedSecrets()
    {
        const QByteArray key = secrets::randomBytes(32);
        // The third argument binds the sealed value to an owner, and opening it with another owner
        // fails.
        const QString sealed = secrets::seal(key, "secret TOTP", "user-1");
        QVERIFY(sealed.startsWith("v1:"));
        QVERIFY(!sealed.contains("secret"));
        QCOMPARE(secrets::open(key, sealed, "user-1").value(), QByteArray("secret TOTP"));
        // Sealing the same input twice gives different text.
        QVERIFY(secrets::seal(key, "secret TOTP", "user-1") != sealed);
        // Another owner, another key or one changed byte: nothing comes out.
        QVERIFY(!secrets::open(key, sealed, "user-2"));
        QVERIFY(!secrets::open(secrets::randomBytes(32), sealed, "user-1"));
        // Removes the "v1:" prefix, decodes the box, flips one bit of byte 14 and re-encodes it.
        // The altered box does not open.
        QByteArray box = QByteArray::fromBase64(sealed.mid(3).toLatin1());
        box[14] = char(box[14] ^ 1);
        QVERIFY(!secrets::open(key, "v1:" + QString::fromLatin1(box.toBase64()), "user-1"));
    }
};

QTEST_GUILESS_MAIN(TestAuthRules)
#include "test_auth_rules.moc"
