// The article catalogue and the stock view against a throw-away service: what the user sees
// (figures, alerts, statuses, filters, counts), what the dialogs store on the service, and the
// service's refusals shown where the user acted.
#include "client/accounting/views/account_picker.h"
#include "client/commercial/articles/article_dialog.h"
#include "client/commercial/articles/articles_page.h"
#include "client/commercial/articles/stock_page.h"
#include "client/commercial/commercial_store.h"
#include "client/core/api_client.h"
#include "client/core/token_holder.h"
#include "client/frame/context/period_filter.h"
#include "client/frame/kit/amount_field.h"
#include "client/frame/kit/data_table.h"
#include "client/frame/kit/date_field.h"
#include "client/frame/kit/form_field.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/rules/decimal_text.h"
#include "client/frame/kit/stat_card.h"
#include "client/frame/kit/theme.h"
#include "domain/money/money.h"
#include "service/auth/session.h"
#include "service/storage/database.h"
#include "tests/support/http_call.h"
#include "tests/support/test_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QUuid>
#include <QtTest>

using namespace veltora;
using namespace veltora::commercial;
using namespace veltora::testing;

// Drives the real client widgets against one service started for the whole run. initTestCase
// starts the service, points the ApiClient at it and sets the style and the money formatter, and
// cleanupTestCase undoes these. Each slot calls seedCompany for a new account, builds a
// CommercialStore and a page inside a shown window, and waits for the store to load. It then works
// the widgets and checks the results against what call reads from the service. Tables are read
// through their filter models, so rows are counted as they are displayed.
class TestStockViews : public QObject
{
    Q_OBJECT

private:
    // One service serves all slots. Because every slot seeds a new account, data left by an
    // earlier slot belongs to another company.
    TestService m_service;
    QNetworkAccessManager m_network;
    TestAccount m_account;

    // Always sends m_account's token, whatever TokenHolder holds, so the checks read the company
    // as its owner sees it.
    HttpResult call(const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        return jsonCall(m_network, method, m_service.baseUrl() + path, m_account.accessToken, body);
    }
    // Returns the new id, or an empty string when the creation fails. The status is not checked.
    QString seedArticle(const QString &nom, const QString &ref, const QString &categorie, double stock, double min, double vente, double achat,
                        bool active = true)
    {
        const HttpResult r = call("POST", "/stocks/articles",
                                  {{"designation", nom}, {"reference", ref}, {"categorie", categorie}, {"stockInitial", stock}, {"stockMin", min},
                                   {"prixVente", vente}, {"prixAchat", achat}, {"isActive", active}});
        return r.json.value("data").toObject()["id"].toString();
    }
    // A company with: Ciment at its minimum, Tôle inactive, and a service.
    void seedCompany()
    {
        m_account = m_service.createAccount();
        // The token also goes into the process-wide TokenHolder. The agency test later swaps it
        // for a colleague's before loading its store.
        core::TokenHolder::instance().set(m_account.accessToken);
        seedArticle("Ciment 50 kg", "CIM-50", "Produit fini", 5, 5, 1000, 600);
        seedArticle("Tôle ondulée", "TOL-3", "Matière première", 10, 2, 1000, 600, false);
        seedArticle("Pose de carrelage", "SRV-1", "Service", 0, 0, 25000, 0);
    }
    // Waits up to 10 s, processing events, for a load that has finished and is not running again.
    static bool loaded(CommercialStore &store)
    {
        return QTest::qWaitFor([&] { return store.hasLoaded() && !store.isLoading(); }, 10000);
    }
    // Reads through the filter model, so row is a displayed row, counted after filtering.
    static QString cell(kit::DataTable *t, int row, int column)
    {
        return t->filter()->index(row, column).data().toString();
    }
    // Returns the first displayed row whose cell starts with the prefix, or −1 if there is none. A
    // prefix is enough for names such as Ciment 50 kg.
    static int rowOf(kit::DataTable *t, int column, const QString &startsWith)
    {
        for (int r = 0; r < t->filter()->rowCount(); ++r)
            if (cell(t, r, column).startsWith(startsWith))
                return r;
        return -1;
    }
    // Formats with the same XAF and fr-FR rules as the formatter set in initTestCase, so the
    // expected amounts use the cards' separators.
    static QString money(qint64 cents) { return domain::formatMoney(cents, u"XAF", u"fr-FR"); }
    // Screens are saved under VELTORA_BUILD_DIR, or under the temporary directory when it is
    // unset. Nothing checks them.
    static void shoot(QWidget *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("VELTORA_BUILD_DIR", QDir::tempPath()) + QStringLiteral("/stock-screens");
        QDir().mkpath(dir);
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // Scans the account's articles for a reference and returns an empty object when none matches.
    // This lets the polls below wait for a creation or a deletion.
    QJsonObject storedArticle(const QString &reference)
    {
        for (const QJsonValue &v : call("GET", "/stocks/articles").json.value("data").toObject()["items"].toArray())
            if (v.toObject()["reference"].toString() == reference)
                return v.toObject();
        return {};
    }

    // A colleague of the current account restricted to the agency `agence` (created here).
    QString restrictedColleague(const QString &agence)
    {
        using namespace veltora::service;
        // Writes straight into the running service's database file: a new agency, a restricted
        // manager of the same company, and the membership that ties the two together.
        Connection c(m_service.databasePath());
        const QString agenceId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        c.execute("INSERT INTO agences (id, company_id, code, nom) VALUES (?, ?, ?, ?)", {agenceId, m_account.companyId, "DLA", agence});
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        c.execute("INSERT INTO users (id, email, first_name, last_name, account_type, role, modules, company_id, email_verified, is_restricted)"
                  " VALUES (?, ?, 'Paul', 'Mbarga', 'COMPANY', 'MANAGER', '[\"gestion\"]', ?, 1, 1)",
                  {id, id + "@exemple.test", m_account.companyId});
        c.execute("INSERT INTO agence_members (agence_id, user_id) VALUES (?, ?)", {agenceId, id});
        // The token is minted from the session claims read back for the new user, starting now.
        return m_service.mintToken(*sessionClaims(c, id, QDateTime::currentSecsSinceEpoch(), 900));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        // Pages reach the service through the installed ApiClient, so this must come before any
        // page is built.
        core::ApiClient::install(m_service.baseUrl());
        kit::applyStyle(*qApp);
        // Amounts in the widgets are formatted as XAF in fr-FR, the same way money builds the
        // expected values.
        kit::decimal::setMoneyFormatter([](qint64 c) { return domain::formatMoney(c, u"XAF", u"fr-FR"); });
    }
    void cleanupTestCase()
    {
        // Reverses the setup, so no formatter, token or client outlives the run.
        kit::decimal::setMoneyFormatter({});
        core::TokenHolder::instance().clear();
        core::ApiClient::uninstall();
    }

    // The catalogue: figures, the alert at the minimum, services without stock, chips and filters.
    void catalogueShowsAlertsAndFilters()
    {
        seedCompany();
        QWidget window;
        CommercialStore store(&window);
        store.load();
        auto *page = new ArticlesPage(&store, QString(), {"Siège"}, "XAF", &window);
        window.resize(1280, 800);
        page->resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(loaded(store));
        kit::DataTable *t = page->table();
        QTRY_COMPARE(t->filter()->rowCount(), 3);
        // Three articles, two of them active because Tôle is not. There is one alert: Ciment at
        // its minimum. The service never alerts, and Tôle has 10 over 2.
        QCOMPARE(page->totalCard()->value(), QStringLiteral("3"));
        QCOMPARE(page->activeCard()->value(), QStringLiteral("2"));
        QCOMPARE(page->alertCard()->value(), QStringLiteral("1"));
        // Sales price × stock: 5 × 1 000 + 10 × 1 000.
        QCOMPARE(page->valueCard()->value(), money(1500000));
        const int ciment = rowOf(t, 1, "Ciment");
        QVERIFY(ciment >= 0);
        // Column 6 is the stock, marked ⚠️ when the article alerts.
        QCOMPARE(cell(t, ciment, 6), QStringLiteral("5 ⚠️"));
        QCOMPARE(cell(t, ciment, 2), QStringLiteral("Produit fini"));
        // A service shows — instead of a stock, and also in column 5.
        QCOMPARE(cell(t, rowOf(t, 1, "Pose"), 6), QStringLiteral("—"));
        QCOMPARE(cell(t, rowOf(t, 1, "Pose"), 5), QStringLiteral("—"));
        QCOMPARE(cell(t, rowOf(t, 1, "Tôle"), 8), QStringLiteral("Inactif"));
        // Neither account is set, so the tooltip names the defaults 601 and 701.
        QCOMPARE(t->filter()->index(ciment, 7).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Compte de charge non défini — défaut 601\nCompte de produit non défini — défaut 701"));
        shoot(&window, "catalogue");

        // A chip keeps its category; a second click goes back to all.
        QPushButton *produitFini = nullptr;
        for (QPushButton *b : page->categoryChips())
            if (b->text() == QStringLiteral("Produit fini"))
                produitFini = b;
        QVERIFY(produitFini);
        // Toutes is the first chip.
        QCOMPARE(page->categoryChips().first()->text(), QStringLiteral("Toutes"));
        // The chip filters the table and the figure cards alike: one article shown, and a total of
        // one.
        produitFini->click();
        QCOMPARE(t->filter()->rowCount(), 1);
        QCOMPARE(page->totalCard()->value(), QStringLiteral("1"));
        for (QPushButton *b : page->categoryChips())
            if (b->text() == QStringLiteral("Produit fini"))
                b->click();
        QCOMPARE(t->filter()->rowCount(), 3);
        // The search ignores letter case: ONDUL finds Tôle ondulée.
        page->searchBox()->setText("ONDUL");
        QCOMPARE(t->filter()->rowCount(), 1);
        page->searchBox()->clear();
        // Index 2 of the state box keeps the inactive Tôle alone.
        page->stateBox()->setCurrentIndex(2);
        QCOMPARE(t->filter()->rowCount(), 1);
        page->stateBox()->setCurrentIndex(0);
        // Every article was created during the run, so a period in 2000 empties the table. The
        // empty state then shows, and the period filter counts 0 résultat in the singular.
        page->periodFilter()->setPeriod({"2000-01-01", "2000-12-31"});
        QCOMPARE(t->filter()->rowCount(), 0);
        QCOMPARE(t->state(), kit::DataTable::State::Empty);
        QVERIFY(page->periodFilter()->findChildren<QLabel *>().count() > 0);
        bool counted = false;
        for (QLabel *l : page->periodFilter()->findChildren<QLabel *>())
            counted = counted || l->text() == QStringLiteral("0 résultat");
        QVERIFY(counted);
        // Clearing the period brings all three articles back.
        page->periodFilter()->clear();
        QCOMPARE(t->filter()->rowCount(), 3);
    }

    // Creating, editing (category, agency, active state) and deleting go to the service.
    void articleDialogStoresOnTheService()
    {
        seedCompany();
        QWidget window;
        CommercialStore store(&window);
        store.load();
        auto *page = new ArticlesPage(&store, QString(), {"Siège", "Agence Douala — Akwa"}, "XAF", &window);
        // Replaces the confirmation box and agrees only when asked with the expected title and
        // text, so the deletion below also checks those words.
        page->setConfirm([](QWidget *, const QString &title, const QString &text) {
            return title == QStringLiteral("Supprimer cet article ?") && text == QStringLiteral("Cette action est irréversible.");
        });
        window.resize(1280, 800);
        page->resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(loaded(store));

        QPointer<ArticleDialog> dialog = page->openArticle();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Nouvel article"));
        // A new article starts in the Produit fini category, counted in pièce.
        QCOMPARE(dialog->categoryBox()->currentText(), QStringLiteral("Produit fini"));
        QCOMPARE(dialog->unitBox()->currentText(), QStringLiteral("pièce"));
        QCOMPARE(dialog->primaryButton()->text(), QStringLiteral("Créer l'article"));
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // Without a name nothing is sent.
        dialog->referenceEdit()->setText("FER-12");
        dialog->primaryButton()->click();
        QVERIFY(dialog->isVisible());
        // The error sits on the FormField that wraps the name edit, and the dialog stays open.
        QCOMPARE(qobject_cast<kit::FormField *>(dialog->nameEdit()->parentWidget())->error(), QStringLiteral("La désignation est requise."));
        dialog->nameEdit()->setText("Fer à béton 12 mm");
        dialog->categoryBox()->setCurrentText("Consommable");
        dialog->unitBox()->setCurrentText("kg");
        dialog->agencyBox()->setCurrentText("Agence Douala — Akwa");
        dialog->salesPrice()->setValue(4500);
        dialog->purchasePrice()->setValue(3000);
        // The stock is typed with a French decimal comma and is stored as 12.5.
        dialog->stock()->setText("12,5");
        dialog->stockMin()->setText("20");
        dialog->salesAccount()->setValue("701100");
        shoot(dialog, "article-dialog");
        dialog->primaryButton()->click();
        // Saving is asynchronous, so the service is polled for up to 10 s until the article
        // appears.
        QTRY_VERIFY_WITH_TIMEOUT(!storedArticle("FER-12").isEmpty(), 10000);
        QJsonObject stored = storedArticle("FER-12");
        QCOMPARE(stored["designation"].toString(), QStringLiteral("Fer à béton 12 mm"));
        QCOMPARE(stored["famille"].toObject()["nom"].toString(), QStringLiteral("Consommable"));
        QCOMPARE(stored["agence"].toObject()["nom"].toString(), QStringLiteral("Agence Douala — Akwa"));
        QCOMPARE(stored["unite"].toString(), QStringLiteral("kg"));
        QCOMPARE(stored["prixVente"].toDouble(), 4500.0);
        QCOMPARE(stored["stockActuel"].toDouble(), 12.5);
        QCOMPARE(stored["compteVente"].toString(), QStringLiteral("701100"));
        // Once the store reloads, the page follows it to four rows.
        QTRY_COMPARE(page->table()->filter()->rowCount(), 4);
        // The initial stock is a movement of the history too.
        QTRY_VERIFY(std::any_of(store.mouvementsStock().begin(), store.mouvementsStock().end(),
                                [](const QJsonObject &m) { return m["reference"].toString() == QStringLiteral("Stock initial")
                                                                  && m["quantite"].toDouble() == 12.5; }));

        const QString id = stored["id"].toString();
        // Reopened for editing, the stored 12.5 shows again as 12,5.
        dialog = page->openArticle(id);
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Modifier l'article"));
        QCOMPARE(dialog->stock()->text(), QStringLiteral("12,5"));
        dialog->categoryBox()->setCurrentText("Équipement");
        dialog->agencyBox()->setCurrentText("Siège");
        dialog->activeBox()->setChecked(false);
        dialog->primaryButton()->click();
        // The poll waits on the active flag, since that was the last change made.
        QTRY_VERIFY_WITH_TIMEOUT(!storedArticle("FER-12")["isActive"].toBool(), 10000);
        stored = storedArticle("FER-12");
        QCOMPARE(stored["famille"].toObject()["nom"].toString(), QStringLiteral("Équipement"));
        QCOMPARE(stored["agence"].toObject()["nom"].toString(), QStringLiteral("Siège"));
        // Editing the other fields leaves the level unchanged.
        QCOMPARE(stored["stockActuel"].toDouble(), 12.5);

        // The deletion goes through the confirmation set above, after which the service and the
        // table both lose the article.
        page->deleteArticle(id);
        QTRY_VERIFY_WITH_TIMEOUT(storedArticle("FER-12").isEmpty(), 10000);
        QTRY_COMPARE(page->table()->filter()->rowCount(), 3);
    }

    void categoryDialogRefusesADuplicate()
    {
        seedCompany();
        QWidget window;
        CommercialStore store(&window);
        store.load();
        auto *page = new ArticlesPage(&store, QString(), {"Siège"}, "XAF", &window);
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(loaded(store));
        kit::ModalDialog *dialog = page->openCategory();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        auto *name = dialog->findChild<QLineEdit *>("categoryName");
        QCOMPARE(name->placeholderText(), QStringLiteral("Ex : Pièces détachées"));
        // The save button stays off while the name is empty or already taken, and the preview
        // stays hidden.
        QVERIFY(!dialog->primaryButton()->isEnabled());
        // The name is compared without letter case against Produit fini, so it is refused.
        name->setText("produit fini");
        QCOMPARE(qobject_cast<kit::FormField *>(name->parentWidget())->error(), QStringLiteral("Cette catégorie existe déjà."));
        QVERIFY(!dialog->primaryButton()->isEnabled());
        QVERIFY(!dialog->findChild<QWidget *>("categoryPreview")->isVisible());
        // Spaces around a new name are ignored.
        name->setText("  Pièces détachées ");
        QVERIFY(dialog->primaryButton()->isEnabled());
        QVERIFY(dialog->findChild<QWidget *>("categoryPreview")->isVisible());
        shoot(dialog, "category-dialog");
        dialog->primaryButton()->click();
        // The store gets the new category, and the service stores it trimmed at the end of its
        // list.
        QTRY_VERIFY_WITH_TIMEOUT(store.categoriesArticles().contains("Pièces détachées"), 10000);
        QCOMPARE(call("GET", "/article-categories").json.value("data").toArray().last().toString(), QStringLiteral("Pièces détachées"));
        // Seven chips: Toutes, the five categories a new company starts with, and the new one.
        QTRY_COMPARE(page->categoryChips().size(), 7);
    }

    // Levels: services left out, 5 at minimum 5 is "OK"; movements: the sign rules and the
    // service's refusal shown in the dialog; the movements tab with its filters.
    void stockLevelsAndMovements()
    {
        seedCompany();
        QWidget window;
        CommercialStore store(&window);
        store.load();
        auto *page = new StockPage(&store, QString(), {"Siège"}, &window);
        window.resize(1280, 800);
        page->resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(loaded(store));
        kit::DataTable *levels = page->levels();
        // Two levels, Ciment and the inactive Tôle. The service is left out.
        QTRY_COMPARE(levels->filter()->rowCount(), 2);
        QCOMPARE(page->countLabel()->text(), QStringLiteral("2 articles"));
        QCOMPARE(page->stockableCard()->value(), QStringLiteral("2"));
        QCOMPARE(page->ruptureCard()->value(), QStringLiteral("0"));
        // Purchase price × stock: 5 × 600 + 10 × 600.
        QCOMPARE(page->valueCard()->value(), money(900000));
        // Two movements this month, the initial stocks of Ciment and Tôle seeded during the run.
        // The service, with no stock, has none.
        QCOMPARE(page->monthCard()->value(), QStringLiteral("2"));
        const int ciment = rowOf(levels, 0, "Ciment");
        QCOMPARE(cell(levels, ciment, 5), QStringLiteral("OK"));
        // Ciment's value at purchase price is 5 × 600 = 3 000, which is 300 000 in cents.
        QCOMPARE(cell(levels, ciment, 6), money(300000));
        QVERIFY(rowOf(levels, 0, "Pose") < 0);
        shoot(&window, "stock-levels");

        QPointer<MovementDialog> dialog = page->openMovement();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // Only active articles that are not services.
        QCOMPARE(dialog->articleBox()->count(), 1);
        // Articles are offered as reference — name.
        QCOMPARE(dialog->articleBox()->currentText(), QStringLiteral("CIM-50 — Ciment 50 kg"));
        // The default Ajustement takes either sign, and its label says so. The Entrée label does
        // not.
        QCOMPARE(dialog->typeBox()->currentText(), QStringLiteral("Ajustement"));
        QCOMPARE(dialog->quantityField()->label(), QStringLiteral("Quantité (+ ou −)"));
        dialog->typeBox()->setCurrentText("Entrée");
        QCOMPARE(dialog->quantityField()->label(), QStringLiteral("Quantité"));
        dialog->quantity()->setValue(-3);
        dialog->primaryButton()->click();
        // A negative entry is refused, the text is shown under the quantity, and the dialog stays
        // open.
        QCOMPARE(dialog->quantityField()->error(),
                 QStringLiteral("Une entrée ne peut pas diminuer le stock : saisissez une sortie ou un ajustement."));
        QVERIFY(dialog->isVisible());
        dialog->typeBox()->setCurrentText("Sortie");
        // A Sortie typed as 3 is stored as −3, and the reference is trimmed to BL-0042.
        dialog->quantity()->setValue(3);
        dialog->reference()->setText("  BL-0042 ");
        dialog->primaryButton()->click();
        // On success the dialog may close or be deleted, so the pointer is checked before it is
        // used. On failure, its message is printed.
        QTRY_VERIFY2_WITH_TIMEOUT(!dialog || !dialog->isVisible(), qPrintable(dialog ? dialog->message()->text() : QString()), 10000);
        // 5 − 3 = 2, which is below the minimum of 5: Stock bas. The rupture card then counts one
        // article under the threshold.
        QTRY_COMPARE(cell(levels, rowOf(levels, 0, "Ciment"), 5), QStringLiteral("Stock bas"));
        QCOMPARE(cell(levels, rowOf(levels, 0, "Ciment"), 2), QStringLiteral("2"));
        QCOMPARE(page->ruptureCard()->subLine(), QStringLiteral("1 sous le seuil"));
        const QJsonArray moves = call("GET", "/stock-movements").json.value("data").toObject()["items"].toArray();
        // The newest movement comes first.
        QCOMPARE(moves.first().toObject()["quantite"].toDouble(), -3.0);
        QCOMPARE(moves.first().toObject()["reference"].toString(), QStringLiteral("BL-0042"));

        // More than what is left: the service's words in the dialog, nothing stored.
        dialog = page->openMovement();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        dialog->typeBox()->setCurrentText("Sortie");
        dialog->quantity()->setValue(10);
        dialog->primaryButton()->click();
        // Asking for 10 when 2 are left brings back the service's text, prefixed with ⚠, which
        // stays in the dialog.
        QTRY_COMPARE_WITH_TIMEOUT(dialog->message()->text(), QStringLiteral("⚠ Stock insuffisant : 2 disponible(s)"), 10000);
        shoot(dialog, "movement-refused");
        QCOMPARE(call("GET", "/stocks/articles/" + store.articles().last()["id"].toString()).status, 200);
        dialog->reject();

        // The movements tab; changing tab clears the search.
        page->searchBox()->setText("ciment");
        page->tabs()->setCurrentIndex(1);
        // Changing tab clears the search typed on the levels and gives the movements tab its own
        // placeholder.
        QVERIFY(page->searchBox()->text().isEmpty());
        QCOMPARE(page->searchBox()->placeholderText(), QStringLiteral("Article, référence…"));
        kit::DataTable *list = page->movements();
        // Three movements, newest first: the Sortie of −3, then Tôle's initial +10, then Ciment's
        // initial +5.
        QTRY_COMPARE(list->filter()->rowCount(), 3);
        QCOMPARE(page->countLabel()->text(), QStringLiteral("3 mouvements"));
        // A Sortie is shown with an ↑ arrow, and its quantity with the minus sign.
        QCOMPARE(cell(list, 0, 2), QStringLiteral("↑ Sortie"));
        QCOMPARE(cell(list, 0, 3), QStringLiteral("−3"));
        QCOMPARE(cell(list, 1, 3), QStringLiteral("+10"));
        QCOMPARE(cell(list, 0, 6), QStringLiteral("—"));
        page->typeBox()->setCurrentIndex(1);
        QCOMPARE(list->filter()->rowCount(), 2);
        page->typeBox()->setCurrentIndex(0);
        // The search ignores letter case on the reference.
        page->searchBox()->setText("bl-0042");
        QCOMPARE(list->filter()->rowCount(), 1);
        QCOMPARE(page->countLabel()->text(), QStringLiteral("1 mouvement"));
        shoot(&window, "stock-movements");
    }

    // An agency user sees its agency's articles and movements, and its movements stay there.
    void agencyUserSeesItsAgency()
    {
        seedCompany();
        const QString agence = QStringLiteral("Agence Douala — Akwa");
        // An article holding 40 in the agency. The one-row check below shows that the agency user
        // does not see the seeded articles.
        call("POST", "/stocks/articles", {{"designation", "Fer à béton 12 mm"}, {"reference", "FER-12"}, {"categorie", "Matière première"},
                                          {"stockInitial", 40}, {"stockMin", 10}, {"prixAchat", 3000}, {"agence", agence}});
        // The store below is loaded with the restricted colleague's token.
        const QString colleague = restrictedColleague(agence);
        core::TokenHolder::instance().set(colleague);
        QWidget window;
        CommercialStore store(&window);
        store.load();
        // The page is given the agency as the user's own.
        auto *page = new StockPage(&store, agence, {"Siège", agence}, &window);
        window.resize(1280, 800);
        page->resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(loaded(store));
        QTRY_COMPARE(page->levels()->filter()->rowCount(), 1);
        QCOMPARE(cell(page->levels(), 0, 7), agence);
        bool subtitled = false;
        for (QLabel *l : page->findChildren<QLabel *>())
            subtitled = subtitled || l->text() == QStringLiteral("Niveaux d'inventaire et mouvements de stock · ") + agence;
        QVERIFY(subtitled);
        QPointer<MovementDialog> dialog = page->openMovement();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // The agency is fixed to the user's own and cannot be changed.
        QCOMPARE(dialog->agencyBox()->currentText(), agence);
        QVERIFY(!dialog->agencyBox()->isEnabled());
        dialog->typeBox()->setCurrentText("Entrée");
        dialog->quantity()->setValue(5);
        dialog->primaryButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog || !dialog->isVisible(), 10000);
        // 40 + 5 = 45.
        QTRY_COMPARE(cell(page->levels(), 0, 2), QStringLiteral("45"));
        // Switches back to the owner's token, although call already uses it.
        core::TokenHolder::instance().set(m_account.accessToken);
        const QJsonArray moves = call("GET", "/stock-movements").json.value("data").toObject()["items"].toArray();
        QCOMPARE(moves.first().toObject()["agence"].toString(), agence);
        // A movement typed without a reference is stored as Saisie manuelle.
        QCOMPARE(moves.first().toObject()["reference"].toString(), QStringLiteral("Saisie manuelle"));

        // The catalogue reuses the already loaded store, so its single row shows at once, and its
        // article dialog also fixes the agency.
        auto *catalogue = new ArticlesPage(&store, agence, {"Siège", agence}, "XAF", &window);
        catalogue->resize(1280, 800);
        QCOMPARE(catalogue->table()->filter()->rowCount(), 1);
        QPointer<ArticleDialog> article = catalogue->openArticle();
        QCOMPARE(article->agencyBox()->currentText(), agence);
        QVERIFY(!article->agencyBox()->isEnabled());
        article->reject();
    }
};

QTEST_MAIN(TestStockViews)
#include "test_stock_views.moc"
