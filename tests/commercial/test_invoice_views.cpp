// The sales-invoice views against a throw-away service: an invoice typed through the article
// picker shows the totals the service stores and posts; a validation the service refuses leaves
// a draft on screen; a CSV import creates a new client once, applies the status column and
// reports the refused line.
#include "client/commercial/article_picker.h"
#include "client/commercial/commercial_store.h"
#include "client/commercial/invoices/factures_ventes_page.h"
#include "client/commercial/invoices/invoice_dialog.h"
#include "client/commercial/invoices/invoice_import_dialog.h"
#include "client/commercial/invoices/invoice_view_dialog.h"
#include "client/core/api_client.h"
#include "client/core/token_holder.h"
#include "client/frame/kit/date_field.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/stat_card.h"
#include "client/frame/kit/theme.h"
#include "tests/support/http_call.h"
#include "tests/support/test_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace veltora;
using namespace veltora::commercial;
using namespace veltora::testing;

// Drives the sales-invoice page and its dialogs through their real widgets, then checks what the
// service stored and posted with direct HTTP calls.
class TestInvoiceViews : public QObject
{
    Q_OBJECT

private:
    TestService m_service;
    QNetworkAccessManager m_network;
    TestAccount m_account;

    HttpResult call(const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        return jsonCall(m_network, method, m_service.baseUrl() + path, m_account.accessToken, body);
    }
    // Gives a new company a 2026 fiscal year, client SOCAM and two articles, CIM-50 at 1000 with
    // stock 10 and LIV-01 at 500 with stock 5; returns the id of LIV-01.
    QString seed()
    {
        m_account = m_service.createAccount();
        core::TokenHolder::instance().set(m_account.accessToken);
        call("POST", "/accounting/fiscal-years", {{"year", 2026}});
        call("POST", "/clients", {{"nom", "SOCAM"}});
        call("POST", "/stocks/articles", {{"designation", "Ciment 50 kg"}, {"reference", "CIM-50"}, {"prixVente", 1000}, {"stockInitial", 10}});
        return call("POST", "/stocks/articles", {{"designation", "Livre de caisse"}, {"reference", "LIV-01"}, {"prixVente", 500}, {"stockInitial", 5}})
            .json["data"].toObject()["id"].toString();
    }
    static bool loaded(CommercialStore &store)
    {
        return QTest::qWaitFor([&] { return store.hasLoaded() && !store.isLoading(); }, 20'000);
    }
    static QString money(const QString &grouped) { return grouped + QStringLiteral(" XAF"); }
    static void shoot(QWidget *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("VELTORA_BUILD_DIR", QDir::tempPath()) + QStringLiteral("/invoice-screens");
        QDir().mkpath(dir);
        QTest::qWait(30); // rows added to a shown dialog appear on the next turn of the loop
        w->window()->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // Waits up to 3 s for a visible child of type D under parent and returns it; on timeout it
    // returns null, which every caller checks.
    template<class D>
    static D *openDialog(QWidget *parent)
    {
        D *d = nullptr;
        QTest::qWaitFor([&] { return (d = parent->findChild<D *>()) != nullptr && d->isVisible(); }, 3000);
        return d;
    }
    // Types the start of a reference in a line's article field and picks the first offer.
    static void pick(InvoiceDialog *dialog, int line, const QString &typed)
    {
        ArticlePicker *picker = dialog->picker(line);
        picker->lineEdit()->setFocus();
        QTest::keyClicks(picker->lineEdit(), typed);
        // The offer list must appear within 2 s; Return then takes the first offer, which sets the
        // picker's article id.
        QVERIFY(QTest::qWaitFor([&] { return picker->popup()->isVisible(); }, 2000));
        QTest::keyClick(picker->lineEdit(), Qt::Key_Return);
        QVERIFY(!picker->articleId().isEmpty());
    }
    // Reads the journal entries of the company's first fiscal year, the one seed() created.
    QJsonArray journal()
    {
        const QString year = call("GET", "/accounting/fiscal-years").json["data"].toArray().first()["id"].toString();
        return call("GET", "/accounting/journal?fiscalYearId=" + year).json["data"].toObject()["entries"].toArray();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        core::ApiClient::install(m_service.baseUrl());
        // The kit style is applied to the whole application before any widget is built, so
        // screenshots show styled widgets.
        kit::applyStyle(*qApp);
    }
    void cleanupTestCase()
    {
        core::TokenHolder::instance().clear();
        core::ApiClient::uninstall();
    }

    // 2 × 1 000 at 19.25 % and 1 × 500 at 0 %: the dialog, the stored invoice and its VTE piece all
    // read HT 2 500, VAT 385, TTC 2 885.
    void typedInvoiceShowsStoresAndPostsTheSameTotals()
    {
        seed();
        QWidget window;
        CommercialStore store(&window);
        store.load();
        QVERIFY(loaded(store));
        auto *page = new FacturesVentesPage(&store, InvoiceTerms{}, &window);
        window.resize(1280, 820);
        page->resize(1280, 820);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // With no invoice yet, the page shows its empty label.
        QVERIFY(page->emptyLabel()->isVisible());

        page->openCreation();
        auto *dialog = openDialog<InvoiceDialog>(page);
        QVERIFY(dialog);
        QCOMPARE(dialog->step(), 1);
        shoot(dialog, QStringLiteral("dialog-step1"));
        // Clicking the first kind card moves the dialog on to step 2.
        dialog->kindCard(0)->click();
        QCOMPARE(dialog->step(), 2);
        QVERIFY(!dialog->findChildren<QPushButton *>().isEmpty());
        dialog->clientBox()->setCurrentText(QStringLiteral("SOCAM"));
        // The first date field of the dialog is set to an ISO date inside the seeded fiscal year.
        dialog->findChildren<kit::DateField *>().at(0)->setIsoValue(QStringLiteral("2026-05-04"));
        // A line typed without choosing an article blocks the creation.
        QTest::keyClicks(dialog->picker(0)->lineEdit(), QStringLiteral("xyz"));
        QVERIFY(dialog->banner()->isVisible());
        QCOMPARE(dialog->banner()->text(), QStringLiteral("Impossible de créer la facture — Ligne 1 : Article non sélectionné"));
        QCOMPARE(dialog->picker(0)->warning(), QStringLiteral("⚠ Article inconnu — sélectionnez un article existant"));
        QVERIFY(!dialog->primaryButton()->isEnabled());
        // The unknown text is cleared before a real article is picked on the same line.
        dialog->picker(0)->lineEdit()->clear();

        pick(dialog, 0, QStringLiteral("cim"));
        dialog->quantityEdit(0)->setText(QStringLiteral("2"));
        dialog->addLine();
        pick(dialog, 1, QStringLiteral("liv"));
        dialog->rateBox(1)->setCurrentIndex(dialog->rateBox(1)->findText(QStringLiteral("0 %")));
        // Picking LIV-01 filled its price of 500 from the article.
        QCOMPARE(dialog->priceEdit(1)->text(), QStringLiteral("500"));
        QCOMPARE(dialog->totalHt()->text(), money(QStringLiteral("2\u202F500")));
        QCOMPARE(dialog->totalVat()->text(), money(QStringLiteral("385")));
        QCOMPARE(dialog->totalTtc()->text(), money(QStringLiteral("2\u202F885")));
        QVERIFY(!dialog->banner()->isVisible());
        QCOMPARE(dialog->primaryButton()->text(), QStringLiteral("Créer et comptabiliser"));
        shoot(dialog, QStringLiteral("dialog-step2"));
        // Beyond the stock: the banner names the line, the picker warns.
        dialog->quantityEdit(1)->setText(QStringLiteral("6"));
        // 6 is more than LIV-01's stock of 5, so the line is blocked.
        QCOMPARE(dialog->banner()->text(), QStringLiteral("Impossible de créer la facture — Ligne 2 : Stock insuffisant : 5 disponible(s)"));
        QCOMPARE(dialog->picker(1)->warning(), QStringLiteral("⚠ Stock insuffisant (5 disponibles)"));
        // The quantity goes back to 1 so that the invoice can be created.
        dialog->quantityEdit(1)->setText(QStringLiteral("1"));

        // "Créer et comptabiliser" creates the invoice and opens its view; the first invoice of
        // 2026 is numbered FV-2026-0001.
        dialog->primaryButton()->click();
        auto *view = openDialog<InvoiceViewDialog>(page);
        QVERIFY(view);
        QCOMPARE(view->title(), QStringLiteral("FACTURE FV-2026-0001"));
        QCOMPARE(view->linesTable()->rowCount(), 2);
        QVERIFY(view->findChildren<QLabel *>().size() > 5);
        bool ttcShown = false;
        for (QLabel *l : view->findChildren<QLabel *>())
            ttcShown = ttcShown || l->text() == money(QStringLiteral("2\u202F885"));
        QVERIFY(ttcShown);
        shoot(view, QStringLiteral("invoice-view"));
        view->reject();

        // The service stored the invoice as SENT, with the same totals the dialog showed.
        const QJsonObject stored = call("GET", "/invoices").json["data"].toObject()["items"].toArray().first().toObject();
        QCOMPARE(stored["status"].toString(), QStringLiteral("SENT"));
        QCOMPARE(stored["amountHT"].toDouble(), 2500.0);
        QCOMPARE(stored["amountTTC"].toDouble(), 2885.0);
        // Entries are keyed by the first three digits of their account, so a later entry with the
        // same prefix replaces an earlier one.
        QMap<QString, QPair<double, double>> byAccount;
        for (const QJsonValue &v : journal())
            byAccount[v["account"].toString().left(3)] = {v["debit"].toDouble(), v["credit"].toDouble()};
        // The VTE piece debits client account 411 with the TTC, and credits sales 701 with the HT
        // and VAT 443 with the VAT.
        QCOMPARE(byAccount.value("411"), qMakePair(2885.0, 0.0));
        QCOMPARE(byAccount.value("701"), qMakePair(0.0, 2500.0));
        QCOMPARE(byAccount.value("443"), qMakePair(0.0, 385.0));
        // The list refreshes without any action from the test; it waits up to 3 s for the new row.
        QVERIFY(QTest::qWaitFor([&] { return page->table()->rowCount() == 1; }, 3000));
        // The stored status SENT reads "Envoyée" in the row's status box.
        QCOMPARE(page->rowStatus(0)->currentText(), QStringLiteral("Envoyée"));
        QCOMPARE(page->figure(0)->value(), money(QStringLiteral("2\u202F885")));
        shoot(page, QStringLiteral("page"));
    }

    // The stock fell on the service after the store read it: the draft is stored, its validation
    // refused, and the list shows a draft with the reason.
    void refusedValidationLeavesDraftOnScreen()
    {
        const QString livre = seed();
        QWidget window;
        CommercialStore store(&window);
        store.load();
        QVERIFY(loaded(store));
        // All 5 LIV-01 are taken out on the service after the store has loaded, so the dialog
        // still counts 5 while the service has none.
        QCOMPARE(call("POST", "/stock-movements", {{"articleId", livre}, {"type", "Sortie"}, {"quantite", -5}, {"date", "2026-05-01"}}).status, 201);
        auto *page = new FacturesVentesPage(&store, InvoiceTerms{}, &window);
        window.resize(1280, 820);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        page->openCreation();
        auto *dialog = openDialog<InvoiceDialog>(page);
        QVERIFY(dialog);
        // chooseKind("standard") picks the kind without clicking a card of step 1.
        dialog->chooseKind(QStringLiteral("standard"));
        dialog->clientBox()->setCurrentText(QStringLiteral("SOCAM"));
        pick(dialog, 0, QStringLiteral("LIV"));
        // The button is enabled because the store's stale stock still allows one unit.
        QVERIFY(dialog->primaryButton()->isEnabled());
        dialog->primaryButton()->click();
        auto *view = openDialog<InvoiceViewDialog>(page);
        QVERIFY(view);
        view->reject();
        // The page reports that the invoice stayed a draft; the service stored it as DRAFT, and
        // nothing reached the journal.
        QVERIFY(page->message()->text().contains(QStringLiteral("brouillon")));
        QCOMPARE(page->rowStatus(0)->currentText(), QStringLiteral("Brouillon"));
        QCOMPARE(call("GET", "/invoices").json["data"].toObject()["items"].toArray().first()["status"].toString(), QStringLiteral("DRAFT"));
        QVERIFY(journal().isEmpty());

        // The same refusal through the list's status: the row shows the stored status again.
        page->rowStatus(0)->textActivated(QStringLiteral("Payée"));
        QVERIFY(QTest::qWaitFor([&] { return page->message()->text().contains(QStringLiteral("Stock")); }, 5000));
        // The refused status goes back to the stored "Brouillon".
        QCOMPARE(page->rowStatus(0)->currentText(), QStringLiteral("Brouillon"));
        page->rowStatus(0)->textActivated(QStringLiteral("Annulée"));
        // Cancelling is accepted, and the row shows "Annulée" within 5 s.
        QVERIFY(QTest::qWaitFor([&] { return page->rowStatus(0) && page->rowStatus(0)->currentText() == QStringLiteral("Annulée"); }, 5000));
    }

    void importCreatesClientOnceAndReportsRefusedLines()
    {
        seed();
        QWidget window;
        CommercialStore store(&window);
        store.load();
        QVERIFY(loaded(store));
        auto *page = new FacturesVentesPage(&store, InvoiceTerms{}, &window);
        window.resize(1280, 820);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        page->openImport();
        auto *dialog = openDialog<InvoiceImportDialog>(page);
        QVERIFY(dialog);
        shoot(dialog, QStringLiteral("import-choice"));
        // A file name ending in .xlsx is refused before any preview, whatever its content.
        dialog->readText(QStringLiteral("factures.xlsx"), QStringLiteral("client;date;montantHT\nA;2026-05-01;10"));
        QCOMPARE(dialog->errorLabel()->text(), QStringLiteral("Format non supporté — seuls les fichiers .csv sont acceptés"));
        QVERIFY(!dialog->isPreviewing());
        QTemporaryDir dir;
        // The save dialog is replaced by a function that returns the suggested name inside the
        // temporary directory.
        dialog->setSaveFile([&](QWidget *, const QString &suggested) { return dir.filePath(suggested); });
        dialog->saveTemplate();
        QFile saved(dir.filePath(QStringLiteral("modele_import_factures.csv")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QStringList rows = QString::fromUtf8(saved.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The template has a header and two more lines, and its header names ten columns, more
        // than the import below uses.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.first(), QStringLiteral("client;commande;date;echeance;montantHT;tva;statut;modele;notes;conditionsPaiement"));
        dialog->readText(QStringLiteral("factures.csv"),
                         QStringLiteral("client;commande;date;echeance;montantHT;tva;statut\n"
                                        "Kribi SA;CMD-1;2026-05-02;;1000;19,25;Payée\n"
                                        "Kribi SA;;2026-05-03;2026-02-30;2\u00a0000;;\n"
                                        "Kribi SA;;2026-05-03;;1,000,000;;\n"));
        QVERIFY(dialog->isPreviewing());
        // The badge counts 2 valid and 1 error, while the preview still lists all 3 rows.
        QCOMPARE(dialog->badgeLabel()->text(), QStringLiteral("2 valides   1 erreur"));
        QCOMPARE(dialog->previewTable()->rowCount(), 3);
        QVERIFY(dialog->errorsList()->text().contains(QStringLiteral("Ligne 4 — Montant HT invalide (doit être > 0)")));
        QCOMPARE(dialog->importButton()->text(), QStringLiteral("Importer 2 factures"));
        shoot(dialog, QStringLiteral("import-preview"));
        dialog->importButton()->click();
        QVERIFY(QTest::qWaitFor([&] { return page->message()->hasMessage(); }, 10000));
        QVERIFY(page->message()->text().contains(QStringLiteral("2 factures importées, 1 refusée")));
        QVERIFY(page->message()->text().contains(QStringLiteral("Ligne 4 — ")));
        // Both valid rows name "Kribi SA", which the seeded company does not have; after the
        // import it must exist exactly once.
        int kribi = 0;
        for (const QJsonValue &c : call("GET", "/clients").json["data"].toArray())
            kribi += c["nom"].toString() == QStringLiteral("Kribi SA");
        QCOMPARE(kribi, 1);
        QStringList statuses;
        for (const QJsonValue &i : call("GET", "/invoices").json["data"].toObject()["items"].toArray())
            statuses << i["status"].toString() + QLatin1Char(' ') + i["dueAt"].toString().left(10);
        statuses.sort();
        // An empty status gives DRAFT and "Payée" gives PAID; the empty and the impossible due
        // dates both end up 30 days after the invoice date.
        QCOMPARE(statuses, (QStringList{"DRAFT 2026-06-02", "PAID 2026-06-01"}));
        QCOMPARE(journal().size(), 3); // the paid one posted: 411, 701, 443
        shoot(page, QStringLiteral("page-after-import"));
    }
};

QTEST_MAIN(TestInvoiceViews)
#include "test_invoice_views.moc"
