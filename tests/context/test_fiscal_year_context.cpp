// The fiscal-year context of the company frame against a real service: remembered years per
// user and company, correction when the list arrives, LOCKED read-only, the creation rule; the
// year selector, the read-only banner and their place in the accounting frame. Writes PNGs of
// the widgets under <build>/context-gallery.
#include "client/core/api_client.h"
#include "client/core/local_settings.h"
#include "client/core/session.h"
#include "client/core/token_holder.h"
#include "domain/calendar/clock.h"
#include "client/frame/context/context_api.h"
#include "client/frame/context/fiscal_year_context.h"
#include "client/frame/context/fiscal_year_selector.h"
#include "client/frame/context/period_bar.h"
#include "client/frame/context/period_filter.h"
#include "client/frame/context/read_only_banner.h"
#include "client/frame/context/register_context.h"
#include "client/frame/kit/date_field.h"
#include "client/frame/kit/theme.h"
#include "client/frame/nav/views/content_area.h"
#include "client/frame/nav/views/tab_strip.h"
#include "tests/support/api_wait.h"
#include "tests/support/http_call.h"
#include "tests/support/test_service.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>
#include <ctime>

using namespace veltora;
using namespace veltora::frame;
using namespace veltora::domain;
using namespace veltora::testing;

namespace {
// Builds a three-part token whose middle part is the claims as compact JSON in base64url without
// trailing '='; the outer parts are constant text. The session takes sub and companyId from it, as
// the key veltora_fy_u1_c1 checked below shows.
QString fakeToken(const QString &sub, const QString &companyId)
{
    const QJsonObject claims{{"sub", sub}, {"accountType", "COMPANY"}, {"companyId", companyId}, {"country", "CM"}};
    return "h." + QString::fromLatin1(QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(
                      QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) + ".s";
}

// Matches on visible text or on accessible name, and only among visible buttons, so hidden rows of
// a closed popup are skipped; returns the first match in findChildren order, or nullptr when none
// is visible.
QPushButton *buttonWithText(QWidget *root, const QString &text)
{
    for (QPushButton *b : root->findChildren<QPushButton *>()) {
        if ((b->text() == text || b->accessibleName() == text) && b->isVisible())
            return b;
    }
    return nullptr;
}

// Collects the text of every QLabel under root, hidden ones included, so a caller can check
// wording without knowing which label carries it.
QStringList labelsIn(QWidget *root)
{
    QStringList out;
    for (QLabel *l : root->findChildren<QLabel *>())
        out << l->text();
    return out;
}
} // namespace

class TestFiscalYearContext : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase; every test function that needs a server creates its own fresh
    // account on it.
    TestService m_service;
    QTemporaryDir m_dir;
    // One settings file for the whole run, so a year remembered in one test function is still
    // there in the next; fresh accounts keep their keys apart.
    std::unique_ptr<core::LocalSettings> m_store;
    // Held for the whole run with today at 2026-03-10, which is why a context with nothing
    // remembered starts on 2026.
    std::unique_ptr<FixedClock> m_clock;
    // Receives the PNGs written by save().
    QDir m_gallery;

    // Without explicit dates the year spans 1 January to 31 December; the reply handed to done is
    // returned to the caller.
    core::ApiReply createYear(int year, QObject *context, const QString &start = {}, const QString &end = {})
    {
        return awaitReply([&](core::ReplyCallback done) {
            core::CallArgs args;
            QJsonObject body{{"year", year}};
            body.insert("startDate", start.isEmpty() ? QStringLiteral("%1-01-01").arg(year) : start);
            body.insert("endDate", end.isEmpty() ? QStringLiteral("%1-12-31").arg(year) : end);
            args.body = body;
            api::kCreateFiscalYear.send(args, context, done);
        });
    }
    // Sends a write that takes only the year id as path parameter and no body; used for close and
    // for the lock toggle.
    core::ApiReply act(const core::WriteOperation &op, const QString &id, QObject *context)
    {
        return awaitReply([&](core::ReplyCallback done) {
            core::CallArgs args;
            args.path = {{"id", id}};
            op.send(args, context, done);
        });
    }
    // With fit the widget first takes its size hint; callers pass false when they have sized it
    // themselves. A failing QVERIFY here only leaves this helper, though the test is still marked
    // failed.
    void save(QWidget *w, const QString &name, bool fit = true)
    {
        if (fit)
            w->adjustSize();
        QImage image = w->grab().toImage();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(m_gallery.filePath(name + ".png")));
    }

private slots:
    void initTestCase()
    {
        // Local dates are computed in this zone; periodWidgets switches to another zone and
        // restores this one at its end.
        qputenv("TZ", "Africa/Douala");
        tzset();
        kit::applyStyle(*qApp);
        // No test can run without the service, so a start failure stops here with its error text.
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        m_store = std::make_unique<core::LocalSettings>(m_dir.filePath("settings.ini"));
        m_clock = std::make_unique<FixedClock>(QDate(2026, 3, 10));
        // The gallery lives under the build directory from the environment, or the working
        // directory when that variable is unset.
        const QString build = qEnvironmentVariable("VELTORA_BUILD_DIR", QDir::currentPath());
        QDir(build).mkpath("context-gallery");
        m_gallery = QDir(QDir(build).filePath("context-gallery"));
    }

    // The token holder is shared and the client is installed per test, so both are reset after
    // each test function to keep the next one independent.
    void cleanup()
    {
        core::TokenHolder::instance().clear();
        core::ApiClient::uninstall();
    }

    void rememberedPerUserAndCompany()
    {
        // Nobody answers on this address: the remembered year is all there is. One session at a
        // time, as in the program (the token holder is shared).
        core::ApiClient::install(QStringLiteral("http://127.0.0.1:9/api"));
        core::Session session;
        // Sets the token, builds a fresh context and returns the year it showed before any choice;
        // choose 0 only reads.
        const auto selectedFor = [&](const QString &sub, const QString &company, int choose) {
            session.setToken(fakeToken(sub, company));
            FiscalYearContext context(&session, m_store.get());
            const int seen = context.selectedYear();
            if (choose)
                context.setSelectedYear(choose);
            return seen;
        };
        // u1/c1 has nothing stored, so the clock's year 2026 is shown; choosing 2024 writes "2024"
        // under a key holding both user and company.
        QCOMPARE(selectedFor("u1", "c1", 2024), 2026); // nothing remembered: the current year
        QCOMPARE(m_store->value("veltora_fy_u1_c1"), QStringLiteral("2024"));
        QCOMPARE(selectedFor("u2", "c1", 0), 2026);    // another user of the same company
        QCOMPARE(selectedFor("u1", "c2", 2023), 2026); // the same user in another company
        // The same user and company get back 2024, and u1/c2 below gets 2023: neither key
        // disturbed the other.
        QCOMPARE(selectedFor("u1", "c1", 0), 2024);
        QCOMPARE(selectedFor("u1", "c2", 0), 2023);

        // A failing list leaves the year alone and the selector shows no badge.
        session.setToken(fakeToken("u1", "c1"));
        // The list request to the unreachable address fails within the timeout, and the remembered
        // 2024 stays selected.
        FiscalYearContext again(&session, m_store.get());
        QTRY_VERIFY_WITH_TIMEOUT(again.failed(), 20'000);
        QCOMPARE(again.selectedYear(), 2024);
        // With no list there is no status to show, so the button carries only the year and no
        // placeholder.
        FiscalYearSelector selector(&again);
        QVERIFY(!selector.showsPlaceholder());
        QCOMPARE(selector.buttonText(), QStringLiteral("Exercice 2024"));
    }

    void correctsLocksAndSwitches()
    {
        const TestAccount account = m_service.createAccount();
        core::ApiClient::install(m_service.baseUrl());
        core::Session session;
        session.setToken(account.accessToken);
        QObject owner;
        const core::ApiReply y2024 = createYear(2024, &owner);
        QVERIFY2(y2024.ok, qPrintable(y2024.error.error));
        // Closing 2024 opens 2025 (the year its opening piece goes to).
        const core::ApiReply closed = act(api::kCloseFiscalYear, y2024.data["id"].toString(), &owner);
        QVERIFY(closed.ok);
        // The close reply carries the year it opened; its id is needed to lock and unlock 2025
        // later.
        const QString y2025Id = closed.data["nextFiscalYear"]["id"].toString();
        QVERIFY(!y2025Id.isEmpty());

        // First start in 2026: 2024 closed + 2025 open, not running → 2025, remembered.
        FiscalYearContext context(&session, m_store.get());
        // Before the list arrives this new account has nothing remembered, so 2026 is shown and
        // the selector shows its placeholder.
        QCOMPARE(context.selectedYear(), 2026);
        FiscalYearSelector selector(&context);
        QVERIFY(selector.showsPlaceholder());
        save(&selector, "selector-loading");
        // When the list arrives, 2026 is absent and no year contains 2026-03-10, so the greatest
        // year not closed, 2025, is chosen and written to the store.
        QTRY_COMPARE_WITH_TIMEOUT(context.selectedYear(), 2025, 20'000);
        QCOMPARE(m_store->value(context.storeKey()), QStringLiteral("2025"));
        QVERIFY(context.storeKey().endsWith("_" + account.companyId));
        QVERIFY(!context.isReadOnly());
        QVERIFY(context.creationRule().canCreate);
        // The status label of an open year, "En cours", follows the year on the button.
        QCOMPARE(selector.buttonText(), QStringLiteral("Exercice 2025 En cours"));

        // Locking 2025 makes the list stale; the context reads it again and turns read-only.
        ReadOnlyBanner banner(&context);
        QVERIFY(banner.isHidden());
        // The lock operation toggles: on the open 2025 it gives Locked; the second call further
        // down turns it back to Open.
        QVERIFY(act(api::kLockFiscalYear, y2025Id, &owner).ok);
        QTRY_VERIFY_WITH_TIMEOUT(context.isReadOnly(), 20'000);
        QCOMPARE(context.status(), FiscalYearStatus::Locked);
        QVERIFY(!banner.isHidden());
        QCOMPARE(banner.text(), QStringLiteral("⚠️ Exercice 2025 verrouillé — Lecture seule."));
        // 2024 is closed and 2025 locked, so there is no open year to offer and the switch button
        // stays hidden.
        QVERIFY(banner.switchButton()->isHidden());

        // A new open year: the banner offers it.
        const core::ApiReply y2026 = createYear(2026, &owner);
        QVERIFY(y2026.ok);
        QTRY_VERIFY_WITH_TIMEOUT(context.years().size() == 3, 20'000);
        QCOMPARE(banner.text(), QStringLiteral("⚠️ Exercice 2025 verrouillé — Lecture seule. Les écritures récentes sont sur l'exercice 2026."));
        QCOMPARE(banner.switchButton()->text(), QStringLiteral("→ Basculer sur 2026"));
        // The banner gets a fixed width before the grab, hence save without fit.
        banner.resize(900, banner.sizeHint().height());
        save(&banner, "read-only-banner", false);

        // The selector's list: newest first, the check on 2025, the link to the settings.
        QWidget host;
        auto *hostLayout = new QVBoxLayout(&host);
        FiscalYearSelector *inHost = new FiscalYearSelector(&context, &host);
        hostLayout->addWidget(inHost);
        host.show();
        inHost->openList();
        QVERIFY(inHost->popup()->isVisible());
        QStringList rows;
        for (QPushButton *b : inHost->popup()->findChildren<QPushButton *>()) {
            if (b->property("fyRow").toBool())
                rows << b->accessibleName();
        }
        QCOMPARE(rows, (QStringList{"2026", "2025", "2024"}));
        save(inHost->popup(), "selector-popup");
        QSignalSpy navigate(inHost, &FiscalYearSelector::navigate);
        // The settings link emits navigate once with the settings route and closes the popup.
        buttonWithText(inHost->popup(), "Gérer les exercices dans les paramètres")->click();
        QCOMPARE(navigate.size(), 1);
        QCOMPARE(navigate[0][0].toString(), QStringLiteral("/app/settings/comptabilite?tab=exercices"));
        QVERIFY(!inHost->popup()->isVisible());

        // Switching selects 2026; being open, it hides the banner.
        QTest::mouseClick(banner.switchButton(), Qt::LeftButton);
        QCOMPARE(context.selectedYear(), 2026);
        QVERIFY(banner.isHidden());
        QCOMPARE(inHost->buttonText(), QStringLiteral("Exercice 2026 En cours"));

        // 2025 unlocked: two open years now, the creation rule names the older one.
        QVERIFY(act(api::kLockFiscalYear, y2025Id, &owner).ok);
        QTRY_VERIFY_WITH_TIMEOUT(!context.creationRule().canCreate, 20'000);
        QCOMPARE(context.creationRule().blockingMessage,
                 QStringLiteral("Maximum 2 exercices ouverts simultanément. Clôturez l’exercice 2025 avant d’en créer un nouveau."));

        // Picking the closed 2024 turns the banner on with the word for closed years; it still
        // offers 2026, the open year containing today, over the also open 2025.
        inHost->openList();
        buttonWithText(inHost->popup(), "2024")->click();
        QCOMPARE(context.selectedYear(), 2024);
        QVERIFY(!inHost->popup()->isVisible());
        QCOMPARE(banner.text(), QStringLiteral("⚠️ Exercice 2024 clôturé — Lecture seule. Les écritures récentes sont sur l'exercice 2026."));
    }

    void emptyListSelector()
    {
        const TestAccount account = m_service.createAccount();
        core::ApiClient::install(m_service.baseUrl());
        core::Session session;
        session.setToken(account.accessToken);
        FiscalYearContext context(&session, m_store.get());
        // A new account has no years; once loading ends the empty list leaves the selected 2026
        // unchanged.
        QTRY_VERIFY_WITH_TIMEOUT(!context.loading(), 20'000);
        QCOMPARE(context.selectedYear(), 2026);
        FiscalYearSelector selector(&context);
        selector.show();
        selector.openList();
        // With no rows the popup shows a label saying no year is configured.
        QVERIFY(labelsIn(selector.popup()).contains("Aucun exercice configuré"));
        save(selector.popup(), "selector-popup-empty");
        QVERIFY(!context.isReadOnly()); // no record reads as open
    }

    // Years written while the program runs show up: stale reads are re-read when an accounting
    // view opens again, and writes through this client refresh the list at once.
    void yearsWrittenElsewhereAppear()
    {
        registerContext();
        const TestAccount account = m_service.createAccount();
        core::ApiClient::install(m_service.baseUrl());
        // A manual scheduler drives the client cache's time, so the list goes stale only when the
        // test advances it.
        auto clock = std::make_shared<core::ManualScheduler>();
        core::ApiClient::current()->cache().setScheduler(clock);
        core::Session session;
        session.setToken(account.accessToken);
        QWidget frame;
        // Context and content area share the frame as parent; the area finds the context through
        // it.
        auto *context = new FiscalYearContext(&session, m_store.get(), nullptr, &frame);
        auto *area = new ContentArea(&frame);
        (new QVBoxLayout(&frame))->addWidget(area);
        frame.resize(1100, 400);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTRY_VERIFY_WITH_TIMEOUT(!context->loading(), 20'000);
        QVERIFY(context->years().isEmpty());

        // Another user creates a year: still fresh here, the list is not read again yet…
        QNetworkAccessManager network;
        // The year is created with a direct HTTP call, not through the client, so the client's
        // cache learns nothing of it.
        const HttpResult created = jsonCall(network, "POST", m_service.baseUrl() + "/accounting/fiscal-years", account.accessToken,
                                            {{"year", 2026}, {"startDate", "2026-01-01"}, {"endDate", "2026-12-31"}});
        QCOMPARE(created.status, 201);
        ViewContext view;
        view.session = &session;
        view.match.path = "/app/accounting/journal";
        // Opening an accounting view while the list is still fresh does not read it again; after
        // processing events the list is still empty.
        area->show(view, "AppLayout");
        QCoreApplication::processEvents();
        QVERIFY(context->years().isEmpty());
        // …once stale, re-entering the accounting area reads it.
        clock->advance(api::kFiscalYearsFreshMs + 1);
        view.match.path = "/app/accounting";
        area->show(view, "AppLayout");
        QTRY_COMPARE_WITH_TIMEOUT(context->years().size(), 1, 20'000);
        auto *selector = area->tabStrip()->findChild<FiscalYearSelector *>();
        QVERIFY(selector && selector->isVisible());
        // Only the year is checked; the status word after it is not.
        QTRY_VERIFY(selector->buttonText().startsWith(QStringLiteral("Exercice 2026 ")));
        QVERIFY(!selector->showsPlaceholder());

        // A write through this client marks the list stale and the context re-reads it at once.
        QObject owner;
        // A lock through the client refreshes the list at once without advancing the clock, and
        // the closed-or-locked year turns the context read-only.
        QVERIFY(act(api::kLockFiscalYear, created.json["data"].toObject()["id"].toString(), &owner).ok);
        QTRY_VERIFY_WITH_TIMEOUT(context->isReadOnly(), 20'000);
        save(&frame, "accounting-frame-year-appeared", false);
    }

    void accountingFrameGetsSelectorAndBanner()
    {
        registerContext();
        const TestAccount account = m_service.createAccount();
        core::ApiClient::install(m_service.baseUrl());
        core::Session session;
        session.setToken(account.accessToken);
        QObject owner;
        // Nothing is remembered for this account, so 2026 is selected and found in the list; once
        // closed it makes the context read-only.
        const core::ApiReply y = createYear(2026, &owner);
        QVERIFY(act(api::kCloseFiscalYear, y.data["id"].toString(), &owner).ok);

        // The company frame's children are its holders; the content area finds them from below.
        QWidget frame;
        auto *context = new FiscalYearContext(&session, m_store.get(), nullptr, &frame);
        auto *layout = new QVBoxLayout(&frame);
        auto *area = new ContentArea(&frame);
        layout->addWidget(area);
        frame.resize(1100, 400);
        frame.show();
        QTRY_VERIFY_WITH_TIMEOUT(context->isReadOnly(), 20'000);

        ViewContext view;
        view.session = &session;
        view.match.path = "/app/accounting";
        // An accounting path gives the tab strip with the selector and a read-only banner inside
        // the area.
        area->show(view, "AppLayout");
        QVERIFY(area->tabStrip()->isVisible());
        QVERIFY(area->tabStrip()->findChild<FiscalYearSelector *>());
        auto *banner = area->findChild<ReadOnlyBanner *>();
        QVERIFY(banner);
        QTRY_VERIFY(banner->isVisible());
        // Layout settles after events, so the check retries until the banner sits above the tab
        // strip.
        QTRY_VERIFY(banner->geometry().bottom() <= area->tabStrip()->geometry().top());
        // The selector's settings link reaches the outside through the area's own navigate signal.
        QSignalSpy navigate(area, &ContentArea::navigate);
        FiscalYearSelector *selector = area->tabStrip()->findChild<FiscalYearSelector *>();
        selector->openList();
        buttonWithText(selector->popup(), "Gérer les exercices dans les paramètres")->click();
        QCOMPARE(navigate.size(), 1);
        save(&frame, "accounting-frame", false);

        // A path outside accounting removes both widgets; posted deferred deletes are run so
        // findChild no longer sees them.
        view.match.path = "/app/gestion/ventes";
        area->show(view, "AppLayout");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!area->findChild<FiscalYearSelector *>());
        QVERIFY(!area->findChild<ReadOnlyBanner *>());
    }

    void periodWidgets()
    {
        // The week the bar shows and the period it gives are the same local days.
        qputenv("TZ", "Asia/Tokyo");
        tzset();
        FixedClock monday(QDate(2026, 3, 2), QTime(0, 30));
        PeriodBar bar(2026, 2026, Clock::today());
        bar.show();
        // Starting on 2026 the next-year button is disabled; one year back it becomes enabled.
        QVERIFY(!bar.nextYearButton()->isEnabled());
        QCOMPARE(bar.nextYearButton()->toolTip(), QStringLiteral("Exercice suivant"));
        QSignalSpy periods(&bar, &PeriodBar::periodChanged);
        buttonWithText(&bar, "Exercice précédent")->click();
        QCOMPARE(bar.state().year, 2025);
        QVERIFY(bar.nextYearButton()->isEnabled());
        QCOMPARE(bar.period(), (Period{"2025-01-01", "2025-12-31"}));
        // 2028 is a leap year, so February ends on the 29th.
        bar.setYear(2028);
        buttonWithText(&bar, "Mois")->click();
        buttonWithText(&bar, "Fév")->click();
        QCOMPARE(bar.period(), (Period{"2028-02-01", "2028-02-29"}));
        save(&bar, "period-bar-month");
        bar.setYear(2026);
        buttonWithText(&bar, "Semaine")->click();
        QCOMPARE(bar.weekLabelText(), QStringLiteral("2 mars – 8 mars 2026"));
        QCOMPARE(bar.period(), (Period{"2026-03-02", "2026-03-08"}));
        buttonWithText(&bar, "Semaine suivante")->click();
        QCOMPARE(bar.period(), (Period{"2026-03-09", "2026-03-15"}));
        // Only a lower bound is checked, since several clicks and setYear calls each may emit.
        QVERIFY(periods.size() >= 5);
        save(&bar, "period-bar-week");

        // The filter starts with no period, so the clear button is hidden.
        PeriodFilter filter;
        filter.show();
        QVERIFY(filter.clearButton()->isHidden());
        QSignalSpy changed(&filter, &PeriodFilter::changed);
        // The clock says 2026-03-02, so the quarter is January to March 2026.
        buttonWithText(&filter, "Trimestre")->click();
        QCOMPARE(filter.period(), (Period{"2026-01-01", "2026-03-31"}));
        QVERIFY(filter.clearButton()->isVisible());
        QCOMPARE(filter.clearButton()->toolTip(), QStringLiteral("Effacer le filtre"));
        filter.setCountText("3 factures");
        save(&filter, "period-filter");
        // Clearing the end field leaves the period open-ended, with an empty end.
        filter.toField()->clearValue();
        QCOMPARE(filter.period(), (Period{"2026-01-01", ""}));
        struct Row { QString date; };
        // From 2026-01-01 with no end, 2025-12-31 is before the start and the empty date is
        // dropped, leaving only the timestamp row.
        const QList<Row> rows{{"2025-12-31"}, {"2026-03-31T23:00:00Z"}, {""}};
        QCOMPARE(filter.filter(rows, [](const Row &r) { return r.date; }).size(), 1);
        // Clearing empties both bounds and hides the clear button again.
        filter.clearButton()->click();
        QCOMPARE(filter.period(), Period{});
        QVERIFY(filter.clearButton()->isHidden());
        QVERIFY(changed.size() >= 3);
        // Restores the zone set in initTestCase.
        qputenv("TZ", "Africa/Douala");
        tzset();
    }
};

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestFiscalYearContext)
#include "test_fiscal_year_context.moc"
