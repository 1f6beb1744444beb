// The floating list of a suggesting field, in a shown window: where it opens, the keys, the mouse,
// closing on Escape, on a press elsewhere and on focus loss, and opening again afterwards.
#include "client/frame/kit/popup_list.h"

#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace veltora::kit;

// Each test builds a fresh window with build(), and cleanup deletes it afterwards. Deleting the
// window also deletes the field, the other edit and the popup, since all of them are its children.
class TestPopupList : public QObject
{
    Q_OBJECT

private:
    QWidget *m_window = nullptr;
    QLineEdit *m_field = nullptr;
    QLineEdit *m_other = nullptr;
    PopupList *m_popup = nullptr;

    // Fills the list as an owner does, and opens it when the field takes the focus.
    void build(bool fieldAtBottom)
    {
        m_window = new QWidget;
        m_window->resize(500, 400);
        auto *layout = new QVBoxLayout(m_window);
        m_field = new QLineEdit(m_window);
        m_other = new QLineEdit(m_window);
        // With the stretch first, the field sits at the bottom of the 400 px window, which leaves
        // no room below it for the list.
        if (fieldAtBottom)
            layout->addStretch(1);
        layout->addWidget(m_field);
        layout->addWidget(m_other);
        if (!fieldAtBottom)
            layout->addStretch(1);
        // The popup's frame is parented to the window, so its geometry is in window coordinates.
        m_popup = new PopupList(m_field, m_window);
        connect(m_popup, &PopupList::fieldFocused, m_popup, [this] {
            m_popup->list()->clear();
            m_popup->list()->addItems({"401 Fournisseurs", "411 Clients", "521 Banques"});
            m_popup->list()->setCurrentRow(0);
            m_popup->fitRows(8, 24);
            m_popup->open();
        });
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void focusField()
    {
        m_field->setFocus();
        // The list opens from the fieldFocused handler, which can run after setFocus returns,
        // hence the retrying check.
        QTRY_VERIFY(m_popup->isOpen());
    }
    QRect shownAt() const { return m_popup->frame()->geometry(); }

private slots:
    void cleanup()
    {
        delete m_window;
        m_window = nullptr;
    }

    void opensUnderTheFieldInsideTheWindow()
    {
        build(false);
        focusField();
        // The field's rectangle is mapped into window coordinates so it can be compared with the
        // frame geometry.
        const QRect field(m_field->mapTo(m_window, QPoint(0, 0)), m_field->size());
        QVERIFY(shownAt().top() >= field.bottom());
        QCOMPARE(shownAt().left(), field.left());
        QVERIFY(m_window->rect().contains(shownAt()));
        QVERIFY(shownAt().width() >= 360);
        QCOMPARE(m_popup->frame()->parentWidget(), m_window);
        QCOMPARE(m_popup->list()->count(), 3);
    }

    void opensAboveWhenNoRoomBelow()
    {
        build(true);
        focusField();
        const int fieldTop = m_field->mapTo(m_window, QPoint(0, 0)).y();
        QVERIFY(shownAt().bottom() < fieldTop);
        QVERIFY(m_window->rect().contains(shownAt()));
    }

    void followsTheWindow()
    {
        build(false);
        focusField();
        // After the window narrows to 340 px, the list must move or shrink to stay inside it while
        // keeping at least 320 px.
        m_window->resize(340, 400);
        QTRY_VERIFY(shownAt().right() < m_window->width());
        QVERIFY(shownAt().width() >= 320);
    }

    void keyboardChoice_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("row");
        QTest::newRow("Enter: the first") << QList<int>{} << 0;
        QTest::newRow("Down") << QList<int>{Qt::Key_Down} << 1;
        QTest::newRow("Down, Down, Up") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up} << 1;
        // Up from the first row wraps to the last row, 2, and three presses of Down wrap back to
        // row 0.
        QTest::newRow("Up wraps to the last") << QList<int>{Qt::Key_Up} << 2;
        QTest::newRow("Down wraps to the first") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down} << 0;
    }
    void keyboardChoice()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, row);
        build(false);
        focusField();
        QSignalSpy chosen(m_popup, &PopupList::activated);
        for (int k : keys)
            QTest::keyClick(m_field, Qt::Key(k));
        QTest::keyClick(m_field, Qt::Key_Return);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().toInt(), row);
        // Choosing an entry leaves focus in the field.
        QVERIFY(m_field->hasFocus());
    }

    void escapeClosesAndItOpensAgain()
    {
        build(false);
        focusField();
        QTest::keyClick(m_field, Qt::Key_Escape);
        QVERIFY(!m_popup->isOpen());
        // Keys no longer move a hidden list, and Enter picks nothing.
        QSignalSpy chosen(m_popup, &PopupList::activated);
        QTest::keyClick(m_field, Qt::Key_Return);
        QCOMPARE(chosen.size(), 0);
        // Leaving and coming back shows the entries again.
        m_other->setFocus();
        QTRY_VERIFY(!m_field->hasFocus());
        focusField();
        QVERIFY(m_popup->list()->isVisible());
        QCOMPARE(m_popup->list()->count(), 3);
        // The last item must end within the viewport, so the reopened list shows all three rows
        // without scrolling.
        QVERIFY(m_popup->list()->visualItemRect(m_popup->list()->item(2)).bottom() <= m_popup->list()->viewport()->height());
    }

    void openOnKeysWhenAsked()
    {
        build(false);
        QSignalSpy asked(m_popup, &PopupList::openRequested);
        focusField();
        QTest::keyClick(m_field, Qt::Key_Escape);
        QTest::keyClick(m_field, Qt::Key_Down);
        // Down on a closed list requests nothing until setOpenOnKeys(true) is called.
        QCOMPARE(asked.size(), 0);
        m_popup->setOpenOnKeys(true);
        QTest::keyClick(m_field, Qt::Key_Down);
        QCOMPARE(asked.size(), 1);
    }

    void mousePick()
    {
        build(false);
        focusField();
        QSignalSpy chosen(m_popup, &PopupList::activated);
        QListWidget *list = m_popup->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().toInt(), 1);
    }

    void pressElsewhereCloses()
    {
        build(false);
        focusField();
        QSignalSpy dismissed(m_popup, &PopupList::dismissed);
        // A press in the list itself keeps it.
        QTest::mousePress(m_popup->list()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(m_popup->isOpen());
        QCOMPARE(dismissed.size(), 0);
        QTest::mousePress(m_other, Qt::LeftButton);
        QVERIFY(!m_popup->isOpen());
        QCOMPARE(dismissed.size(), 1);
    }

    void focusLossCloses()
    {
        build(false);
        focusField();
        QSignalSpy left(m_popup, &PopupList::focusLeft);
        bool keep = true;
        // While the keepOpen predicate returns true, focus leaving the field does not close the
        // list. The 250 ms wait gives any delayed close time to happen.
        m_popup->setKeepOpen([&keep] { return keep; });
        m_other->setFocus();
        QTest::qWait(250);
        QVERIFY(m_popup->isOpen());
        QCOMPARE(left.size(), 0);
        keep = false;
        // Focus returns and then leaves again so the predicate is asked again, this time returning
        // false.
        m_field->setFocus();
        m_other->setFocus();
        QTRY_VERIFY(!m_popup->isOpen());
        QCOMPARE(left.size(), 1);
    }

    void disabledFieldNeverOpens()
    {
        build(false);
        // Showing the window may give the field focus and open the list, so the list is closed
        // before the field is disabled.
        m_popup->close();
        m_field->setEnabled(false);
        m_popup->open();
        QVERIFY(!m_popup->isOpen());
    }
};

QTEST_MAIN(TestPopupList)
#include "test_popup_list.moc"
