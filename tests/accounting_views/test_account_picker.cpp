// The account field as a user meets it: the floating list while typing, keyboard choice, the
// stored form shown and written back on leaving, and the inline creation form.
#include "client/accounting/views/account_picker.h"
#include "client/frame/kit/theme.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace veltora::accounting;

namespace {
// Two company accounts with full nine-digit codes, plus five chart-of-accounts entries with short
// codes; suggestions come from both lists.
AccountSuggestions fixture()
{
    return AccountSuggestions({{"411000000", "Clients"}, {"401100000", "Fournisseur ACME"}},
                              {{"401", "Fournisseurs, dettes en compte"}, {"411", "Clients"}, {"601", "Achats de marchandises"},
                               {"701", "Ventes de marchandises"}, {"521", "Banques locales"}});
}
// Returns the list's texts in display order.
QStringList items(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}
} // namespace

class TestAccountPicker : public QObject
{
    Q_OBJECT

private:
    // A window holding the picker and a second field, so that focus can leave the picker.
    QWidget *m_window = nullptr;
    AccountPicker *m_picker = nullptr;
    QLineEdit *m_other = nullptr;

private slots:
    // Runs before every test, and cleanup deletes the window afterwards. Each test therefore
    // starts with a fresh picker and a closed popup.
    void init()
    {
        m_window = new QWidget;
        m_window->resize(600, 500);
        auto *layout = new QVBoxLayout(m_window);
        m_picker = new AccountPicker(m_window);
        // The field is 200 px wide, while the popup is later expected to be at least 360 px, so
        // the popup does not follow the field's width.
        m_picker->setFixedWidth(200);
        m_other = new QLineEdit(m_window);
        layout->addWidget(m_picker);
        layout->addWidget(m_other);
        layout->addStretch(1);
        m_picker->setSuggestions(fixture());
        m_window->show();
        // Popup geometry and focus checks need the window to be actually mapped.
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void cleanup()
    {
        delete m_window;
    }

    void listFollowsTyping()
    {
        m_picker->lineEdit()->setFocus();
        // "40" matches chart entry 401 and account 401100000, and adds a creation row for "40"
        // padded to nine digits, 400000000.
        QTest::keyClicks(m_picker->lineEdit(), "40");
        QVERIFY(m_picker->popup()->isVisible());
        QVERIFY(m_picker->popup()->width() >= 360);
        const QStringList shown = items(m_picker->list());
        QCOMPARE(shown.size(), 3);
        QVERIFY(shown.at(0).startsWith("401  —  Fournisseurs, dettes en compte"));
        QVERIFY(shown.at(1).contains("Fournisseur ACME") && shown.at(1).contains("Actif"));
        QCOMPARE(shown.at(2), QStringLiteral("+ Créer le compte 400000000"));
        // The tag and the type are drawn as badges from the row's data.
        QCOMPARE(m_picker->list()->item(0)->data(AccountPicker::kTagRole).toBool(), false);
        // The existing account carries the tag, and its type comes through as "PASSIF", not the
        // display word.
        QCOMPARE(m_picker->list()->item(1)->data(AccountPicker::kTagRole).toBool(), true);
        QCOMPARE(m_picker->list()->item(1)->data(AccountPicker::kTypeRole).toString(), QStringLiteral("PASSIF"));
        QVERIFY(m_picker->list()->item(2)->data(AccountPicker::kTypeRole).toString().isEmpty());
        // Below the field.
        const QPoint fieldBottom = m_picker->lineEdit()->mapTo(m_window, QPoint(0, m_picker->lineEdit()->height()));
        // The popup's top must not be above the field's bottom edge in window coordinates.
        QVERIFY(m_picker->popup()->y() >= fieldBottom.y());
    }

    void keyboardChoice()
    {
        QSignalSpy chosen(m_picker, &AccountPicker::selected);
        m_picker->lineEdit()->setFocus();
        // "achats" matches by label, without regard to case, and only chart entry 601 fits.
        QTest::keyClicks(m_picker->lineEdit(), "achats");
        QTest::keyClick(m_picker->lineEdit(), Qt::Key_Down);
        // Down then Up returns to the first row, so Return chooses it.
        QTest::keyClick(m_picker->lineEdit(), Qt::Key_Up);
        QTest::keyClick(m_picker->lineEdit(), Qt::Key_Return);
        // selected fires exactly once. The value keeps the short code "601" unpadded, and the
        // popup closes.
        QCOMPARE(chosen.size(), 1);
        const auto s = chosen.first().first().value<AccountSuggestion>();
        QCOMPARE(s.code, QStringLiteral("601"));
        QCOMPARE(m_picker->value(), QStringLiteral("601"));
        QVERIFY(!m_picker->popup()->isVisible());
    }

    void storedFormOnLeaving()
    {
        m_picker->lineEdit()->setFocus();
        // While "6011" is typed, a hint shows the nine-digit form that will be stored.
        QTest::keyClicks(m_picker->lineEdit(), "6011");
        const auto hints = m_picker->findChildren<QLabel *>();
        bool shown = false;
        for (const QLabel *l : hints)
            shown = shown || (l->isVisible() && l->text() == u"Sera enregistré : 601100000");
        QVERIFY(shown);
        // Moving focus away writes the padded form back. QTRY waits because the write-back follows
        // focus-event processing.
        m_other->setFocus();
        QTRY_COMPARE(m_picker->value(), QStringLiteral("601100000"));
        QVERIFY(!m_picker->popup()->isVisible());
    }

    void creationForm()
    {
        // Only class 7 suggestions pass from here on.
        m_picker->setFilterClasses({"7"});
        m_picker->lineEdit()->setFocus();
        QTest::keyClicks(m_picker->lineEdit(), "60");
        // No suggestion of class 6 passes the filter, but creation is still offered.
        QCOMPARE(items(m_picker->list()), QStringList{"+ Créer le compte 600000000"});
        QVERIFY(m_picker->popup()->isVisible());
        // Return on the creation row replaces the list with a form inside the same popup, titled
        // with the padded number.
        QTest::keyClick(m_picker->lineEdit(), Qt::Key_Return);
        QVERIFY(m_picker->popup()->isVisible());
        QVERIFY(!m_picker->list()->isVisible());
        const auto labels = m_picker->popup()->findChildren<QLabel *>();
        bool titled = false;
        for (const QLabel *l : labels)
            titled = titled || (l->isVisible() && l->text() == u"600000000 — nouveau compte");
        QVERIFY(titled);
        QPushButton *create = nullptr;
        for (QPushButton *b : m_picker->popup()->findChildren<QPushButton *>())
            if (b->text() == u"Créer")
                create = b;
        QVERIFY(create);
        // Submitting without a label shows the required-field error and keeps the popup open.
        QTest::mouseClick(create, Qt::LeftButton);
        bool error = false;
        for (const QLabel *l : m_picker->popup()->findChildren<QLabel *>())
            error = error || (l->isVisible() && l->text() == u"L'intitulé est obligatoire");
        QVERIFY(error);
        QVERIFY(m_picker->popup()->isVisible());
    }

    void oneCharacterNeverOffers()
    {
        m_picker->lineEdit()->setFocus();
        // A single character offers no creation row.
        QTest::keyClicks(m_picker->lineEdit(), "9");
        QVERIFY(!items(m_picker->list()).join("|").contains("Créer"));
    }
};

// A full QApplication is needed here, because the picker is a widget tree with a popup.
QTEST_MAIN(TestAccountPicker)
#include "test_account_picker.moc"
