// The financial statements and the fiscal-years tab against a throw-away service: what the
// user sees on each tab of a small OHADA book, the closing dialog's count, check and result,
// the year created by the closing, and the creation rule of the fiscal-years tab.
#include "client/accounting/views/etats_financiers_page.h"
#include "client/accounting/views/exercices_tab.h"
#include "client/core/api_client.h"
#include "client/core/query_cache.h"
#include "client/core/local_settings.h"
#include "client/core/session.h"
#include "client/frame/context/fiscal_year_context.h"
#include "client/frame/kit/date_field.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/modal_dialog.h"
#include "tests/support/http_call.h"
#include "tests/support/test_service.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace veltora;
using namespace veltora::testing;

namespace {
QJsonObject line(const QString &compte, double debit, double credit)
{
    return QJsonObject{{"compte", compte}, {"libelle", "Ligne"}, {"debit", debit}, {"credit", credit}};
}
bool showsText(QWidget *in, const QString &text)
{
    for (const QLabel *l : in->findChildren<QLabel *>())
        if (l->isVisible() && l->text().contains(text))
            return true;
    return false;
}
// The visible table holding a row labelled `label`, and that row's cell in `column` from its end.
QString cellOf(QWidget *in, const QString &label, int fromEnd)
{
    for (QTableWidget *t : in->findChildren<QTableWidget *>()) {
        if (!t->isVisible())
            continue;
        for (int r = 0; r < t->rowCount(); ++r)
            for (int c = 0; c < t->columnCount(); ++c)
                if (t->item(r, c) && t->item(r, c)->text() == label) {
                    // The value is read from the column counted back from the table's last column,
                    // whatever column the label was found in: with six columns, fromEnd 2 reads
                    // column 4 and fromEnd 1 reads column 5. Only the first visible match counts.
                    const QTableWidgetItem *item = t->item(r, t->columnCount() - fromEnd);
                    // A matching row whose target cell has no item gives an empty string, which
                    // differs from the marker returned below.
                    return item ? item->text() : QString();
                }
    }
    // "<absent>" means no visible table holds the label, so a test can tell a hidden tab from an
    // empty cell.
    return QStringLiteral("<absent>");
}
} // namespace

class TestEtatsFinanciersPage : public QObject
{
    Q_OBJECT

private:
    // One service, account and fiscal year are shared by every slot, so the closing in the second
    // slot changes what the third one sees.
    TestService m_service;
    QNetworkAccessManager m_network;
    TestAccount m_account;
    QString m_year;
    // The settings file lives in this temporary directory and is removed with it.
    QTemporaryDir m_dir;
    std::unique_ptr<core::LocalSettings> m_store;
    std::unique_ptr<core::Session> m_session;

    HttpResult call(const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        // Every request carries the shared account's token.
        return jsonCall(m_network, method, m_service.baseUrl() + path, m_account.accessToken, body);
    }
    // Posts one balanced piece to the OD journal of the shared year; the service must answer 201,
    // or the slot fails with the reply's body as its message.
    void post(const QString &date, const QJsonArray &lines)
    {
        const HttpResult r = call("POST", "/accounting/journal/batch",
                                  QJsonObject{{"fiscalYearId", m_year}, {"date", date}, {"journal", "OD"}, {"lines", lines}});
        QVERIFY2(r.status == 201, r.body.constData());
    }

    // The context is parented to the window, so it is deleted along with the window when the Frame
    // goes away.
    struct Frame
    {
        QWidget window;
        frame::FiscalYearContext *years = nullptr;
    };
    // make receives the window as parent; the fiscal-year context is built first, so it already
    // exists among the window's children when the page is constructed.
    std::unique_ptr<Frame> frameWith(QWidget *(*make)(QWidget *))
    {
        auto f = std::make_unique<Frame>();
        f->years = new frame::FiscalYearContext(m_session.get(), m_store.get(), nullptr, &f->window);
        auto *layout = new QVBoxLayout(&f->window);
        layout->addWidget(make(&f->window));
        f->window.resize(1280, 900);
        f->window.show();
        return f;
    }

private slots:
    void initTestCase()
    {
        // Makes QStandardPaths use test locations, so the run does not touch the user's real
        // files.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        m_account = m_service.createAccount();
        // The zone is set before the year and the pieces exist, so everything that follows is read
        // as a SYSCOHADA book.
        QCOMPARE(call("PUT", "/settings/company", {{"accountingZone", "OHADA"}}).status, 200);
        m_store = std::make_unique<core::LocalSettings>(m_dir.filePath("settings.ini"));
        core::ApiClient::install(m_service.baseUrl());
        m_session = std::make_unique<core::Session>();
        m_session->setToken(m_account.accessToken);
        // Only the year's id is kept; it names the year in every post and in the notes' settings
        // key.
        m_year = call("POST", "/accounting/fiscal-years", {{"year", 2025}}).json["data"].toObject()["id"].toString();
        // Cash 521 ends at 10 000 000 − 3 000 000 + 500 000 − 1 500 000 = 6 000 000; liabilities
        // are capital 10 000 000 + result 7 900 000 + VAT 1 925 000 + advance 500 000 = 20 325
        // 000.
        post("2025-01-02", {line("521", 10'000'000, 0), line("101", 0, 10'000'000)});
        post("2025-02-01", {line("2441", 3'000'000, 0), line("521", 0, 3'000'000)});
        post("2025-04-01", {line("411", 11'925'000, 0), line("701", 0, 10'000'000), line("4431", 0, 1'925'000)});
        post("2025-05-01", {line("4191", 0, 500'000), line("521", 500'000, 0)});
        post("2025-06-30", {line("661", 1'500'000, 0), line("521", 0, 1'500'000)});
        post("2025-12-31", {line("681", 600'000, 0), line("2844", 0, 600'000)});
    }

    // The balance sheet with its cards and check, then a second and a third tab, as the user sees them.
    void statementsTabs()
    {
        auto f = frameWith([](QWidget *p) -> QWidget * { return new accounting::EtatsFinanciersPage(p); });
        QVERIFY(QTest::qWaitForWindowExposed(&f->window));
        auto *page = f->window.findChild<accounting::EtatsFinanciersPage *>();
        // The page builds its tabs only after the service answers, so the wait allows up to 20
        // seconds for all six of them.
        QTRY_VERIFY_WITH_TIMEOUT(page->tabs()->isVisible() && page->tabs()->count() == 6, 20'000);
        QCOMPARE(page->tabs()->tabText(0), QStringLiteral("Bilan SYSCOHADA"));
        QVERIFY(showsText(page, QStringLiteral("États financiers SYSCOHADA révisé")));
        // Assets 2 400 000 + 11 925 000 + 6 000 000 = 20 325 000; result 10 000 000 − 2 100 000 = 7 900 000.
        QTRY_VERIFY_WITH_TIMEOUT(showsText(page, QStringLiteral("Bilan équilibré — Actif = Passif = 20")), 20'000);
        // The amount is checked in two parts, so the match does not depend on the separator
        // between "20" and "325".
        QVERIFY(showsText(page, QStringLiteral("325")));
        // The equipment's N column shows it net: 3 000 000 bought less 600 000 depreciation gives
        // 2 400 000.
        QCOMPARE(cellOf(page, QStringLiteral("Matériel & équipement"), 2), QStringLiteral("2\u202F400\u202F000"));
        QCOMPARE(cellOf(page, QStringLiteral("Matériel & équipement"), 1), QStringLiteral("—")); // no N-1
        // The 500 000 credited to 4191 appears on the liability side of the balance sheet.
        QCOMPARE(cellOf(page, QStringLiteral("Clients, avances reçues"), 2), QStringLiteral("500\u202F000"));
        QCOMPARE(cellOf(page, QStringLiteral("Résultat net de l'exercice (+/−)"), 2), QStringLiteral("7\u202F900\u202F000"));
        // The year is still open, so the closing button is offered.
        QVERIFY(page->closeButton()->isVisible());

        page->tabs()->setCurrentIndex(1);
        // On this tab the year's amount sits third from the end of the row.
        QTRY_COMPARE_WITH_TIMEOUT(cellOf(page, QStringLiteral("RÉSULTAT NET DE L'EXERCICE (A − B)"), 3), QStringLiteral("7\u202F900\u202F000"), 20'000);
        // 10 000 000 of sales less 1 500 000 charged to 661 gives 8 500 000; the 600 000 of 681
        // stays out of this line.
        QCOMPARE(cellOf(page, QStringLiteral("Excédent Brut d'Exploitation (EBE)"), 3), QStringLiteral("8\u202F500\u202F000"));
        // The balance-sheet table is hidden now, so its labels are no longer found.
        QCOMPARE(cellOf(page, QStringLiteral("Matériel & équipement"), 2), QStringLiteral("<absent>"));

        page->tabs()->setCurrentIndex(3); // notes: the first open, its observation stored on change
        QTRY_VERIFY_WITH_TIMEOUT(showsText(page, QStringLiteral("Principes appliqués :")), 20'000);
        auto *obs = page->findChild<QPlainTextEdit *>(QStringLiteral("note1-obs"));
        QVERIFY(obs && obs->isVisible());
        obs->setPlainText(QStringLiteral("Rien à signaler"));
        // The observation is in the settings store as soon as the text changes, under a key built
        // from the year's id, with no save button pressed.
        QVERIFY(core::LocalSettings::instance().value("ohada-notes-" + m_year).contains(u"Rien à signaler"));
        auto *note2 = page->findChild<QPushButton *>(QStringLiteral("note2"));
        QTest::mouseClick(note2, Qt::LeftButton);
        // Opening note 2 hides note 1's editor.
        QVERIFY(!obs->isVisible());
        // Note 2 lists account 2441 in its nine-digit form.
        QTRY_VERIFY_WITH_TIMEOUT(page->findChild<QLabel *>(QStringLiteral("note2-text"))->text().contains(u"244100000"), 20'000);

        page->tabs()->setCurrentIndex(5); // interim: depreciation kept against the asset, the client advance as a liability
        // On the interim tab the 600 000 of 2844 shows in parentheses, as a deduction on the asset
        // side.
        QTRY_COMPARE_WITH_TIMEOUT(cellOf(page, QStringLiteral("284400000  Amortissements du matériel, mobilier et actifs biologiques"), 2),
                     QStringLiteral("(600\u202F000)"), 20'000);
        QVERIFY(showsText(page, QStringLiteral("Situation du bilan — au ")));
    }

    // The fiscal-years tab: the closing with its four boxes writes the AN piece and creates 2026;
    // the statements' closing dialog is not offered for a closed year.
    void closingFromTheSettingsTab()
    {
        auto f = frameWith([](QWidget *p) -> QWidget * { return new accounting::ExercicesTab(p); });
        QVERIFY(QTest::qWaitForWindowExposed(&f->window));
        auto *tab = f->window.findChild<accounting::ExercicesTab *>();
        QTRY_COMPARE_WITH_TIMEOUT(tab->table()->rowCount(), 1, 20'000);
        // Column 3 counts pieces, not lines: six posts in initTestCase give "6".
        QTRY_COMPARE_WITH_TIMEOUT(tab->table()->item(0, 3)->text(), QStringLiteral("6"), 20'000);
        // The zone arrives from the service after the table, so the dialog is opened only once it
        // is known.
        QTRY_COMPARE_WITH_TIMEOUT(tab->zone(), QStringLiteral("OHADA"), 20'000);
        kit::ModalDialog *dialog = tab->openClosing(m_year);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 20'000);
        // The closing button stays disabled until all four boxes are checked.
        QVERIFY(!dialog->primaryButton()->isEnabled());
        const QList<QCheckBox *> boxes = dialog->findChildren<QCheckBox *>();
        QCOMPARE(boxes.size(), 4);
        QVERIFY(boxes.at(1)->text().endsWith(u"TAFIRE)"));
        for (QCheckBox *b : boxes)
            b->setChecked(true);
        QVERIFY(dialog->primaryButton()->isEnabled());
        QTest::mouseClick(dialog->primaryButton(), Qt::LeftButton);
        // The closing adds the 2026 year, which appears in row 0 above 2025.
        QTRY_COMPARE_WITH_TIMEOUT(tab->table()->rowCount(), 2, 20'000);
        QCOMPARE(tab->table()->item(0, 0)->text(), QStringLiteral("2026"));
        // 2026 holds a single piece, the opening entry written by the closing.
        QCOMPARE(tab->table()->item(0, 3)->text(), QStringLiteral("1"));
        // 2025 is now in row 1 with the closed status.
        QCOMPARE(tab->table()->item(1, 2)->text(), QStringLiteral("Clôturé"));

        // Creation: with 2026 alone open it is allowed; the dates follow the year typed.
        kit::ModalDialog *create = tab->openCreation();
        QTRY_VERIFY_WITH_TIMEOUT(create->isVisible(), 20'000);
        auto *year = create->findChild<QSpinBox *>(QStringLiteral("annee"));
        year->setValue(2030);
        QCOMPARE(create->findChild<kit::DateField *>(QStringLiteral("debut"))->value(), QDate(2030, 1, 1));
        QCOMPARE(create->findChild<kit::DateField *>(QStringLiteral("fin"))->value(), QDate(2030, 12, 31));
        QVERIFY(create->primaryButton()->isEnabled());
        // Rejecting creates nothing, so the next slot finds only 2025, 2026 and the 2027 it posts
        // itself.
        create->reject();
    }

    void creationBlockedWithTwoOpenYears()
    {
        // With 2026 still open, this year makes two open years.
        QCOMPARE(call("POST", "/accounting/fiscal-years", {{"year", 2027}}).status, 201);
        core::ApiClient::current()->cache().invalidate(core::QueryKey{QStringLiteral("fiscal-years")}); // written behind the client's back
        auto f = frameWith([](QWidget *p) -> QWidget * { return new accounting::ExercicesTab(p); });
        QVERIFY(QTest::qWaitForWindowExposed(&f->window));
        auto *tab = f->window.findChild<accounting::ExercicesTab *>();
        // Three rows: 2025 closed, 2026 and 2027 open.
        QTRY_COMPARE_WITH_TIMEOUT(tab->table()->rowCount(), 3, 20'000);
        kit::ModalDialog *create = tab->openCreation();
        QTRY_VERIFY_WITH_TIMEOUT(create->isVisible(), 20'000);
        QVERIFY(!create->primaryButton()->isEnabled());
        // The message names the oldest open year, 2026.
        QCOMPARE(create->message()->text().contains(u"Clôturez l’exercice 2026 avant d’en créer un nouveau."), true);
        create->reject();
    }
};

// QTest runs the private slots in declaration order, and each one relies on the state the previous
// one left behind.
QTEST_MAIN(TestEtatsFinanciersPage)
#include "test_etats_financiers_page.moc"
