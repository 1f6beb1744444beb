// The chart view against a throw-away service: rows and counters as the user sees them,
// creation with the stored form shown, the refused duplicate, two-step deletion, inline
// renaming, a centralising row opened on its sub-accounts, and the clients and suppliers of the
// commercial store whose account is not yet the company's.
#include "client/accounting/views/comptes_page.h"
#include "client/commercial/commercial_store.h"
#include "client/core/api_client.h"
#include "client/core/session.h"
#include "client/core/token_holder.h"
#include "client/frame/kit/data_table.h"
#include "client/frame/kit/modal_dialog.h"
#include "client/frame/kit/rules/record_filter_model.h"
#include "client/frame/kit/theme.h"
#include "tests/support/api_wait.h"
#include "tests/support/http_call.h"
#include "tests/support/test_service.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QtTest>

using namespace veltora;
using namespace veltora::testing;

namespace {
// Reads through the filter model, so it sees rows in the order and subset the user sees.
QStringList column(const kit::DataTable *t, int c)
{
    QStringList out;
    for (int r = 0; r < t->filter()->rowCount(); ++r)
        out.append(t->filter()->index(r, c).data().toString());
    return out;
}
int rowOf(const kit::DataTable *t, const QString &numero)
{
    // Column 0 holds the account number. The result is -1 when the number is not shown.
    return int(column(t, 0).indexOf(numero));
}
// The actions a row offers, as drawn in its last cell.
QStringList actions(const kit::DataTable *t, int row)
{
    // An action with no visibility predicate applies to every row.
    const kit::Record r = t->filter()->index(row, 0).data(kit::RecordTableModel::RecordRole).toMap();
    QStringList out;
    for (const kit::RowAction &a : t->rowActions())
        if (!a.visible || a.visible(r))
            out.append(a.label);
    return out;
}
// Triggers the first visible action with that label. It returns false when none applies, so
// callers can QVERIFY it.
bool act(kit::DataTable *t, int row, const QString &label)
{
    const kit::Record r = t->filter()->index(row, 0).data(kit::RecordTableModel::RecordRole).toMap();
    for (const kit::RowAction &a : t->rowActions())
        if (a.label == label && (!a.visible || a.visible(r))) {
            t->triggerRowAction(a.id, row);
            return true;
        }
    return false;
}
void click(kit::DataTable *t, int row, int c)
{
    // scrollTo comes first so that the visual rectangle lies inside the viewport before the click.
    QTableView *view = t->view();
    const QModelIndex index = t->filter()->index(row, c);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}
bool showsText(QWidget *in, const QString &text)
{
    for (const QLabel *l : in->findChildren<QLabel *>())
        if (l->isVisible() && l->text() == text)
            return true;
    return false;
}
QString subtitle(QWidget *page)
{
    // Finds the counters line by its fixed phrase.
    for (const QLabel *l : page->findChildren<QLabel *>())
        if (l->isVisible() && l->text().contains(QStringLiteral("disponibles dans le plan")))
            return l->text();
    return {};
}
QString plain(QString text)
{
    // Strips narrow no-break, no-break and plain spaces, so amounts compare regardless of
    // grouping.
    return text.remove(QChar(0x202F)).remove(QChar(0xA0)).remove(' ');
}
QPushButton *chip(QWidget *in, const QString &text)
{
    // Chips are buttons marked with the kitChip property.
    for (QPushButton *b : in->findChildren<QPushButton *>())
        if (b->property("kitChip").toBool() && b->text() == text && b->isVisible())
            return b;
    return nullptr;
}
} // namespace

class TestComptesPage : public QObject
{
    Q_OBJECT

private:
    // One service serves every test. The session is replaced on each sign-in.
    TestService m_service;
    QNetworkAccessManager m_network;
    TestAccount m_account;
    std::unique_ptr<core::Session> m_session;

    void post(const QString &path, const QJsonObject &body)
    {
        // QVERIFY2 records a failure and returns from this helper only; the calling test
        // continues.
        const HttpResult r = jsonCall(m_network, "POST", m_service.baseUrl() + path, m_account.accessToken, body);
        QVERIFY2(r.status == 201, r.body.constData());
    }
    // A company of its own, with a client cache of its own.
    void signInAs(const TestAccount &account)
    {
        m_account = account;
        // The API client points at the test service before the session is created and given the
        // token.
        core::ApiClient::install(m_service.baseUrl());
        m_session = std::make_unique<core::Session>();
        m_session->setToken(m_account.accessToken);
    }

private slots:
    void initTestCase()
    {
        // Builds a company with fiscal year 2026, a centralizing 411, account 606, and a 1000 sale
        // on 4111 and 701.
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        kit::applyStyle(*qApp);
        signInAs(m_service.createAccount());
        const HttpResult y = jsonCall(m_network, "POST", m_service.baseUrl() + "/accounting/fiscal-years", m_account.accessToken,
                                      QJsonObject{{"year", 2026}});
        // The fiscal-year id comes back under data.id and is needed by the journal batch.
        const QString year = y.json["data"].toObject()["id"].toString();
        post("/accounting/comptes", {{"numero", "411"}, {"intitule", "Clients"}, {"isCentralizer", true}});
        post("/accounting/comptes", {{"numero", "606"}, {"intitule", "Achats non stockés"}});
        post("/accounting/journal/batch",
             {{"fiscalYearId", year}, {"date", "2026-03-05"}, {"journal", "VTE"},
              {"lines", QJsonArray{QJsonObject{{"compte", "4111"}, {"libelle", "Client Dupont"}, {"intituleCompte", "Client Dupont"}, {"debit", 1000}},
                                   QJsonObject{{"compte", "701"}, {"libelle", "Vente"}, {"credit", 1000}}}}});
    }

    void cleanupTestCase()
    {
        // Clears the token before uninstalling the client, so no later call still carries it.
        core::TokenHolder::instance().clear();
        core::ApiClient::uninstall();
    }

    void showsAndChanges()
    {
        accounting::ComptesPage page;
        page.resize(1200, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        kit::DataTable *table = page.table();
        // QTRY waits for the asynchronous load. Stored numbers are padded to nine digits, and the
        // centralizing 411 is not on this tab.
        QTRY_COMPARE(column(table, 0), (QStringList{"411100000", "606000000", "701000000"}));
        QVERIFY(showsText(&page, "🌍 Plan comptable SYSCOHADA révisé 2017"));
        // "4 comptes actifs" includes the centralizer. The available count is read from the
        // checkbox text, between "(" and the next space.
        QVERIFY(showsText(&page, QStringLiteral("4 comptes actifs · %1 disponibles dans le plan")
                                     .arg(page.findChild<QCheckBox *>()->text().section('(', 1).section(' ', 0, 0))));
        QCOMPARE(column(table, 4), (QStringList{"✓ Actif", "✓ Actif", "✓ Actif"}));
        // 411100000 carries the 1000 debit, and the unmoved 606 shows a dash.
        QCOMPARE(plain(column(table, 5).at(0)), QStringLiteral("1000FCFA"));
        QCOMPARE(column(table, 5).at(1), QStringLiteral("—"));
        // A moved account offers only the "Mouvementé" marker. Column 8 holds the actions, and its
        // tooltip explains why deletion is refused.
        QCOMPARE(actions(table, 0), QStringList{"Mouvementé"});
        QCOMPARE(table->filter()->index(0, 8).data(Qt::ToolTipRole).toString(), QStringLiteral("Compte mouvementé — non supprimable"));
        QCOMPARE(table->filter()->index(1, 1).data(Qt::ToolTipRole).toString(), QStringLiteral("Cliquer pour modifier l'intitulé"));
        QVERIFY(page.footer()->isVisible());
        // The footer totals debit and credit over the shown rows: 1000 and 1000, with a gap of 0.
        QCOMPARE(plain(page.footer()->text()), QStringLiteral("Débit:1000FCFACrédit:1000FCFAÉcart:0FCFA"));

        // Creation: the stored form is shown while typing; a duplicate is announced.
        page.openCreation(false);
        auto *dialog = page.findChild<kit::ModalDialog *>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        auto edits = dialog->findChildren<QLineEdit *>();
        QTest::keyClicks(edits.at(0), "6011");
        QVERIFY(showsText(dialog, "→ Enregistré comme 601100000"));
        // The primary button stays disabled while the label is empty.
        QVERIFY(!dialog->primaryButton()->isEnabled());
        edits.at(0)->setText("601100000");
        // A full number shows its class and type.
        QVERIFY(showsText(dialog, "Cl.6 · Charge"));
        edits.at(1)->setText("Achats Région");
        QVERIFY(dialog->primaryButton()->isEnabled());
        edits.at(0)->setText("606");
        // "606" pads to an existing number, so the dialog names that account and disables saving.
        QVERIFY(showsText(dialog, "Ce numéro existe déjà (Achats non stockés)"));
        QVERIFY(!dialog->primaryButton()->isEnabled());
        // Back to "6011", with the label still filled, the account saves as 601100000.
        edits.at(0)->setText("6011");
        QTest::mouseClick(dialog->primaryButton(), Qt::LeftButton);
        QTRY_VERIFY(column(table, 0).contains("601100000"));

        // Two-step deletion.
        const int row = rowOf(table, "601100000");
        QCOMPARE(actions(table, row), QStringList{"Supprimer"});
        QCOMPARE(table->filter()->index(row, 8).data(Qt::ToolTipRole).toString(), QStringLiteral("Supprimer le compte 601100000"));
        QVERIFY(act(table, row, "Supprimer"));
        // The first click swaps the action for Confirmer and Annuler, and only the second removes
        // the account.
        QCOMPARE(actions(table, row), (QStringList{"✓ Confirmer", "Annuler"}));
        QVERIFY(act(table, row, "✓ Confirmer"));
        QTRY_VERIFY(!column(table, 0).contains("601100000"));

        // Inline renaming by a click on the title: Enter saves.
        click(table, rowOf(table, "606000000"), 1);
        QTRY_VERIFY(page.titleEditor());
        // While the title is being edited, the row's actions shrink to Annuler.
        QCOMPARE(actions(table, rowOf(table, "606000000")), QStringList{"Annuler"});
        page.titleEditor()->setText("Petits achats");
        QTest::keyClick(page.titleEditor(), Qt::Key_Return);
        QTRY_VERIFY(column(table, 1).contains("Petits achats"));

        // The centralising tab: 411 opens on its sub-accounts.
        page.findChild<QTabBar *>()->setCurrentIndex(1);
        // The centralizer row starts collapsed (▸) and marked ⚙.
        QCOMPARE(column(table, 0), QStringList{"▸ 411000000 ⚙"});
        QCOMPARE(column(table, 4), QStringList{"⚙ Centralisateur"});
        QVERIFY(showsText(&page, "1 centralisateur actif sur 4 comptes"));
        QVERIFY(showsText(&page, "Comptes centralisateurs"));
        // The footer is hidden on this tab.
        QVERIFY(!page.footer()->isVisible());
        // The centralizer has no movements of its own, so it can be deleted.
        QCOMPARE(actions(table, 0), QStringList{"Supprimer"});
        click(table, 0, 0);
        // Clicking the number expands the row (▾) and adds an indented sub-account line. That
        // line's label comes from the intituleCompte of the posted entry.
        QCOMPARE(column(table, 0), (QStringList{"▾ 411000000 ⚙", "    411100000"}));
        QCOMPARE(column(table, 1).at(1), QStringLiteral("Client Dupont"));
        QCOMPARE(column(table, 4).at(1), QStringLiteral("✓ Actif"));
        // Sub-account lines offer no actions.
        QVERIFY(actions(table, 1).isEmpty());
        // A search keeps the sub-account line with its centralising account.
        table->searchBox()->setText("clients");
        QCOMPARE(column(table, 0), (QStringList{"▾ 411000000 ⚙", "    411100000"}));
        table->searchBox()->setText("zzz");
        // A search with no match switches the table to its Empty state, with a message quoting the
        // search.
        QCOMPARE(table->state(), kit::DataTable::State::Empty);
        QVERIFY(showsText(&page, "Aucun compte correspondant à « zzz »"));
    }

    // Clients and suppliers whose account is not yet a company account: their rows, texts and
    // counters, registering one, one added while the page is open, chips and search over them.
    void partyRows()
    {
        // A fresh company, so that its chart and store start empty.
        signInAs(m_service.createAccount());
        post("/accounting/comptes", {{"numero", "4111"}, {"intitule", "Client A"}});
        commercial::CommercialStore store;
        store.load();
        // Loading the store can take a while, hence the 20 s timeout.
        QTRY_VERIFY_WITH_TIMEOUT(store.hasLoaded(), 20000);
        // awaitReply turns the store's callback into a result that can be waited on, with an ok
        // flag.
        const auto add = [&](bool supplier, const QJsonObject &party) {
            return awaitReply([&](core::ReplyCallback done) {
                supplier ? store.addFournisseur(party, done) : store.addClient(party, done);
            });
        };
        QVERIFY(add(false, {{"nom", "Hôtel Akwa"}, {"compte", "411akwa"}}).ok);
        QVERIFY(add(false, {{"nom", "Client A"}, {"compte", "4111"}}).ok); // already the company's 411100000
        // A client with no account gives no row.
        QVERIFY(add(false, {{"nom", "Sans compte"}}).ok);

        accounting::ComptesPage page(&store);
        page.resize(1040, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        kit::DataTable *table = page.table();
        // The client mapped to 4111 is not duplicated. The other party's account is upper-cased
        // but not padded.
        QTRY_COMPARE(column(table, 0), (QStringList{"411100000", "411AKWA"}));
        const int akwa = rowOf(table, "411AKWA");
        // The name and tag are joined by three spaces. Class comes from the first digit, the type
        // is Actif and the status is "Tiers".
        QCOMPARE(column(table, 1).at(akwa), QStringLiteral("Hôtel Akwa   🏢 Client"));
        QCOMPARE(column(table, 2).at(akwa), QStringLiteral("4"));
        QCOMPARE(column(table, 3).at(akwa), QStringLiteral("Actif"));
        QCOMPARE(column(table, 4).at(akwa), QStringLiteral("Tiers"));
        for (int c = 5; c <= 7; ++c)
            QCOMPARE(column(table, c).at(akwa), QStringLiteral("—"));
        // The only action is registering the party as a company account.
        QCOMPARE(actions(table, akwa), QStringList{"+ Enregistrer"});
        QVERIFY(subtitle(&page).endsWith(" · 1 tiers à enregistrer"));
        // The tab count counts company accounts only, not parties.
        QCOMPARE(page.findChild<QTabBar *>()->tabText(0), QStringLiteral("Tous les comptes (1)"));

        // A supplier added meanwhile shows at once, with its own tag and type.
        QVERIFY(add(true, {{"nom", "CIMENCAM"}, {"compte", "401CIM"}}).ok);
        // A store change reaches the open page without a reload. 401CIM sorts first, and a
        // supplier's type is Passif.
        QTRY_COMPARE(column(table, 0), (QStringList{"401CIM", "411100000", "411AKWA"}));
        QCOMPARE(column(table, 1).at(0), QStringLiteral("CIMENCAM   🏭 Fournisseur"));
        QCOMPARE(column(table, 3).at(0), QStringLiteral("Passif"));
        QVERIFY(subtitle(&page).endsWith(" · 2 tiers à enregistrer"));

        // Search and class chips reach them too; the chosen chip again shows every class.
        table->searchBox()->setText("akwa");
        QCOMPARE(column(table, 0), QStringList{"411AKWA"});
        table->searchBox()->clear();
        // The checkbox adds chart-of-accounts rows (status "Plan") and brings up the class chips.
        page.findChild<QCheckBox *>()->setChecked(true);
        QPushButton *four = nullptr;
        QTRY_VERIFY((four = chip(&page, "Cl. 4")));
        const int all = table->filter()->rowCount();
        // Clicking the chip limits rows to class 4, and clicking it again restores them all.
        QTest::mouseClick(four, Qt::LeftButton);
        QVERIFY(table->filter()->rowCount() < all);
        for (const QString &c : column(table, 2))
            QCOMPARE(c, QStringLiteral("4"));
        QVERIFY(column(table, 4).contains("Plan"));
        QTest::mouseClick(four, Qt::LeftButton);
        QCOMPARE(table->filter()->rowCount(), all);
        page.findChild<QCheckBox *>()->setChecked(false);

        // At the width the page gets in a 1280 px window, every column shows and the last one
        // keeps clear of the right edge.
        QTableView *view = table->view();
        QVERIFY(!view->horizontalScrollBar()->isVisible());
        const QHeaderView *header = view->horizontalHeader();
        // The right edge of the last section must stay within the viewport.
        QVERIFY(header->sectionViewportPosition(8) + header->sectionSize(8) <= view->viewport()->width());

        // "+ Enregistrer" opens the creation pre-filled with the party's number and name.
        QVERIFY(act(table, rowOf(table, "411AKWA"), "+ Enregistrer"));
        auto *dialog = page.findChild<kit::ModalDialog *>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        const auto edits = dialog->findChildren<QLineEdit *>();
        QCOMPARE(edits.at(0)->text(), QStringLiteral("411AKWA"));
        QCOMPARE(edits.at(1)->text(), QStringLiteral("Hôtel Akwa"));
        // After saving, the party row becomes a company account: its status is ✓ Actif, the tag is
        // dropped, the parties count goes back to 1 and the tab count goes up to 2.
        QTest::mouseClick(dialog->primaryButton(), Qt::LeftButton);
        QTRY_COMPARE(column(table, 4).at(rowOf(table, "411AKWA")), QStringLiteral("✓ Actif"));
        QCOMPARE(column(table, 1).at(rowOf(table, "411AKWA")), QStringLiteral("Hôtel Akwa"));
        QVERIFY(subtitle(&page).endsWith(" · 1 tiers à enregistrer"));
        QCOMPARE(page.findChild<QTabBar *>()->tabText(0), QStringLiteral("Tous les comptes (2)"));
    }
};

// Widgets and a network manager need a full application event loop.
QTEST_MAIN(TestComptesPage)
#include "test_comptes_page.moc"
