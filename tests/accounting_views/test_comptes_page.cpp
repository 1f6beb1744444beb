// The chart view against a throw-away service: rows and counters as the user sees them,
// creation with the stored form shown, the refused duplicate, two-step deletion, inline
// renaming, and a centralising row opened on its sub-accounts.
#include "client/accounting/views/comptes_page.h"
#include "client/core/api_client.h"
#include "client/core/session.h"
#include "client/core/token_holder.h"
#include "client/frame/kit/modal_dialog.h"
#include "tests/support/http_call.h"
#include "tests/support/test_service.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QtTest>

using namespace veltora;
using namespace veltora::testing;

namespace {
QStringList column(const QTableWidget *t, int c)
{
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r)
        out.append(t->item(r, c) ? t->item(r, c)->text() : QString());
    return out;
}
QPushButton *button(QWidget *in, const QString &text)
{
    for (QPushButton *b : in->findChildren<QPushButton *>())
        if (b->text() == text && b->isVisible())
            return b;
    return nullptr;
}
bool showsText(QWidget *in, const QString &text)
{
    for (const QLabel *l : in->findChildren<QLabel *>())
        if (l->isVisible() && l->text() == text)
            return true;
    return false;
}
} // namespace

class TestComptesPage : public QObject
{
    Q_OBJECT

private:
    TestService m_service;
    QNetworkAccessManager m_network;
    TestAccount m_account;
    std::unique_ptr<core::Session> m_session;

    void post(const QString &path, const QJsonObject &body)
    {
        const HttpResult r = jsonCall(m_network, "POST", m_service.baseUrl() + path, m_account.accessToken, body);
        QVERIFY2(r.status == 201, r.body.constData());
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        m_account = m_service.createAccount();
        core::ApiClient::install(m_service.baseUrl());
        m_session = std::make_unique<core::Session>();
        m_session->setToken(m_account.accessToken);
        const HttpResult y = jsonCall(m_network, "POST", m_service.baseUrl() + "/accounting/fiscal-years", m_account.accessToken,
                                      QJsonObject{{"year", 2026}});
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
        core::TokenHolder::instance().clear();
        core::ApiClient::uninstall();
    }

    void showsAndChanges()
    {
        accounting::ComptesPage page;
        page.resize(1200, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTableWidget *table = page.table();
        QTRY_COMPARE(column(table, 0), (QStringList{"411100000", "606000000", "701000000"}));
        QVERIFY(showsText(&page, "🌍 Plan comptable SYSCOHADA révisé 2017"));
        QVERIFY(showsText(&page, QStringLiteral("4 comptes actifs · %1 disponibles dans le plan")
                                     .arg(page.findChild<QCheckBox *>()->text().section('(', 1).section(' ', 0, 0))));
        QCOMPARE(column(table, 4), (QStringList{"✓ Actif", "✓ Actif", "✓ Actif"}));
        QCOMPARE(table->item(0, 5)->text().remove(QChar(0x202F)).remove(QChar(0xA0)).remove(' '), QStringLiteral("1000FCFA"));
        QCOMPARE(table->item(1, 5)->text(), QStringLiteral("—"));
        QVERIFY(table->cellWidget(0, 8)->findChild<QLabel *>()->text() == u"Mouvementé");

        // Creation: the stored form is shown while typing; a duplicate is announced.
        page.openCreation(false);
        auto *dialog = page.findChild<kit::ModalDialog *>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        auto edits = dialog->findChildren<QLineEdit *>();
        QTest::keyClicks(edits.at(0), "6011");
        QVERIFY(showsText(dialog, "Sera enregistré : 601100000 · Cl.6 · Charge"));
        QVERIFY(!dialog->primaryButton()->isEnabled());
        edits.at(1)->setText("Achats Région");
        QVERIFY(dialog->primaryButton()->isEnabled());
        edits.at(0)->setText("606");
        QVERIFY(showsText(dialog, "Ce numéro existe déjà (Achats non stockés)"));
        QVERIFY(!dialog->primaryButton()->isEnabled());
        edits.at(0)->setText("6011");
        QTest::mouseClick(dialog->primaryButton(), Qt::LeftButton);
        QTRY_VERIFY(column(table, 0).contains("601100000"));

        // Two-step deletion.
        const int row = int(column(table, 0).indexOf("601100000"));
        QPushButton *remove = button(table->cellWidget(row, 8), "Supprimer");
        QVERIFY(remove);
        QTest::mouseClick(remove, Qt::LeftButton);
        const int again = int(column(table, 0).indexOf("601100000"));
        QPushButton *confirm = button(table->cellWidget(again, 8), "✓ Confirmer");
        QVERIFY(confirm);
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_VERIFY(!column(table, 0).contains("601100000"));

        // Inline renaming: Enter saves.
        const int achats = int(column(table, 0).indexOf("606000000"));
        emit table->cellClicked(achats, 1);
        auto *edit = qobject_cast<QLineEdit *>(table->cellWidget(int(column(table, 0).indexOf("606000000")), 1));
        QVERIFY(edit);
        edit->setText("Petits achats");
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_VERIFY(column(table, 1).contains("Petits achats"));

        // The centralising tab: 411 opens on its sub-accounts.
        page.findChild<QTabBar *>()->setCurrentIndex(1);
        QCOMPARE(column(table, 0), QStringList{"▸ 411000000 ⚙"});
        QVERIFY(showsText(&page, "1 centralisateur actif sur 4 comptes"));
        emit table->cellClicked(0, 0);
        QCOMPARE(column(table, 0), (QStringList{"▾ 411000000 ⚙", "    411100000"}));
        QCOMPARE(column(table, 1).at(1), QStringLiteral("Client Dupont"));
    }
};

QTEST_MAIN(TestComptesPage)
#include "test_comptes_page.moc"
