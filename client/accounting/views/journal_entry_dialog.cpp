/*
 * Builds and runs the form for one accounting piece. A header holds a date kept inside the fiscal
 * year, a journal choice with an "Autre…" entry that reveals a custom code field, and a reference.
 * Below it, a grid of lines each holds an account picker, a label, a debit, a credit and a remove
 * button. Every edit funnels into refresh(), which rebuilds a draft from the widgets and from it
 * recomputes the journal banner, the totals and the status, and enables saving only for a balanced
 * entry. save() checks the draft locally, then posts a new batch or replaces the piece, and closes
 * only on the service's success.
 */
#include "client/accounting/views/journal_entry_dialog.h"

#include "client/accounting/views/account_picker.h"
#include "client/accounting/views/accounting_api.h"
#include "client/accounting/views/journal_api.h"
#include "client/frame/kit/date_field.h"
#include "client/frame/kit/form_field.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/theme.h"
#include "domain/calendar/fiscal_year.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>

namespace veltora::accounting {

namespace {
// Column headings for the line grid, styled through the kit's "label" text role and owned by
// `parent`.
QLabel *headerLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    kit::setTextRole(l, "label");
    return l;
}
} // namespace

// The dialog title and the save button's text both depend on whether `pieceId` is empty, so one
// class serves both creation and edition.
JournalEntryDialog::JournalEntryDialog(const domain::FiscalYear &year, const QList<domain::Journal> &offered, const EntryDraft &draft,
                                       const QString &pieceId, QWidget *parent)
    : kit::ModalDialog(pieceId.isEmpty() ? QStringLiteral("Nouvelle écriture comptable") : QStringLiteral("Modifier l'écriture"), parent)
    , m_year(year)
    , m_offered(offered)
    , m_pieceId(pieceId)
{
    setMinimumWidth(860);

    auto *head = new QWidget(this);
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    m_date = new kit::DateField(head);
    // A year boundary that is not valid leaves that side of the date field unbounded.
    if (year.start().isValid())
        m_date->setMinimumDate(year.start());
    if (year.end().isValid())
        m_date->setMaximumDate(year.end());
    m_date->setValue(draft.date);
    auto *dateField = new kit::FormField(QStringLiteral("Date"), m_date, true, head);
    dateField->setHint(entryDateHint(year));
    headRow->addWidget(dateField, 1);

    m_journal = new QComboBox(head);
    for (const domain::Journal &j : offered)
        m_journal->addItem(QStringLiteral("%1 / %2").arg(j.code, j.label), j.code);
    m_journal->addItem(QStringLiteral("Autre…"), kOtherJournal);
    // findData gives -1 when the draft's journal is neither offered nor the "Autre…" marker; qMax
    // then falls back to the first item. For example, journal "XYZ" with offered ["AC", "VE"]
    // selects "AC".
    m_journal->setCurrentIndex(qMax(0, m_journal->findData(draft.journal)));
    headRow->addWidget(new kit::FormField(QStringLiteral("Journal (commun à toutes les lignes)"), m_journal, true, head), 1);

    m_custom = new QLineEdit(head);
    m_custom->setPlaceholderText(QStringLiteral("ex. AN, SAL…"));
    m_custom->setMaxLength(10);
    // The custom code is kept upper-case here and on every edit below, at most 10 characters.
    m_custom->setText(draft.customJournal.toUpper());
    m_customField = new kit::FormField(QStringLiteral("Code journal"), m_custom, true, head);
    headRow->addWidget(m_customField, 1);

    m_reference = new QLineEdit(head);
    m_reference->setPlaceholderText(QStringLiteral("ex. FAC-2026-001"));
    m_reference->setText(draft.reference);
    headRow->addWidget(new kit::FormField(QStringLiteral("Référence (optionnel)"), m_reference, false, head), 1);
    addBodyWidget(head);

    m_banner = new QLabel(this);
    m_banner->setTextFormat(Qt::PlainText);
    m_banner->setWordWrap(true);
    m_banner->setObjectName(QStringLiteral("journalBanner"));
    m_banner->setStyleSheet(QStringLiteral("#journalBanner { background: #eff6ff; color: #1e40af; border: 1px solid #bfdbfe;"
                                           " border-radius: 6px; padding: 6px 10px; }"));
    addBodyWidget(m_banner);

    m_lines = new QWidget(this);
    m_grid = new QGridLayout(m_lines);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(8);
    m_grid->setColumnStretch(0, 3);
    m_grid->setColumnStretch(1, 4);
    m_grid->setColumnStretch(2, 2);
    m_grid->setColumnStretch(3, 2);
    m_grid->addWidget(headerLabel(QStringLiteral("N° Compte"), m_lines), 0, 0);
    m_grid->addWidget(headerLabel(QStringLiteral("Libellé"), m_lines), 0, 1);
    m_grid->addWidget(headerLabel(QStringLiteral("Débit"), m_lines), 0, 2);
    m_grid->addWidget(headerLabel(QStringLiteral("Crédit"), m_lines), 0, 3);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_lines);
    scroll->setMinimumHeight(220);
    addBodyWidget(scroll);

    auto *foot = new QWidget(this);
    auto *footRow = new QGridLayout(foot);
    footRow->setContentsMargins(0, 0, 0, 0);
    m_addLine = kit::makeButton(QStringLiteral("Ajouter une ligne"), kit::ButtonKind::Ghost, foot);
    footRow->addWidget(m_addLine, 0, 0);
    auto *totals = new QLabel(QStringLiteral("Totaux"), foot);
    kit::setTextRole(totals, "label");
    totals->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    footRow->addWidget(totals, 0, 1);
    m_totalDebit = new QLabel(foot);
    m_totalCredit = new QLabel(foot);
    for (QLabel *l : {m_totalDebit, m_totalCredit}) {
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(120);
    }
    footRow->addWidget(m_totalDebit, 0, 2);
    footRow->addWidget(m_totalCredit, 0, 3);
    footRow->setColumnStretch(1, 1);
    addBodyWidget(foot);

    m_status = new QLabel(this);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_status->setObjectName(QStringLiteral("entryStatus"));
    addBodyWidget(m_status);

    addCancelButton();
    QPushButton *save = addPrimaryButton(pieceId.isEmpty() ? QStringLiteral("Enregistrer l'écriture") : QStringLiteral("Enregistrer les modifications"));
    connect(save, &QPushButton::clicked, this, &JournalEntryDialog::save);
    // A line added by the button gets focus on its account field so typing can go on at once.
    connect(m_addLine, &QPushButton::clicked, this, [this] {
        addLine();
        m_rows.last().picker->lineEdit()->setFocus();
    });
    connect(m_journal, &QComboBox::currentIndexChanged, this, &JournalEntryDialog::onJournalChoice);
    // textEdited fires only on user input, so the setText below does not re-enter this slot; the
    // cursor is put back because setText moves it to the end. refresh() follows because the banner
    // shows this code.
    connect(m_custom, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int at = m_custom->cursorPosition();
        m_custom->setText(text.toUpper());
        m_custom->setCursorPosition(at);
        refresh();
    });

    for (const EntryLine &l : draft.lines)
        addLine(l);
    // An entry always starts with at least two lines, whatever the draft held; removeLine keeps
    // that floor.
    while (m_rows.size() < 2)
        addLine();
    // Sets the custom field's visibility for the starting journal, which addLine's refreshes do
    // not do.
    onJournalChoice();
}

// Each row's widgets are parented to the scrolled grid container, and `line` pre-fills them; the
// picker loads its suggestions at once.
void JournalEntryDialog::addLine(const EntryLine &line)
{
    Row row;
    row.picker = new AccountPicker(m_lines);
    row.picker->setPlaceholder(QStringLiteral("ex. 411000"));
    row.picker->setValue(line.compte);
    row.picker->load();
    row.intitule = line.intituleCompte;
    row.label = new QLineEdit(line.libelle, m_lines);
    row.label->setPlaceholderText(QStringLiteral("Description…"));
    // Non-negative decimals, typed the French way or with a point.
    static const QRegularExpression amount(QStringLiteral("^[0-9\\s\\x{202F}\\x{00A0}]{0,16}([.,][0-9]{0,6})?$"));
    // Amounts stay as text; only the draft's helpers read them as numbers, for totals and for the
    // request body.
    row.debit = new QLineEdit(line.debit, m_lines);
    row.credit = new QLineEdit(line.credit, m_lines);
    for (QLineEdit *e : {row.debit, row.credit}) {
        e->setPlaceholderText(QStringLiteral("0.00"));
        e->setAlignment(Qt::AlignRight);
        e->setValidator(new QRegularExpressionValidator(amount, e));
        connect(e, &QLineEdit::textChanged, this, &JournalEntryDialog::refresh);
    }
    row.remove = new QPushButton(QStringLiteral("×"), m_lines);
    row.remove->setFixedSize(34, 34);
    row.remove->setStyleSheet(QStringLiteral("QPushButton { padding: 0; color: #dc2626; font-weight: 700; }"));
    row.remove->setToolTip(QStringLiteral("Supprimer la ligne"));
    row.remove->setFocusPolicy(Qt::NoFocus);
    // The lambdas capture the widgets rather than an index, because indexes shift when earlier
    // rows are removed; each handler finds its row again in m_rows by pointer.
    AccountPicker *picker = row.picker;
    QLineEdit *label = row.label;
    // A chosen suggestion stores its label as the row's account title and fills the line label
    // only if it is blank, so a typed description is kept.
    connect(picker, &AccountPicker::selected, this, [this, picker, label](const AccountSuggestion &s) {
        for (Row &r : m_rows)
            if (r.picker == picker)
                r.intitule = s.label;
        if (label->text().trimmed().isEmpty())
            label->setText(s.label);
    });
    connect(picker, &AccountPicker::changed, this, [this, picker] {
        // A title belongs to the account it was chosen with.
        for (Row &r : m_rows)
            if (r.picker == picker && !r.intitule.isEmpty() && !r.picker->suggestions().containsCode(r.picker->value()))
                r.intitule.clear();
        refresh();
    });
    // The row is looked up at click time by its button, for the same reason the picker lambdas
    // avoid indexes.
    connect(row.remove, &QPushButton::clicked, this, [this, remove = row.remove] {
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows.at(i).remove == remove)
                removeLine(i);
    });
    m_rows.append(row);
    relayout();
    refresh();
}

void JournalEntryDialog::removeLine(int line)
{
    // Below or at two rows nothing is removed, and an out-of-range index is ignored.
    if (m_rows.size() <= 2 || line < 0 || line >= m_rows.size())
        return;
    // The widgets leave the grid and are hidden at once but deleted later, since this can run
    // inside the remove button's own clicked signal.
    const Row row = m_rows.takeAt(line);
    for (QWidget *w : {static_cast<QWidget *>(row.picker), static_cast<QWidget *>(row.label), static_cast<QWidget *>(row.debit),
                       static_cast<QWidget *>(row.credit), static_cast<QWidget *>(row.remove)}) {
        m_grid->removeWidget(w);
        w->hide();
        w->deleteLater();
    }
    relayout();
    refresh();
}

// Re-adds every row's widgets at grid row i + 1, under the headings in row 0, so after a removal
// the later rows move up. Remove buttons are not shown here; refresh() decides their visibility.
void JournalEntryDialog::relayout()
{
    QWidget *previous = m_reference;
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row &r = m_rows.at(i);
        m_grid->addWidget(r.picker, i + 1, 0, Qt::AlignTop);
        m_grid->addWidget(r.label, i + 1, 1, Qt::AlignTop);
        m_grid->addWidget(r.debit, i + 1, 2, Qt::AlignTop);
        m_grid->addWidget(r.credit, i + 1, 3, Qt::AlignTop);
        m_grid->addWidget(r.remove, i + 1, 4, Qt::AlignTop);
        // Widgets made inside a shown dialog stay hidden until shown.
        for (QWidget *w : {static_cast<QWidget *>(r.picker), static_cast<QWidget *>(r.label), static_cast<QWidget *>(r.debit),
                           static_cast<QWidget *>(r.credit)})
            w->show();
        // Tab goes account → label → debit → credit, then the next line.
        QWidget::setTabOrder(previous, r.picker->lineEdit());
        QWidget::setTabOrder(r.picker->lineEdit(), r.label);
        QWidget::setTabOrder(r.label, r.debit);
        QWidget::setTabOrder(r.debit, r.credit);
        previous = r.credit;
    }
    QWidget::setTabOrder(previous, m_addLine);
    if (primaryButton())
        QWidget::setTabOrder(m_addLine, primaryButton());
    // A stretch below the last line keeps the lines packed at the top of the scroll area.
    m_grid->setRowStretch(m_rows.size() + 1, 1);
}

void JournalEntryDialog::onJournalChoice()
{
    // The item data kOtherJournal marks the "Autre…" entry; any other value is an offered
    // journal's code.
    const bool other = m_journal->currentData().toString() == kOtherJournal;
    m_customField->setVisible(other);
    refresh();
}

// Reads the widgets as they stand, without trimming or parsing; the journal is the combo's data,
// so it is either a code or the kOtherJournal marker, with the typed code carried separately.
EntryDraft JournalEntryDialog::draft() const
{
    EntryDraft d;
    d.date = m_date->value();
    d.journal = m_journal->currentData().toString();
    d.customJournal = m_custom->text();
    d.reference = m_reference->text();
    for (const Row &r : m_rows)
        d.lines.append({r.picker->value(), r.label->text(), r.debit->text(), r.credit->text(), r.intitule});
    return d;
}

AccountPicker *JournalEntryDialog::picker(int line) const
{
    // QList::value returns a value-initialised Row for an out-of-range line, so these accessors
    // give nullptr there instead of failing.
    return m_rows.value(line).picker;
}
QLineEdit *JournalEntryDialog::labelEdit(int line) const
{
    return m_rows.value(line).label;
}
QLineEdit *JournalEntryDialog::debitEdit(int line) const
{
    return m_rows.value(line).debit;
}
QLineEdit *JournalEntryDialog::creditEdit(int line) const
{
    return m_rows.value(line).credit;
}
QPushButton *JournalEntryDialog::removeButton(int line) const
{
    return m_rows.value(line).remove;
}

QString JournalEntryDialog::statusText() const
{
    return m_status->text();
}

// Recomputes everything from a fresh draft. The banner is hidden when entryJournalCode gives no
// code for the draft.
void JournalEntryDialog::refresh()
{
    const EntryDraft d = draft();
    const QString code = entryJournalCode(d);
    m_banner->setVisible(!code.isEmpty());
    m_banner->setText(QStringLiteral("Journal %1 — Toutes les lignes de cette écriture seront enregistrées dans ce journal — "
                                     "une écriture ne peut appartenir qu'à un seul journal.")
                          .arg(code));
    // Remove buttons are visible only above two rows, matching removeLine's floor.
    for (const Row &r : m_rows)
        r.remove->setVisible(m_rows.size() > 2);

    const EntryTotals t = entryTotals(d.lines);
    m_totalDebit->setText(entryAmount(t.debit));
    m_totalCredit->setText(entryAmount(t.credit));
    const EntryStatus status = entryStatus(t);
    // Only the Empty status gets the "○ " prefix; green marks a balanced entry, grey an empty one,
    // amber the rest.
    m_status->setText((status == EntryStatus::Empty ? QStringLiteral("○ ") : QString()) + entryStatusText(t));
    const char *colour = status == EntryStatus::Balanced ? "#15803d" : status == EntryStatus::Empty ? "#6b7280" : "#b45309";
    m_status->setStyleSheet(QStringLiteral("#entryStatus { color: %1; font-weight: 600; }").arg(QLatin1String(colour)));
    // While a request is in flight the busy state is left to govern the button; done() calls
    // refresh() again once it clears.
    if (primaryButton() && !isBusy())
        primaryButton()->setEnabled(t.balanced());
}

// The busy check stops a second send, for instance from Ctrl+Enter, while a request is in flight.
void JournalEntryDialog::save()
{
    if (isBusy())
        return;
    const EntryDraft d = draft();
    // The year's status decides read-only, and its word goes into the refusal text built by
    // entrySaveError.
    const bool readOnly = domain::fiscal::isReadOnly(m_year.status);
    if (const auto error = entrySaveError(d, readOnly, m_year.year, domain::fiscal::readOnlyWord(m_year.status))) {
        showMessage(kit::MessageKind::Error, *error);
        return;
    }
    clearMessage();
    setBusy(true, QStringLiteral("Enregistrement…"));
    QJsonObject body = entryBody(d);
    auto done = [this](const core::ApiReply &reply) {
        setBusy(false);
        refresh();
        if (!reply.ok) {
            // Everything typed stays; the service's words say what to change.
            showMessage(kit::MessageKind::Error, reply.error.displayText(QStringLiteral("Une erreur est survenue. Vérifiez que l'exercice est ouvert.")));
            return;
        }
        emit saved();
        accept();
    };
    // Only a new piece names its fiscal year in the body; an edit addresses the piece through its
    // id in the path instead.
    if (m_pieceId.isEmpty()) {
        body.insert(QStringLiteral("fiscalYearId"), m_year.id);
        kJournalBatch.send(bodyArgs(body), this, done);
    } else {
        kJournalPiece.send(pieceArgs(m_pieceId, body), this, done);
    }
}

// Ctrl+Enter saves only when the save button is enabled, that is a balanced entry not already
// saving, and the key is consumed either way.
void JournalEntryDialog::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ControlModifier)) {
        if (primaryButton() && primaryButton()->isEnabled())
            save();
        return;
    }
    if (enter && event->modifiers() == Qt::NoModifier) {
        QWidget *focus = focusWidget();
        // Plain Enter in either amount of the last line appends a line and moves to its account
        // field.
        if (!m_rows.isEmpty() && (focus == m_rows.last().debit || focus == m_rows.last().credit)) {
            addLine();
            m_rows.last().picker->lineEdit()->setFocus();
            return;
        }
        // Enter inside the form goes on to the next field; saving is Ctrl+Enter or the button.
        if (m_lines->isAncestorOf(focus) || focus == m_reference || focus == m_custom || m_date->isAncestorOf(focus) || focus == m_date) {
            focusNextChild();
            return;
        }
    }
    // Keys not handled above, including Enter from widgets outside the listed fields such as the
    // journal choice, go to the dialog's default handling.
    kit::ModalDialog::keyPressEvent(event);
}

} // namespace veltora::accounting

#include "moc_journal_entry_dialog.cpp"
