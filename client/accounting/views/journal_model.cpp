/*
 * Presents a prepared journal as a flat table. The arranged rows pick which journal lines appear
 * and in what order, and one extra row at the end carries the debit and credit totals held by the
 * arrangement. data builds text, colours, alignment and tooltips on demand from the line behind
 * each row. Only the first row of a group gets the group-level actions (document, edit, delete),
 * and read-only mode or opening lines suppress the editing ones.
 */
#include "client/accounting/views/journal_model.h"

#include "domain/calendar/french_date.h"
#include "domain/money/money.h"

#include <QColor>
#include <QFont>

namespace veltora::accounting {

// Known codes map to a fixed colour, and any other code, empty included, gets the default passed
// to value. The function-local static table is built once, on first call.
QColor journalColour(const QString &code)
{
    static const QHash<QString, QColor> colours{
        {QStringLiteral("VTE"), QColor(0x16a34a)}, {QStringLiteral("ACH"), QColor(0xd97706)},
        {QStringLiteral("BNQ"), QColor(0x2563eb)}, {QStringLiteral("CAI"), QColor(0x0891b2)},
        {QStringLiteral("OD"), QColor(0x6b7280)},  {QStringLiteral("PAY"), QColor(0x7c3aed)},
        {QStringLiteral("AN"), QColor(0xdb2777)},
    };
    return colours.value(code, QColor(0x475569));
}

JournalModel::JournalModel(QObject *parent) : QAbstractTableModel(parent) {}

void JournalModel::setJournal(std::shared_ptr<const PreparedJournal> journal, ArrangedJournal arranged)
{
    // Journal and arrangement are swapped inside one reset because the arranged rows are indices
    // into this journal's lines. Views drop every cached index, so no row ever points into a
    // journal that has been replaced.
    beginResetModel();
    m_journal = std::move(journal);
    m_arranged = std::move(arranged);
    endResetModel();
}

void JournalModel::setReadOnly(bool readOnly)
{
    // The same flag changes nothing, so no repaint is announced.
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    // Read-only changes icons and tooltips on every row, so the whole table is announced. With no
    // rows, index(0, 0) would be invalid, hence the guard.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

int JournalModel::rowCount(const QModelIndex &parent) const
{
    // Without a journal the table is empty, without even the totals row. Otherwise one row follows
    // the arranged rows: 3 kept lines give 4 rows, with row 3 as totals.
    if (parent.isValid() || !m_journal)
        return 0;
    return m_arranged.rows.size() + 1;
}

int JournalModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

const JournalLine *JournalModel::lineAt(int row) const
{
    // Out-of-range rows and the totals row (row == rows.size()) give null, which callers use to
    // ignore them.
    if (!m_journal || row < 0 || row >= m_arranged.rows.size())
        return nullptr;
    return &m_journal->lines().at(m_arranged.rows.at(row).line);
}

bool JournalModel::firstOfGroup(int row) const
{
    // Rows out of range, including the totals row, are never the first of a group.
    return row >= 0 && row < m_arranged.rows.size() && m_arranged.rows.at(row).first();
}

QList<JournalLine> JournalModel::groupLines(int row) const
{
    QList<JournalLine> out;
    if (!lineAt(row))
        return out;
    const JournalRow &r = m_arranged.rows.at(row);
    // A continuation row points back to its group's start through groupFirst, while a first row is
    // its own start.
    const int first = r.first() ? row : r.groupFirst;
    // This reads groupSize rows from the start and is clipped at the last arranged row. For
    // example, a group starting at row 10 with groupSize 3, asked from row 11, yields rows 10, 11
    // and 12.
    for (int i = first; i < first + r.groupSize && i < m_arranged.rows.size(); ++i)
        out.append(m_journal->lines().at(m_arranged.rows.at(i).line));
    return out;
}

QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display text is supplied. Edge, Document, DocumentRemove, Edit and Delete
    // fall to the default case and have no title.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Date: return QStringLiteral("Date");
    case Journal: return QStringLiteral("Journal");
    case Piece: return QStringLiteral("Pièce / Réf.");
    case Account: return QStringLiteral("Compte");
    case Label: return QStringLiteral("Libellé");
    case Debit: return QStringLiteral("Débit");
    case Credit: return QStringLiteral("Crédit");
    default: return {};
    }
}

QVariant JournalModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_journal)
        return {};
    const int row = index.row();
    const int column = index.column();
    auto money = [this](qint64 cents) {
        // Zero or negative amounts show a dash, so a line shows an amount only on the side it
        // carries.
        if (cents <= 0)
            return QStringLiteral("—");
        return m_money ? m_money(cents) : domain::frenchAmount(cents);
    };
    // The totals row has no line behind it, so it is answered before lineAt is dereferenced.
    if (isTotalsRow(row)) {
        if (role == Qt::FontRole) {
            QFont f;
            f.setBold(true);
            return f;
        }
        if (role == Qt::TextAlignmentRole && (column == Debit || column == Credit))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        if (column == Label)
            return QStringLiteral("TOTAUX");
        if (column == Debit)
            return money(m_arranged.debit);
        if (column == Credit)
            return money(m_arranged.credit);
        return {};
    }
    // Valid indices stop at rows.size(), which is handled above, so this row always has a line.
    const JournalLine &l = *lineAt(row);
    const bool first = firstOfGroup(row);
    // Piece actions (open, attach, remove a document) appear only on a group's first row, for
    // lines with a piece id that are not opening lines.
    const bool grouped = first && !l.pieceId.isEmpty() && !l.isOpening();
    if (role == kJournalRole)
        return l.journal;
    if (role == Qt::TextAlignmentRole) {
        if (column == Debit || column == Credit)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (column == Document || column == DocumentRemove || column == Edit || column == Delete)
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role == Qt::BackgroundRole && column == Edge)
        return journalColour(l.journal);
    // A piece with its document shows a blue clip; a grey one offers to attach.
    if (role == Qt::ForegroundRole && column == Document)
        return l.pieceUrl.isEmpty() ? QColor(0x9ca3af) : QColor(0x2563eb);
    // Edit takes one colour, while Delete and DocumentRemove share the other.
    if (role == Qt::ForegroundRole && (column == Edit || column == Delete || column == DocumentRemove))
        return column == Edit ? QColor(0x2563eb) : QColor(0xdc2626);
    if (role == Qt::ToolTipRole) {
        if (column == Document && grouped)
            return l.pieceUrl.isEmpty() ? QStringLiteral("Joindre une pièce justificative à cette écriture (toutes les lignes)")
                                        : QStringLiteral("Voir la pièce justificative : %1").arg(l.pieceName);
        if (column == DocumentRemove && grouped && !l.pieceUrl.isEmpty() && !m_readOnly)
            return QStringLiteral("Retirer la pièce justificative");
        if (column == Piece && !l.pieceNumber.isEmpty())
            return l.pieceNumber;
        if (first && l.isOpening() && column == Edit)
            return QStringLiteral("À-nouveaux — lecture seule");
        if (first && !l.isOpening() && !m_readOnly && column == Edit && !l.pieceId.isEmpty())
            return QStringLiteral("Modifier l'écriture");
        if (first && !l.isOpening() && !m_readOnly && column == Delete)
            return QStringLiteral("Supprimer");
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    // Only the first ten characters are formatted, which drops any time part after the date.
    case Date: return domain::frenchDate(QStringView(l.date).left(10));
    case Journal: return l.journal;
    // The reference is shown when present; otherwise the piece number is shown, and it also
    // appears in the tooltip.
    case Piece: return l.reference.isEmpty() ? l.pieceNumber : l.reference;
    case Document:
        if (!grouped)
            return {};
        // In read-only mode the clip shows only when a document exists to open, since attaching is
        // not allowed.
        if (!l.pieceUrl.isEmpty() || !m_readOnly)
            return QStringLiteral("📎");
        return {};
    case DocumentRemove:
        return grouped && !l.pieceUrl.isEmpty() && !m_readOnly ? QStringLiteral("×") : QVariant();
    case Account: return l.account;
    case Label: return l.label;
    case Debit: return money(l.debit);
    case Credit: return money(l.credit);
    case Edit:
        // Continuation rows have no edit cell. Opening lines show a lock, and other lines show the
        // pencil only when editable and carrying a piece id.
        if (!first)
            return {};
        if (l.isOpening())
            return QStringLiteral("🔒");
        return !m_readOnly && !l.pieceId.isEmpty() ? QStringLiteral("✎") : QVariant();
    case Delete: return first && !l.isOpening() && !m_readOnly ? QStringLiteral("✕") : QVariant();
    default: return {};
    }
}

} // namespace veltora::accounting

#include "moc_journal_model.cpp"
