// The ledger and the trial balance against a throw-away service holding a two-year book of a few
// hundred pieces: ranges with their openings, tabs, matching and release through the selection
// bar, the balance check and the ageing tab, and the three printed documents read back with
// pdftotext. With LEDGER_SCREENSHOTS=folder the views are also saved as PNG pictures.
#include "client/accounting/views/balance_page.h"
#include "client/accounting/views/grand_livre_page.h"
#include "client/accounting/views/ledger_model.h"
#include "client/accounting/views/ledger_range_bar.h"
#include "client/core/api_client.h"
#include "client/core/session.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/output/views/pdf_print.h"
#include "domain/money/money.h"
#include "tests/support/http_call.h"
#include "tests/support/test_service.h"

#include <QCheckBox>
#include <QFrame>
#include <QJsonArray>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace veltora;
using namespace veltora::testing;
using namespace veltora::accounting;

namespace {
// Builds one journal line in the shape the batch endpoint takes; each caller passes an amount on
// one side and 0 on the other, so every piece it builds balances.
QJsonObject line(const QString &compte, double debit, double credit, const QString &libelle)
{
    return QJsonObject{{"compte", compte}, {"libelle", libelle}, {"debit", debit}, {"credit", credit}};
}
// Collects the text of column c for every row. A row whose cell has no item adds an empty string,
// so the list index stays equal to the row number and contains() checks see every row.
QStringList column(const QTableWidget *t, int c)
{
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r)
        out.append(t->item(r, c) ? t->item(r, c)->text() : QString());
    return out;
}
// A row of a model-based list (the ledger's) whose column holds the text.
int rowOf(const QTableView *t, int c, const QString &text)
{
    for (int r = 0; r < t->model()->rowCount(); ++r)
        if (t->model()->index(r, c).data().toString().contains(text))
            return r;
    return -1;
}
// Writes the bytes to a temporary file because pdftotext reads a path. It then runs pdftotext with
// -layout, so columns keep their places, and "-", so the text goes to standard output.
QString pdfText(const QByteArray &pdf, int *pages = nullptr)
{
    // The directory and the file inside it are removed when dir goes out of scope, which happens
    // only after the process has been waited for.
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.pdf");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(pdf);
    f.close();
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    // Blocks until pdftotext exits or until Qt's default wait of 30 seconds runs out.
    p.waitForFinished();
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // pdftotext ends every page with a form feed, so counting them gives the page count;
    // printedLedgerKeepsBlocks splits on the same character.
    if (pages)
        *pages = text.count(u'\f');
    return text;
}
// Saves a picture of the widget as it is shown at this moment, and only when LEDGER_SCREENSHOTS
// names a folder; otherwise it does nothing.
void shoot(QWidget *w, const QString &name)
{
    const QString folder = qEnvironmentVariable("LEDGER_SCREENSHOTS");
    if (!folder.isEmpty())
        w->grab().save(folder + "/" + name + ".png");
}
// Keeps the raw PDF bytes next to the screenshots so they can be opened by hand; it does nothing
// when the variable is unset.
void savePdf(const QByteArray &pdf, const QString &name)
{
    const QString folder = qEnvironmentVariable("LEDGER_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QFile f(folder + "/" + name + ".pdf");
    f.open(QIODevice::WriteOnly);
    f.write(pdf);
}
} // namespace

// QtTest runs the private slots in the order they are declared, all against the one service and
// account set up in initTestCase. closedYearReadOnly closes 2025, so it has to stay last.
class TestLedgerPages : public QObject
{
    Q_OBJECT

private:
    // Started once for the whole run. Its base URL serves both the raw HTTP calls in this class
    // and the client installed for the pages.
    TestService m_service;
    QNetworkAccessManager m_network;
    // Its access token authorises the raw calls and is handed to the session.
    TestAccount m_account;
    // Held by pointer so that it can be created after ApiClient::install has run in initTestCase.
    std::unique_ptr<core::Session> m_session;
    // Ids of the 2025 and 2026 fiscal years, as the service returned them.
    QString m_y1, m_y2;
    // The tests use m_invoice[0] and m_payment[1]. These are the two 411900 lines, provided the
    // service returns ids in the order the lines were sent.
    QStringList m_invoice, m_payment; // a 411 pair to match through the view

    // Posts one piece through the batch endpoint and returns the ids of its lines. The reference
    // is journal and date, for example "VTE-2025-03-02", so pieces of the same journal on the same
    // day share it. A failed call has no data.lines, and the list comes back empty.
    QStringList post(const QString &year, const QString &date, const QString &journal, const QJsonArray &lines)
    {
        const HttpResult r = jsonCall(m_network, "POST", m_service.baseUrl() + "/accounting/journal/batch", m_account.accessToken,
                                      QJsonObject{{"fiscalYearId", year}, {"date", date}, {"journal", journal},
                                                  {"reference", QStringLiteral("%1-%2").arg(journal, date)}, {"lines", lines}});
        QStringList ids;
        for (const QJsonValue &l : r.json.value("data")["lines"].toArray())
            ids << l["id"].toString();
        return ids;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        m_account = m_service.createAccount();
        // Points the shared client at this service; the session and every page below are created
        // after this call.
        core::ApiClient::install(m_service.baseUrl());
        m_session = std::make_unique<core::Session>();
        m_session->setToken(m_account.accessToken);
        // Creates a fiscal year and returns its id, or an empty string when the call fails.
        auto year = [&](int y) {
            return jsonCall(m_network, "POST", m_service.baseUrl() + "/accounting/fiscal-years", m_account.accessToken,
                            QJsonObject{{"year", y}}).json.value("data")["id"].toString();
        };
        m_y1 = year(2025);
        m_y2 = year(2026);
        // Two years of sales, purchases and payments: a few hundred pieces.
        const QStringList clients{"411100", "411200", "411300"}, suppliers{"401100", "401200"};
        // For each year: 12 months times 6 days gives 72 sales, 36 purchases (k = 0, 2, 4) and 22
        // receipts (k = 0, 3, months 1 to 11). That is 130 pieces a year, plus the two pieces
        // posted below.
        for (int y = 0; y < 2; ++y) {
            const QString id = y == 0 ? m_y1 : m_y2;
            const int yr = 2025 + y;
            for (int m = 1; m <= 12; ++m)
                for (int k = 0; k < 6; ++k) {
                    // Days 3, 7, 11, 15, 19 and 23 exist in every month, February included.
                    const QString date = QDate(yr, m, 3 + 4 * k).toString(Qt::ISODate);
                    // Rotates over the three client accounts; for example, m = 3 and k = 2 gives
                    // index 2, which is 411300.
                    const QString c = clients[(m + k) % 3];
                    // Gives amounts from 10000 to 19750 in steps of 250. For m = 3 and k = 2: (21
                    // + 26) % 40 = 7, so the amount is 10000 + 1750 = 11750.
                    const double amount = 10000 + 250 * ((m * 7 + k * 13) % 40);
                    post(id, date, "VTE", {line(c, amount, 0, "Facture client " + date), line("701100", 0, amount, "Vente " + date)});
                    // A purchase is half the sale amount, for example 11750 / 2 = 5875. Inside
                    // this branch k is always even, so the supplier depends only on the month's
                    // parity: 401200 in odd months and 401100 in even ones.
                    if (k % 2 == 0)
                        post(id, date, "ACH", {line("601100", amount / 2, 0, "Achat " + date), line(suppliers[k % 2 == 0 ? (m % 2) : 0], 0, amount / 2, "Fournisseur " + date)});
                    // Each receipt is dated the 1st of the following month, so December is skipped
                    // to keep it inside the same year. A receipt for a February sale is dated 1
                    // March, which falls in the March–April range.
                    if (k % 3 == 0 && m < 12)
                        post(id, QDate(yr, m + 1, 1).toString(Qt::ISODate), "BNQ", {line("521000", amount, 0, "Encaissement"), line(c, 0, amount, "Règlement " + date)});
                }
        }
        // 411900 is used by no generated piece, so the account holds only this invoice and the
        // payment below. Both are 500, so the account ends the year at zero.
        m_invoice = post(m_y1, "2025-03-02", "VTE", {line("411900", 500, 0, "Facture à lettrer"), line("701100", 0, 500, "Vente")});
        m_payment = post(m_y1, "2025-04-02", "BNQ", {line("521000", 500, 0, "Encaissement"), line("411900", 0, 500, "Règlement à lettrer")});
        // Each piece has two lines; an empty list here means the batch call failed.
        QCOMPARE(m_invoice.size(), 2);
        QCOMPARE(m_payment.size(), 2);
    }

    // March–April 2025: each balance-sheet account opens with its balance on 1 March; a product starts at 0.
    void ledgerRangeWithOpening()
    {
        GrandLivrePage page;
        page.resize(1400, 860);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_VERIFY_WITH_TIMEOUT(page.loaded(), 20000);
        page.rangeBar()->setRange(QDate(2025, 3, 1), QDate(2025, 4, 30));
        QTRY_VERIFY_WITH_TIMEOUT(page.loaded() && !page.accounts().isEmpty(), 20000);
        // Accounts come back padded to nine digits: the posted 411900 is read as "411900000".
        const LedgerAccount *a411 = nullptr, *a701 = nullptr;
        for (const LedgerAccount &a : page.accounts()) {
            if (a.account == "411900000") a411 = &a;
            if (a.account == "701100000") a701 = &a;
            // Every line lies inside the range; movements before 1 March appear only through the
            // opening row.
            for (const LedgerLine &l : a.lines)
                QVERIFY(l.date >= QDate(2025, 3, 1) && l.date <= QDate(2025, 4, 30));
        }
        QVERIFY(a411 && a701);
        // 701100 is a class 7 product account, so it has no opening row.
        QVERIFY(!a701->showsOpening);
        // The opening label is in column 5 and carries the range start as day/month/year.
        const int opening = rowOf(page.table(), 5, "Solde au 01/03/2025");
        QVERIFY(opening > 0);
        QVERIFY(page.table()->isVisible());
        shoot(&page, "grand-livre-mars-avril");

        // Tabs count and filter; a second tab, then another.
        page.tabs()->setCurrentIndex(1);
        QVERIFY(page.tabs()->tabText(1).startsWith("Grand Livre clients ("));
        for (const LedgerAccount &a : page.displayed())
            QVERIFY(a.account.startsWith("41"));
        // Tab 3 shows class 6 and class 7 accounts together.
        page.tabs()->setCurrentIndex(3);
        for (const LedgerAccount &a : page.displayed())
            QVERIFY(a.account.startsWith("6") || a.account.startsWith("7"));
        QVERIFY(page.table()->isVisible());
    }

    // A large year is shown as it is read (here from a few lines on): while groups arrive the
    // counters say they are partial and nothing is printed; once whole, every account's totals
    // and balance are the service's trial balance to the cent, and the same as a whole read.
    void yearShownAsItIsRead()
    {
        // Small reading sizes force the 2025 book to arrive in several groups. The scope guard
        // puts the normal sizes back even when a failed check returns early from the slot.
        GrandLivrePage::setReadingSizes(0, 10, 25);
        auto restore = qScopeGuard([] { GrandLivrePage::setReadingSizes(1'000'000, 2'000, 40'000); });
        GrandLivrePage page;
        page.resize(1400, 860);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_VERIFY_WITH_TIMEOUT(page.loaded(), 20000);
        int groups = 0;
        bool partialShown = true;
        // Each rowsInserted call counts one arriving group. partialShown stays true only if, at
        // every group, the first tab's label still ended with "…)", printing was disabled and the
        // table was visible; once it turns false it stays false.
        connect(page.model(), &QAbstractItemModel::rowsInserted, &page, [&] {
            ++groups;
            partialShown = partialShown && page.tabs()->tabText(0).endsWith("…)") && !page.printButton()->isEnabled() && page.table()->isVisible();
        });
        page.rangeBar()->setRange(QDate(2025, 1, 1), QDate(2025, 12, 31));
        QTRY_VERIFY_WITH_TIMEOUT(page.loaded() && !page.accounts().isEmpty(), 20000);
        // More than one group proves that the read really was split.
        QVERIFY(groups > 1);
        QVERIFY(partialShown);
        QVERIFY(!page.tabs()->tabText(0).contains("…"));
        QVERIFY(page.printButton()->isEnabled());
        QCOMPARE(page.model()->accounts().size(), page.accounts().size());

        // The service's own trial balance for the same range, indexed by account number for the
        // checks below.
        const HttpResult b = jsonCall(m_network, "GET", m_service.baseUrl() + "/accounting/balance-journal?fiscalYearId=" + m_y1 +
                                                            "&from=2025-01-01&to=2025-12-31", m_account.accessToken, {});
        QCOMPARE(b.status, 200);
        QHash<QString, QJsonObject> rows;
        for (const QJsonValue &r : b.json.value("data")["rows"].toArray())
            rows.insert(r["account"].toString(), r.toObject());
        // Equal sizes, combined with a row found for each page account, mean that neither side has
        // an account the other lacks.
        QCOMPARE(page.accounts().size(), rows.size());
        for (const LedgerAccount &a : page.accounts()) {
            const QJsonObject r = rows.value(a.account);
            QVERIFY2(!r.isEmpty(), qPrintable(a.account));
            // Amounts are compared in integer cents, so 11750 in the service's answer must equal
            // 1175000 on the page.
            QCOMPARE(a.totalDebit(), domain::toCents(r["totalDebit"]));
            QCOMPARE(a.totalCredit(), domain::toCents(r["totalCredit"]));
            // The balance is debit side minus credit side, so a credit balance is negative:
            // soldeCrediteur 1750 with soldeDebiteur 0 must give -175000.
            QCOMPARE(a.balance(), domain::toCents(r["soldeDebiteur"]) - domain::toCents(r["soldeCrediteur"]));
            // The running total of the last line has to end on the account's balance. Accounts
            // without lines have no running value to check.
            if (!a.lines.isEmpty())
                QCOMPARE(a.lines.last().running, a.balance());
        }

        // The same year read whole, on the interface thread.
        GrandLivrePage::setReadingSizes(1'000'000, 2'000, 40'000);
        GrandLivrePage whole;
        QTRY_VERIFY_WITH_TIMEOUT(whole.loaded(), 20000);
        whole.rangeBar()->setRange(QDate(2025, 1, 1), QDate(2025, 12, 31));
        QTRY_VERIFY_WITH_TIMEOUT(whole.loaded() && !whole.accounts().isEmpty(), 20000);
        QCOMPARE(whole.accounts().size(), page.accounts().size());
        // Compared index by index, so both reads must also produce the same order of accounts and
        // lines.
        for (int i = 0; i < whole.accounts().size(); ++i) {
            const LedgerAccount &x = whole.accounts()[i], &y = page.accounts()[i];
            QCOMPARE(x.account, y.account);
            QCOMPARE(x.lines.size(), y.lines.size());
            for (int j = 0; j < x.lines.size(); ++j)
                QCOMPARE((QList<qint64>{x.lines[j].debit, x.lines[j].credit, x.lines[j].running}),
                         (QList<qint64>{y.lines[j].debit, y.lines[j].credit, y.lines[j].running}));
        }
    }

    // Matching from the selection bar, then release from the badge.
    void matchAndRelease()
    {
        // Opened on 411900 only, which holds just the two lines posted in initTestCase; that is
        // why exactly one account is displayed.
        GrandLivrePage page(QStringLiteral("411900"));
        page.resize(1400, 860);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_VERIFY_WITH_TIMEOUT(page.loaded(), 20000);
        page.rangeBar()->setRange(QDate(2025, 1, 1), QDate(2025, 12, 31));
        QTRY_VERIFY_WITH_TIMEOUT(page.loaded() && page.displayed().size() == 1, 20000);

        // One selected line is not enough to match, so the button stays disabled and explains why
        // in its tooltip. The second select() call adds to the selection, which enables the
        // button.
        page.select({m_invoice[0]});
        QVERIFY(page.selectionBar()->isVisible());
        QVERIFY(!page.lettrerButton()->isEnabled());
        QCOMPARE(page.lettrerButton()->toolTip(), QStringLiteral("Sélectionnez au moins 2 écritures"));
        page.select({m_payment[1]});
        QVERIFY(page.lettrerButton()->isEnabled());
        shoot(&page, "grand-livre-selection");
        // The click posts the match. The page shows a notice and reloads, and the first line then
        // carries the code A.
        QTest::mouseClick(page.lettrerButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page.notice()->isVisible(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(page.loaded() && !page.displayed().isEmpty() && page.displayed()[0].lines[0].lettrage == "A", 10000);
        // A successful match clears the selection, so the bar goes away.
        QVERIFY(!page.selectionBar()->isVisible());
        // Column 4 holds the match badge; rowOf matches on a substring.
        const int badge = rowOf(page.table(), 4, "A");
        QVERIFY(badge >= 0);
        const QAbstractItemModel *model = page.table()->model();
        QCOMPARE(model->index(badge, 4).data(Qt::ToolTipRole).toString(), QStringLiteral("Cliquer pour délettrer A"));
        // A matched line loses its tick box in column 0, so it cannot be selected again.
        QCOMPARE(model->flags(model->index(badge, 0)) & Qt::ItemIsUserCheckable, Qt::ItemFlags());
        shoot(&page, "grand-livre-lettre");
        // Clicking the middle of the badge cell releases the match; the wait ends once the first
        // line's code is empty again.
        const QRect r = page.table()->visualRect(model->index(badge, 4));
        QTest::mouseClick(page.table()->viewport(), Qt::LeftButton, {}, r.center());
        QTRY_VERIFY_WITH_TIMEOUT(page.loaded() && !page.displayed().isEmpty() && page.displayed()[0].lines[0].lettrage.isEmpty(), 10000);

        // The printed ledger: one block per account, partial print drops what is matched.
        const QByteArray pdf = page.printedLedger(false);
        int pages = 0;
        const QString text = pdfText(pdf, &pages);
        // On failure, the first 400 characters are shown so the actual heading can be read.
        QVERIFY2(text.contains("GRAND LIVRE GÉNÉRAL (SYSCOHADA révisé)"), qPrintable(text.left(400)));
        QVERIFY(text.contains("Période : 01/01/2025 au 31/12/2025"));
        QVERIFY(text.contains("Totaux — 411900000"));
        QVERIFY(text.contains("Établi conformément au Système Comptable OHADA"));
        QCOMPARE(pages, 1);
    }

    // The whole two-year book printed: every account block stays on one page.
    void printedLedgerKeepsBlocks()
    {
        GrandLivrePage page;
        page.resize(1400, 860);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_VERIFY_WITH_TIMEOUT(page.loaded(), 20000);
        // The range spans both fiscal years; the larger book gets a 30 second wait.
        page.rangeBar()->setRange(QDate(2025, 1, 1), QDate(2026, 12, 31));
        QTRY_VERIFY_WITH_TIMEOUT(page.loaded() && !page.accounts().isEmpty(), 30000);
        page.tabs()->setCurrentIndex(1);
        shoot(&page, "grand-livre-clients-deux-ans");
        // true prints only unmatched lines, and the heading then says "Non lettrées uniquement".
        // The print follows the clients tab that is currently displayed.
        const QByteArray pdf = page.printedLedger(true);
        savePdf(pdf, "grand-livre-clients-partiel");
        int pages = 0;
        const QString text = pdfText(pdf, &pages);
        QVERIFY(pages >= 2);
        QVERIFY(text.contains("Non lettrées uniquement"));
        // Each block's title and its totals land on the same page.
        const QStringList pageTexts = text.split(u'\f');
        // unmatchedOnly over the displayed accounts gives the blocks this partial print contains.
        for (const LedgerAccount &a : unmatchedOnly(page.displayed())) {
            int head = -1, foot = -1;
            for (int p = 0; p < pageTexts.size(); ++p) {
                // head is the first page that shows the block's title, while foot keeps moving to
                // the last page that shows its totals line.
                if (head < 0 && pageTexts[p].contains(a.account + " — "))
                    head = p;
                if (pageTexts[p].contains("Totaux — " + a.account))
                    foot = p;
            }
            if (a.lines.size() < 30) // a block taller than a page runs on
                QCOMPARE(head, foot);
        }
        // Back on the general tab; this full print is only saved, not checked.
        page.tabs()->setCurrentIndex(0);
        savePdf(page.printedLedger(false), "grand-livre-general");
    }

    void balanceAndAgeing()
    {
        BalancePage page;
        page.resize(1400, 860);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_VERIFY_WITH_TIMEOUT(page.loaded(), 20000);
        // Over both years, so every posted piece counts. Each piece is balanced, so debits and
        // credits must agree.
        page.rangeBar()->setRange(QDate(2025, 1, 1), QDate(2026, 12, 31));
        QTRY_VERIFY_WITH_TIMEOUT(page.loaded() && !page.displayedRows().isEmpty(), 30000);
        QVERIFY(page.checkLabel()->isVisible());
        QVERIFY(page.checkLabel()->text().startsWith("✓ Balance équilibrée"));
        // Column 1 holds the label of the total row.
        QVERIFY(column(page.table(), 1).contains("TOTAL"));
        shoot(&page, "balance-deux-ans");
        // Grouping by class adds headings and subtotals in column 0, for example "Classe 4 —
        // Tiers" above the 411 accounts and "Sous-total 7" after 701100.
        page.grouping()->setChecked(true);
        QVERIFY(column(page.table(), 0).contains("Classe 4 — Tiers"));
        QVERIFY(column(page.table(), 0).contains("Sous-total 7"));
        shoot(&page, "balance-par-classe");
        int pages = 0;
        // printed() prints the tab that is currently shown, which here is the trial balance.
        const QByteArray balance = page.printed();
        savePdf(balance, "balance-generale");
        const QString text = pdfText(balance, &pages);
        QVERIFY(text.contains("BALANCE GÉNÉRALE (SYSCOHADA révisé)"));
        // The range crosses two fiscal years, and the print names both.
        QVERIFY(text.contains("La balance couvre 2 exercices (2025, 2026)"));
        QVERIFY(text.contains("TOTAL GÉNÉRAL"));
        QVERIFY(text.contains("Balance ÉQUILIBRÉE"));
        QCOMPARE(pages, 1);
        // What the print dialog sends: the PDF's own pages, upright for the trial balance.
        QCOMPARE(output::PdfPrint::pageCount(balance), 1);
        QVERIFY(!output::PdfPrint::isLandscape(balance));
        const QImage printedPage = output::PdfPrint::renderPage(balance, 0, 72);
        // At 72 dpi one point is one pixel, and an A4 page is 595 by 842 points.
        QCOMPARE(printedPage.size(), QSize(595, 842));
        QVERIFY(printedPage.pixelColor(10, 10) == QColor(Qt::white)); // the margin stays blank
        // An index past the last page gives a null image.
        QVERIFY(output::PdfPrint::renderPage(balance, 1, 72).isNull());
        // Bytes that are not a PDF make run() call the error callback with the kUnreadable text.
        QString unreadable;
        output::PdfPrint::run(&page, QByteArray("not a pdf"), QStringLiteral("Balance"),
                              [&unreadable](const QString &e) { unreadable = e; });
        QCOMPARE(unreadable, QString::fromUtf8(output::PdfPrint::kUnreadable));

        // The client ageing tab lists no supplier rows.
        page.tabs()->setCurrentIndex(BalancePage::AgeingClients);
        QVERIFY(page.table()->isVisible());
        QVERIFY(!page.displayedAgeing().isEmpty());
        for (const AgeingRow &r : page.displayedAgeing())
            QVERIFY(r.type != "fournisseur");
        // At the width the page gets in a 1280 px window, the total row's figures show whole.
        page.resize(1040, 860);
        QTRY_COMPARE(page.width(), 1040);
        {
            QTableWidget *t = page.table();
            // The total row is the last row of the table.
            const int total = t->rowCount() - 1;
            QVERIFY(t->item(total, 0)->text().startsWith("TOTAL — "));
            for (int c = 2; c < t->columnCount(); ++c) {
                const QTableWidgetItem *item = t->item(total, c);
                QVERIFY(item);
                // Each figure's drawn width, plus 8 px to spare, must fit in its column; otherwise
                // the digits would not show whole.
                QVERIFY2(QFontMetrics(item->font()).horizontalAdvance(item->text()) + 8 <= t->columnWidth(c), qPrintable(item->text()));
            }
        }
        // Back to the full width before taking the screenshot and printing.
        page.resize(1400, 860);
        shoot(&page, "balance-agee-clients");
        const QByteArray ageing = page.printed();
        savePdf(ageing, "balance-agee-clients");
        const QString at = pdfText(ageing, &pages);
        QVERIFY(at.contains("ÂGÉE CLIENTS (SYSCOHADA révisé)"));
        // Ageing is computed at the end of the range, 31/12/2026.
        QVERIFY(at.contains("Ancienneté au : 31/12/2026"));
        QVERIFY(at.contains("TOTAL GÉNÉRAL ("));
        QVERIFY(at.contains("Balance âgée — Âgée clients"));
        // Unlike the trial balance, the ageing print is in landscape.
        QVERIFY(output::PdfPrint::isLandscape(ageing));
        // The suppliers tab shows only 40 accounts.
        page.tabs()->setCurrentIndex(BalancePage::Suppliers);
        QVERIFY(page.table()->isVisible());
        for (const BalanceRow &r : page.displayedRows())
            QVERIFY(r.account.startsWith("40"));
    }

    // Last: a closed year is read only: no tick box, no selection bar, badges only name their code.
    void closedYearReadOnly()
    {
        // The match is posted through the API before the close, since the closed year then takes
        // no change. The code it returns is what the badge must show.
        const HttpResult m = jsonCall(m_network, "POST", m_service.baseUrl() + "/accounting/lettrer", m_account.accessToken,
                                      QJsonObject{{"fiscalYearId", m_y1}, {"entryIds", QJsonArray{m_invoice[0], m_payment[1]}}});
        QCOMPARE(m.status, 200);
        const QString code = m.json.value("data")["code"].toString();
        // Closes 2025; every page opened after this reads that year as closed.
        QCOMPARE(jsonCall(m_network, "POST", m_service.baseUrl() + "/accounting/fiscal-years/" + m_y1 + "/close", m_account.accessToken).status, 200);
        core::ApiClient::install(m_service.baseUrl()); // a fresh cache: the year was closed behind the client's back
        m_session->setToken(m_account.accessToken);
        GrandLivrePage page(QStringLiteral("411900"));
        page.resize(1400, 860);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_VERIFY_WITH_TIMEOUT(page.loaded(), 20000);
        page.rangeBar()->setRange(QDate(2025, 1, 1), QDate(2025, 12, 31));
        QTRY_VERIFY_WITH_TIMEOUT(page.loaded() && page.displayed().size() == 1, 20000);
        // In read-only mode, column 0, where the tick boxes are, is hidden.
        QVERIFY(page.readOnly());
        QVERIFY(page.table()->isColumnHidden(0));
        bool banner = false;
        // The banner is looked for among every visible label on the page, since no accessor for it
        // is used here.
        for (const QLabel *l : page.findChildren<QLabel *>())
            banner = banner || (l->isVisible() && l->text().contains("Exercice 2025 (clôturé)") && l->text().contains("aucune modification n'est possible"));
        QVERIFY(banner);
        // Column 1 marks the locked lines.
        QVERIFY(rowOf(page.table(), 1, "🔒 Lecture seule") >= 0);
        const int badge = rowOf(page.table(), 4, code);
        QVERIFY(badge >= 0);
        // In a closed year the badge tooltip only names the code and offers no release.
        QCOMPARE(page.table()->model()->index(badge, 4).data(Qt::ToolTipRole).toString(), QStringLiteral("Lettrage %1").arg(code));
        // Selecting a line in a closed year does not bring up the selection bar.
        page.select({m_invoice[0]});
        QVERIFY(!page.selectionBar()->isVisible());
        shoot(&page, "grand-livre-cloture");
    }
};

// QTEST_MAIN gives the run a full application object, which the page widgets need.
QTEST_MAIN(TestLedgerPages)
#include "test_ledger_pages.moc"
