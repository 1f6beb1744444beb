// The tax views against a throw-away service on real books: the VAT return pre-filled from a
// March sale and purchase, saved as PDF and declared; month changes; the history; the tax
// settings with the regime choice and the CNPS rate.
#include "client/core/api_client.h"
#include "client/core/query_cache.h"
#include "client/core/token_holder.h"
#include "client/fiscal/form_frame/tax_form_header.h"
#include "client/fiscal/form_frame/tax_form_table.h"
#include "client/fiscal/form_frame/tax_form_viewer.h"
#include "client/fiscal/views/fiscalite_page.h"
#include "client/fiscal/views/tva_fiscal_page.h"
#include "client/fiscal/views/tva_historique_page.h"
#include "client/frame/kit/amount_field.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/status_chip.h"
#include "client/frame/kit/theme.h"
#include "domain/money/french_number.h"
#include "tests/output/pdf_tools.h"
#include "tests/support/http_call.h"
#include "tests/support/test_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest>

using namespace veltora;
using namespace veltora::fiscal;
using namespace veltora::testing;

namespace {
// Builds one journal line in the shape the batch endpoint takes, with a fixed label; amounts go as
// doubles, and each caller keeps its batch balanced so that debits equal credits.
QJsonObject line(const QString &compte, double debit, double credit)
{
    return QJsonObject{{"compte", compte}, {"libelle", "Ligne"}, {"debit", debit}, {"credit", credit}};
}
// Formats an amount with the program's own digit grouping, so expected texts use the same
// separator as the views.
QString g(qint64 v)
{
    return domain::groupDigits(v);
}
} // namespace

// Every slot opens a fresh account on the one service started in initTestCase, so no slot sees
// another slot's books. The views reach the service through the installed ApiClient, while the
// test reads and writes through call().
class TestFiscalViews : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase; each slot creates its own account in it.
    TestService m_service;
    // Used only by call(), for the test's own requests, apart from the client the views use.
    QNetworkAccessManager m_network;
    // Whose token call() sends; set through use().
    TestAccount m_account;
    // Holds the PDF written in vatReturnFromTheBooks and goes away with the test object.
    QTemporaryDir m_dir;

    // Sends one JSON request to the service as m_account; an empty body is the default, for GETs
    // and for POSTs that need no body.
    HttpResult call(const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        return jsonCall(m_network, method, m_service.baseUrl() + path, m_account.accessToken, body);
    }
    // Switches both the test's requests and the views' client to the given account. The client
    // cache is cleared so that answers cached for the previous account never reach the next slot's
    // views; that step is skipped when no client is installed.
    void use(const TestAccount &a)
    {
        m_account = a;
        core::TokenHolder::instance().set(a.accessToken);
        if (core::ApiClient::current())
            core::ApiClient::current()->cache().clear();
    }
    // The books a validated sales invoice (1 000 000 HT at 19.25 %) and a purchase with 38 500
    // of deductible VAT would post in March.
    void marchBooks()
    {
        use(m_service.createAccount());
        // Fiscal year 2026 must exist before the March entries are posted into it.
        call("POST", "/accounting/fiscal-years", QJsonObject{{"year", 2026}});
        // Sale: 411 debit 1 192 500 = 701 credit 1 000 000 + 4431 credit 192 500 (19.25 % of 1 000
        // 000). Purchase: 601 debit 200 000 + 4452 debit 38 500 (19.25 % of 200 000) = 401 credit
        // 238 500.
        for (const auto &[date, journal, lines] :
             {std::tuple{"2026-03-10", "VTE", QJsonArray{line("411", 1'192'500, 0), line("701", 0, 1'000'000), line("4431", 0, 192'500)}},
              std::tuple{"2026-03-12", "ACH", QJsonArray{line("601", 200'000, 0), line("4452", 38'500, 0), line("401", 0, 238'500)}}}) {
            const HttpResult r = call("POST", "/accounting/journal/batch", {{"date", date}, {"journal", journal}, {"lines", lines}});
            QVERIFY2(r.status == 201, r.body.constData());
        }
        // The NIU and the tax office feed the form header, the PDF file name and the
        // identification rows checked later.
        const HttpResult r = call("PUT", "/fiscal/config", {{"niu", "M012345678901A"}, {"centerImpots", "CDI Douala Wouri"}});
        QVERIFY2(r.status == 200, r.body.constData());
    }
    // PNGs go to fiscal-screens under VELTORA_BUILD_DIR, or under the system temp folder when that
    // variable is unset; the folder is created on each call.
    static QString shots()
    {
        const QString dir = qEnvironmentVariable("VELTORA_BUILD_DIR", QDir::tempPath()) + QStringLiteral("/fiscal-screens");
        QDir().mkpath(dir);
        return dir;
    }
    static void shoot(QWidget *w, const QString &name)
    {
        // Let pending layouts settle first, as the event loop would before painting.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
        // Saved as <folder>/<name>.png, over any earlier file of that name.
        w->grab().save(shots() + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // True once the page has finished loading and holds a status. On a 20 s timeout it returns
    // false, so the caller's QVERIFY fails there rather than later on a half-loaded page.
    static bool loaded(TvaFiscalPage &page)
    {
        return QTest::qWaitFor([&] { return !page.isLoading() && !page.status().isEmpty(); }, 20'000);
    }

private slots:
    // The views find the service through the installed ApiClient. Notices last a minute, longer
    // than any wait here, and the application style is applied so that the screenshots show the
    // program's look.
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        core::ApiClient::install(m_service.baseUrl());
        kit::TimedNotice::setDefaultDurationMs(60'000);
        kit::applyStyle(*qApp);
    }
    // Drops the token and the client so that nothing created later inherits them.
    void cleanupTestCase()
    {
        core::TokenHolder::instance().clear();
        core::ApiClient::uninstall();
    }

    // March: pre-filled from the books, 192 500 − 38 500 = 154 000 to pay; the PDF says so; declared
    // through the toolbar, then locked; the history lists it.
    void vatReturnFromTheBooks()
    {
        marchBooks();
        QWidget window;
        // The page sits in a laid-out 1280×900 window so that it gets a real size, both for the
        // visibility checks and for the screenshots.
        auto *page = new TvaFiscalPage(&window);
        auto *l = new QVBoxLayout(&window);
        l->addWidget(page);
        window.resize(1280, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // March 2026 is loaded explicitly; its status LATE shows on the chip as "En retard".
        page->setPeriod({2026, 3});
        QVERIFY(loaded(*page));
        QCOMPARE(page->status(), QStringLiteral("LATE"));
        QVERIFY(page->statusChip()->isVisible());
        QCOMPARE(page->statusChip()->text(), QStringLiteral("En retard"));
        QCOMPARE(page->viewer()->toolbarText(), QStringLiteral("I/TVA-IR — Déclaration mensuelle TVA | Mars 2026"));
        // The month buttons hold the shown period at index 1; the next slot shows index 0 going
        // back one month.
        QCOMPARE(page->monthButtons()[1]->text(), QStringLiteral("Mars 2026"));
        // The NIU comes from the fiscal config, which can arrive after the declaration itself, so
        // it is awaited separately.
        QVERIFY(QTest::qWaitFor([&] { return page->formHeader()->niuText() == QLatin1String("M012345678901A"); }, 10'000));
        QCOMPARE(page->formHeader()->officeText(), QStringLiteral("CDI / CSI / CIME : CDI Douala Wouri"));
        // Identification rows by index: 0 is the company name, 3 an empty value shown as a dash, 6
        // the period in capitals.
        QCOMPARE(page->identificationValue(0), QStringLiteral("Société Test SARL"));
        QCOMPARE(page->identificationValue(3), QStringLiteral("—"));
        QCOMPARE(page->identificationValue(6), QStringLiteral("MARS 2026"));

        QVERIFY(page->prefillButton()->isVisible());
        // The pre-fill copies the March books into the form and then hides its own button.
        QTest::mouseClick(page->prefillButton(), Qt::LeftButton);
        QVERIFY(!page->prefillButton()->isVisible());
        QCOMPARE(page->lineVatText(0), g(192'500));
        QCOMPARE(page->totalCollectedText(), g(192'500));
        QCOMPARE(page->totalDeductibleText(), QStringLiteral("(%1)").arg(g(38'500)));
        QCOMPARE(page->netText(), g(154'000));
        QCOMPARE(page->toPayText(), g(154'000));
        QCOMPARE(page->creditText(), QString());
        QCOMPARE(page->lineVatText(4), QStringLiteral("0"));
        QCOMPARE(page->lineVatText(5), QStringLiteral("—"));
        shoot(&window, QStringLiteral("tva-page1"));
        // Right arrow on the viewer's next button turns to the second page, index 1.
        QTest::keyClick(page->viewer()->nextButton(), Qt::Key_Right);
        QCOMPARE(page->viewer()->currentPage(), 1);
        shoot(&window, QStringLiteral("tva-page2"));

        // The PDF of what the form shows.
        if (output::testing::haveTool(QStringLiteral("pdftotext"))) {
            const QString path = output::testing::writeFile(m_dir, page->pdfFileName(), page->renderPdf());
            QCOMPARE(page->pdfFileName(), QStringLiteral("TVA_Mars_2026_M012345678901A.pdf"));
            // Runs of whitespace become one space, so a phrase split over lines or columns in the
            // PDF still matches.
            const QString text = output::testing::pdfText(path).replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
            // Each phrase must appear; on failure the whole extracted text is printed.
            for (const char *figure : {"Ventes de marchandises 1 000 000 F CFA 192 500 F CFA", "TOTAL TVA DÉDUCTIBLE (B) 38 500 F CFA",
                                       "TVA NETTE (A — B) 154 000 F CFA", "TOTAL À PAYER 154 000 F CFA", "Société Test SARL"})
                QVERIFY2(text.contains(QString::fromUtf8(figure)), qPrintable(QString::fromUtf8(figure) + QStringLiteral("\n") + text));
        }

        // Declared from the toolbar: the service keeps the figures shown.
        QVERIFY(page->viewer()->markButton()->isVisible());
        // The spy is attached before the click so that the declared signal cannot be missed.
        QSignalSpy declared(page, &TvaFiscalPage::declared);
        QTest::mouseClick(page->viewer()->markButton(), Qt::LeftButton);
        QVERIFY(declared.wait(20'000));
        // The page reloads after declaring. Once it settles, the mark and declare buttons hide,
        // the base inputs lock and the penalties field shows its plain read-only text.
        QVERIFY(QTest::qWaitFor([&] { return page->status() == QLatin1String("DECLARED") && !page->isLoading(); }, 20'000));
        QCOMPARE(page->statusChip()->text(), QStringLiteral("Déclarée"));
        QVERIFY(!page->viewer()->markButton()->isVisible());
        QVERIFY(!page->declareButton()->isVisible());
        QVERIFY(page->baseInput(0)->isLocked());
        QVERIFY(page->penaltiesInput()->plain()->isVisibleTo(page->penaltiesInput()));
        // Read back from the service: the stored total to pay is the 154 000 the form showed.
        const QJsonObject stored = call("GET", "/fiscal/tva?year=2026&month=3").json["data"].toObject()["declaration"].toObject();
        QCOMPARE(stored["totalAPayer"].toDouble(), 154'000.0);
        shoot(&window, QStringLiteral("tva-declared"));

        // The history of 2026.
        auto *history = new TvaHistoriquePage;
        history->resize(1100, 600);
        history->show();
        QVERIFY(QTest::qWaitForWindowExposed(history));
        QVERIFY(QTest::qWaitFor([&] { return !history->isLoading(); }, 20'000));
        QCOMPARE(history->year(), 2026);
        QVERIFY(history->table()->isVisible());
        // Two rows: the March declaration and the year total, with collected VAT of 192 500 and a
        // net of 154 000, both in F CFA.
        QCOMPARE(history->table()->rowCount(), 2);
        QCOMPARE(history->table()->item(0, 0)->text(), QStringLiteral("Mar 2026 (Mars 2026)"));
        QCOMPARE(history->table()->item(0, 2)->text(), g(192'500) + QStringLiteral(" F CFA"));
        QCOMPARE(history->table()->item(0, 3)->text(), g(154'000) + QStringLiteral(" F CFA"));
        QCOMPARE(history->table()->item(0, 4)->text(), QStringLiteral("Déclarée"));
        QCOMPARE(history->totalLabel()->text(), QStringLiteral("Total déclaré : %1 F CFA").arg(g(154'000)));
        QCOMPARE(history->table()->item(1, 0)->text(), QStringLiteral("TOTAL 2026"));
        shoot(history, QStringLiteral("tva-history"));
        // Another year: the empty state.
        QTest::mouseClick(history->yearButtons()[0], Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !history->isLoading(); }, 20'000));
        QCOMPARE(history->year(), 2024);
        QVERIFY(!history->table()->isVisible());
        QVERIFY(history->emptyTitle()->isVisible());
        QCOMPARE(history->emptyTitle()->text(), QStringLiteral("Aucune déclaration TVA pour 2024"));
        QCOMPARE(history->yearButtons().first()->text(), QStringLiteral("2024"));
        delete history;
    }

    // Typed amounts stay across months; the pre-fill is offered again; a declaration the service
    // refuses leaves the status as it was and says why.
    void monthChangesAndRefusedDeclaration()
    {
        marchBooks();
        QWidget window;
        auto *page = new TvaFiscalPage(&window);
        auto *l = new QVBoxLayout(&window);
        l->addWidget(page);
        window.resize(1280, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // February 2026 has no postings from marchBooks, so the form starts blank.
        page->setPeriod({2026, 2});
        QVERIFY(loaded(*page));
        page->baseInput(1)->field()->setFocus();
        QTest::keyClicks(page->baseInput(1)->field(), QStringLiteral("200000"));
        QCOMPARE(page->form().bases[1], qint64(200'000));
        QCOMPARE(page->lineVatText(1), g(38'500));
        // Moving to March keeps the typed base and offers the pre-fill again.
        QTest::mouseClick(page->nextMonthButton(), Qt::LeftButton);
        QVERIFY(loaded(*page));
        QCOMPARE(page->period(), (domain::tax::VatPeriod{2026, 3}));
        QCOMPARE(page->form().bases[1], qint64(200'000));
        QVERIFY(page->prefillButton()->isVisible());
        // Month button 0 goes back to February.
        QTest::mouseClick(page->monthButtons()[0], Qt::LeftButton);
        QVERIFY(loaded(*page));
        QCOMPARE(page->period(), (domain::tax::VatPeriod{2026, 2}));

        // Declared elsewhere meanwhile: the service refuses, the view says so and stays PENDING/LATE.
        QVERIFY(call("POST", "/fiscal/tva/2026/2/declare").status == 201);
        const QString before = page->status();
        // The service refuses the second declaration. The page shows an error that mentions "déjà
        // déclarée", keeps the status it had and leaves the button enabled.
        QTest::mouseClick(page->declareButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return page->message()->hasMessage(); }, 20'000));
        QCOMPARE(page->message()->kind(), kit::MessageKind::Error);
        QVERIFY2(page->message()->text().contains(QStringLiteral("déjà déclarée")), qPrintable(page->message()->text()));
        QCOMPARE(page->status(), before);
        QVERIFY(page->declareButton()->isEnabled());
    }

    // A fresh account with no earlier year shows section 1, the regime choice, with Réel Normal
    // active.
    void settingsRegimeAndRates()
    {
        use(m_service.createAccount());
        // Set before the page opens, the rate 0.172 shows as 17.2 %; value_or(-1) makes a missing
        // percentage fail the compare.
        call("PUT", "/fiscal/config", {{"cnpsRate", 0.172}});
        QWidget window;
        auto *page = new FiscalitePage(&window);
        auto *l = new QVBoxLayout(&window);
        l->addWidget(page);
        window.resize(1200, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(QTest::qWaitFor([&] { return page->isLoaded(); }, 20'000));
        QCOMPARE(page->subtitleText(), QStringLiteral("Configuration fiscale — Cameroun · DGI · SYSCOHADA"));
        QVERIFY(page->section1()->isVisible());
        QVERIFY(!page->section2()->isVisible());
        QCOMPARE(page->activeRegime()->text(), QStringLiteral("Réel Normal"));
        QCOMPARE(page->cnpsField()->percent().value_or(-1), 17.2);

        // Forecast thresholds as traced: 50 000 000 gives the mandatory Réel Normal, one franc
        // less gives two options along with the simplified box, and 9 999 999 recommends IGS. The
        // boundaries therefore fall at 50 000 000 and 10 000 000.
        struct Case { qint64 forecast; QString title; bool simplified; };
        for (const Case &c : {Case{50'000'000, QStringLiteral("🏛 Régime obligatoire : RÉEL NORMAL"), false},
                              Case{49'999'999, QStringLiteral("⚡ Deux options disponibles"), true},
                              Case{9'999'999, QStringLiteral("✅ Régime recommandé : IGS"), false}}) {
            page->forecastField()->setValue(c.forecast);
            QCOMPARE(page->proposalTitle()->text(), c.title);
            QCOMPARE(page->simplifiedBox()->isVisible(), c.simplified);
        }
        // After the last case the details name IGS class 7, the 5.0M–10.0M band that holds 9 999
        // 999.
        QVERIFY(page->proposalDetails()->text().contains(QStringLiteral("Classe IGS 7 (CA 5,0M – 10,0M)")));
        // Ticked, then the forecast raised to 50M: the Réel Normal goes out.
        page->forecastField()->setValue(20'000'000);
        // At 20 000 000, ticking the simplified box sends REEL_SIMPLIFIE; once the forecast
        // reaches 50 000 000, the tick no longer counts.
        QTest::mouseClick(page->simplifiedToggle(), Qt::LeftButton);
        QCOMPARE(page->regimeToSend(), QStringLiteral("REEL_SIMPLIFIE"));
        page->forecastField()->setValue(50'000'000);
        QCOMPARE(page->regimeToSend(), QStringLiteral("REEL_NORMAL"));
        page->forecastField()->setValue(3'000'000);
        // A zero forecast hides the proposal; going back to 3 000 000 sends IGS.
        page->forecastField()->setValue(0);
        QVERIFY(!page->proposalTitle()->isVisible());
        page->forecastField()->setValue(3'000'000);
        QCOMPARE(page->regimeToSend(), QStringLiteral("IGS"));
        shoot(&window, QStringLiteral("fiscalite-section1"));

        // Confirmed: the view re-reads the settings, so the next save keeps IGS.
        QSignalSpy confirmed(page, &FiscalitePage::regimeConfirmed);
        // Confirming emits regimeConfirmed after the page has re-read the settings, so both the
        // active regime and the next save body carry IGS.
        QTest::mouseClick(page->confirmButton(), Qt::LeftButton);
        QVERIFY(confirmed.wait(20'000));
        QCOMPARE(page->activeRegime()->text(), QStringLiteral("IGS (Impôt Général Synthétique)"));
        QCOMPARE(page->saveBody()["taxRegime"].toString(), QStringLiteral("IGS"));

        // A malformed NIU is refused before anything is sent.
        page->niuField()->setText(QStringLiteral("M123"));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QCOMPARE(page->message()->kind(), kit::MessageKind::Error);
        QVERIFY(page->message()->text().contains(QStringLiteral("NIU invalide")));
        QVERIFY(call("GET", "/fiscal/config").json["data"].toObject()["niu"].isNull());

        // A lower-case NIU is accepted and stored in capitals, the office is chosen by its text,
        // and 16.45 % is stored as the rate 0.1645.
        page->niuField()->setText(QStringLiteral("m012345678901a"));
        page->rccmField()->setText(QStringLiteral("RC/YAO/2025/A/9"));
        page->officeBox()->setCurrentIndex(page->officeBox()->findText(QStringLiteral("CDI Garoua")));
        page->cnpsField()->setPercent(16.45);
        QSignalSpy saved(page, &FiscalitePage::saved);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QVERIFY(saved.wait(20'000));
        QVERIFY(page->successLine()->isVisible());
        const QJsonObject c = call("GET", "/fiscal/config").json["data"].toObject();
        QCOMPARE(c["niu"].toString(), QStringLiteral("M012345678901A"));
        QCOMPARE(c["centerImpots"].toString(), QStringLiteral("CDI Garoua"));
        QCOMPARE(c["cnpsRate"].toDouble(), 0.1645);
        QCOMPARE(c["taxRegime"].toString(), QStringLiteral("IGS"));
        shoot(&window, QStringLiteral("fiscalite-saved"));
    }

    // A later year: the re-evaluation from the year's sales, and the change confirmed for next year.
    void settingsLaterYearDetectsAChange()
    {
        use(m_service.createAccount());
        // Years are taken from today, so that the previous year can be closed and the current one
        // opened whenever the test runs.
        const int y = QDate::currentDate().year();
        const QString previous = call("POST", "/accounting/fiscal-years", QJsonObject{{"year", y - 1}}).json["data"].toObject()["id"].toString();
        QCOMPARE(call("POST", "/accounting/fiscal-years/" + previous + "/close").status, 200);
        call("POST", "/accounting/fiscal-years", QJsonObject{{"year", y}});
        // A January sale of 5 000 000 before tax, with 962 500 of VAT (19.25 %), becomes this
        // year's turnover.
        const HttpResult sale = call("POST", "/accounting/journal/batch",
                                     {{"date", QStringLiteral("%1-01-15").arg(y)}, {"journal", "VTE"},
                                      {"lines", QJsonArray{line("411", 5'962'500, 0), line("701", 0, 5'000'000), line("4431", 0, 962'500)}}});
        QVERIFY2(sale.status == 201, sale.body.constData());

        QWidget window;
        auto *page = new FiscalitePage(&window);
        auto *l = new QVBoxLayout(&window);
        l->addWidget(page);
        window.resize(1200, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The page evaluates the year's sales by itself after opening, and the spy waits for that.
        QSignalSpy detected(page, &FiscalitePage::detectionLoaded);
        QVERIFY(detected.wait(20'000));
        // With the previous year closed, the page shows section 2 in place of the regime choice.
        // It announces a change for next year and offers only the confirm button.
        QVERIFY(!page->section1()->isVisible());
        QVERIFY(page->section2()->isVisible());
        QCOMPARE(page->section2Title()->text(), QStringLiteral("⚠️ CHANGEMENT DE RÉGIME DÉTECTÉ pour %1").arg(y + 1));
        QVERIFY(page->confirmChangeButton()->isVisible());
        QVERIFY(!page->stayIgsButton()->isVisible());
        shoot(&window, QStringLiteral("fiscalite-section2"));

        QSignalSpy confirmed(page, &FiscalitePage::regimeConfirmed);
        QTest::mouseClick(page->confirmChangeButton(), Qt::LeftButton);
        QVERIFY(confirmed.wait(20'000));
        // Next year's regime is recorded; this year's stays in force.
        const QJsonObject c = call("GET", "/fiscal/config").json["data"].toObject();
        // The regime for y + 1 goes into regimeHistory, while taxRegime stays REEL_NORMAL and the
        // active label is unchanged.
        QCOMPARE(c["regimeHistory"][QString::number(y + 1)].toString(), QStringLiteral("IGS"));
        QCOMPARE(c["taxRegime"].toString(), QStringLiteral("REEL_NORMAL"));
        QVERIFY(page->historyLabel()->text().contains(QStringLiteral("Exercice %1 : IGS (Impôt Général Synthétique)").arg(y + 1)));
        QCOMPARE(page->activeRegime()->text(), QStringLiteral("Réel Normal"));
    }
};

// QTEST_MAIN builds a QApplication, which the widgets need.
QTEST_MAIN(TestFiscalViews)
#include "test_fiscal_views.moc"
