/*
 * Drives each kit widget inside a real QApplication styled by applyStyle, and checks what a user
 * would see after typing, clicking or pressing keys. Tests that depend on focus, layout or key
 * delivery put the widget in a shown host and wait until it is exposed before sending input. The
 * FormDialog helper builds one two-field dialog that the four dialog tests share. invoiceColumns
 * and invoices give the table tests three records whose amounts produce the expected totals and
 * chip counts. One test changes a process-wide notice duration and restores it before it returns.
 */
#include "client/frame/kit/amount_field.h"
#include "client/frame/kit/confirm_dialog.h"
#include "client/frame/kit/data_table.h"
#include "client/frame/kit/date_field.h"
#include "client/frame/kit/form_field.h"
#include "client/frame/kit/icons.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/modal_dialog.h"
#include "client/frame/kit/searchable_combo.h"
#include "client/frame/kit/shortcuts.h"
#include "client/frame/kit/theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

using namespace veltora::kit;

// QtTest runs each private slot as a test function in declaration order. initTestCase runs once
// before all of them, and amountTyping_data feeds amountTyping one row at a time.
class TestKitWidgets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void amountTyping_data();
    void amountTyping();
    void amountValueRoundTrip();
    void percentBounds();
    void optionalDate();
    void dateShowsWhole();
    void searchableCombo();
    void formFieldError();
    void timedNotice();
    void dialogEnterSubmits();
    void dialogEnterIgnoredWhenDisabledOrMultiline();
    void dialogEscapeCloses();
    void dialogBusy();
    void confirmDialog();
    void tableSearchChipsTotals();
    void tableStates();
    void tableSelectionAndActions();
    void ctrlFFocusesSearch();
    void iconsAreCrispAtTwoX();
};

// Styles the whole application once, before any test, so every later widget is built and measured
// with the kit's theme. The checks require the bundled Inter font to be loaded and to have become
// the application font.
void TestKitWidgets::initTestCase()
{
    applyStyle(*qApp);
    QVERIFY(interLoaded());
    QVERIFY(QApplication::font().families().contains(QStringLiteral("Inter")));
}

// Each row types text into a field with the given number of decimals. It then checks the text kept
// while typing, the text after focus leaves, and the integer value scaled by ten to the power of
// the decimals. For example, 1250000,5 with 2 decimals is kept as typed, becomes 1 250 000,50 on
// leaving (grouped with narrow no-break spaces, U+202F), and reads as 125000050.
void TestKitWidgets::amountTyping_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("afterLeaving");
    QTest::addColumn<qint64>("value");
    QTest::newRow("grouped on leaving") << 2 << "1250000,5" << "1250000,5" << QString::fromUtf8("1\u202F250\u202F000,50")
                                        << qint64(125000050);
    // The third decimal digit is refused at the keystroke, so 12,345 stays 12,34 and reads as
    // 1234.
    QTest::newRow("third decimal refused") << 2 << "12,345" << "12,34" << "12,34" << qint64(1234);
    QTest::newRow("letters refused") << 2 << "1a2b" << "12" << "12,00" << qint64(1200);
    QTest::newRow("three decimals allowed") << 3 << "0,125" << "0,125" << "0,125" << qint64(125);
    // With zero decimals the comma is refused but the digit after it is still accepted, so the
    // number becomes 45005 rather than 4500.
    QTest::newRow("no decimals") << 0 << "4500,5" << "45005" << QString::fromUtf8("45\u202F005") << qint64(45005);
    // A point is accepted while typing and replaced by the comma once the field is left.
    QTest::newRow("keypad point") << 2 << "19.5" << "19.5" << "19,50" << qint64(1950);
    // A trailing separator is kept while typing and padded with zeros on leaving, so 7, reads as
    // 700.
    QTest::newRow("trailing comma") << 2 << "7," << "7," << "7,00" << qint64(700);
}

void TestKitWidgets::amountTyping()
{
    QFETCH(int, decimals);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, afterLeaving);
    QFETCH(qint64, value);
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *field = new AmountField;
    // This second edit exists only to take focus away from the field, which is what triggers the
    // reformatting checked after typing.
    auto *other = new QLineEdit;
    layout->addWidget(field);
    layout->addWidget(other);
    field->setDecimals(decimals);
    host.show();
    // Focus changes only take effect on a shown window, so the host is shown and exposed before
    // anything is typed.
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    field->setFocus();
    QTest::keyClicks(field, typed);
    QCOMPARE(field->text(), kept);
    // Moving focus away is what reformats the field, which is why the text is compared both before
    // and after this line.
    other->setFocus();
    QCOMPARE(field->text(), afterLeaving);
    QCOMPARE(field->value(), std::optional<qint64>(value));
}

// Covers the setter path. setValue formats -98765432 as -987 654,32 and emits valueChanged exactly
// once, and an empty optional clears the field.
void TestKitWidgets::amountValueRoundTrip()
{
    AmountField field;
    QSignalSpy changed(&field, &AmountField::valueChanged);
    field.setValue(qint64(-98765432));
    QCOMPARE(field.text(), QString::fromUtf8("-987\u202F654,32"));
    QCOMPARE(field.value(), std::optional<qint64>(-98765432));
    QCOMPARE(changed.count(), 1);
    field.setValue(std::nullopt);
    QVERIFY(field.isEmpty());
    QCOMPARE(field.value(), std::nullopt);
    // A lone minus sign is text but not a number, so value() is empty rather than zero.
    field.setText(QStringLiteral("-"));
    QCOMPARE(field.value(), std::nullopt);
    // Changing precision keeps the number.
    field.setValue(qint64(1250));
    // At 2 decimals 12,50 is held as 1250. At 3 decimals the same number is held as 12500 and
    // shown as 12,500.
    field.setDecimals(3);
    QCOMPARE(field.value(), std::optional<qint64>(12500));
    QCOMPARE(field.text(), QStringLiteral("12,500"));
    // With negatives refused, the minus keystroke is dropped and only the digit 5 stays.
    field.setAllowNegative(false);
    field.setText(QString());
    QTest::keyClicks(&field, QStringLiteral("-5"));
    QCOMPARE(field.text(), QStringLiteral("5"));
}

void TestKitWidgets::percentBounds()
{
    // The percent field accepts two decimals, shows a % suffix and refuses any keystroke that
    // would leave the range 0 to 100.
    PercentField field;
    field.setPercent(19.25);
    QCOMPARE(field.text(), QStringLiteral("19,25"));
    QCOMPARE(field.percent(), std::optional<double>(19.25));
    field.clear();
    // The keystrokes 1, 0, 0, comma, 0 are accepted. The final 1 would make 100,01, which is above
    // 100, so it is dropped.
    QTest::keyClicks(&field, QStringLiteral("100,01"));
    QCOMPARE(field.text(), QStringLiteral("100,0")); // above 100 refused as typed
    field.clear();
    // The minus sign is refused, so only 1 remains.
    QTest::keyClicks(&field, QStringLiteral("-1"));
    QCOMPARE(field.text(), QStringLiteral("1"));
    QCOMPARE(field.suffix(), QStringLiteral("%"));
}

// isoValue both reads and writes ISO strings, while the display uses day/month/year.
void TestKitWidgets::optionalDate()
{
    DateField field;
    QCOMPARE(field.displayFormat(), QStringLiteral("dd/MM/yyyy"));
    field.setIsoValue(QStringLiteral("2026-05-31"));
    QCOMPARE(field.value(), QDate(2026, 5, 31));
    QCOMPARE(field.text(), QStringLiteral("31/05/2026"));
    QCOMPARE(field.isoValue(), QStringLiteral("2026-05-31"));
    // The field is made optional before clearing. On a required field clearValue keeps the date,
    // as the second field below shows.
    field.setOptional(true);
    field.clearValue();
    QVERIFY(!field.value().isValid());
    QCOMPARE(field.isoValue(), QString());
    QCOMPARE(field.text().trimmed(), QString());
    // The date is taken from the date part of the time stamp, so 2026-02-10T09:30:00Z gives 10
    // February 2026.
    field.setIsoValue(QStringLiteral("2026-02-10T09:30:00Z"));
    QCOMPARE(field.value(), QDate(2026, 2, 10));
    // A required field cannot be emptied.
    DateField required;
    required.setValue(QDate(2026, 1, 2));
    required.clearValue();
    QCOMPARE(required.value(), QDate(2026, 1, 2));
}

// At the size it asks for, a date field shows every digit of any date: with the cursor at the
// end the line has not scrolled, so its first character is still in view.
void TestKitWidgets::dateShowsWhole()
{
    QWidget host;
    auto *layout = new QHBoxLayout(&host);
    auto *field = new DateField;
    layout->addWidget(field);
    // The stretch lets the field take only the width it asks for rather than the host's full
    // width, and that width is what the loop measures.
    layout->addStretch(1);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // The checks read the scrolling and cursor of the DateField's inner line edit.
    QLineEdit *edit = field->findChild<QLineEdit *>();
    QVERIFY(edit);
    for (const QDate &d : {QDate(2026, 1, 1), QDate(2008, 8, 8), QDate(2000, 10, 30), QDate(2099, 9, 9)}) {
        field->setDate(d);
        // With the cursor at the end, the line edit scrolls if the text is wider than its contents
        // rectangle.
        edit->setCursorPosition(int(edit->text().size()));
        // A point 3 px into the contents maps to cursor position 0 only when the text has not
        // scrolled. The failing date is printed on failure.
        QVERIFY2(edit->cursorPositionAt(QPoint(edit->contentsRect().left() + 3, edit->height() / 2)) == 0, qPrintable(edit->text()));
        // The cursor after the last digit stands inside the line's 2 px margin.
        const int end = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        QVERIFY2(end <= edit->contentsRect().right() - 2, qPrintable(edit->text()));
    }
    // A layout cannot squeeze it below that.
    host.resize(10, host.height());
    QVERIFY(field->width() >= field->sizeHint().width());
}

// Items are pairs of shown text and data. The combo starts on its none entry, so selectedData is
// invalid until selectData finds a match.
void TestKitWidgets::searchableCombo()
{
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *combo = new SearchableComboBox;
    auto *other = new QLineEdit;
    layout->addWidget(combo);
    layout->addWidget(other);
    combo->setNoneText(QStringLiteral("— Sélectionner —"));
    combo->setItems({{QStringLiteral("Cameroun"), QStringLiteral("CM")},
                     {QStringLiteral("Côte d'Ivoire"), QStringLiteral("CI")},
                     {QStringLiteral("France"), QStringLiteral("FR")}});
    QVERIFY(!combo->selectedData().isValid());
    QVERIFY(combo->selectData(QStringLiteral("CI")));
    QCOMPARE(combo->currentText(), QStringLiteral("Côte d'Ivoire"));
    // Rebuilding keeps the choice.
    combo->setItems({{QStringLiteral("France"), QStringLiteral("FR")}, {QStringLiteral("Côte d'Ivoire"), QStringLiteral("CI")}});
    QCOMPARE(combo->selectedData().toString(), QStringLiteral("CI"));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    combo->setFocus();
    // Selecting everything first makes the typed text replace the shown name instead of being
    // appended to it.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("zzz"));
    // Hiding the completer popup lets the focus change reach the combo the way it would after a
    // click elsewhere.
    combo->completer()->popup()->hide();
    other->setFocus();
    QCOMPARE(combo->currentText(), QStringLiteral("Côte d'Ivoire")); // unknown text goes back to the choice
    combo->setFocus();
    combo->lineEdit()->selectAll();
    // Lower-case france still picks France when focus leaves, so the selection changes to its
    // data, FR.
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("france"));
    combo->completer()->popup()->hide(); // a click elsewhere closes the popup first
    other->setFocus();
    QCOMPARE(combo->selectedData().toString(), QStringLiteral("FR"));
}

// A required FormField appends the required mark to its editor's accessible name. setError sets
// the editor's kitInvalid property and accessible description, and an empty error clears the
// property again.
void TestKitWidgets::formFieldError()
{
    auto *edit = new QLineEdit;
    FormField field(QStringLiteral("Client"), edit, true);
    QCOMPARE(edit->accessibleName(), QStringLiteral("Client (obligatoire)"));
    QVERIFY(!field.hasError());
    field.setError(QStringLiteral("Client requis"));
    QCOMPARE(field.error(), QStringLiteral("Client requis"));
    QVERIFY(edit->property("kitInvalid").toBool());
    QCOMPARE(edit->accessibleDescription(), QStringLiteral("Client requis"));
    field.setError(QString());
    QVERIFY(!edit->property("kitInvalid").toBool());
}

void TestKitWidgets::timedNotice()
{
    // The default duration is static and is read by every notice created afterwards. So it is set
    // before constructing this notice and restored at the end, which keeps later tests unaffected.
    TimedNotice::setDefaultDurationMs(1234);
    TimedNotice notice;
    QCOMPARE(notice.durationMs(), 1234);
    notice.show(MessageKind::Success, QStringLiteral("Enregistré"));
    QCOMPARE(notice.text(), QStringLiteral("✓ Enregistré"));
    QVERIFY(notice.isRunning());
    QSignalSpy expired(&notice, &TimedNotice::expired);
    // expire() ends the notice at once instead of waiting 1234 ms. It clears the message, hides
    // the notice and emits expired once.
    notice.expire();
    QVERIFY(!notice.hasMessage());
    QVERIFY(notice.isHidden());
    QCOMPARE(expired.count(), 1);
    TimedNotice::setDefaultDurationMs(TimedNotice::kDefaultDurationMs);

    // InlineMessage puts a warning sign before errors but keeps the given text, markup included,
    // unchanged. Info messages get no prefix.
    InlineMessage box;
    box.setMessage(MessageKind::Error, QStringLiteral("<b>Refusé</b>"));
    QCOMPARE(box.text(), QStringLiteral("⚠ <b>Refusé</b>"));
    box.setMessage(MessageKind::Warning, QStringLiteral("⚠️ Déjà signé"));
    QCOMPARE(box.text(), QStringLiteral("⚠️ Déjà signé")); // no second sign
    box.setMessage(MessageKind::Info, QStringLiteral("Note"));
    QCOMPARE(box.text(), QStringLiteral("Note"));
}

namespace {
// Builds the same dialog for each dialog test: a required single-line name, multi-line notes,
// Cancel and a primary Créer button. Clicks on the primary button are counted rather than closing
// the dialog. Members are initialised in declaration order, so the dialog exists before the
// editors are handed to it. The connection uses the dialog as its context, so it is dropped when
// the dialog is destroyed.
struct FormDialog
{
    ModalDialog dialog{QStringLiteral("Nouveau compte")};
    QLineEdit *name = new QLineEdit;
    QPlainTextEdit *notes = new QPlainTextEdit;
    QPushButton *cancel = nullptr;
    QPushButton *save = nullptr;
    // Counts clicks on save. Tests read it to learn whether Enter submitted, since a submit leaves
    // the dialog open.
    int submits = 0;

    FormDialog()
    {
        dialog.addBodyWidget(new FormField(QStringLiteral("Intitulé"), name, true));
        dialog.addBodyWidget(new FormField(QStringLiteral("Notes"), notes));
        cancel = dialog.addCancelButton();
        save = dialog.addPrimaryButton(QStringLiteral("Créer"));
        QObject::connect(save, &QPushButton::clicked, &dialog, [this] { ++submits; });
        // The dialog is shown here, but tests that send keys still wait for it to be exposed.
        dialog.show();
    }
};
} // namespace

// Return and keypad Enter in a single-line field both click the primary button.
void TestKitWidgets::dialogEnterSubmits()
{
    FormDialog f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
    f.name->setFocus();
    QTest::keyClicks(f.name, QStringLiteral("Banque"));
    QTest::keyClick(f.name, Qt::Key_Return);
    QCOMPARE(f.submits, 1);
    QTest::keyClick(f.name, Qt::Key_Enter);
    QCOMPARE(f.submits, 2);
    QVERIFY(f.dialog.isVisible()); // the view decides when to close
    // Enter on the focused Cancel button cancels rather than submits.
    f.cancel->setFocus();
    QTest::keyClick(f.cancel, Qt::Key_Return);
    QCOMPARE(f.submits, 2);
    // Return on Cancel sets the result to Rejected and hides the dialog.
    QCOMPARE(f.dialog.result(), int(QDialog::Rejected));
    QVERIFY(!f.dialog.isVisible());
}

// Enter in the multi-line notes inserts a newline instead of submitting, and Enter submits nothing
// while the primary button is disabled.
void TestKitWidgets::dialogEnterIgnoredWhenDisabledOrMultiline()
{
    FormDialog f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
    f.notes->setFocus();
    QTest::keyClick(f.notes, Qt::Key_Return);
    QCOMPARE(f.submits, 0);
    QCOMPARE(f.notes->toPlainText(), QStringLiteral("\n"));
    f.save->setEnabled(false);
    f.name->setFocus();
    QTest::keyClick(f.name, Qt::Key_Return);
    QCOMPARE(f.submits, 0);
    QVERIFY(f.dialog.isVisible());
}

void TestKitWidgets::dialogEscapeCloses()
{
    FormDialog f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
    QSignalSpy rejected(&f.dialog, &QDialog::rejected);
    f.name->setFocus();
    // Escape from a field rejects and hides the dialog without counting a submit.
    QTest::keyClick(f.name, Qt::Key_Escape);
    QCOMPARE(rejected.count(), 1);
    QVERIFY(!f.dialog.isVisible());
    QCOMPARE(f.submits, 0);

    // Tab order: fields, then the actions, the close button last.
    FormDialog g;
    QVERIFY(QTest::qWaitForWindowExposed(&g.dialog));
    // Walks the focus chain and skips widgets whose policy lacks Tab focus, which gives the order
    // Tab would visit.
    auto nextTab = [](QWidget *w) {
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
        return w;
    };
    QCOMPARE(nextTab(g.name), static_cast<QWidget *>(g.notes));
    QCOMPARE(nextTab(g.notes), static_cast<QWidget *>(g.cancel));
    QCOMPARE(nextTab(g.cancel), static_cast<QWidget *>(g.save));
    // The widget after the primary button is not a FormDialog member, so it is identified by its
    // accessible name.
    QCOMPARE(nextTab(g.save)->accessibleName(), QStringLiteral("Fermer"));
}

// While busy, the primary button shows the busy text and is disabled, Cancel stays enabled and
// Enter submits nothing. Leaving the busy state restores the label Créer.
void TestKitWidgets::dialogBusy()
{
    FormDialog f;
    f.dialog.setBusy(true, QStringLiteral("Enregistrement…"));
    QCOMPARE(f.save->text(), QStringLiteral("Enregistrement…"));
    QVERIFY(!f.save->isEnabled());
    QVERIFY(f.cancel->isEnabled());
    f.name->setFocus();
    QTest::keyClick(f.name, Qt::Key_Return);
    QCOMPARE(f.submits, 0);
    f.dialog.setBusy(false);
    QCOMPARE(f.save->text(), QStringLiteral("Créer"));
    QVERIFY(f.save->isEnabled());
    f.dialog.showMessage(MessageKind::Error, QStringLiteral("Erreur lors de l'ajout"));
    // An error message gets the same warning-sign prefix as InlineMessage.
    QCOMPARE(f.dialog.message()->text(), QStringLiteral("⚠ Erreur lors de l'ajout"));
}

void TestKitWidgets::confirmDialog()
{
    // A new dialog is built for each key because the first key closes it.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
        ConfirmDialog dialog(QStringLiteral("Supprimer"), QStringLiteral("Supprimer <b>FAC-1</b> ?"), QStringLiteral("Supprimer"), true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.message(), QStringLiteral("Supprimer <b>FAC-1</b> ?"));
        // The fourth constructor argument makes the primary button a danger button, which is read
        // back from its kitButton property.
        QCOMPARE(dialog.primaryButton()->property("kitButton").toString(), QStringLiteral("danger"));
        QTest::keyClick(&dialog, Qt::Key(key));
        // Return accepts and Escape rejects.
        QCOMPARE(dialog.result(), key == Qt::Key_Return ? int(QDialog::Accepted) : int(QDialog::Rejected));
    }
}

namespace {
// Five columns, addressed by index in the tests: 0 ref, 1 client, 2 ttc (money with a total), 3
// statut (tone always Neutral), 4 the row actions.
QList<Column> invoiceColumns()
{
    return {Column::text(QStringLiteral("ref"), QStringLiteral("N° facture")),
            Column::text(QStringLiteral("client"), QStringLiteral("Client")),
            Column::money(QStringLiteral("ttc"), QStringLiteral("Montant TTC")).withTotal(),
            Column::status(QStringLiteral("statut"), QStringLiteral("Statut"), [](const Record &) { return Tone::Neutral; }),
            Column::actions()};
}

QList<Record> invoices()
{
    // Each record also uses its reference as its id. ttc is in hundredths, so 100000 is shown as 1
    // 000,00.
    auto r = [](const char *ref, const char *client, qint64 ttc, const char *statut) {
        return Record{{QStringLiteral("id"), QString::fromUtf8(ref)},
                      {QStringLiteral("ref"), QString::fromUtf8(ref)},
                      {QStringLiteral("client"), QString::fromUtf8(client)},
                      {QStringLiteral("ttc"), ttc},
                      {QStringLiteral("statut"), QString::fromUtf8(statut)}};
    };
    // The amounts 100000, 250000 and 5000 sum to 355000. The two Payée records sum to 105000.
    return {r("F-1", "Alpha", 100000, "Payée"), r("F-2", "Bêta", 250000, "Brouillon"), r("F-3", "Gamma", 5000, "Payée")};
}
} // namespace

void TestKitWidgets::tableSearchChipsTotals()
{
    DataTable table(invoiceColumns());
    table.setRecords(invoices());
    // Each chip has an id, a label and an optional predicate. Tous has no predicate, so it matches
    // every record.
    table.setChips({{QStringLiteral("all"), QStringLiteral("Tous"), {}},
                    {QStringLiteral("paid"), QStringLiteral("Payées"),
                     [](const Record &r) { return r.value(QStringLiteral("statut")) == QStringLiteral("Payée"); }}},
                   true);
    // totalText(2) shows the 355000 sum as 3 550,00. The client column has no total, so its text
    // is empty.
    QCOMPARE(table.totalText(2), QString::fromUtf8("3\u202F550,00"));
    QCOMPARE(table.totalText(1), QString());

    QList<QPushButton *> chips;
    // The kitChip property tells chips apart from other buttons, and each chip label carries its
    // record count.
    for (QPushButton *b : table.findChildren<QPushButton *>()) {
        if (b->property("kitChip").toBool())
            chips.append(b);
    }
    QCOMPARE(chips.size(), 2);
    QCOMPARE(chips.at(0)->text(), QStringLiteral("Tous (3)"));
    QCOMPARE(chips.at(1)->text(), QStringLiteral("Payées (2)"));
    // Payées keeps F-1 and F-3, so the total is 100000 + 5000 = 105000, shown as 1 050,00.
    QTest::mouseClick(chips.at(1), Qt::LeftButton);
    QCOMPARE(table.view()->model()->rowCount(), 2);
    QCOMPARE(table.totalText(2), QString::fromUtf8("1\u202F050,00"));

    QSignalSpy counted(&table, &DataTable::visibleCountChanged);
    // Within Payées, gam keeps only Gamma, whose 5000 is shown as 50,00. The Tous label drops to 1
    // as well, because chip counts follow the search.
    QTest::keyClicks(table.searchBox(), QStringLiteral("gam"));
    QCOMPARE(table.view()->model()->rowCount(), 1);
    QCOMPARE(table.totalText(2), QStringLiteral("50,00"));
    QCOMPARE(chips.at(0)->text(), QStringLiteral("Tous (1)"));
    QCOMPARE(counted.last().at(0).toInt(), 1);

    // A click on the amount header sorts by amount.
    table.searchBox()->clear();
    QTest::mouseClick(chips.at(0), Qt::LeftButton);
    table.view()->sortByColumn(2, Qt::DescendingOrder);
    // Descending by amount puts F-2 (250000) first, so visibleRecords follows the view's sort
    // order.
    QCOMPARE(table.visibleRecords().first().value(QStringLiteral("ref")).toString(), QStringLiteral("F-2"));
}

void TestKitWidgets::tableStates()
{
    // Loading takes precedence over loaded records until setLoading(false), and an error takes
    // precedence over rows until it is cleared. A search that matches nothing shows Empty even
    // with records loaded.
    DataTable table(invoiceColumns());
    table.setEmptyState(QStringLiteral("Aucune facture trouvée"));
    QCOMPARE(table.state(), DataTable::State::Empty);
    table.setLoading(true);
    QCOMPARE(table.state(), DataTable::State::Loading);
    table.setRecords(invoices());
    QCOMPARE(table.state(), DataTable::State::Loading);
    table.setLoading(false);
    QCOMPARE(table.state(), DataTable::State::Rows);
    table.setError(QStringLiteral("Impossible de charger les données"));
    QCOMPARE(table.state(), DataTable::State::Error);
    table.setError(QString());
    QTest::keyClicks(table.searchBox(), QStringLiteral("introuvable"));
    QCOMPARE(table.state(), DataTable::State::Empty);
}

void TestKitWidgets::tableSelectionAndActions()
{
    DataTable table(invoiceColumns());
    table.setRecords(invoices());
    table.setSelectable(true);
    QPushButton *bulk = table.addBulkAction(QStringLiteral("Marquer payées"));
    QVERIFY(bulk);
    // A row action has an id, a label, a tone and an optional predicate. delete is offered only on
    // records that are not Payée.
    table.addRowAction({QStringLiteral("edit"), QStringLiteral("Modifier"), Tone::Brand, {}});
    table.addRowAction({QStringLiteral("delete"), QStringLiteral("Supprimer"), Tone::Danger,
                        [](const Record &r) { return r.value(QStringLiteral("statut")) != QStringLiteral("Payée"); }});
    table.resize(900, 400);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));

    QSignalSpy selection(&table, &DataTable::selectionCountChanged);
    // Row 0 is selected, then row 2 is Ctrl-clicked. This adds to the selection instead of
    // replacing it, giving two records and a reported count of 2.
    table.view()->selectRow(0);
    QTest::mouseClick(table.view()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      table.view()->visualRect(table.view()->model()->index(2, 0)).center());
    QCOMPARE(table.selectedRecords().size(), 2);
    QCOMPARE(selection.last().at(0).toInt(), 2);
    // The bulk action shows only while rows are selected. Visibility is checked relative to the
    // table because the table is the window.
    QVERIFY(bulk->isVisibleTo(&table));
    table.clearSelection();
    QVERIFY(!bulk->isVisibleTo(&table));

    // A click on a row action's label reports that action with the row's record.
    QSignalSpy actions(&table, &DataTable::rowAction);
    const QRect cell = table.view()->visualRect(table.view()->model()->index(1, 4));
    // 14 px in from the left edge of row 1's actions cell lands on the first action, edit. The
    // signal carries the action id and the record as a map, here F-2.
    QTest::mouseClick(table.view()->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 14, cell.center().y()));
    QCOMPARE(actions.count(), 1);
    QCOMPARE(actions.at(0).at(0).toString(), QStringLiteral("edit"));
    QCOMPARE(actions.at(0).at(1).toMap().value(QStringLiteral("ref")).toString(), QStringLiteral("F-2"));

    // Enter on a row activates it.
    QSignalSpy activated(&table, &DataTable::rowActivated);
    table.view()->setFocus();
    // Return activates the current row, so the current index is set first. Row 2 is F-3.
    table.view()->setCurrentIndex(table.view()->model()->index(2, 0));
    QTest::keyClick(table.view(), Qt::Key_Return);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).toMap().value(QStringLiteral("ref")).toString(), QStringLiteral("F-3"));
}

void TestKitWidgets::ctrlFFocusesSearch()
{
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    auto *other = new QLineEdit;
    auto *table = new DataTable(invoiceColumns());
    layout->addWidget(other);
    layout->addWidget(table);
    int created = 0;
    // installShortcuts takes four callbacks. Here the first runs on Ctrl+F and the third on
    // Ctrl+N, and the other two are left empty.
    installShortcuts(&page, {[table] { table->focusSearch(); }, {}, [&created] { ++created; }, {}});
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // The window is activated so that its shortcuts receive key presses.
    page.activateWindow();
    other->setFocus();
    QTest::keyClick(other, Qt::Key_F, Qt::ControlModifier);
    // Focus may move only after events are processed, so the check retries.
    QTRY_VERIFY(table->searchBox()->hasFocus());
    // Ctrl+N still fires while the search box has focus.
    QTest::keyClick(table->searchBox(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(created, 1);
}

void TestKitWidgets::iconsAreCrispAtTwoX()
{
    const QIcon search = icon(QStringLiteral("search"), QColor(Qt::black));
    QVERIFY(!search.isNull());
    const QPixmap one = search.pixmap(QSize(16, 16), 1.0);
    const QPixmap two = search.pixmap(QSize(16, 16), 2.0);
    // At device pixel ratio 2, the 16 px icon becomes a 32 px pixmap tagged with ratio 2.
    QCOMPARE(one.size(), QSize(16, 16));
    QCOMPARE(two.size(), QSize(32, 32));
    QCOMPARE(two.devicePixelRatio(), 2.0);
    // Drawn from the vector at 32 px, not a 16 px image blown up: a 2 px stroke keeps solid pixels.
    const QImage img = two.toImage();
    // Only pixels with alpha 255 are counted, and the count is printed on failure.
    int solid = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            solid += qAlpha(img.pixel(x, y)) == 255 ? 1 : 0;
    QVERIFY2(solid > 40, qPrintable(QString::number(solid)));
    // An unknown name gives a null icon, with the default colour argument used.
    QVERIFY(icon(QStringLiteral("no-such-icon")).isNull());
}

// QTEST_MAIN creates the QApplication that the widgets and applyStyle need, then runs every slot.
QTEST_MAIN(TestKitWidgets)
#include "test_kit_widgets.moc"
