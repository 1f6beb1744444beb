// Widget-free rules of the login and registration views.
#include "client/auth/rules/registration.h"
#include "client/core/auth_rules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace veltora;
using core::auth::LoginOutcome;

namespace {
// Builds the reply interpretLogin receives after an accepted call: ok set, status 200, and the
// given object as data. The refused case in loginReplies builds its ApiReply by hand instead.
core::ApiReply okReply(const QJsonObject &data)
{
    core::ApiReply r;
    r.ok = true;
    r.status = 200;
    r.data = data;
    return r;
}

// Makes a three-part token "h.<claims>.s". Only the middle part varies: the claims as compact
// JSON, base64url-encoded with the trailing '=' dropped. loginReplies expects a CABINET user built
// from such a token, so the claims in this middle part are what shapes the logged-in user.
QString tokenFor(const QJsonObject &claims)
{
    return "h." + QString::fromLatin1(QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(
                      QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
           + ".s";
}
} // namespace

// Each check with a _data twin runs once per row; QFETCH pulls each value by the column name given
// to addColumn, so the two must match.
class TestAuthRules : public QObject
{
    Q_OBJECT
private slots:
    // Only the row with status ACTIVE expects true. A verified address with PENDING_APPROVAL or
    // with no status gives false, and so does an undefined QJsonValue standing for a reply without
    // data.
    void confirmationOutcome_data()
    {
        QTest::addColumn<QJsonValue>("data");
        QTest::addColumn<bool>("active");
        QTest::newRow("approved at once") << QJsonValue(QJsonObject{{"emailVerified", true}, {"status", "ACTIVE"}}) << true;
        QTest::newRow("waits for the team") << QJsonValue(QJsonObject{{"emailVerified", true}, {"status", "PENDING_APPROVAL"}}) << false;
        QTest::newRow("no status") << QJsonValue(QJsonObject{{"emailVerified", true}}) << false;
        QTest::newRow("no data") << QJsonValue() << false;
    }
    void confirmationOutcome()
    {
        QFETCH(QJsonValue, data);
        QFETCH(bool, active);
        // The same rule decides whether the verify view ends in its Active state after a good
        // link.
        QCOMPARE(core::auth::verifiedAccountIsActive(data), active);
    }

    // An empty expected error means the password is accepted. The rows also fix the order of
    // checks: "short first" has both a short password and a different confirmation, yet only the
    // length error is expected.
    void newPassword_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<bool>("askCurrent");
        QTest::addColumn<QString>("error");
        // With askCurrent true an empty current password is refused first; the next row passes
        // askCurrent false and the same empty value is accepted.
        QTest::newRow("no current") << "" << "Nouveau123" << "Nouveau123" << true << "Mot de passe actuel requis";
        QTest::newRow("reset asks none") << "" << "Nouveau123" << "Nouveau123" << false << "";
        QTest::newRow("short first") << "Ancien123" << "Nv1" << "autre" << true << "Au moins 8 caractères";
        // "A1" plus 127 'x' is 129 characters, one over the 128 limit, and it already has a
        // capital and a digit. The empty confirmation is not reported, so length is checked before
        // the match.
        QTest::newRow("too long") << "Ancien123" << "A1" + QString(127, 'x') << "" << true << "Trop long (128 max)";
        QTest::newRow("no capital") << "Ancien123" << "nouveau123" << "nouveau123" << true << "Doit contenir au moins une majuscule";
        QTest::newRow("no digit") << "Ancien123" << "NouveauMot" << "NouveauMot" << true << "Doit contenir au moins un chiffre";
        QTest::newRow("differs") << "Ancien123" << "Nouveau123" << "Nouveau124" << true << "Les deux mots de passe ne correspondent pas";
        // Every other rule passes here. Only the equality with the current password fails, so this
        // check comes after the format and match checks.
        QTest::newRow("same as current") << "Nouveau123" << "Nouveau123" << "Nouveau123" << true << "Le nouveau mot de passe doit être différent de l'actuel";
        QTest::newRow("good") << "Ancien123" << "Nouveau123" << "Nouveau123" << true << "";
    }
    void newPassword()
    {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, confirmation);
        QFETCH(bool, askCurrent);
        QFETCH(QString, error);
        QCOMPARE(core::auth::newPasswordError(current, next, confirmation, askCurrent), error);
    }

    // Only two codes get their own title. Any other code, and the empty code of a call with no
    // reply, share the generic title.
    void refusedLinkTitle_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("title");
        QTest::newRow("used") << "VERIFY_TOKEN_USED" << "Lien déjà utilisé";
        QTest::newRow("expired") << "VERIFY_TOKEN_EXPIRED" << "Lien expiré";
        QTest::newRow("unknown") << "VERIFY_TOKEN_INVALID" << "Lien invalide ou expiré";
        QTest::newRow("no reply") << "" << "Lien invalide ou expiré";
    }
    void refusedLinkTitle()
    {
        QFETCH(QString, code);
        QFETCH(QString, title);
        QCOMPARE(core::auth::verifyFailureTitle(code), title);
    }

    // Walks the reply shapes interpretLogin tells apart: a full login, a code step with and
    // without a method, a code step missing its pending-login handle, and a refusal.
    void loginReplies()
    {
        const QString token = tokenFor({{"sub", "1"}, {"accountType", "CABINET"}});
        LoginOutcome o = core::auth::interpretLogin(okReply({{"accessToken", token}}));
        QCOMPARE(o.kind, LoginOutcome::Kind::LoggedIn);
        QVERIFY(o.user);
        // The home path follows the accountType claim in the token: CABINET leads to the cabinet
        // dashboard, as dashboardOf also gives below.
        QCOMPARE(o.user->homePath(), QStringLiteral("/cabinet/dashboard"));

        // No method means TOTP.
        o = core::auth::interpretLogin(okReply({{"requiresTotp", true}, {"tempToken", "tmp-1"}}));
        QCOMPARE(o.kind, LoginOutcome::Kind::SecondFactor);
        QCOMPARE(o.tempToken, QStringLiteral("tmp-1"));
        QCOMPARE(o.mfaMethod, QStringLiteral("TOTP"));
        QVERIFY(!o.user);

        // maskedTarget is handed on unchanged, bullets and spaces included, for codeStepLine to
        // show.
        o = core::auth::interpretLogin(okReply({{"requiresTotp", true}, {"tempToken", "tmp-2"}, {"mfaMethod", "SMS"},
                                                {"maskedTarget", "+237 6•• •• •• 42"}}));
        QCOMPARE(o.mfaMethod, QStringLiteral("SMS"));
        QCOMPARE(o.maskedTarget, QStringLiteral("+237 6•• •• •• 42"));

        // A code asked for without the pending login's handle cannot go on: an error, no login.
        o = core::auth::interpretLogin(okReply({{"requiresTotp", true}, {"accessToken", token}}));
        QCOMPARE(o.kind, LoginOutcome::Kind::Failed);
        QCOMPARE(o.error.error, QString::fromUtf8(core::auth::kMissingTempTokenText));
        QVERIFY(o.token.isEmpty());

        // A refusal that carries only a code, with no text from the service, falls back to the
        // fixed wording. Once the service's own text is set, that text is shown as it stands.
        core::ApiReply refused;
        refused.status = 401;
        refused.error.code = "INVALID_CREDENTIALS";
        o = core::auth::interpretLogin(refused);
        QCOMPARE(o.kind, LoginOutcome::Kind::Failed);
        QCOMPARE(core::auth::loginFailureText(o.error), QStringLiteral("Identifiants incorrects"));
        refused.error.error = "Email ou mot de passe incorrect.";
        QCOMPARE(core::auth::loginFailureText(refused.error), QStringLiteral("Email ou mot de passe incorrect."));
    }

    // The field keeps ASCII digits only and at most six of them. "12a34b56" loses a and b, giving
    // 123456; "12345678" is cut after the sixth digit.
    void codeField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("eight typed, six digits") << "12a34b56" << "123456";
        QTest::newRow("more than six") << "12345678" << "123456";
        QTest::newRow("spaces of a pasted code") << " 123 456 " << "123456";
        QTest::newRow("letters only") << "abcdef" << "";
        // Arabic-Indic digits count as digits in Unicode, yet nothing is kept, so the filter is
        // limited to 0–9.
        QTest::newRow("arabic-indic digits are not ours") << "١٢٣" << "";
    }
    void codeField()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(core::auth::filterCode(typed), kept);
    }

    // Only expiry and too many attempts get their own sentence; every other code listed falls to
    // the generic text.
    void codeFailures_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("expired") << "MFA_CODE_EXPIRED" << "Le code a expiré. Demande un nouveau code.";
        QTest::newRow("too many") << "MFA_TOO_MANY_ATTEMPTS" << "Trop de tentatives. Demande un nouveau code.";
        QTest::newRow("invalid") << "MFA_CODE_INVALID" << "Code incorrect ou expiré";
        QTest::newRow("totp") << "TOTP_INVALID" << "Code incorrect ou expiré";
        QTest::newRow("none") << "MFA_NO_CODE" << "Code incorrect ou expiré";
    }
    void codeFailures()
    {
        QFETCH(QString, code);
        QFETCH(QString, text);
        core::ApiError e;
        e.code = code;
        // The service's own text is set on every row and never expected, unlike loginFailureText,
        // which prefers it.
        e.error = "texte du service";
        QCOMPARE(core::auth::codeFailureText(e), text);
    }

    // The target is ignored for TOTP. For EMAIL and SMS an empty target switches to a generic
    // wording, and the preposition changes ("à" for the address, "au" for the number).
    void codeStepLines_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("plain");
        QTest::newRow("totp") << "TOTP" << "" << "Entrez le code de votre application d'authentification";
        QTest::newRow("email") << "EMAIL" << "z•••@exemple.cm" << "Un code a été envoyé à z•••@exemple.cm";
        QTest::newRow("email unknown") << "EMAIL" << "" << "Un code a été envoyé à votre adresse e-mail";
        QTest::newRow("sms") << "SMS" << "+237 •••• 42" << "Un code a été envoyé au +237 •••• 42";
        QTest::newRow("sms unknown") << "SMS" << "" << "Un code a été envoyé à votre numéro";
    }
    void codeStepLines()
    {
        QFETCH(QString, method);
        QFETCH(QString, target);
        QFETCH(QString, plain);
        QCOMPARE(core::auth::codeStepLine(method, target).plain(), plain);
    }

    // html() wraps the target in <b> and escapes it, so "<img src=x>&co" reaches the label as
    // "&lt;img src=x&gt;&amp;co" and is never read as markup.
    void outsideTextIsEscaped()
    {
        const auto line = core::auth::codeStepLine("EMAIL", "<img src=x>&co");
        QCOMPARE(line.html(), QStringLiteral("Un code a été envoyé à <b>&lt;img src=x&gt;&amp;co</b>"));
    }

    // The address goes into the query percent-encoded: '+' becomes %2B and '@' becomes %40, so a
    // '+' is not read back as a space. COMPANY maps to /app/dashboard, not to a path named after
    // the type.
    void afterRegistration()
    {
        QCOMPARE(core::auth::verifyPendingPath("awa+test@exemple.cm"),
                 QStringLiteral("/auth/verify-email?pending=1&email=awa%2Btest%40exemple.cm"));
        QCOMPARE(core::auth::dashboardOf("PERSONAL"), QStringLiteral("/personal/dashboard"));
        QCOMPARE(core::auth::dashboardOf("COMPANY"), QStringLiteral("/app/dashboard"));
        QCOMPARE(core::auth::dashboardOf("CABINET"), QStringLiteral("/cabinet/dashboard"));
    }

    // The expected bodies state the rule. The number sent depends on type and country: COMPANY in
    // FR sends siren, COMPANY in CM sends niu, CABINET in FR sends siret, and CABINET in SN sends
    // none. cabinetName is sent only for CABINET, the company fields only for COMPANY, and
    // PERSONAL sends none of them.
    void registrationBodies_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("expected");
        QTest::newRow("personal, nothing optional")
            << "PERSONAL" << "SN" << R"({"email":"a@b.sn","password":"Secret12","accountType":"PERSONAL","country":"SN"})";
        QTest::newRow("company in France with SIREN")
            << "COMPANY" << "FR"
            << R"({"email":"a@b.sn","password":"Secret12","firstName":"Awa","accountType":"COMPANY","companyName":"Awa SARL",)"
               R"("taille":"TPE","siren":"123456789","secteur":"Commerce","country":"FR"})";
        QTest::newRow("company in Cameroon: the NIU, not the SIREN")
            << "COMPANY" << "CM"
            << R"({"email":"a@b.sn","password":"Secret12","firstName":"Awa","accountType":"COMPANY","companyName":"Awa SARL",)"
               R"("taille":"TPE","niu":"M123","secteur":"Commerce","country":"CM"})";
        QTest::newRow("firm in France with SIRET")
            << "CABINET" << "FR"
            << R"({"email":"a@b.sn","password":"Secret12","accountType":"CABINET","cabinetName":"Cabinet Ndiaye",)"
               R"("siret":"12345678900012","country":"FR"})";
        QTest::newRow("firm in Senegal: no number")
            << "CABINET" << "SN"
            << R"({"email":"a@b.sn","password":"Secret12","accountType":"CABINET","cabinetName":"Cabinet Ndiaye","country":"SN"})";
    }
    // Every row fills cabinetName and all three numbers whatever the type, so an equal object
    // proves the body drops those that do not apply. The comparison is object to object, so key
    // order in the strings does not matter.
    void registrationBodies()
    {
        QFETCH(QString, type);
        QFETCH(QString, country);
        QFETCH(QString, expected);
        auth::RegistrationForm f;
        f.accountType = type;
        f.country = country;
        f.email = " a@b.sn ";
        f.password = "Secret12";
        if (type == "COMPANY") {
            f.firstName = "Awa";
            f.companyName = "Awa SARL";
            f.taille = "TPE";
            f.secteur = "Commerce";
        }
        f.cabinetName = "Cabinet Ndiaye";
        f.siren = "123456789";
        f.siret = "12345678900012";
        f.niu = "M123";
        // A name of spaces only is treated as empty: lastName appears in no expected body.
        f.lastName = "   ";
        QCOMPARE(auth::registrationBody(f), QJsonDocument::fromJson(expected.toUtf8()).object());
    }

    // The client checks only the address and the password, so an empty company name still reaches
    // the service, which is left to refuse it.
    void companyWithoutNameStillGoesToTheService()
    {
        auth::RegistrationForm f;
        f.accountType = "COMPANY";
        f.email = "a@b.cm";
        f.password = "x";
        QVERIFY(auth::missingFieldsText(f).isEmpty());
        QCOMPARE(auth::registrationBody(f).value("companyName").toString(), QString());
        // The key is present even though it was never filled, with an empty string as its value.
        QVERIFY(auth::registrationBody(f).contains("companyName"));
        f.password.clear();
        QCOMPARE(auth::missingFieldsText(f), QStringLiteral("Email et mot de passe requis"));
    }

    // The filters by kind: SIREN keeps nine digits ("123 456 789 0" gives 1234567890, cut to
    // 123456789). SIRET keeps fourteen (the sixteen digits of "123-456-789-00012-99" are cut to
    // 12345678900012). NIU upper-cases letters and keeps digits ("m0123abc" gives M0123ABC).
    void idNumbers_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("country");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("SIREN") << "COMPANY" << "FR" << int(auth::IdNumber::Siren) << "123 456 789 0" << "123456789";
        QTest::newRow("SIRET") << "CABINET" << "FR" << int(auth::IdNumber::Siret) << "123-456-789-00012-99" << "12345678900012";
        QTest::newRow("NIU company") << "COMPANY" << "CM" << int(auth::IdNumber::Niu) << "m0123abc" << "M0123ABC";
        QTest::newRow("NIU firm") << "CABINET" << "CM" << int(auth::IdNumber::Niu) << "p1" << "P1";
        QTest::newRow("personal in France") << "PERSONAL" << "FR" << int(auth::IdNumber::None) << "" << "";
        QTest::newRow("company in Senegal") << "COMPANY" << "SN" << int(auth::IdNumber::None) << "" << "";
    }
    void idNumbers()
    {
        QFETCH(QString, type);
        QFETCH(QString, country);
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        // The enum travels as int through the data column and is cast back with
        // auth::IdNumber(kind).
        QCOMPARE(int(auth::idNumberFor(type, country)), kind);
        QCOMPARE(auth::filterIdNumber(auth::IdNumber(kind), typed), kept);
    }

    // The search matches the name in any case with its accents ("sénégal") and the two-letter code
    // in any case. An empty or blank query is trimmed and returns the whole list of 191 countries.
    void countrySearch()
    {
        auto codes = [](const QString &q) {
            QStringList out;
            for (const auto &c : auth::filterCountries(q))
                out << c.code;
            return out;
        };
        QVERIFY(codes("CAMER").contains("CM"));
        QVERIFY(codes("cm").contains("CM"));                 // by code, any case
        QVERIFY(codes("sénégal").contains("SN"));
        QVERIFY(codes("zzz").isEmpty());
        QCOMPARE(codes("").size(), 191);
        QCOMPARE(codes("  ").size(), 191);
    }

    // For a company the summary is four lines: flag and name, currency, chart of accounts, and
    // standards. A personal account gets a single line that joins the flag, the name, the symbol
    // and the ISO code.
    void countrySummaries()
    {
        const QStringList company = auth::countrySummary("COMPANY", "CM");
        QCOMPARE(company.size(), 4);
        QCOMPARE(company.at(0), QStringLiteral("🇨🇲 Cameroun"));
        QVERIFY(company.at(1).startsWith("Devise : "));
        QVERIFY(company.at(1).endsWith("(F CFA)"));
        QCOMPARE(company.at(2), QStringLiteral("Plan comptable : SYSCOHADA Révisé 2017"));
        QCOMPARE(company.at(3), QStringLiteral("Normes : OHADA (Acte Uniforme)"));
        QCOMPARE(auth::countrySummary("PERSONAL", "FR"), QStringList{QStringLiteral("🇫🇷 France · € (EUR)")});
    }

    // A code in any case is upper-cased and must be in the country list. Absent, unlisted or
    // non-JSON replies give no country; value_or folds that into an empty string, so these rows do
    // not tell an empty optional from an empty string.
    void geolocationReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("country");
        QTest::newRow("lower case") << QByteArray(R"({"country_code":"sn"})") << "SN";
        QTest::newRow("unlisted") << QByteArray(R"({"country_code":"XX"})") << "";
        QTest::newRow("absent") << QByteArray(R"({"ip":"1.2.3.4"})") << "";
        QTest::newRow("not json") << QByteArray("<html>") << "";
    }
    void geolocationReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, country);
        QCOMPARE(auth::countryFromGeolocation(reply).value_or(QString()), country);
    }
};

// No QApplication is created; these rules need no widgets.
QTEST_GUILESS_MAIN(TestAuthRules)
#include "test_auth_rules.moc"
