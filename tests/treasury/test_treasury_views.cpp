// The treasury views against a throw-away service: what the user sees, what the service stored,
// failures shown where the user acted, the import dialog's states, agency users.
#include "client/core/api_client.h"
#include "client/core/token_holder.h"
#include "client/frame/kit/date_field.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/modal_dialog.h"
#include "client/frame/kit/theme.h"
#include "client/treasury/account_page.h"
#include "client/treasury/import_dialog.h"
#include "client/treasury/treasury_store.h"
#include "client/treasury/tresorerie_page.h"
#include "service/auth/session.h"
#include "service/storage/database.h"
#include "tests/support/api_wait.h"
#include "tests/support/http_call.h"
#include "tests/support/test_service.h"
#include "tests/treasury/expected_statement.h"
#include "tests/treasury/statement_pdf.h"

#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTableWidget>
#include <QUuid>
#include <QtTest>

#include "client/frame/kit/amount_field.h"

using namespace veltora;
using namespace veltora::treasury;
using namespace veltora::testing;
namespace fixture = veltora::testing::treasury_fixture;

// One service is started for the whole run and the client's ApiClient is pointed at it once. Each
// slot then calls seedBank, which makes a new account and puts its token in the global
// TokenHolder, so the widgets under test act as that account.
class TestTreasuryViews : public QObject
{
    Q_OBJECT

private:
    TestService m_service;
    QNetworkAccessManager m_network;
    // Replaced by each seedBank. call() always uses the current value, even while the widgets are
    // using another token, as in agencyUserViews.
    TestAccount m_account;

    HttpResult call(const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        return jsonCall(m_network, method, m_service.baseUrl() + path, m_account.accessToken, body);
    }
    // Creates a fresh account, makes its token the one the client uses, and adds one bank place
    // with the given opening balance. It returns the place id, or an empty string if creation
    // failed.
    QString seedBank(qint64 opening = 1000000)
    {
        m_account = m_service.createAccount();
        core::TokenHolder::instance().set(m_account.accessToken);
        const HttpResult r = call("POST", "/treasury/accounts", {{"type", "banque"}, {"banque", "BICEC"}, {"intitule", "Compte courant"},
                                                                  {"numero", "10001 00150"}, {"soldeInitial", double(opening)}});
        return r.json.value("data")["id"].toString();
    }
    static QString screens()
    {
        // Screenshots go under VELTORA_BUILD_DIR when that variable is set, and under the system
        // temp directory otherwise. The directory is created on each call.
        const QString dir = qEnvironmentVariable("VELTORA_BUILD_DIR", QDir::tempPath()) + QStringLiteral("/treasury-screens");
        QDir().mkpath(dir);
        return dir;
    }
    static void shoot(QWidget *w, const QString &name) { w->grab().save(screens() + QLatin1Char('/') + name + QStringLiteral(".png")); }
    // Reads a table cell as text. When the cell holds a widget instead of an item, the texts of
    // its buttons are joined with spaces, so action cells can be checked too. Anything else gives
    // an empty string.
    static QString cell(QTableWidget *t, int row, int column)
    {
        if (QTableWidgetItem *item = t->item(row, column))
            return item->text();
        if (QWidget *w = t->cellWidget(row, column)) {
            QStringList texts;
            for (QPushButton *b : w->findChildren<QPushButton *>())
                texts << b->text();
            return texts.join(QLatin1Char(' '));
        }
        return {};
    }
    // Polls for up to 2 seconds until the parent has a child of type D, and returns null if none
    // appears in time.
    template<class D>
    static D *openDialog(QWidget *parent)
    {
        D *d = nullptr;
        QTest::qWaitFor([&] { return (d = parent->findChild<D *>()) != nullptr; }, 2000);
        return d;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        // The API client has to be installed before any TreasuryStore sends a request, and the
        // style applied before widgets are shown, so screenshots use the real theme.
        core::ApiClient::install(m_service.baseUrl());
        kit::applyStyle(*qApp);
    }
    void cleanupTestCase()
    {
        // Clears the global token and the installed client, so nothing from this run is left
        // behind.
        core::TokenHolder::instance().clear();
        core::ApiClient::uninstall();
    }

    // A 250 000 outflow entered on a bank account: stored negative, balance lowered, reference BQ.
    void bankEntryEditFilterAndDelete()
    {
        const QString placeId = seedBank();
        QWidget window;
        // The window owns both the store and the page, so everything is freed when the window goes
        // out of scope at the end of the slot.
        TreasuryStore store(&window);
        auto *page = new AccountPage(&store, PlaceKind::Banque, QString(), &window);
        // The confirm hook always answers yes, so deleting never blocks on a modal question.
        page->setConfirm([](QWidget *, const QString &) { return true; });
        window.resize(1300, 760);
        page->resize(1300, 760);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // With only one bank place, the page selects it by itself once the data has loaded.
        QVERIFY(QTest::qWaitFor([&] { return page->selectedId() == placeId; }, 10000));
        // Amounts are grouped with narrow no-break spaces (U+202F), with a no-break space before
        // FCFA.
        QCOMPARE(page->balanceLabel()->text(), QStringLiteral("1\u202F000\u202F000\u00A0FCFA"));
        const auto places = page->sideList()->findChildren<QPushButton *>("place");
        QCOMPARE(places.size(), 1);
        QVERIFY(places.first()->isVisible());
        // A place button shows three lines: the bank, the intitule and the balance.
        QCOMPARE(places.first()->text(), QStringLiteral("BICEC\nCompte courant\n1\u202F000\u202F000\u00A0FCFA"));
        QVERIFY(QTest::qWaitFor([&] { return cell(page->table(), 0, 0) == QStringLiteral("Aucune opération enregistrée"); }, 5000));

        auto *dialog = qobject_cast<kit::ModalDialog *>(page->openOperation());
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Saisir une opération"));
        dialog->findChild<kit::DateField *>()->setValue(QDate(2026, 4, 25));
        // Index 1 is the debit choice. The 250 000 typed as a positive amount is therefore stored
        // as -250 000 (checked below).
        dialog->findChild<QComboBox *>()->setCurrentIndex(1);
        QCOMPARE(dialog->findChild<QComboBox *>()->currentText(), QStringLiteral("Débit (sortie)"));
        dialog->findChild<QLineEdit *>(QStringLiteral("libelle"))->setText(QStringLiteral("Achat fournitures"));
        dialog->findChild<kit::AmountField *>()->setValue(250000);
        shoot(dialog, QStringLiteral("operation-dialog"));
        dialog->primaryButton()->click();
        // The balance label updates only after the service replies, so the test waits for 1 000
        // 000 - 250 000.
        QVERIFY(QTest::qWaitFor([&] { return page->balanceLabel()->text() == QStringLiteral("750\u202F000\u00A0FCFA"); }, 10000));
        const QJsonArray items = call("GET", "/treasury").json.value("data")["items"].toArray();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.at(0)["montant"].toDouble(), -250000.0);
        QCOMPARE(items.at(0)["ref"].toString(), QStringLiteral("BQ-2026-260425"));
        QVERIFY(QTest::qWaitFor([&] { return page->countLabel()->text() == QStringLiteral("1 mouvement"); }, 5000));
        // The outflow is shown as a positive 250 000 in column 2, and column 3 stays empty for
        // this row.
        QCOMPARE(cell(page->table(), 0, 2), QStringLiteral("250\u202F000\u00A0FCFA"));
        QVERIFY(cell(page->table(), 0, 3).isEmpty());

        // This movement is added straight through the API. The store does not know about it until
        // loadMovements fetches the list again.
        call("POST", "/treasury", {{"placeId", placeId}, {"date", "2026-05-10"}, {"libelle", "Versement client"}, {"montant", 40000}});
        store.loadMovements(placeId);
        QVERIFY(QTest::qWaitFor([&] { return page->countLabel()->text() == QStringLiteral("2 mouvements"); }, 5000));
        // With the start date 2026-05-01 only the May movement remains. The count shows
        // shown/total, and the footer sums the period.
        page->fromField()->setValue(QDate(2026, 5, 1));
        QCOMPARE(page->countLabel()->text(), QStringLiteral("1 / 2"));
        QVERIFY(page->footLabel()->isVisible());
        QVERIFY(page->footLabel()->text().startsWith(QStringLiteral("Total période : 1 opération")));
        // A start date after every movement empties the table. The message shows "—" for the
        // missing end date, and the footer is hidden.
        page->fromField()->setValue(QDate(2026, 6, 1));
        QCOMPARE(cell(page->table(), 0, 0), QStringLiteral("Aucune opération entre 01/06/2026 et —"));
        QVERIFY(!page->footLabel()->isVisible());
        page->fromField()->clearValue();
        shoot(&window, QStringLiteral("banques"));

        // A posted movement cannot be deleted: the refusal shows and the row stays.
        const QString posted = items.at(0)["id"].toString();
        // Marked as processed directly through the API. The page's delete request then gets a
        // refusal, whose message has to name the posted state, and the service still holds both
        // movements.
        call("PATCH", "/treasury/" + posted, {{"status", "traite"}});
        page->removeMovement(posted);
        QVERIFY(QTest::qWaitFor([&] { return page->failure()->hasMessage(); }, 5000));
        QVERIFY(page->failure()->text().contains(QStringLiteral("comptabilisé")));
        QCOMPARE(call("GET", "/treasury").json.value("data")["total"].toInt(), 2);
    }

    // Taking a piece off a movement deletes its file; a delete the service refuses is reported,
    // never shown as done, while the movement stays without the piece.
    void detachReportsAFailedDelete()
    {
        const QString placeId = seedBank();
        const QString movementId = call("POST", "/treasury", {{"placeId", placeId}, {"date", "2026-05-10"}, {"libelle", "Versement client"},
                                                              {"montant", 40000}})
                                       .json.value("data")["id"].toString();
        // This test uses the store without any widget and waits on each reply with awaitReply.
        TreasuryStore store;
        // Searches the store again on every call, so each check sees the pieces after the latest
        // reply. It returns an empty Movement when the id is not there.
        const auto movement = [&] {
            for (const Movement &m : store.movements(placeId))
                if (m.id == movementId)
                    return m;
            return Movement{};
        };
        QVERIFY(awaitReply([&](core::ReplyCallback done) { store.loadMovements(placeId, done); }).ok);
        // Two pieces are attached one after the other, so that one can be detached with a failing
        // file delete and the other with a successful one.
        QVERIFY(awaitReply([&](core::ReplyCallback done) { store.attachPiece(placeId, movement(), "releve.pdf", "%PDF-1.4 a", done); }).ok);
        QVERIFY(awaitReply([&](core::ReplyCallback done) { store.attachPiece(placeId, movement(), "recu.pdf", "%PDF-1.4 b", done); }).ok);
        QCOMPARE(movement().pieces.size(), 2);
        const QString gone = movement().pieces.at(0).id;
        const QString kept = movement().pieces.at(1).id;

        // Someone else deleted the first file meanwhile: the store's delete fails.
        QCOMPARE(call("DELETE", "/attachments/" + gone).status, 200);
        // The failed reply still reports that the piece was removed from the movement, and one
        // piece remains.
        const core::ApiReply failed = awaitReply([&](core::ReplyCallback done) { store.detachPiece(placeId, movement(), gone, done); });
        QVERIFY(!failed.ok);
        QVERIFY2(failed.error.displayText({}).startsWith(QStringLiteral("La pièce a été retirée du mouvement, mais son fichier n'a pas pu être supprimé")),
                 qPrintable(failed.error.displayText({})));
        QCOMPARE(movement().pieces.size(), 1);

        // Detaching the second piece succeeds: the movement has no pieces left and the file
        // endpoint gives 404.
        const core::ApiReply done = awaitReply([&](core::ReplyCallback d) { store.detachPiece(placeId, movement(), kept, d); });
        QVERIFY2(done.ok, qPrintable(done.error.displayText({})));
        QVERIFY(movement().pieces.isEmpty());
        QCOMPARE(call("GET", "/attachments/" + kept + "/file").status, 404);
    }

    void importDialogStates()
    {
        // The 5 000 000 opening balance here is the same as the place in
        // reimportSkipsRecordedLines, so the balance after the import is the same 10 934 999.5.
        const QString placeId = seedBank(5000000);
        QWidget window;
        TreasuryStore store(&window);
        auto *page = new AccountPage(&store, PlaceKind::Banque, QString(), &window);
        window.resize(1300, 760);
        page->resize(1300, 760);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(QTest::qWaitFor([&] { return page->selectedId() == placeId; }, 10000));

        auto *dialog = qobject_cast<ImportDialog *>(page->openImport());
        QVERIFY(dialog);
        QCOMPARE(dialog->state(), ImportDialog::State::Choice);
        shoot(dialog, QStringLiteral("import-choice"));
        // The spreadsheet is refused at once, with no wait, while the scanned PDF below only fails
        // after a reply from the service.
        dialog->analyse(QStringLiteral("releve.xlsx"), QByteArray("PK"), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));
        QCOMPARE(dialog->state(), ImportDialog::State::Failed);
        QCOMPARE(dialog->errorLabel()->text(), QStringLiteral("Format non supporté — utilisez PDF, CSV ou OFX"));
        dialog->analyse(QStringLiteral("scan.pdf"), fixture::scannedPdf(), QStringLiteral("application/pdf"));
        QVERIFY(QTest::qWaitFor([&] { return dialog->state() == ImportDialog::State::Failed; }, 10000));
        QCOMPARE(dialog->errorLabel()->text(),
                 QStringLiteral("PDF image non supporté — exportez votre relevé en PDF texte ou CSV depuis votre espace bancaire en ligne."));

        // The CSV gives a preview of five rows and five columns with dates such as "02 avr." The
        // import button shows the number of lines it will import.
        dialog->analyse(QStringLiteral("releve.csv"), fixture::bytes(QStringLiteral("releve_bicec_avril.csv")), QStringLiteral("text/csv"));
        QVERIFY(QTest::qWaitFor([&] { return dialog->state() == ImportDialog::State::Preview; }, 10000));
        QVERIFY(dialog->bannerLabel()->text().contains(QStringLiteral("Extraction fiable")));
        QVERIFY(dialog->bannerLabel()->text().contains(QStringLiteral("100% confiance")));
        QVERIFY(dialog->infoBlock()->isVisible());
        QCOMPARE(dialog->previewTable()->rowCount(), 5);
        QCOMPARE(dialog->previewTable()->columnCount(), 5);
        QCOMPARE(dialog->previewTable()->item(0, 0)->text(), QStringLiteral("02 avr."));
        QCOMPARE(dialog->importButton()->text(), QStringLiteral("✓ Importer 5 transactions"));
        shoot(dialog, QStringLiteral("import-preview"));
        dialog->importButton()->click();
        QVERIFY(QTest::qWaitFor([&] { return page->notice()->isRunning(); }, 10000));
        // Either the exact amount with its decimals or a rounded "10 935…" is accepted, so both
        // display forms pass.
        QVERIFY(QTest::qWaitFor([&] { return page->balanceLabel()->text() == QStringLiteral("10\u202F934\u202F999,50\u00A0FCFA")
                                             || page->balanceLabel()->text().startsWith(QStringLiteral("10\u202F935")); },
                                5000));
        QCOMPARE(call("GET", "/treasury").json.value("data")["total"].toInt(), 5);

        // The same statement again (as OFX): every line is already recorded.
        // The dialog deletes itself on close: hold it through a guard.
        QPointer<ImportDialog> again = qobject_cast<ImportDialog *>(page->openImport());
        again->analyse(QStringLiteral("releve.ofx"), fixture::bytes(QStringLiteral("releve_bicec_avril.ofx")), QStringLiteral("application/x-ofx"));
        QVERIFY(QTest::qWaitFor([&] { return again->state() == ImportDialog::State::Preview; }, 10000));
        // The OFX lines match the ones imported from the CSV, so row 0 is marked as already
        // recorded. Clicking import still leaves the total at 5.
        QVERIFY(again->previewTable()->item(0, 1)->text().contains(QStringLiteral("déjà enregistrée")));
        again->importButton()->click();
        QVERIFY(QTest::qWaitFor([&] { return again.isNull() || !again->isVisible(); }, 10000));
        QCOMPARE(call("GET", "/treasury").json.value("data")["total"].toInt(), 5);
        shoot(&window, QStringLiteral("banques-imported"));
    }

    // Agency users: no bank account in the agency → the lock notice; cash view without account.
    void agencyUserViews()
    {
        // The account made here is the company's unrestricted user. The agency, the head-office
        // cash place and the restricted user all belong to its company.
        seedBank();
        const QString nord = call("POST", "/settings/agences", {{"code", "NORD"}, {"nom", "Agence Garoua"}}).json.value("data")["id"].toString();
        call("POST", "/treasury/accounts", {{"type", "caisse"}, {"nom", "Caisse Siège"}, {"responsable", "Awa"}});
        service::Connection c(m_service.databasePath());
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The restricted user is inserted with its agency name and a NORD membership. The token
        // minted from these rows then replaces the global one, so the pages below act as that
        // user.
        c.execute("INSERT INTO users (id, email, first_name, last_name, account_type, role, modules, company_id, email_verified, is_restricted, agence_nom)"
                  " VALUES (?, ?, 'Paul', 'Mbarga', 'COMPANY', 'MANAGER', '[\"gestion\"]', ?, 1, 1, 'Agence Garoua')",
                  {id, id + "@exemple.test", m_account.companyId});
        c.execute("INSERT INTO agence_members (agence_id, user_id) VALUES (?, ?)", {nord, id});
        core::TokenHolder::instance().set(m_service.mintToken(*service::sessionClaims(c, id, QDateTime::currentSecsSinceEpoch(), 900)));

        QWidget window;
        TreasuryStore store(&window);
        // The bank page is given the agency name. With no bank in that agency, it has to show the
        // lock text and hide the place list.
        auto *banks = new AccountPage(&store, PlaceKind::Banque, QStringLiteral("Agence Garoua"), &window);
        window.resize(1300, 760);
        banks->resize(1300, 760);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(QTest::qWaitFor([&] { return store.hasLoaded(); }, 10000));
        bool locked = false;
        for (QLabel *l : banks->findChildren<QLabel *>())
            locked |= l->isVisible() && l->text() == QStringLiteral("Accès non autorisé");
        QVERIFY(locked);
        QVERIFY(!banks->sideList()->isVisible());
        shoot(&window, QStringLiteral("banques-agence"));
        // The bank page is deleted before the cash page is created, so the window holds only one
        // page at a time.
        delete banks;

        // The head-office cash place is outside the agency, so nothing is selected, but the list
        // stays visible so the user can add a place.
        auto *cash = new AccountPage(&store, PlaceKind::Caisse, QStringLiteral("Agence Garoua"), &window);
        cash->resize(1300, 760);
        cash->show();
        QVERIFY(QTest::qWaitFor([&] { return store.hasLoaded() && !store.isLoading(); }, 10000));
        QVERIFY(cash->selectedId().isEmpty());
        QVERIFY(cash->sideList()->isVisible());
        // Gives the token back to the account from seedBank for the slots that follow.
        core::TokenHolder::instance().set(m_account.accessToken);
    }

    void summaryPerCurrency()
    {
        // The page starts with 2 000 000 XAF in a bank, 1 500 EUR in a second bank and 50 000 in
        // mobile money.
        seedBank(2000000);
        call("POST", "/treasury/accounts", {{"type", "banque"}, {"banque", "Ecobank"}, {"intitule", "Devises"}, {"devise", "EUR"}, {"soldeInitial", 1500}});
        call("POST", "/treasury/accounts", {{"type", "mobile-money"}, {"operateur", "MTN Mobile Money"}, {"numero", "677 00 00 00"}, {"soldeInitial", 50000}});
        QWidget window;
        TreasuryStore store(&window);
        auto *page = new TresoreriePage(&store, QString(), &window);
        window.resize(1300, 760);
        page->resize(1300, 760);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(QTest::qWaitFor([&] { return store.hasLoaded() && !store.isLoading(); }, 10000));
        // The XAF places add up to 2 000 000 + 50 000 = 2 050 000. EUR stays separate with two
        // decimals, and the two totals are joined by " · ".
        QCOMPARE(page->balanceLabel()->text(), QStringLiteral("2\u202F050\u202F000\u00A0FCFA  ·  1\u202F500,00\u00A0€"));
        QVERIFY(page->updatedLabel()->text().startsWith(QStringLiteral("Mis à jour aujourd'hui à ")));
        // Three place rows, then the consolidated total at index 3.
        QCOMPARE(page->table()->rowCount(), 4);
        QCOMPARE(cell(page->table(), 3, 1), QStringLiteral("Total consolidé"));
        shoot(&window, QStringLiteral("tresorerie"));
    }
};

// Widgets are shown, so this test needs the full GUI application.
QTEST_MAIN(TestTreasuryViews)
#include "test_treasury_views.moc"
