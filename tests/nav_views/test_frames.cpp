/*
 * Widget tests of the frames RouterView builds around pages: the company frame with its module
 * side bar, flyout, tab strip, settings and notification buttons, the other side-menu frames, the
 * error boundary, logout and session changes. Each test makes its own Session, gives it a token
 * from tokenFor(), opens a RouterView at a start path and usually shows it at 1280×800 before
 * checking. save() grabs the whole window into a PNG under m_out, the folder chosen in
 * initTestCase, so a run leaves screenshots of each state checked.
 */
#include "client/core/session.h"
#include "client/frame/nav/views/company_frame.h"
#include "client/frame/nav/views/content_area.h"
#include "client/frame/nav/views/error_boundary.h"
#include "client/frame/nav/views/router_view.h"
#include "client/frame/nav/views/side_menu_frame.h"
#include "client/frame/nav/views/tab_strip.h"
#include "client/frame/nav/views/unbuilt_page.h"

#include <QDir>
#include <QFrame>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <stdexcept>

using namespace veltora;
using namespace veltora::frame;

namespace {
QString tokenFor(const QJsonObject &claims)
{
    // Claims become compact JSON, Base64 in the url-safe alphabet without padding, between two
    // placeholder segments.
    return "h." + QString::fromLatin1(QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(
                      QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) + ".s";
}

// A company account whose only varying claim is its list of modules.
QJsonObject companyClaims(const QStringList &modules)
{
    return {{"sub", "u1"}, {"email", "awa@ndiaye.cm"}, {"firstName", "Awa"}, {"accountType", "COMPANY"},
            {"companyName", "Ndiaye & Fils SARL"}, {"country", "CM"}, {"currencySymbol", "F CFA"},
            {"veltoraNumber", "VLT-000123"}, {"modules", QJsonArray::fromStringList(modules)}};
}

// Finds by accessible name or by text and returns the first match, or null when none; tests that
// need the button check it with QVERIFY2 before use.
QPushButton *buttonNamed(QWidget *root, const QString &accessible)
{
    for (QPushButton *b : root->findChildren<QPushButton *>()) {
        // isVisibleTo(root) skips buttons hidden inside root even when root itself is not on
        // screen.
        if ((b->accessibleName() == accessible || b->text() == accessible) && b->isVisibleTo(root))
            return b;
    }
    return nullptr;
}
} // namespace

class TestFrames : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The environment variable named here picks the folder; without it screenshots go under
        // the system temp folder.
        m_out = qEnvironmentVariable("VELTORA_BUILD_DIR", QDir::tempPath()) + "/screens";
        QDir().mkpath(m_out);
    }

    void companyFrameModulesTabsAndFlyout()
    {
        core::Session session;
        session.setToken(tokenFor(companyClaims({"rh", "gestion"})));
        RouterView view(&session, "/app/gestion/ventes/factures");
        view.resize(1280, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        CompanyFrame *frame = view.companyFrame();
        QVERIFY(frame);
        QCOMPARE(frame->moduleLabels(), QStringList({"Gestion", "RH"}));
        QCOMPARE(frame->content()->tabStrip()->activeLabels(), QStringList{"Factures ventes"});
        // A page with no view built yet is a placeholder whose object name starts with "unbuilt:"
        // followed by the view name.
        QVERIFY(view.currentView()->objectName().startsWith("unbuilt:FacturesVentesPage"));
        // The user reads the menu's name of the page, not the view's internal name.
        QCOMPARE(qobject_cast<UnbuiltPage *>(view.currentView())->title(), QString("Factures ventes"));
        QVERIFY(!view.currentView()->findChildren<QLabel *>().isEmpty());

        // The Gestion flyout lists its four entries in menu order, the same four counted in the
        // routes tests.
        frame->openFlyout("gestion");
        QVERIFY(frame->flyout()->isVisible());
        QStringList entries;
        for (QPushButton *b : frame->flyout()->findChildren<QPushButton *>())
            entries << b->accessibleName();
        QCOMPARE(entries, QStringList({"Vue d'ensemble", "Ventes", "Achats", "Trésorerie"}));
        save(view, "frame-company-flyout");

        // Choosing an entry navigates and closes the panel; the frame is kept.
        buttonNamed(frame->flyout(), "Trésorerie")->click();
        QCOMPARE(view.router()->current(), QString("/app/gestion/tresorerie"));
        QCOMPARE(view.companyFrame(), frame);
        QVERIFY(!frame->flyout()->isVisible());
        QCOMPARE(frame->content()->tabStrip()->activeLabels(), QStringList{"Tableau de bord"});

        // Leaving the module closes the flyout after its delay.
        frame->setFlyoutCloseDelay(10);
        frame->openFlyout("rh");
        QEvent leave(QEvent::Leave);
        // Side-bar buttons are named with an icon and two spaces before the module name; the Leave
        // event is sent to the button directly, with no real mouse.
        QCoreApplication::sendEvent(buttonNamed(frame->sideBar(), "👥  RH"), &leave);
        QTRY_VERIFY(!frame->flyout()->isVisible());
    }

    // Clicking tabs rebuilds the strip inside a shown window: it must stay visible, as tall as
    // its tabs, and every tab inside the window — after the first click and after the second.
    void tabStripSurvivesClicks_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("modules");
        QTest::newRow("journal") << "/app/accounting/journal" << "À lettrer" << "Extournes" << QStringList{"comptabilite"};
        QTest::newRow("settings") << "/app/settings/entreprise" << "Factures de ventes" << "Sécurité" << QStringList{"gestion"};
    }
    void tabStripSurvivesClicks()
    {
        QFETCH(QString, start);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QStringList, modules);
        core::Session session;
        session.setToken(tokenFor(companyClaims(modules)));
        RouterView view(&session, start);
        view.resize(1280, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        TabStrip *strip = view.companyFrame()->content()->tabStrip();
        // Tabs are counted before any click; every later count must equal it.
        const int tabCount = visibleTabs(strip, view).size();
        QVERIFY(tabCount >= 3);
        for (const QString &label : {first, second}) {
            QPushButton *tab = buttonNamed(strip, label);
            QVERIFY2(tab, qPrintable(label));
            QTest::mouseClick(tab, Qt::LeftButton);
            QCoreApplication::processEvents();
            // Fetched again after each click because the strip may be rebuilt, leaving the earlier
            // pointer stale.
            strip = view.companyFrame()->content()->tabStrip();
            QVERIFY(strip->isVisible());
            QVERIFY(strip->height() >= 30);
            QCOMPARE(visibleTabs(strip, view).size(), tabCount);
            QCOMPARE(strip->activeLabels(), QStringList{label});
            save(view, ("frame-tabs-" + QString(QTest::currentDataTag()) + "-" + label).toUtf8());
        }
    }

    // Gliding from one module to the next keeps the panel filled with the new module's entries.
    void flyoutGlidesFromModuleToModule()
    {
        core::Session session;
        session.setToken(tokenFor(companyClaims({"gestion", "comptabilite", "rh", "esg", "juridique"})));
        RouterView view(&session, "/app");
        view.resize(1280, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        CompanyFrame *frame = view.companyFrame();
        const QStringList path{"📄  Gestion", "📊  Comptabilité", "👥  RH"};
        for (const QString &module : path) {
            QPushButton *button = buttonNamed(frame->sideBar(), module);
            QVERIFY2(button, qPrintable(module));
            QEvent leave(QEvent::Leave);
            // Sent straight to the button at (5,5); no real pointer movement is involved.
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QCoreApplication::sendEvent(button, &enter);
            QCoreApplication::processEvents();
            QFrame *flyout = frame->flyout();
            QVERIFY(flyout->isVisible());
            QList<QPushButton *> entries;
            for (QPushButton *b : flyout->findChildren<QPushButton *>()) {
                if (b->isVisible())
                    entries << b;
            }
            QVERIFY2(entries.size() >= 2, qPrintable(module));
            for (QPushButton *b : entries) {
                // Each visible entry, mapped into the flyout's coordinates, must lie wholly inside
                // the panel: an entry cut off or outside it fails.
                const QRect inPanel(b->mapTo(flyout, QPoint(0, 0)), b->size());
                QVERIFY(flyout->rect().contains(inPanel));
                QVERIFY(b->height() >= 20);
            }
            save(view, ("frame-glide-" + QString::number(path.indexOf(module))).toLatin1());
            // Leave is sent only after the checks, just before entering the next module, which is
            // the glide being tested.
            QCoreApplication::sendEvent(button, &leave);
        }
    }

    // "Paramètres" is marked while a settings tab is open; the bell opens an empty panel.
    void settingsAndNotifications()
    {
        core::Session session;
        session.setToken(tokenFor(companyClaims({"gestion"})));
        RouterView view(&session, "/app/gestion");
        view.resize(1280, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        CompanyFrame *frame = view.companyFrame();
        // The marking is the dynamic "active" property of the button.
        QVERIFY(!frame->settingsButton()->property("active").toBool());
        QTest::mouseClick(frame->settingsButton(), Qt::LeftButton);
        QCOMPARE(view.router()->current().startsWith("/app/settings"), true);
        QVERIFY(view.companyFrame()->settingsButton()->property("active").toBool());

        QPushButton *bell = buttonNamed(view.companyFrame()->sideBar(), "Notifications");
        QVERIFY(bell && bell->isVisible());
        QTest::mouseClick(bell, Qt::LeftButton);
        QFrame *panel = view.companyFrame()->notificationsPanel();
        QVERIFY(panel);
        // Waited for instead of checked at once, since the panel may appear after events are
        // processed.
        QTRY_VERIFY(panel->isVisible());
        QStringList texts;
        for (QLabel *label : panel->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY(texts.contains("Aucune notification"));
        panel->close();
    }

    // A long company name ends in "…" inside the side bar, whole in the tooltip.
    void longCompanyNameIsElided()
    {
        core::Session session;
        QJsonObject claims = companyClaims({"gestion"});
        claims["companyName"] = "Société Industrielle et Commerciale des Grands Lacs et du Littoral SARL";
        session.setToken(tokenFor(claims));
        RouterView view(&session, "/app");
        view.resize(1280, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *name = view.companyFrame()->sideBar()->findChild<QLabel *>("sideName");
        QVERIFY(name);
        // U+2026 is the ellipsis; the full name lives in the tooltip and the elided text must fit
        // the label's width.
        QVERIFY(name->text().endsWith(QChar(0x2026)));
        QCOMPARE(name->toolTip(), claims["companyName"].toString());
        QVERIFY(name->fontMetrics().horizontalAdvance(name->text()) <= name->width());
        save(view, "frame-company-long-name");
    }

    void narrowWindow()
    {
        core::Session session;
        session.setToken(tokenFor(companyClaims({"gestion"})));
        RouterView view(&session, "/app");
        view.resize(1280, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        CompanyFrame *frame = view.companyFrame();
        QVERIFY(!frame->narrow());
        // At 950 px wide the frame turns narrow and hides the side bar; the "Menu" button shows
        // it, and any navigation hides it again.
        view.resize(950, 700);
        QTRY_VERIFY(frame->narrow());
        QVERIFY(!frame->sideBar()->isVisible());
        buttonNamed(frame, "Menu")->click();
        QVERIFY(frame->sideBar()->isVisible());
        save(view, "frame-company-narrow");
        view.router()->push("/app/gestion");
        QVERIFY(!frame->sideBar()->isVisible()); // closes on navigation
    }

    void errorBoundaryRetry()
    {
        int attempts = 0;
        // The registry is process-wide: this factory throws on its first call and builds a
        // labelled page from the second.
        ViewRegistry::instance().addView("BalancePage", [&attempts](const ViewContext &, QWidget *parent) -> QWidget * {
            if (++attempts == 1)
                throw std::runtime_error("Solde introuvable");
            auto *w = new QLabel("balance prête", parent);
            w->setObjectName("balanceReady");
            return w;
        });
        core::Session session;
        session.setToken(tokenFor(companyClaims({"comptabilite"})));
        RouterView view(&session, "/app/accounting/balance");
        view.resize(1280, 800);
        view.show();
        ErrorBoundary *boundary = view.currentContent()->boundary();
        // The failure is caught while the view is built, so the boundary has failed before the
        // window is even exposed.
        QVERIFY(boundary->failed());
        QCOMPARE(boundary->failureMessage(), QString("Solde introuvable"));
        QVERIFY(buttonNamed(view.companyFrame()->sideBar(), "📊  Comptabilité")); // the frame still stands
        save(view, "frame-error-boundary");
        // Retry calls the factory again; the second call succeeds, hence attempts is two.
        boundary->findChild<QPushButton *>("retry")->click();
        QTRY_VERIFY(!boundary->failed() && view.currentView() && view.currentView()->objectName() == "balanceReady");
        QCOMPARE(attempts, 2);

        // A failure thrown later, from inside the view, reaches the same boundary.
        QVERIFY(ErrorBoundary::report(view.currentView(), "Échec de lecture"));
        QTRY_COMPARE(boundary->failureMessage(), QString("Échec de lecture"));
    }

    void otherFrames_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("active");
        QTest::newRow("personal") << "PERSONAL" << "" << "/personal/expenses" << int(SideMenuFrame::Kind::Personal) << "Dépenses";
        QTest::newRow("cabinet") << "CABINET" << "" << "/cabinet" << int(SideMenuFrame::Kind::Cabinet) << "Tableau de bord";
        // A company account with SUPER_ADMIN opened at "/app" ends in the console frame, since the
        // guard sends an operator to "/admin".
        QTest::newRow("console") << "COMPANY" << "SUPER_ADMIN" << "/app" << int(SideMenuFrame::Kind::Console) << "Tableau de bord";
    }
    void otherFrames()
    {
        QFETCH(QString, account);
        QFETCH(QString, role);
        QFETCH(QString, path);
        QFETCH(int, kind);
        QFETCH(QString, active);
        core::Session session;
        QJsonObject claims{{"sub", "u2"}, {"email", "ops@veltora.cm"}, {"accountType", account}};
        if (!role.isEmpty())
            claims.insert("platformRole", role);
        session.setToken(tokenFor(claims));
        RouterView view(&session, path);
        view.resize(1280, 800);
        view.show();
        QVERIFY(view.sideMenuFrame());
        QCOMPARE(int(view.sideMenuFrame()->kind()), kind);
        QCOMPARE(view.sideMenuFrame()->activeEntries(), QStringList{active});
        save(view, ("frame-" + QString(QTest::currentDataTag())).toLatin1());
    }

    void logoutFromTheFrame()
    {
        core::Session session;
        session.setToken(tokenFor(companyClaims({"gestion"})));
        // The logout button emits logoutRequested; connecting it to clear makes the click end the
        // session, so the router moves to login and the company frame goes away.
        connect(&session, &core::Session::logoutRequested, &session, &core::Session::clear);
        RouterView view(&session, "/app/gestion");
        view.resize(1280, 800);
        view.show();
        view.companyFrame()->findChild<QPushButton *>("logout")->click();
        QCOMPARE(view.router()->current(), QString("/auth/login"));
        QVERIFY(!view.companyFrame());
        QVERIFY(view.currentView()->objectName().startsWith("unbuilt:LoginPage"));
    }

    void sessionChangesKeepTheShownView()
    {
        core::Session session;
        session.setLoading(true);
        RouterView view(&session, "/auth/login");
        view.resize(1280, 800);
        QWidget *login = view.currentView();
        QVERIFY(login);
        // Loading ending with no user must not rebuild the view: the same login widget stays.
        session.setLoading(false); // the start-up restore ends with nobody logged in
        QCOMPARE(view.currentView(), login);

        session.setToken(tokenFor(companyClaims({"gestion"})));
        view.router()->push("/app/gestion");
        QWidget *frame = view.companyFrame();
        QWidget *page = view.currentView();
        QJsonObject renewed = companyClaims({"gestion"});
        // A later iat makes a different token for the same user; frame and page must survive it.
        renewed.insert("iat", 2000000000);
        session.setToken(tokenFor(renewed)); // a renewal: same user, new token
        QCOMPARE(view.companyFrame(), frame);
        QCOMPARE(view.currentView(), page);
    }

    void companyViewBanner()
    {
        core::Session session;
        QJsonObject firm{{"sub", "f1"}, {"email", "cab@x.cm"}, {"accountType", "CABINET"}};
        session.setToken(tokenFor(firm));
        RouterView view(&session, "/cabinet/clients");
        QJsonObject client = companyClaims({"comptabilite"});
        client.insert("cabinetId", "k1");
        // The client token carries a cabinetId, which makes it a company view and brings the
        // banner; its back button returns to the firm account and to the page left.
        session.enterCompanyView(tokenFor(client), "Boulangerie <Soleil>");
        view.router()->push("/app/accounting");
        view.resize(1280, 800);
        view.show();
        auto *banner = view.companyFrame()->findChild<QWidget *>("companyViewBanner");
        QVERIFY(banner->isVisible());
        save(view, "frame-company-view-banner");
        buttonNamed(banner, "← Retour au cabinet")->click();
        QCOMPARE(session.user()->accountType, QString("CABINET"));
        QCOMPARE(view.router()->current(), QString("/cabinet/clients"));
    }

private:
    // Counts buttons that are visible, overlap the window and are at least 20 px high: a tab
    // squashed flat or pushed out of the window is not counted.
    static QList<QPushButton *> visibleTabs(TabStrip *strip, QWidget &window)
    {
        QList<QPushButton *> out;
        for (QPushButton *b : strip->findChildren<QPushButton *>()) {
            if (!b->isVisible())
                continue;
            const QRect onWindow(b->mapTo(&window, QPoint(0, 0)), b->size());
            if (window.rect().intersects(onWindow) && b->height() >= 20)
                out << b;
        }
        return out;
    }
    void save(QWidget &w, const QByteArray &name)
    {
        // Pending layout and paint events run first so the grab shows the current state.
        QCoreApplication::processEvents();
        QVERIFY(w.grab().save(m_out + "/" + name + ".png"));
    }
    QString m_out;
};

QTEST_MAIN(TestFrames)
#include "test_frames.moc"
