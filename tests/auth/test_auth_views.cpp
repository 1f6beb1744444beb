// The four public views against a throw-away service: typing, clicking, what the user reads,
// and a picture of every state under the build folder (screens/auth-*.png).
#include "auth_harness.h"
#include "client/auth/account_type_page.h"
#include "client/auth/country_picker.h"
#include "client/auth/login_page.h"
#include "client/auth/register_page.h"
#include "client/auth/register_views.h"
#include "client/auth/verify_email_page.h"
#include "client/auth/auth_widgets.h"
#include "client/frame/kit/first_paint.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/theme.h"
#include "client/frame/nav/views/router_view.h"
#include "service/auth/totp.h"
#include "tests/support/auth_fixtures.h"
#include "tests/support/test_service.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <QVBoxLayout>

using namespace veltora;

namespace {
// Whether the user sees the whole widget: inside its window and not scrolled out of a viewport.
bool insideWindow(QWidget *widget, QWidget *window)
{
    // The widget's rectangle in window coordinates must lie wholly inside the window.
    const QRect onWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
    if (!window->rect().contains(onWindow))
        return false;
    // Walks up the parents and stops at the first scroll-area viewport, found by the object name
    // Qt gives it. Being inside the window is not enough there: the widget must also lie inside
    // the viewport's rectangle, or it is scrolled out of sight. Only that nearest viewport is
    // checked.
    for (QWidget *w = widget->parentWidget(); w && w != window; w = w->parentWidget()) {
        if (w->objectName() == QLatin1String("qt_scrollarea_viewport")) {
            const QRect inViewport(widget->mapTo(w, QPoint(0, 0)), widget->size());
            return w->rect().contains(inViewport);
        }
    }
    return true;
}

// Eleven characters with a capital and a digit, so it passes newPasswordError's rules.
constexpr const char *kPassword = "Motdepasse1";

// The window's content as the host builds it: session, provider, router view.
struct Window
{
    // Owns the session and the view as children; they go when the Window ends.
    QWidget root;
    core::Session *session;
    core::SessionProvider *provider;
    frame::RouterView *view;

    // The order matters: the token holder is cleared so no token from an earlier test leaks in,
    // the client is installed before anything calls the service, and the session exists before the
    // provider and the view that take it.
    Window(const QString &baseUrl, const QString &credentialFile, const QString &route, QSize size = {1280, 860},
           bool waitForRestore = true)
    {
        core::TokenHolder::instance().clear();
        core::ApiClient::install(baseUrl);
        session = new core::Session(&root);
        provider = new core::SessionProvider(session, new core::FileCredentialStore(credentialFile));
        view = new frame::RouterView(session, route, &root);
        auto *layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        root.resize(size);
        root.show();
        // As at start: the restore runs (nothing stored here) and ends before the test goes on.
        session->setLoading(true);
        provider->start();
        // verifyingState passes false: its service never answers, so nothing may wait on the
        // restore there.
        if (waitForRestore)
            (void)QTest::qWaitFor([this] { return !session->isLoading(); }, 30000);
    }
    // Clears the token so a login made in one test does not carry into the next Window.
    ~Window()
    {
        core::TokenHolder::instance().clear();
    }

    // A view just built is shown by its layout through the event loop.
    template<class T>
    T *page() const
    {
        // The cast returns null when the current view is of another type, which the tests catch
        // with QVERIFY(page).
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return qobject_cast<T *>(view->currentView());
    }
    // The router's current path, query string included, as the tests compare it.
    QString route() const { return view->router()->current(); }
};

} // namespace

class TestAuthViews : public QObject
{
    Q_OBJECT
private slots:
    // Views are registered before any RouterView is built. Notices last ten minutes so checks and
    // screenshots still find them. The service runs with --auto-approve, which is why confirmed
    // addresses end Active. Screenshots go to VELTORA_BUILD_DIR/screens, or to the temp folder
    // when that variable is unset.
    void initTestCase()
    {
        kit::applyStyle(*qApp);
        auth::registerViews();
        kit::TimedNotice::setDefaultDurationMs(600000);
        testing::useFastPasswordHashing();
        QVERIFY2(m_service.start({"--auto-approve"}), qPrintable(m_service.errorString()));
        QVERIFY(m_dir.isValid());
        m_out = qEnvironmentVariable("VELTORA_BUILD_DIR", QDir::tempPath()) + "/screens";
        QDir().mkpath(m_out);
        // An empty geolocation address is set before any register page is built.
        auth::RegisterPage::setGeolocationUrl({});
    }

    void cleanupTestCase()
    {
        // Clears the installed client once every test has run.
        core::ApiClient::uninstall();
    }

    // Starting at "/" without a stored session lands on the login route.
    void loginCredentialsStep()
    {
        const testing::TestAccount account = m_service.createAccount();
        testing::setPassword(m_service, account.email, kPassword);
        Window w(m_service.baseUrl(), m_dir.filePath("login"), "/");
        QCOMPARE(w.route(), QStringLiteral("/auth/login"));
        auto *page = w.page<auth::LoginPage>();
        QVERIFY(page);
        QTRY_VERIFY(!w.session->isLoading());
        // Fetched again because the view can be rebuilt when the restore ends, which would leave
        // the first pointer dangling.
        page = w.page<auth::LoginPage>();
        // The panel shows in this 1280-wide window and stays hidden in the 900-wide one below.
        QVERIFY(page->presentationPanel()->isVisible());
        shot(w.root, "auth-login");

        // Show / hide the password.
        QCOMPARE(page->passwordToggle()->text(), QStringLiteral("Afficher"));
        QTest::mouseClick(page->passwordToggle(), Qt::LeftButton);
        QCOMPARE(page->passwordField()->echoMode(), QLineEdit::Normal);
        QCOMPARE(page->passwordToggle()->text(), QStringLiteral("Masquer"));
        QTest::mouseClick(page->passwordToggle(), Qt::LeftButton);
        QCOMPARE(page->passwordField()->echoMode(), QLineEdit::Password);

        // Controls that cannot be used in this build are not shown at all.
        QVERIFY(!page->findChild<QPushButton *>("google"));
        QVERIFY(!page->findChild<QPushButton *>("storeBadge"));

        // Wrong password: the service's message, a shake, the typed address kept; the message
        // does not move the fields above it.
        const auto placeOf = [&w](QWidget *widget) { return widget->mapTo(&w.root, QPoint(0, 0)); };
        const QPoint emailBefore = placeOf(page->emailField());
        const QPoint passwordBefore = placeOf(page->passwordField());
        QTest::keyClicks(page->emailField(), account.email);
        QTest::keyClicks(page->passwordField(), "Mauvais1");
        QTest::keyClick(page->passwordField(), Qt::Key_Return);
        // The busy state and the "Connexion…" label appear as soon as Return is pressed, before
        // the reply comes back.
        QVERIFY(page->isBusy());
        QCOMPARE(page->submitButton()->text(), QStringLiteral("Connexion…"));
        QTRY_VERIFY(!page->isBusy());
        // A refusal keeps the same page object: no navigation and no rebuild, so the typed address
        // survives.
        QCOMPARE(w.page<auth::LoginPage>(), page);
        QVERIFY2(page->messageText().contains("incorrect", Qt::CaseInsensitive), qPrintable(page->messageText()));
        QCOMPARE(page->shaker()->shakeCount(), 1);
        QCOMPARE(page->emailField()->text(), account.email);
        QVERIFY(!w.session->user());
        // The shake moves the form, so positions are compared only once it has stopped.
        QTRY_VERIFY(!page->shaker()->isShaking());
        QCOMPARE(placeOf(page->emailField()), emailBefore);
        QCOMPARE(placeOf(page->passwordField()), passwordBefore);
        shot(w.root, "auth-login-error");

        // Right password: the home of a company user, the login view replaced in the history.
        page->passwordField()->clear();
        QTest::keyClicks(page->passwordField(), kPassword);
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        // createAccount makes a company user, whose home is /app. canGoBack false shows the login
        // route was replaced in the history, not pushed onto it.
        QTRY_COMPARE(w.route(), QStringLiteral("/app"));
        QVERIFY(w.session->user());
        QCOMPARE(w.session->user()->email, account.email);
        QVERIFY(!w.view->router()->canGoBack());
    }

    // At 900 pixels wide the form alone fills the page.
    void narrowWindowHasNoPanel()
    {
        Window w(m_service.baseUrl(), m_dir.filePath("narrow"), "/auth/login", {900, 760});
        QTRY_VERIFY(!w.session->isLoading());
        auto *page = w.page<auth::LoginPage>();
        QVERIFY(page);
        QVERIFY(!page->presentationPanel()->isVisible());
        shot(w.root, "auth-login-narrow");
    }

    // The panel beside the form is filled on the turn after the first frame: the form is whole in
    // that frame and stays where it is when the panel's texts arrive.
    void panelFollowsFirstFrame()
    {
        // The window must be on screen so that a first paint really happens.
        Window w(m_service.baseUrl(), m_dir.filePath("first-frame"), "/auth/login", {1280, 800});
        QVERIFY(QTest::qWaitForWindowExposed(&w.root));
        // Going away and back builds a fresh LoginPage that has not been painted yet, so its first
        // frame can be observed.
        w.view->router()->replace(QStringLiteral("/auth/register"));
        w.view->router()->replace(QStringLiteral("/auth/login")); // built again, not painted yet
        auto *page = qobject_cast<auth::LoginPage *>(w.view->currentView());
        QVERIFY(page);
        QVERIFY(!page->panelFilled());
        QList<QWidget *> controls{page->emailField(), page->passwordField(), page->passwordToggle(), page->submitButton(),
                                  page->findChild<QPushButton *>("forgotPassword"), page->findChild<QPushButton *>("modeRegister"),
                                  page->findChild<QPushButton *>("freeAccount")};
        const auto placeOf = [&w](QWidget *widget) { return QRect(widget->mapTo(&w.root, QPoint(0, 0)), widget->size()); };
        bool filledAtFirstFrame = true;
        QList<QRect> atFirstFrame;
        // Runs at the new page's first paint: it records whether the panel was filled and where
        // each control stood. A failed QVERIFY here leaves only the lambda.
        kit::afterFirstPaint(page, [&] {
            filledAtFirstFrame = page->panelFilled();
            for (QWidget *control : controls) {
                QVERIFY(control);
                QVERIFY2(control->isVisible() && insideWindow(control, &w.root), qPrintable(control->objectName()));
                atFirstFrame << placeOf(control);
            }
        });
        // Waits until the first-paint callback has recorded every control.
        QTRY_COMPARE(atFirstFrame.size(), controls.size());
        QVERIFY(!filledAtFirstFrame);
        QTRY_VERIFY(page->panelFilled());
        auto *title = page->presentationPanel()->findChild<QLabel *>("panelTitle");
        QVERIFY(title);
        QTRY_VERIFY(title->isVisible());
        QVERIFY(insideWindow(title, &w.root));
        // Lets the layout settle after the panel's texts arrive, before the rectangles are
        // compared.
        QCoreApplication::processEvents();
        for (int i = 0; i < controls.size(); ++i)
            QCOMPARE(placeOf(controls[i]), atFirstFrame[i]);
    }

    void emailCodeStep()
    {
        const testing::TestAccount account = m_service.createAccount();
        testing::setPassword(m_service, account.email, kPassword);
        // The account gets an emailed second factor, so the login reply names EMAIL and a masked
        // address.
        QVERIFY(testing::setMfa(m_service, account.email, "email"));
        Window w(m_service.baseUrl(), m_dir.filePath("email-code"), "/auth/login");
        QTRY_VERIFY(!w.session->isLoading());
        auto *page = w.page<auth::LoginPage>();
        QTest::keyClicks(page->emailField(), account.email);
        QTest::keyClicks(page->passwordField(), kPassword);
        // Enter in the address field submits the form just as Return in the password field does.
        QTest::keyClick(page->emailField(), Qt::Key_Enter);
        QTRY_COMPARE(page->step(), auth::LoginPage::Step::Code);
        QCOMPARE(page->mfaMethod(), QStringLiteral("EMAIL"));
        QVERIFY2(page->codeLineText().startsWith("Un code a été envoyé à "), qPrintable(page->codeLineText()));
        // The resend button and the expiry line are shown only for a mailed code; the TOTP test
        // checks that both are hidden.
        QVERIFY(page->resendButton()->isVisible());
        QVERIFY(page->findChild<QLabel *>("codeExpiry")->isVisible());
        QCOMPARE(page->codeField()->placeholderText(), QStringLiteral("······"));
        QCOMPARE(page->codeField()->accessibleName(), QStringLiteral("Code 2FA à 6 chiffres"));
        shot(w.root, "auth-code-email");

        // Letters are dropped; six digits go at once. A wrong code empties the field.
        const QString code = testing::codeFromOutbox(m_service, account.email);
        QCOMPARE(code.size(), 6);
        // The field runs filterCode as the user types: "1a2" leaves "12".
        QTest::keyClicks(page->codeField(), "1a2");
        QCOMPARE(page->codeField()->text(), QStringLiteral("12"));
        page->codeField()->clear();
        // The sixth digit submits on its own, without a click. A wrong code clears the field and
        // shakes it once.
        QTest::keyClicks(page->codeField(), testing::otherCode(code));
        QTRY_COMPARE(page->codeMessageText(), QStringLiteral("⚠ Code incorrect ou expiré"));
        QCOMPARE(page->codeField()->text(), QString());
        QCOMPARE(page->codeShaker()->shakeCount(), 1);
        shot(w.root, "auth-code-error");

        // Another code: a new pending login, the notice, and only the new code works.
        const QString firstTemp = page->tempToken();
        QTest::mouseClick(page->resendButton(), Qt::LeftButton);
        QCOMPARE(page->resendButton()->text(), QStringLiteral("Envoi…"));
        QTRY_COMPARE(page->sentNoticeText(), QStringLiteral("✓ Nouveau code envoyé"));
        QVERIFY(page->tempToken() != firstTemp);
        shot(w.root, "auth-code-resent");
        const QString second = testing::codeFromOutbox(m_service, account.email);
        // Spaces and the dash are dropped and the digits are cut after six, so the trailing "99"
        // is lost. The field then holds exactly the second code, which submits itself.
        QTest::keyClicks(page->codeField(), "  " + second.left(3) + "-" + second.mid(3) + "99");
        QTRY_COMPARE(w.route(), QStringLiteral("/app"));
        QCOMPARE(w.session->user()->email, account.email);
    }

    void totpCodeStepAndBack()
    {
        const testing::TestAccount account = m_service.createAccount();
        testing::setPassword(m_service, account.email, kPassword);
        QByteArray secret;
        // The TOTP secret comes back from the fixture so the test can compute a valid code itself.
        QVERIFY(testing::setMfa(m_service, account.email, "totp", {}, &secret));
        QVERIFY(!secret.isEmpty());
        Window w(m_service.baseUrl(), m_dir.filePath("totp"), "/auth/login");
        QTRY_VERIFY(!w.session->isLoading());
        auto *page = w.page<auth::LoginPage>();
        QTest::keyClicks(page->emailField(), account.email);
        QTest::keyClicks(page->passwordField(), kPassword);
        QTest::keyClick(page->passwordField(), Qt::Key_Return);
        QTRY_COMPARE(page->step(), auth::LoginPage::Step::Code);
        QCOMPARE(page->codeLineText(), QStringLiteral("Entrez le code de votre application d'authentification"));
        QVERIFY(!page->resendButton()->isVisible());
        QVERIFY(!page->findChild<QLabel *>("codeExpiry")->isVisible());
        shot(w.root, "auth-code-totp");

        // Going back clears the error and the pending-login handle, but not the typed credentials:
        // Return below submits them again.
        QTest::mouseClick(page->backButton(), Qt::LeftButton);
        QCOMPARE(page->step(), auth::LoginPage::Step::Credentials);
        QCOMPARE(page->codeMessageText(), QString());
        QVERIFY(page->tempToken().isEmpty());

        QTest::keyClick(page->passwordField(), Qt::Key_Return);
        QTRY_COMPARE(page->step(), auth::LoginPage::Step::Code);
        // The code for the current time from the shared secret, the same computation the service
        // checks against.
        const QString code = service::totp::code(secret, QDateTime::currentSecsSinceEpoch());
        QTest::keyClicks(page->codeField(), code);
        QTRY_COMPARE(w.route(), QStringLiteral("/app"));
    }

    void unverifiedAddress()
    {
        const QString email = "non.confirme@exemple.cm";
        {
            testing::ClientRun run(m_service.baseUrl(), m_dir.filePath("unverified-run"));
            const auto reg = run.registerAccount({{"email", email}, {"password", kPassword}, {"accountType", "PERSONAL"}, {"country", "CM"}});
            QVERIFY2(reg.ok, qPrintable(reg.error.error));
            QVERIFY(reg.requiresEmailVerification);
        }
        // Counted before the resend so a new mail can be detected afterwards.
        const int mailsBefore = int(m_service.outbox().size());
        Window w(m_service.baseUrl(), m_dir.filePath("unverified"), "/auth/login");
        QTRY_VERIFY(!w.session->isLoading());
        auto *page = w.page<auth::LoginPage>();
        QTest::keyClicks(page->emailField(), email);
        QTest::keyClicks(page->passwordField(), kPassword);
        QTest::keyClick(page->passwordField(), Qt::Key_Return);
        QTRY_VERIFY(page->messageText().contains("Veuillez confirmer votre adresse e-mail avant de vous connecter."));
        QVERIFY(page->resendVerificationLink()->isVisible());
        shot(w.root, "auth-login-unverified");
        QTest::mouseClick(page->resendVerificationLink(), Qt::LeftButton);
        QTRY_VERIFY(page->findChild<QLabel *>("resendSent")->isVisible());
        QCOMPARE(page->findChild<QLabel *>("resendSent")->text(), QStringLiteral("E-mail de confirmation renvoyé."));
        // Once the mail is sent, the link is hidden so it cannot be clicked again.
        QVERIFY(!page->resendVerificationLink()->isVisible());
        QVERIFY(m_service.outbox().size() > mailsBefore);
    }

    void accountTypeCards()
    {
        Window w(m_service.baseUrl(), m_dir.filePath("types"), "/auth/register");
        auto *page = w.page<auth::AccountTypePage>();
        QVERIFY(page);
        // The cards are identified by their accessible names, in display order; the third card is
        // the accounting firm.
        QCOMPARE(page->cards().size(), 3);
        QStringList titles;
        for (QPushButton *card : page->cards())
            titles << card->accessibleName();
        QCOMPARE(titles, (QStringList{"Personne physique", "PME / Entreprise", "Cabinet comptable"}));
        shot(w.root, "auth-account-type");
        QTest::mouseClick(page->cards().at(2), Qt::LeftButton);
        // A chosen card puts the type in the query, so the form skips its own type step and opens
        // on the details.
        QCOMPARE(w.route(), QStringLiteral("/auth/register/form?type=CABINET"));
        auto *form = w.page<auth::RegisterPage>();
        QVERIFY(form);
        QCOMPARE(form->step(), auth::RegisterPage::Step::Details);
        QCOMPARE(form->headingText(), QStringLiteral("Votre cabinet"));
        // The ID label is the NIU one, so the form starts in a country where a firm's number is
        // the NIU.
        QCOMPARE(form->idNumberLabel(), QStringLiteral("NIU (Numéro d'Identification Unique)"));
    }

    void registerCompany()
    {
        // Without a type in the route, the form opens on its own type step, the first of its step
        // bar.
        Window w(m_service.baseUrl(), m_dir.filePath("register"), "/auth/register/form", {1280, 800});
        auto *page = w.page<auth::RegisterPage>();
        QVERIFY(page);
        QCOMPARE(page->step(), auth::RegisterPage::Step::Type);
        QCOMPARE(page->stepBar()->filled(), 1);
        shot(w.root, "auth-register-type");
        QTest::mouseClick(page->findChild<QPushButton *>("type_COMPANY"), Qt::LeftButton);
        QCOMPARE(page->step(), auth::RegisterPage::Step::Details);
        QCOMPARE(page->headingText(), QStringLiteral("Votre entreprise"));
        // The country starts as CM and the size as PME; the summary and the ID label follow the
        // country.
        QCOMPARE(page->countryPicker()->country(), QStringLiteral("CM"));
        QCOMPARE(page->sizeBox()->currentData().toString(), QStringLiteral("PME"));
        QCOMPARE(page->summaryLines().value(2), QStringLiteral("Plan comptable : SYSCOHADA Révisé 2017"));
        QCOMPARE(page->idNumberLabel(), QStringLiteral("NIU (Numéro d'Identification Unique)"));
        // The NIU field upper-cases as the user types: "m0123" shows as "M0123".
        QTest::keyClicks(page->idNumberField(), "m0123");
        QCOMPARE(page->idNumberField()->text(), QStringLiteral("M0123"));
        shot(w.root, "auth-register-company-cm");

        // The country list: search by name or code, nothing found, then France.
        auth::CountryPicker *picker = page->countryPicker();
        QTest::mouseClick(picker->button(), Qt::LeftButton);
        QVERIFY(picker->isOpen());
        QTest::keyClicks(picker->searchField(), "zzz");
        QVERIFY(picker->emptyLabel()->isVisible());
        QCOMPARE(picker->emptyLabel()->text(), QStringLiteral("Aucun pays trouvé"));
        shot(w.root, "auth-register-country-none");
        picker->searchField()->clear();
        QTest::keyClicks(picker->searchField(), "fra");
        QVERIFY(picker->shownCodes().contains("FR"));
        shot(w.root, "auth-register-country-search");
        picker->searchField()->clear();
        QTest::keyClicks(picker->searchField(), "fr");
        QCOMPARE(picker->shownCodes().value(0).isEmpty(), false);
        // Picking a country closes the list and switches the number: the SIREN replaces the NIU
        // and the field is emptied.
        QVERIFY(picker->pick("FR"));
        QVERIFY(!picker->isOpen());
        QCOMPARE(page->idNumberLabel(), QStringLiteral("SIREN"));
        QCOMPARE(page->idNumberField()->text(), QString());
        // The SIREN filter keeps nine digits: the tenth digit and the spaces are dropped.
        QTest::keyClicks(page->idNumberField(), "123 456 789 0");
        QCOMPARE(page->idNumberField()->text(), QStringLiteral("123456789"));
        QCOMPARE(page->summaryLines().value(3), QStringLiteral("Normes : Françaises (ANC/CRC)"));

        // Only e-mail and password are checked here.
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        QCOMPARE(page->errorText(), QStringLiteral("⚠ Email et mot de passe requis"));

        // Without a company name the service refuses; its text shows on the details again.
        const QString email = "awa.entreprise@exemple.fr";
        QTest::keyClicks(page->field("firstName"), "Awa");
        QTest::keyClicks(page->field("email"), email);
        QTest::keyClicks(page->field("password"), kPassword);
        QTest::keyClick(page->field("password"), Qt::Key_Return);
        // Submitting is entered at once, before the reply, which is what the screenshot captures.
        QCOMPARE(page->step(), auth::RegisterPage::Step::Submitting);
        shot(w.root, "auth-register-submitting");
        QTRY_COMPARE(page->step(), auth::RegisterPage::Step::Details);
        // The service's refusal text is shown, not the generic fallback.
        QVERIFY2(!page->errorText().isEmpty() && page->errorText() != "⚠ Une erreur est survenue", qPrintable(page->errorText()));
        // The refused field carries the message and is scrolled into sight with the button.
        QTRY_VERIFY(page->markedField() && page->markedField()->isVisible());
        // The marked widget is the one holding the company name field, and the view scrolls until
        // both it and the button are visible.
        QVERIFY(page->markedField()->isAncestorOf(page->field("companyName")));
        QVERIFY(!page->findChild<QPushButton *>("retry"));
        QTRY_VERIFY(insideWindow(page->markedField(), &w.root));
        QVERIFY(insideWindow(page->submitButton(), &w.root));
        shot(w.root, "auth-register-error");

        QTest::keyClicks(page->field("companyName"), "Awa Distribution SAS");
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(w.route().startsWith("/auth/verify-email"));
        // A successful registration leads to the pending verification page with the address
        // percent-encoded ('@' as %40).
        QCOMPARE(w.route(), QStringLiteral("/auth/verify-email?pending=1&email=awa.entreprise%40exemple.fr"));
        auto *verify = w.page<auth::VerifyEmailPage>();
        QVERIFY(verify);
        QCOMPARE(verify->state(), auth::VerifyEmailPage::State::Pending);
        QCOMPARE(verify->titleText(), QStringLiteral("Vérifiez votre boîte e-mail"));
        shot(w.root, "auth-verify-pending");
        QTest::mouseClick(verify->resendButton(), Qt::LeftButton);
        QTRY_COMPARE(verify->resentText(), "✓ E-mail renvoyé à " + email);
        shot(w.root, "auth-verify-pending-resent");

        // The link of the mail confirms the address; the same link again is refused.
        const QString token = testing::verifyTokenFromOutbox(m_service, email);
        QVERIFY(!token.isEmpty());
        // The link token is percent-encoded so characters that are special in a URL reach the page
        // unchanged.
        w.view->router()->push("/auth/verify-email?token=" + QUrl::toPercentEncoding(token));
        verify = qobject_cast<auth::VerifyEmailPage *>(w.view->currentView());
        // The page says Verifying as soon as it is built, while its confirmation call is still
        // running.
        QCOMPARE(verify->state(), auth::VerifyEmailPage::State::Verifying);
        QCOMPARE(verify->titleText(), QStringLiteral("Vérification en cours…"));
        // This service approves accounts itself: the page says the account is active, not waiting.
        QTRY_COMPARE(verify->state(), auth::VerifyEmailPage::State::Active);
        QCOMPARE(verify->titleText(), QStringLiteral("E-mail confirmé ✅"));
        QVERIFY(verify->loginLink()->isVisible());
        QCOMPARE(verify->loginLink()->text(), QStringLiteral("Se connecter"));
        shot(w.root, "auth-verify-active");

        // A new Window uses the same token again. The address in the query is what makes the
        // resend button available on the error page.
        Window again(m_service.baseUrl(), m_dir.filePath("register-again"),
                     "/auth/verify-email?email=" + QUrl::toPercentEncoding(email) + "&token=" + QUrl::toPercentEncoding(token));
        auto *second = again.page<auth::VerifyEmailPage>();
        QTRY_COMPARE(second->state(), auth::VerifyEmailPage::State::Error);
        // The title matches verifyFailureTitle for a used token.
        QCOMPARE(second->titleText(), QStringLiteral("Lien déjà utilisé"));
        QVERIFY(!second->errorDetail().isEmpty());
        QVERIFY(second->resendButton()->isVisible());
        shot(again.root, "auth-verify-error");

        // The registration body reached the service: the company logs in with its name and country.
        testing::ClientRun run(m_service.baseUrl(), m_dir.filePath("register-login"));
        const auto login = run.login(email, kPassword);
        QCOMPARE(int(login.kind), int(core::auth::LoginOutcome::Kind::LoggedIn));
        QVERIFY(login.user);
        QCOMPARE(login.user->accountType, QStringLiteral("COMPANY"));
        QCOMPARE(login.user->companyName, QStringLiteral("Awa Distribution SAS"));
        QCOMPARE(login.user->country, QStringLiteral("FR"));
        QCOMPARE(login.user->firstName, QStringLiteral("Awa"));
    }

    // A service that takes the call and never answers keeps the view in its first state.
    void verifyingState()
    {
        // The socket accepts connections but nothing ever reads or replies, so the confirmation
        // call stays pending.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        Window w(QStringLiteral("http://127.0.0.1:%1/api").arg(silent.serverPort()), m_dir.filePath("silent"),
                 "/auth/verify-email?token=abc", {1280, 860}, false);
        auto *page = w.page<auth::VerifyEmailPage>();
        QCOMPARE(page->state(), auth::VerifyEmailPage::State::Verifying);
        QCOMPARE(page->titleText(), QStringLiteral("Vérification en cours…"));
        shot(w.root, "auth-verify-verifying");
        // Removes the client tied to this silent port before later tests install their own.
        core::ApiClient::uninstall();
    }

    void verifyViewWithoutToken()
    {
        Window w(m_service.baseUrl(), m_dir.filePath("verify-bare"), "/auth/verify-email");
        auto *page = w.page<auth::VerifyEmailPage>();
        // With no token, the page goes straight to Error without calling the service.
        QCOMPARE(page->state(), auth::VerifyEmailPage::State::Error);
        QVERIFY(!page->resendButton()->isVisible());   // no address known
        QTest::mouseClick(page->loginLink(), Qt::LeftButton);
        QCOMPARE(w.route(), QStringLiteral("/auth/login"));
    }

    // A view rebuilt while its confirmation call runs (the session restore ending meanwhile)
    // must not spend the single-use link twice.
    void rebuiltConfirmationKeepsItsAnswer()
    {
        const QString email = "reconstruit@exemple.cm";
        {
            testing::ClientRun run(m_service.baseUrl(), m_dir.filePath("rebuilt-run"));
            QVERIFY(run.registerAccount({{"email", email}, {"password", kPassword}, {"accountType", "PERSONAL"}, {"country", "SN"}}).ok);
        }
        const QString token = testing::verifyTokenFromOutbox(m_service, email);
        // Built while the restore is still running, so the first view starts its confirmation at
        // once.
        Window w(m_service.baseUrl(), m_dir.filePath("rebuilt"), "/auth/verify-email?token=" + QUrl::toPercentEncoding(token));
        QTRY_VERIFY(!w.session->isLoading());
        // Replacing the route with itself builds a new view while the first confirmation may still
        // be running. The new page must show the first answer, Active, and not the used-link error
        // a second call would give.
        w.view->router()->replace(w.route());   // built again
        auto *page = w.page<auth::VerifyEmailPage>();
        // This service approves accounts at once: the answer is "active", not an error.
        QTRY_COMPARE(page->state(), auth::VerifyEmailPage::State::Active);
    }

private:
    // Pending events are run first so the grab shows laid-out, painted widgets. The PNG takes the
    // given name in the screens folder.
    void shot(QWidget &w, const char *name)
    {
        QCoreApplication::processEvents();
        QVERIFY(w.grab().save(m_out + "/" + name + ".png"));
    }

    // One service for the whole run; each test creates its own accounts in it.
    testing::TestService m_service;
    // Holds the credential files; each test uses its own file name, so nothing stored carries over
    // between tests.
    QTemporaryDir m_dir;
    QString m_out;
};

// Creates a QApplication, which the widgets under test need.
QTEST_MAIN(TestAuthViews)
#include "test_auth_views.moc"
