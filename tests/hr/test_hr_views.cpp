// The register, the HR dashboard and the org chart against a throw-away service: what the user
// sees, what the service stored, failures where the user acted, and the exported SVG.
#include "client/core/api_client.h"
#include "client/core/token_holder.h"
#include "client/frame/kit/date_field.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/page_header.h"
#include "client/frame/kit/stat_card.h"
#include "client/frame/kit/theme.h"
#include "client/hr/employee_form_dialog.h"
#include "client/hr/employes_page.h"
#include "client/hr/hr_dashboard.h"
#include "client/hr/hr_store.h"
#include "client/hr/organigramme_page.h"
#include "tests/domain/hr_sample.h"
#include "tests/support/http_call.h"
#include "tests/support/test_service.h"

#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace veltora;
using namespace veltora::hr;
using namespace veltora::domain::hr;
using namespace veltora::testing;

// Each slot seeds its own account on a shared throw-away service, builds a view over an HrStore,
// and compares what the view shows with what call() reads back from the service.
class TestHrViews : public QObject
{
    Q_OBJECT

private:
    TestService m_service;
    QNetworkAccessManager m_network;
    TestAccount m_account;
    QHash<QString, QString> m_ids; // reference id → service id

    // Sends one JSON request to the service as m_account.
    HttpResult call(const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        return jsonCall(m_network, method, m_service.baseUrl() + path, m_account.accessToken, body);
    }
    // A fresh company holding the reference staff (created in list order, managers mapped).
    void seed(bool withStaff = true)
    {
        m_account = m_service.createAccount();
        core::TokenHolder::instance().set(m_account.accessToken);
        // The id map belongs to the old account, so it is emptied before seeding.
        m_ids.clear();
        if (!withStaff)
            return;
        for (QJsonObject o : sampleStaffJson()) {
            // The reference id is taken out of the body and kept only as the map key.
            const QString ref = o.take("id").toString();
            // Keep the reference people's state on any day the test runs: the developer's
            // fixed-term contract still running, the intern gone.
            if (ref == QLatin1String("hr-5"))
                o["endDate"] = QDate::currentDate().addDays(15).toString(Qt::ISODate);
            if (ref == QLatin1String("hr-6"))
                o["endDate"] = QDate::currentDate().addDays(-30).toString(Qt::ISODate);
            // A manager's reference becomes the service id of someone created earlier; an unknown
            // reference maps to an empty string.
            if (!o.value("managerId").isNull())
                o["managerId"] = m_ids.value(o.value("managerId").toString());
            const HttpResult r = call("POST", "/employees", o);
            QVERIFY2(r.status == 201, r.body.constData());
            // Recorded so that later people, and the tests, can name this person by reference.
            m_ids.insert(ref, r.json.value("data")["id"].toString());
        }
    }
    static QString screens()
    {
        // PNGs go to hr-screens under VELTORA_BUILD_DIR, or under the system temp folder; the
        // folder is created on each call.
        const QString dir = qEnvironmentVariable("VELTORA_BUILD_DIR", QDir::tempPath()) + QStringLiteral("/hr-screens");
        QDir().mkpath(dir);
        return dir;
    }
    static void shoot(QWidget *w, const QString &name)
    {
        w->grab().save(screens() + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // hasLoaded alone stays true while a reload runs, so both flags are checked; returns false
    // after 20 s.
    static bool loaded(HrStore &store)
    {
        return QTest::qWaitFor([&] { return store.hasLoaded() && !store.isLoading(); }, 20'000);
    }
    // Reads a cell as text. It uses the item's text if there is one. Otherwise, in a cell widget,
    // it takes the text of a button named "status", or failing that all label texts joined by
    // spaces, so a name cell reads as initials then name. A cell holding nothing gives an empty
    // string.
    static QString cell(QTableWidget *t, int row, int column)
    {
        if (QTableWidgetItem *item = t->item(row, column))
            return item->text();
        if (QWidget *w = t->cellWidget(row, column)) {
            if (auto *b = w->findChild<QPushButton *>("status"))
                return b->text();
            QStringList texts;
            for (QLabel *l : w->findChildren<QLabel *>())
                texts << l->text();
            return texts.join(QLatin1Char(' '));
        }
        return {};
    }
    // Returns the first row whose first column contains the name, or -1.
    static int rowOf(QTableWidget *t, const QString &name)
    {
        for (int r = 0; r < t->rowCount(); ++r)
            if (cell(t, r, 0).contains(name))
                return r;
        return -1;
    }

private slots:
    void initTestCase()
    {
        // Same set-up as the other view tests: the installed client points the views at the
        // service, notices last a minute, and the program style is applied.
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        core::ApiClient::install(m_service.baseUrl());
        kit::TimedNotice::setDefaultDurationMs(60'000);
        kit::applyStyle(*qApp);
    }
    void cleanupTestCase()
    {
        core::TokenHolder::instance().clear();
        core::ApiClient::uninstall();
    }

    void registerListsSearchesAndShowsEmptyStates()
    {
        // An empty company first; the inner block destroys that window and store before reseeding.
        seed(false);
        {
            QWidget window;
            HrStore store(&window);
            auto *page = new EmployesPage(&store, &window);
            window.resize(1200, 700);
            page->resize(1200, 700);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY(loaded(store));
            // With no staff, the table holds one row carrying the empty text.
            QCOMPARE(cell(page->table(), 0, 0), QStringLiteral("Aucun employé"));
            QCOMPARE(page->header()->findChild<QLabel *>(QString(), Qt::FindChildrenRecursively) != nullptr, true);
        }
        seed();
        QWidget window;
        HrStore store(&window);
        auto *page = new EmployesPage(&store, &window);
        page->resize(1300, 760);
        window.resize(1300, 760);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(loaded(store));
        QTableWidget *t = page->table();
        // All eight reference people are listed. Seven are active, because the intern's end date
        // was set 30 days in the past.
        QCOMPARE(t->rowCount(), 8);
        QVERIFY(t->isVisible());
        QVERIFY(window.findChildren<QLabel *>().size() > 0);
        bool subtitleShown = false;
        for (QLabel *l : page->header()->findChildren<QLabel *>())
            subtitleShown |= l->isVisible() && l->text() == QStringLiteral("7 actifs sur 8");
        QVERIFY(subtitleShown);
        const int intern = rowOf(t, QStringLiteral("Estelle Ngono"));
        // The intern's row: contract Stage, date as dd/MM/yyyy, salary grouped with U+202F and
        // followed by FCFA, status Inactif.
        QCOMPARE(cell(t, intern, 2), QStringLiteral("Stage"));
        QCOMPARE(cell(t, intern, 3), QStringLiteral("15/01/2026"));
        QCOMPARE(cell(t, intern, 4), QStringLiteral("120\u202F000 FCFA"));
        QCOMPARE(cell(t, intern, 5), QStringLiteral("Inactif"));
        const int dev = rowOf(t, QStringLiteral("Ibrahim Moussa"));
        // The developer's fixed-term contract ends in 15 days, so the status is still Actif; the
        // name cell starts with the initials.
        QCOMPARE(cell(t, dev, 2), QStringLiteral("CDD"));
        QCOMPARE(cell(t, dev, 5), QStringLiteral("Actif"));
        QVERIFY(cell(t, dev, 0).startsWith(QStringLiteral("IM")));
        shoot(&window, QStringLiteral("employes"));

        // The search ignores case. A search with no match shows a single "Aucun résultat" row, and
        // clearing it brings back all eight.
        QTest::keyClicks(page->searchField(), QStringLiteral("CLARISSE"));
        QCOMPARE(t->rowCount(), 1);
        QVERIFY(cell(t, 0, 0).contains(QStringLiteral("Clarisse Mbida")));
        page->searchField()->setText(QStringLiteral("personne"));
        QCOMPARE(cell(t, 0, 0), QStringLiteral("Aucun résultat"));
        page->searchField()->clear();
        QCOMPARE(t->rowCount(), 8);
    }

    void formCreatesEditsAndClears()
    {
        seed(false);
        QWidget window;
        HrStore store(&window);
        auto *page = new EmployesPage(&store, &window);
        window.resize(1200, 760);
        page->resize(1200, 760);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(loaded(store));

        // The dialog opens as a child of the window, with submit disabled until the required
        // fields hold valid values.
        QTest::mouseClick(page->newButton(), Qt::LeftButton);
        auto *form = window.findChild<EmployeeFormDialog *>();
        QVERIFY(form);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QCOMPARE(form->title(), QStringLiteral("Nouvel employé"));
        QCOMPARE(form->submitButton()->text(), QStringLiteral("+ Créer l'employé"));
        QVERIFY(!form->submitButton()->isEnabled());
        // Spaces around the first name are trimmed before storing.
        QTest::keyClicks(form->field("firstName"), QStringLiteral("  Awa "));
        QTest::keyClicks(form->field("lastName"), QStringLiteral("Diallo"));
        form->startField()->setIsoValue(QStringLiteral("2025-02-01"));
        // Zero, negative and non-numeric salaries each keep submit disabled; 450000 enables it.
        for (const char *gross : {"0", "-5000", "beaucoup"}) {
            form->field("grossSalary")->setText(QString::fromLatin1(gross));
            QVERIFY2(!form->submitButton()->isEnabled(), gross);
        }
        form->field("grossSalary")->setText(QStringLiteral("450000"));
        QVERIFY(form->submitButton()->isEnabled());
        // An email made only of spaces is stored as null.
        QTest::keyClicks(form->field("email"), QStringLiteral("   "));
        QVERIFY(!form->bankBlock()->isVisible());
        // Bank transfer shows the bank block and hides the mobile one.
        form->methodBox()->setCurrentIndex(form->methodBox()->findData("BANK_TRANSFER"));
        QVERIFY(form->bankBlock()->isVisible());
        QVERIFY(!form->mobileBlock()->isVisible());
        QTest::keyClicks(form->field("bankName"), QStringLiteral("Afriland First Bank"));
        shoot(form, QStringLiteral("employe-form"));
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        // The dialog closes after a successful save, and the page notice confirms it.
        QVERIFY(QTest::qWaitFor([&] { return !window.findChild<EmployeeFormDialog *>(); }, 20'000));
        QCOMPARE(page->notice()->text(), QStringLiteral("✓ Employé créé"));
        QVERIFY(page->notice()->isVisible());
        QCOMPARE(page->table()->rowCount(), 1);

        QJsonArray items = call("GET", "/employees").json.value("data")["items"].toArray();
        QCOMPARE(items.size(), 1);
        const QJsonObject stored = items[0].toObject();
        QCOMPARE(stored["firstName"].toString(), QStringLiteral("Awa"));
        QVERIFY(stored["email"].isNull());
        QCOMPARE(stored["bankName"].toString(), QStringLiteral("Afriland First Bank"));
        QCOMPARE(stored["paymentMethod"].toString(), QStringLiteral("BANK_TRANSFER"));
        const QString id = stored["id"].toString();

        // Edit: emptying the bank name really clears it.
        form = page->openForm(id);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QCOMPARE(form->title(), QStringLiteral("Modifier Awa Diallo"));
        QCOMPARE(form->field("grossSalary")->text(), QStringLiteral("450000"));
        QCOMPARE(form->submitButton()->text(), QStringLiteral("Mettre à jour"));
        form->field("bankName")->clear();
        // Index 0 of the method box means no method; saving stores null for both the method and
        // the emptied bank name.
        form->methodBox()->setCurrentIndex(0);
        QVERIFY(!form->bankBlock()->isVisible()); // nothing left that asks for it
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !window.findChild<EmployeeFormDialog *>(); }, 20'000));
        QCOMPARE(page->notice()->text(), QStringLiteral("✓ Employé mis à jour"));
        const QJsonObject after = call("GET", "/employees/" + id).json.value("data").toObject();
        QVERIFY(after["bankName"].isNull());
        QVERIFY(after["paymentMethod"].isNull());

        // A refused change keeps the dialog open with the service's text; typing clears it.
        form = page->openForm(id);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // The employee is deleted while the form is open, and the old notice is cleared, so the
        // refusal can show only in the dialog.
        QCOMPARE(call("DELETE", "/employees/" + id).status, 200);
        page->notice()->clear();
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return form->message()->hasMessage(); }, 20'000));
        QCOMPARE(form->message()->text(), QStringLiteral("⚠️ Employé introuvable."));
        QVERIFY(form->isVisible());
        QVERIFY(page->notice()->text().isEmpty());
        // Any typing clears the service's message.
        QTest::keyClicks(form->field("phone"), QStringLiteral("6"));
        QVERIFY(!form->message()->hasMessage());
        // reject closes the dialog without saving.
        form->reject();
    }

    void toggleAndDeleteFromTheTable()
    {
        seed();
        QWidget window;
        HrStore store(&window);
        auto *page = new EmployesPage(&store, &window);
        window.resize(1300, 760);
        page->resize(1300, 760);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(loaded(store));
        QTableWidget *t = page->table();
        int row = rowOf(t, QStringLiteral("Blaise Kouam"));
        // The status and delete controls are buttons named "status" and "delete", in columns 5 and
        // 6.
        auto *status = t->cellWidget(row, 5)->findChild<QPushButton *>("status");
        QCOMPARE(status->toolTip(), QStringLiteral("Désactiver"));
        // Deactivating updates the row, the service's active count (7 → 6) and the subtitle.
        QTest::mouseClick(status, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return cell(t, rowOf(t, QStringLiteral("Blaise Kouam")), 5) == QStringLiteral("Inactif"); }, 20'000));
        QCOMPARE(call("GET", "/employees/stats").json.value("data")["active"]["count"].toInt(), 6);
        bool subtitle = false;
        for (QLabel *l : page->header()->findChildren<QLabel *>())
            subtitle |= l->text() == QStringLiteral("6 actifs sur 8");
        QVERIFY(subtitle);

        // A failed toggle says so where the user acted and changes nothing.
        QCOMPARE(call("DELETE", "/employees/" + m_ids["hr-8"]).status, 200);
        row = rowOf(t, QStringLiteral("Solange Atangana"));
        QTest::mouseClick(t->cellWidget(row, 5)->findChild<QPushButton *>("status"), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return page->failure()->hasMessage(); }, 20'000));
        QCOMPARE(page->failure()->text(), QStringLiteral("⚠ Employé introuvable."));
        QVERIFY(page->failure()->isVisible());
        QCOMPARE(cell(t, rowOf(t, QStringLiteral("Solange Atangana")), 5), QStringLiteral("Actif"));

        QString asked;
        // The confirmation prompt is replaced; answering false cancels, so no row goes.
        page->setConfirm([&](QWidget *, const QString &q) {
            asked = q;
            return false;
        });
        row = rowOf(t, QStringLiteral("Nadège Fouda"));
        QTest::mouseClick(t->cellWidget(row, 6)->findChild<QPushButton *>("delete"), Qt::LeftButton);
        QCOMPARE(asked, QStringLiteral("Supprimer l'employé Nadège Fouda ?"));
        QCOMPARE(t->rowCount(), 8);
        // Accepting the prompt deletes: the notice confirms it, the row disappears and the service
        // answers 404 for hr-4.
        page->setConfirm([](QWidget *, const QString &) { return true; });
        QTest::mouseClick(t->cellWidget(rowOf(t, QStringLiteral("Nadège Fouda")), 6)->findChild<QPushButton *>("delete"), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return page->notice()->text() == QStringLiteral("✓ Employé supprimé"); }, 20'000));
        QCOMPARE(rowOf(t, QStringLiteral("Nadège Fouda")), -1);
        QCOMPARE(call("GET", "/employees/" + m_ids["hr-4"]).status, 404);
        // Deleting someone already gone: the failure shows, nothing else moves.
        QTest::mouseClick(t->cellWidget(rowOf(t, QStringLiteral("Solange Atangana")), 6)->findChild<QPushButton *>("delete"), Qt::LeftButton);
        // The same failure text as for the toggle appears, and the row is kept.
        QVERIFY(QTest::qWaitFor([&] { return page->failure()->text() == QStringLiteral("⚠ Employé introuvable."); }, 20'000));
        QVERIFY(rowOf(t, QStringLiteral("Solange Atangana")) >= 0);
        shoot(&window, QStringLiteral("employes-after-toggle"));
    }

    void dashboardFigures()
    {
        seed();
        // Creates a paid-leave (CP) request for a reference person and approves it only when asked
        // for APPROVED; otherwise it stays pending.
        const auto leave = [&](const char *ref, const QString &start, const QString &end, const char *status) {
            QJsonObject body{{"employeeId", m_ids[ref]}, {"type", "CP"}, {"startDate", start}, {"endDate", end}};
            const QString id = call("POST", "/leaves", body).json.value("data")["id"].toString();
            if (QByteArray(status) == "APPROVED")
                call("PATCH", "/leaves/" + id + "/review", {{"status", "APPROVED"}});
        };
        const QDate today = QDate::currentDate();
        const QDate first(today.year(), today.month(), 1);
        // Three leaves: one approved this month for hr-2, one approved two months back for hr-3,
        // and one pending for hr-4.
        leave("hr-2", first.toString(Qt::ISODate), first.addDays(2).toString(Qt::ISODate), "APPROVED");  // 3 days
        leave("hr-3", first.addMonths(-2).toString(Qt::ISODate), first.addMonths(-2).addDays(4).toString(Qt::ISODate), "APPROVED");
        leave("hr-4", first.addDays(5).toString(Qt::ISODate), first.addDays(6).toString(Qt::ISODate), "PENDING");

        QWidget window;
        HrStore store(&window);
        auto *page = new HRDashboard(&store, &window);
        window.resize(1200, 600);
        page->resize(1200, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(loaded(store));
        // Card 0 counts the seven active people; card 1 sums their gross salaries.
        QCOMPARE(page->card(0)->value(), QStringLiteral("7"));
        // Payroll of the same seven people (the intern has left).
        QCOMPARE(page->card(1)->value(), QStringLiteral("7\u202F260\u202F000 FCFA"));
        QCOMPARE(page->card(2)->value(), QStringLiteral("1"));
        QCOMPARE(page->card(3)->value(), QStringLiteral("3"));
        QVERIFY(page->bar()->isVisible());
        QVERIFY(!page->emptyText()->isVisible());
        // The bar has four parts, over 8 people in all: 5 full-time and 3 on other contracts.
        QCOMPARE(page->bar()->parts().size(), 4);
        QCOMPARE(page->totals()[0]->text(), QStringLiteral("Total effectif : 8"));
        QCOMPARE(page->totals()[1]->text(), QStringLiteral("Temps plein : 5"));
        QCOMPARE(page->totals()[2]->text(), QStringLiteral("Autres contrats : 3"));
        QStringList legend;
        // Only visible legend labels count.
        for (QLabel *l : page->legend()->findChildren<QLabel *>())
            if (l->isVisible())
                legend << l->text();
        QVERIFY(legend.join('|').contains(QStringLiteral("Contractuel")));
        QVERIFY(legend.join('|').contains(QStringLiteral("Stagiaire")));
        shoot(&window, QStringLiteral("hr-dashboard"));

        // A new account with no staff, whose token is now the one in use, so the second store
        // loads nothing and the empty text replaces the bar.
        seed(false);
        HrStore empty(&window);
        auto *none = new HRDashboard(&empty, &window);
        none->resize(1200, 600);
        none->show();
        QVERIFY(loaded(empty));
        QVERIFY(none->emptyText()->isVisible());
        QVERIFY(!none->bar()->isVisible());
        QCOMPARE(none->emptyText()->text(), QStringLiteral("Aucune donnée de répartition disponible"));
    }

    void orgChartEditsAndExports()
    {
        seed();
        QWidget window;
        HrStore store(&window);
        auto *page = new OrganigrammeHRPage(&store, &window);
        window.resize(1440, 860);
        page->resize(1440, 860);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(loaded(store));
        // The org chart subtitle counts all eight people.
        bool subtitle = false;
        for (QLabel *l : page->header()->findChildren<QLabel *>())
            subtitle |= l->isVisible() && l->text() == QStringLiteral("8 collaborateurs");
        QVERIFY(subtitle);
        QStringList chips;
        for (QLabel *l : page->chips()->findChildren<QLabel *>())
            if (l->isVisible())
                chips << l->text();
        // One chip per department with its head count, in this order.
        QCOMPARE(chips, (QStringList{"Direction (1)", "Commercial (2)", "Finance (2)", "Informatique (1)", "Administration (2)"}));
        // The layout fixes card positions; hr-3's card starts at (496, 224).
        QCOMPARE(page->canvas()->cardRect(m_ids["hr-3"]).topLeft(), QPoint(496, 224));
        QVERIFY(!page->emptyText()->isVisible());
        QVERIFY(!page->editChip()->isVisible());
        shoot(&window, QStringLiteral("organigramme"));

        // A click outside edit mode does nothing.
        QTest::mouseClick(page->canvas(), Qt::LeftButton, {}, page->canvas()->cardRect(m_ids["hr-3"]).center());
        QVERIFY(!page->editor()->isVisible());
        // Edit mode relabels the button and shows the edit chip; after that, a click on a card
        // opens the editor.
        QTest::mouseClick(page->editButton(), Qt::LeftButton);
        QCOMPARE(page->editButton()->text(), QStringLiteral("Terminer l'édition"));
        QVERIFY(page->editChip()->isVisible());
        QTest::mouseClick(page->canvas(), Qt::LeftButton, {}, page->canvas()->cardRect(m_ids["hr-3"]).center());
        OrgChartEditor *ed = page->editor();
        QVERIFY(ed->isVisible());
        QStringList managers;
        for (int i = 0; i < ed->managerBox()->count(); ++i)
            managers << ed->managerBox()->itemText(i);
        // The manager list starts with "no manager" and leaves out hr-3 and its three
        // subordinates.
        QCOMPARE(managers, (QStringList{"— Aucun (racine de l'arbre)", "Samuel Eyenga — Directeur Général",
                                        "Clarisse Mbida — Directrice Commerciale", "Nadège Fouda — Assistante Commerciale",
                                        "Ibrahim Moussa — Développeur Web"}));
        QCOMPARE(ed->cycleNote()->text(), QStringLiteral("Ses 3 subordonnés sont exclus pour éviter les cycles."));
        QVERIFY(ed->cycleNote()->isVisible());
        QCOMPARE(ed->typeBox()->currentText(), QStringLiteral("CDI — Temps plein"));
        // Save stays disabled until something changes.
        QVERIFY(!ed->saveButton()->isEnabled());
        shoot(&window, QStringLiteral("organigramme-edit"));
        // A department typed by hand, and no manager: a new root.
        QTest::mouseClick(ed->departmentSwitch(), Qt::LeftButton);
        // The switch replaces the department choice with an empty text field.
        QVERIFY(ed->departmentField()->isVisible());
        QVERIFY(ed->departmentField()->text().isEmpty());
        QCOMPARE(ed->departmentField()->placeholderText(), QStringLiteral("Nom du département"));
        QTest::keyClicks(ed->departmentField(), QStringLiteral("Logistique"));
        ed->managerBox()->setCurrentIndex(0);
        QVERIFY(ed->saveButton()->isEnabled());
        QTest::mouseClick(ed->saveButton(), Qt::LeftButton);
        // The editor closes after saving. The service then holds no manager and the new
        // department, the card moves up to top 48, and a Logistique chip appears.
        QVERIFY(QTest::qWaitFor([&] { return !ed->isVisible(); }, 20'000));
        const QJsonObject stored = call("GET", "/employees/" + m_ids["hr-3"]).json.value("data").toObject();
        QVERIFY(stored["managerId"].isNull());
        QCOMPARE(stored["departement"].toString(), QStringLiteral("Logistique"));
        QCOMPARE(page->canvas()->cardRect(m_ids["hr-3"]).top(), 48);
        chips.clear();
        for (QLabel *l : page->chips()->findChildren<QLabel *>())
            chips << l->text();
        QVERIFY(chips.contains(QStringLiteral("Logistique (1)")));

        // The cycle the list never offers is refused by the service too.
        QCOMPARE(call("PATCH", "/employees/" + m_ids["hr-3"], {{"managerId", m_ids["hr-7"]}}).status, 409);

        QTemporaryDir dir;
        QString suggested;
        // The save-file prompt is replaced: it records the suggested name and answers with a path
        // in a temporary folder.
        page->setAskPath([&](QWidget *, const QString &name) {
            suggested = name;
            return dir.filePath(name);
        });
        QVERIFY(page->exportSvg());
        // The suggested name carries today's ISO date.
        QCOMPARE(suggested, QStringLiteral("organigramme-%1.svg").arg(QDate::currentDate().toString(Qt::ISODate)));
        QFile file(dir.filePath(suggested));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray svg = file.readAll();
        QVERIFY(svg.contains("8 collaborateurs"));
        QVERIFY(svg.contains("Logistique · CDI"));
        QCOMPARE(page->exportButton()->text(), QStringLiteral("Télécharger SVG"));
        // The file must parse and render as SVG; both the rendering and the SVG are kept next to
        // the screenshots.
        QSvgRenderer renderer(svg);
        QVERIFY(renderer.isValid());
        QImage image(renderer.defaultSize(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        image.save(screens() + QStringLiteral("/organigramme-export.png"));
        file.copy(screens() + QStringLiteral("/organigramme-export.svg"));
        shoot(&window, QStringLiteral("organigramme-new-root"));

        // Leaving edit mode clears the selection.
        QTest::mouseClick(page->canvas(), Qt::LeftButton, {}, page->canvas()->cardRect(m_ids["hr-1"]).center());
        QVERIFY(ed->isVisible());
        QTest::mouseClick(page->editButton(), Qt::LeftButton);
        QVERIFY(!ed->isVisible());
        QVERIFY(!page->editChip()->isVisible());
    }

    void orgChartEmpty()
    {
        seed(false);
        QWidget window;
        HrStore store(&window);
        auto *page = new OrganigrammeHRPage(&store, &window);
        window.resize(1000, 600);
        page->resize(1000, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(loaded(store));
        // With no staff, the empty text shows in place of the chart.
        QVERIFY(page->emptyText()->isVisible());
        QCOMPARE(page->emptyText()->text(), QStringLiteral("Aucun employé trouvé."));
        page->setAskPath([](QWidget *, const QString &) -> QString { return QStringLiteral("/nonexistent/should-not-be-asked.svg"); });
        // With no employees, the export returns false.
        QVERIFY(!page->exportSvg());
    }
};

QTEST_MAIN(TestHrViews)
#include "test_hr_views.moc"
