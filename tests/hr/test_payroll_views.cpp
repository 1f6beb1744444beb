// The monthly run view and the indicative payslip against a throw-away service: the steps in
// order with their enabling, the figures and tables the user reads, the payslip's figures and
// adjustments, the transfer paid once, and the mail sent through the service.
#include "client/core/api_client.h"
#include "client/core/token_holder.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/stat_card.h"
#include "client/frame/kit/theme.h"
#include "client/hr/hr_store.h"
#include "client/hr/paie_page.h"
#include "client/hr/payslip_mail_dialog.h"
#include "client/hr/payslip_page.h"
#include "tests/support/http_call.h"
#include "tests/support/test_service.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace veltora;
using namespace veltora::hr;
using namespace veltora::testing;

namespace {
const QChar kGroup(0x202F);
QString fcfa(const QString &grouped)
{
    // Copies first because replace changes the string in place and the argument is a const
    // reference; for example "178 511" becomes "178", kGroup, "511 FCFA", the form the tables and
    // summary labels are compared against.
    return QString(grouped).replace(u' ', kGroup) + QStringLiteral(" FCFA");
}
} // namespace

// Both tests share one running service, but each calls seed first, so each works under its own new
// account with its own employees.
class TestPayrollViews : public QObject
{
    Q_OBJECT

private:
    TestService m_service;
    QNetworkAccessManager m_network;
    // Replaced by every seed call; its access token is what call sends and what the pages read
    // through TokenHolder.
    TestAccount m_account;
    // Service id of the first seeded employee, used to pick her on the payslip page.
    QString m_ngono;

    // Sends a JSON request to the service under the current account's token; an empty body is the
    // default for calls that need none.
    HttpResult call(const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        return jsonCall(m_network, method, m_service.baseUrl() + path, m_account.accessToken, body);
    }
    // Must run before any page is built, because the pages take their token from TokenHolder
    // rather than from m_account.
    void seed()
    {
        m_account = m_service.createAccount();
        core::TokenHolder::instance().set(m_account.accessToken);
        // Fiscal year 2026 is always created for the June and July 2026 periods; the current year
        // is added only when it differs, so the year is never posted twice.
        call("POST", "/accounting/fiscal-years", QJsonObject{{"year", 2026}});
        if (QDate::currentDate().year() != 2026)
            call("POST", "/accounting/fiscal-years", QJsonObject{{"year", QDate::currentDate().year()}});
        // The one treasury account seeded here is what the place boxes later offer.
        QVERIFY(call("POST", "/treasury/accounts", {{"type", "banque"}, {"banque", "BICEC"}, {"intitule", "Compte courant"}}).status == 201);
        // Full-time, with an email and Mobile Money as payment method, so her row shows a method
        // and the mail test can reach her.
        const HttpResult a = call("POST", "/employees",
                                  {{"firstName", "Awa"}, {"lastName", "Ngono"}, {"employmentType", "FULL_TIME"}, {"grossSalary", 1000000},
                                   {"startDate", "2025-01-01"}, {"email", "awa.ngono@exemple.test"}, {"paymentMethod", "MOBILE_MONEY"}});
        QVERIFY2(a.status == 201, a.body.constData());
        m_ngono = a.json["data"].toObject()["id"].toString();
        // An intern with no payment method and no email, which is why his row in the run table
        // shows "⚠ aucun défini".
        QVERIFY(call("POST", "/employees", {{"firstName", "Jean"}, {"lastName", "Talla"}, {"employmentType", "INTERN"},
                                            {"grossSalary", 100000}, {"startDate", "2026-06-15"}})
                    .status
                == 201);
    }
    static QString screens()
    {
        // Screenshots and the PDF go under the build directory when VELTORA_BUILD_DIR is set,
        // otherwise under the system temp directory; mkpath is a no-op when the directory already
        // exists.
        const QString dir = qEnvironmentVariable("VELTORA_BUILD_DIR", QDir::tempPath()) + QStringLiteral("/hr-screens");
        QDir().mkpath(dir);
        return dir;
    }
    static void shoot(QWidget *w, const QString &name)
    {
        // grab renders the widget offscreen into a pixmap, so the window does not have to be on
        // top; the save result is not checked, so a failed write does not fail the test.
        w->grab().save(screens() + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    static QString text(QTableWidget *t, int row, int column)
    {
        QTableWidgetItem *item = t->item(row, column);
        // An empty cell has no item, so it yields an empty string and makes the comparison fail
        // instead of dereferencing null.
        return item ? item->text() : QString();
    }

private slots:
    void initTestCase()
    {
        // The service must be running before ApiClient is pointed at its base URL.
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        core::ApiClient::install(m_service.baseUrl());
        // A one-minute notice duration keeps notices visible until the tests check isVisible on
        // them.
        kit::TimedNotice::setDefaultDurationMs(60'000);
        kit::applyStyle(*qApp);
    }
    void cleanupTestCase()
    {
        // Undone in reverse order of setup so no later request goes out with a stale token.
        core::TokenHolder::instance().clear();
        core::ApiClient::uninstall();
    }

    void runThroughTheSteps()
    {
        seed();
        QWidget window;
        auto *page = new PaiePage(&window);
        // Every confirmation is answered yes, so the post, pay and send steps never stop at a
        // modal dialog.
        page->setConfirm([](QWidget *, const QString &) { return true; });
        window.resize(1400, 900);
        page->resize(1400, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        page->setPeriod(2026, 6);
        // setPeriod loads asynchronously; nothing is clicked until the page reports it is idle.
        QVERIFY(QTest::qWaitFor([&] { return !page->busy(); }, 20'000));
        QCOMPARE(page->calculateButton()->text(), QStringLiteral("⚙ Calculer la paie"));
        // History stays hidden while the account has no run.
        QVERIFY(page->historyTable()->isHidden());

        QTest::mouseClick(page->calculateButton(), Qt::LeftButton);
        // Waits for both the DRAFT status and both employees' rows, since the table may fill after
        // the status changes.
        QVERIFY(QTest::qWaitFor([&] { return page->shownStatus() == "DRAFT" && page->payslipTable()->rowCount() == 2; }, 20'000));
        QVERIFY(page->notice()->isVisible());
        QCOMPARE(page->calculateButton()->text(), QStringLiteral("↻ Recalculer"));
        QTableWidget *slips = page->payslipTable();
        QCOMPARE(text(slips, 0, 0), QStringLiteral("Awa Ngono"));
        QCOMPARE(text(slips, 0, 1), QStringLiteral("📱 Mobile Money"));
        QCOMPARE(text(slips, 1, 1), QStringLiteral("⚠ aucun défini"));
        QCOMPARE(text(slips, 0, 2), QStringLiteral("—"));
        // The deduction column uses a typographic minus sign, not an ASCII hyphen.
        QCOMPARE(text(slips, 0, 5), QStringLiteral("−") + fcfa("178 511"));
        QCOMPARE(text(slips, 0, 6), fcfa("789 989"));
        QCOMPARE(text(slips, 0, 7), QStringLiteral("⏳ En attente"));
        QVERIFY(page->postButton()->isEnabled());
        // Payment stays disabled until the run is posted; the tooltip says why.
        QVERIFY(!page->payButton()->isEnabled());
        QCOMPARE(page->payButton()->toolTip(), QStringLiteral("Étape précédente requise"));
        // The paying account can only be chosen once posting has enabled payment.
        QVERIFY(!page->placeBox()->isEnabled());
        shoot(&window, QStringLiteral("paie-brouillon"));

        QTest::mouseClick(page->postButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return page->shownStatus() == "POSTED" && !page->busy(); }, 20'000));
        // A posted run can no longer be recalculated; step ② is shown checked and disabled.
        QVERIFY(!page->calculateButton()->isEnabled());
        QCOMPARE(page->calculateButton()->toolTip(), QStringLiteral("Déjà au statut Comptabilisée"));
        QCOMPARE(page->postButton()->text(), QStringLiteral("✓ ② Comptabiliser"));
        QVERIFY(!page->postButton()->isEnabled());
        QVERIFY(page->payButton()->isEnabled());
        QVERIFY(!page->sendButton()->isEnabled());
        QVERIFY(page->placeBox()->isEnabled());
        // The default paying account is the seeded bank account, whose label starts with 521.
        QVERIFY(page->placeBox()->currentText().startsWith(QStringLiteral("521")));

        QTest::mouseClick(page->payButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return page->shownStatus() == "PAID" && !page->busy(); }, 20'000));
        QCOMPARE(text(page->payslipTable(), 0, 7), QStringLiteral("✓ Payé"));
        QTest::mouseClick(page->sendButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return page->shownStatus() == "SENT" && !page->busy(); }, 20'000));
        // Once the run is sent, the status cell keeps the paid mark and adds the sent mark on a
        // second line.
        QCOMPARE(text(page->payslipTable(), 0, 7), QStringLiteral("✓ Payé\n📧 Envoyé"));
        QCOMPARE(page->figure(0)->findChildren<QLabel *>().isEmpty(), false);
        QCOMPARE(page->historyTable()->rowCount(), 1);
        QCOMPARE(text(page->historyTable(), 0, 1), QStringLiteral("Envoyée"));
        shoot(&window, QStringLiteral("paie-envoyee"));

        // Another month has no run; the history brings the run back.
        page->setPeriod(2026, 7);
        // July has no run, so the page clears its run id and offers calculation again.
        QVERIFY(QTest::qWaitFor([&] { return page->shownRunId().isEmpty(); }, 5'000));
        QCOMPARE(page->calculateButton()->text(), QStringLiteral("⚙ Calculer la paie"));
        // Emitting the signal directly stands in for a click on the first history row, which
        // reloads the sent June run.
        emit page->historyTable()->cellClicked(0, 0);
        QVERIFY(QTest::qWaitFor([&] { return page->shownStatus() == "SENT"; }, 20'000));
    }

    void payslipFiguresItemsTransferAndMail()
    {
        seed();
        QWidget window;
        HrStore store(&window);
        // The company name holds <, > and &, so the mail check further down can tell whether the
        // HTML was escaped.
        auto *page = new PayslipPage(&store, &window, nullptr, [] { return QStringLiteral("Ets <Ngono> & Fils"); });
        window.resize(1400, 1000);
        page->resize(1400, 1000);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Waits for both the store's load and the employee list; no payslip exists until an
        // employee is chosen.
        QVERIFY(QTest::qWaitFor([&] { return store.hasLoaded() && page->employeeBox()->count() == 3; }, 20'000));
        QVERIFY(!page->hasPayslip());
        QVERIFY(QTest::qWaitFor([&] { return page->placeBox()->count() == 1; }, 20'000));

        // The month is set before the employee, so the payslip is computed for June 2026.
        page->setMonth(QDate(2026, 6, 1));
        page->selectEmployee(m_ngono);
        QVERIFY(page->hasPayslip());
        QCOMPARE(page->summaryLabel(QStringLiteral("Net à payer"))->text(), fcfa("806 217"));
        QCOMPARE(page->summaryLabel(QStringLiteral("Base IRPP mensuelle"))->text(), fcfa("677 950"));
        // Row 3 is the IRPP line: its rate in column 2, its amount in column 3.
        QCOMPARE(text(page->linesTable(), 3, 2), QStringLiteral("16.228 %"));
        QCOMPARE(text(page->linesTable(), 3, 3), QStringLiteral("−162") + kGroup + QStringLiteral("283"));
        shoot(&window, QStringLiteral("bulletin"));

        // A bonus moves the net and the cost, not the IRPP.
        QTest::mouseClick(page->editButton(), Qt::LeftButton);
        QCOMPARE(page->editButton()->text(), QStringLiteral("✏️ Mode édition actif"));
        // Adding stays disabled until both a label and an amount are given.
        QVERIFY(!page->addItemButton()->isEnabled());
        // The last label entry reveals the free-label field.
        page->itemLabelBox()->setCurrentIndex(page->itemLabelBox()->count() - 1);
        QVERIFY(page->freeLabelField()->isVisible());
        page->freeLabelField()->setText(QStringLiteral("Prime de bilan"));
        // keyClicks types the grouping space too, so the amount field must accept "50 000".
        QTest::keyClicks(page->itemAmountField(), QStringLiteral("50 000"));
        QVERIFY(page->addItemButton()->isEnabled());
        QTest::mouseClick(page->addItemButton(), Qt::LeftButton);
        QCOMPARE(page->items().size(), 1);
        QVERIFY(page->itemAmountField()->text().isEmpty());
        // After adding, the amount is cleared and the label goes back to the first entry.
        QCOMPARE(page->itemLabelBox()->currentIndex(), 0);
        // The net rises by exactly the bonus: 806 217 + 50 000 = 856 217.
        QCOMPARE(page->summaryLabel(QStringLiteral("Net à payer"))->text(), fcfa("856 217"));
        QCOMPARE(page->summaryLabel(QStringLiteral("Coût total employeur (brut + charges patronales)"))->text(), fcfa("1 168 125"));
        // The IRPP line keeps its −162 283, and the bonus becomes row 4 with a plus sign.
        QCOMPARE(text(page->linesTable(), 3, 3), QStringLiteral("−162") + kGroup + QStringLiteral("283"));
        QCOMPARE(text(page->linesTable(), 4, 3), QStringLiteral("+50") + kGroup + QStringLiteral("000"));
        shoot(&window, QStringLiteral("bulletin-edition"));

        // A deduction beyond the net: no transfer (the outflow never turns into an inflow).
        page->itemTypeBox()->setCurrentIndex(1);
        QCOMPARE(page->itemLabelBox()->currentText(), QStringLiteral("Acompte sur salaire"));
        // 2 000 000 is more than the 856 217 net, so the net turns negative and the transfer
        // button is disabled.
        QTest::keyClicks(page->itemAmountField(), QStringLiteral("2 000 000"));
        QTest::mouseClick(page->addItemButton(), Qt::LeftButton);
        QVERIFY(page->payslip().netToPay < 0);
        QVERIFY(!page->transferButton()->isEnabled());
        QPushButton *remove = nullptr;
        // The remove button is found by its accessible name; if several matched, the last one
        // found would be kept.
        for (QPushButton *b : page->findChildren<QPushButton *>())
            if (b->accessibleName() == QStringLiteral("Retirer Acompte sur salaire"))
                remove = b;
        QVERIFY(remove);
        QTest::mouseClick(remove, Qt::LeftButton);
        // Only the advance goes; the bonus stays, so the net is positive again and the transfer is
        // allowed.
        QCOMPARE(page->items().size(), 1);
        QVERIFY(page->transferButton()->isEnabled());
        // An override replaces the register's gross; clearing it brings the register's back.
        page->overrideField()->setText(QStringLiteral("100 000"));
        QCOMPARE(page->summaryLabel(QStringLiteral("Net à payer"))->text(), fcfa("140 387"));
        // Clearing the override brings the net back to the register's gross plus the bonus before
        // the mail and transfer checks.
        page->overrideField()->clear();

        // The mail goes through the service, escaped, before the success page shows.
        PayslipMailDialog *mail = page->openMail();
        QVERIFY(mail);
        QVERIFY(mail->messageField()->toPlainText().startsWith(QStringLiteral("Bonjour Awa,")));
        mail->show();
        mail->send();
        QVERIFY(QTest::qWaitFor([&] { return mail->succeeded(); }, 20'000));
        bool found = false;
        // The service's outbox is scanned for a mail to her with the month in the subject; each
        // match must hold the escaped company name.
        for (const QJsonObject &m : m_service.outbox())
            if (m["to"].toString() == "awa.ngono@exemple.test" && m["subject"].toString().contains("juin 2026")) {
                found = true;
                QVERIFY(m["html"].toString().contains(QStringLiteral("Ets &lt;Ngono&gt; &amp; Fils")));
            }
        QVERIFY(found);
        mail->close();

        // The transfer is recorded once; a second one for the month is refused by the service.
        const QString net = page->summaryLabel(QStringLiteral("Net à payer"))->text();
        QCOMPARE(page->transferButton()->text(), QStringLiteral("💸 Virer ") + net);
        page->transfer();
        QVERIFY(QTest::qWaitFor([&] { return page->transferRecorded(); }, 20'000));
        QVERIFY(page->transferState()->isVisible());
        // Leaving the month and coming back resets the page's recorded flag, so the next transfer
        // call really reaches the service.
        page->setMonth(QDate(2026, 7, 1));
        page->setMonth(QDate(2026, 6, 1));
        QVERIFY(!page->transferRecorded());
        page->transfer();
        // The service refuses a second transfer for the month; the page shows a notice and enables
        // the button again, without marking a transfer as recorded.
        QVERIFY(QTest::qWaitFor([&] { return page->notice()->isVisible() && page->transferButton()->isEnabled(); }, 20'000));
        QVERIFY(!page->transferRecorded());
        QVERIFY(!page->transferState()->isVisible());
        const QByteArray pdf = page->pdfBytes();
        // A PDF file begins with the "%PDF" signature; the bytes are saved next to the
        // screenshots, and QFile closes the file when it goes out of scope.
        QVERIFY(pdf.startsWith("%PDF"));
        QFile out(screens() + QStringLiteral("/bulletin.pdf"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(pdf);
    }
};

// QTEST_MAIN supplies main and creates the application object that initTestCase styles through
// qApp.
QTEST_MAIN(TestPayrollViews)
#include "test_payroll_views.moc"
