/*
 * Builds the general ledger's flat row list and serves its cells to a table view. setAccounts
 * resets the whole list, while appendAccounts adds later groups without a reset. Both go through
 * appendRows, so each account always yields a heading, an optional opening row, one row per line
 * and a totals row. Each row only stores indexes into m_accounts, and texts are formatted in
 * data() when asked for. Ticks are not stored here: setData only reports them through tickToggled,
 * and the page passes its selection back with setSelection, which refreshes the per-account counts
 * m_picked behind the headings' tri-state boxes.
 */
#include "client/accounting/views/ledger_model.h"

#include "domain/accounting/lettrage.h"
#include "domain/calendar/french_date.h"
#include "domain/money/money.h"

#include <QColor>
#include <QFont>

namespace veltora::accounting {

namespace {
// Six badge colours, picked by the code's rule.
const QColor kBadge[6] = {QColor(0xdbeafe), QColor(0xdcfce7), QColor(0xfef3c7), QColor(0xfce7f3), QColor(0xede9fe), QColor(0xccfbf1)};

// A default font made bold, shared by headings, openings, totals and badges.
QFont boldFont()
{
    QFont f;
    f.setBold(true);
    return f;
}
} // namespace

LedgerModel::LedgerModel(QObject *parent) : QAbstractTableModel(parent) {}

void LedgerModel::setAccounts(QList<LedgerAccount> accounts, const QDate &from, bool readOnly)
{
    beginResetModel();
    m_accounts = std::move(accounts);
    m_from = from;
    m_readOnly = readOnly;
    m_rows.clear();
    // Reserves lines + 3 per account, the most appendRows can add; an account without an opening
    // row uses one row less.
    qsizetype total = 0;
    for (const LedgerAccount &a : std::as_const(m_accounts))
        total += a.lines.size() + 3;
    m_rows.reserve(total);
    for (int ai = 0; ai < m_accounts.size(); ++ai)
        appendRows(ai);
    // The per-account count of selected lines is rebuilt from scratch, and the loop is skipped
    // entirely when nothing is selected, leaving every count at zero.
    m_picked.fill(0, m_accounts.size());
    for (int ai = 0; ai < m_accounts.size() && !m_selected.isEmpty(); ++ai)
        for (const LedgerLine &l : m_accounts.at(ai).lines)
            m_picked[ai] += m_selected.contains(l.id) ? 1 : 0;
    endResetModel();
}

// Row order for one account: heading, opening only if showsOpening, one row per line in the
// account's order, then totals.
void LedgerModel::appendRows(int ai)
{
    const LedgerAccount &a = m_accounts.at(ai);
    m_rows.append({ai, -1, RowKind::Heading});
    if (a.showsOpening)
        m_rows.append({ai, -1, RowKind::Opening});
    for (int li = 0; li < a.lines.size(); ++li)
        m_rows.append({ai, li, RowKind::Line});
    m_rows.append({ai, -1, RowKind::Totals});
}

QVector<int> LedgerModel::appendAccounts(const QList<LedgerAccount> &more)
{
    QVector<int> headings;
    // Returning early keeps beginInsertRows from being called with an empty range (last row before
    // first).
    if (more.isEmpty())
        return headings;
    // Counted exactly as appendRows adds them, so the range told to the view matches the rows
    // appended. For example, two accounts with 5 lines (with an opening) and 3 lines (without) add
    // 8 + 5 = 13 rows.
    qsizetype added = 0;
    for (const LedgerAccount &a : more)
        added += a.lines.size() + (a.showsOpening ? 3 : 2);
    const int first = int(m_rows.size());
    beginInsertRows({}, first, int(first + added - 1));
    for (const LedgerAccount &a : more) {
        m_accounts.append(a);
        const int ai = int(m_accounts.size() - 1);
        int picked = 0;
        if (!m_selected.isEmpty())
            for (const LedgerLine &l : a.lines)
                picked += m_selected.contains(l.id) ? 1 : 0;
        m_picked.append(picked);
        // Taken before appendRows, so it is the row of the account's heading, which appendRows
        // adds first.
        headings.append(int(m_rows.size()));
        appendRows(ai);
    }
    endInsertRows();
    return headings;
}

// Recomputes every account's count, so a heading shows Unchecked at 0, Checked when all of its
// lines are picked, and PartiallyChecked otherwise.
void LedgerModel::setSelection(const QSet<QString> &selected)
{
    m_selected = selected;
    for (int ai = 0; ai < m_accounts.size(); ++ai) {
        int picked = 0;
        if (!m_selected.isEmpty())
            for (const LedgerLine &l : m_accounts.at(ai).lines)
                picked += m_selected.contains(l.id) ? 1 : 0;
        m_picked[ai] = picked;
    }
    // Only the tick column's check state is announced as changed, so the view repaints that column
    // and leaves the other cells' texts alone.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, Check), index(int(m_rows.size()) - 1, Check), {Qt::CheckStateRole});
}

// Scans every row, so the cost grows with the total number of lines, not with the number of
// accounts.
QVector<int> LedgerModel::headingRows() const
{
    QVector<int> out;
    out.reserve(m_accounts.size());
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows.at(r).kind == RowKind::Heading)
            out.append(r);
    return out;
}

int LedgerModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int LedgerModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LedgerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Date: return QStringLiteral("Date");
    case Journal: return QStringLiteral("Journal");
    case Piece: return QStringLiteral("Pièce");
    case Lettre: return QStringLiteral("Lettre");
    case Libelle: return QStringLiteral("Libellé");
    case Debit: return QStringLiteral("Débit");
    case Credit: return QStringLiteral("Crédit");
    case Solde: return QStringLiteral("Solde cumulatif");
    default: return {};
    }
}

// Falls back to XAF with the fr-CM locale when no format has been set through setMoneyFormat.
QString LedgerModel::money(qint64 cents) const
{
    return m_money ? m_money(cents) : domain::formatMoney(cents, u"XAF", u"fr-CM");
}

// The amount is printed without its sign, and side(balance) is appended to carry the direction.
QString LedgerModel::balanceText(qint64 balance) const
{
    return QStringLiteral("%1 %2").arg(money(std::abs(balance)), side(balance));
}

Qt::ItemFlags LedgerModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return Qt::NoItemFlags;
    const Row &r = m_rows.at(index.row());
    // Cells outside the tick column are only enabled, so nothing else in the ledger is editable.
    if (index.column() != Check)
        return Qt::ItemIsEnabled;
    switch (r.kind) {
    case RowKind::Heading: return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    case RowKind::Line:
        // A matched line is released first, from its badge.
        if (!m_accounts.at(r.account).lines.at(r.line).lettrage.isEmpty())
            return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    // Opening and totals rows have no checkbox.
    default: return Qt::ItemIsEnabled;
    }
}

bool LedgerModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != Check || role != Qt::CheckStateRole || index.row() >= m_rows.size())
        return false;
    // Nothing is stored here: the row and the new state go out through tickToggled, and the ticks
    // only change once the page calls setSelection.
    emit tickToggled(index.row(), Qt::CheckState(value.toInt()) != Qt::Unchecked);
    return true;
}

QVariant LedgerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    const LedgerAccount &a = m_accounts.at(r.account);
    const int column = index.column();
    const QVariant right = int(Qt::AlignRight | Qt::AlignVCenter);
    switch (r.kind) {
    // A heading puts its text only in the Date cell, which the view spans across the columns after
    // the tick.
    case RowKind::Heading: {
        if (column == Check && role == Qt::CheckStateRole) {
            const int picked = m_picked.value(r.account);
            // An account with no lines has picked 0 and shows Unchecked. With 4 lines of which 2
            // are picked, the box shows PartiallyChecked.
            return picked == 0 ? Qt::Unchecked : picked == a.lines.size() ? Qt::Checked : Qt::PartiallyChecked;
        }
        if (column != Date)
            return {};
        if (role == Qt::FontRole)
            return boldFont();
        if (role == Qt::BackgroundRole)
            return QColor(0xeef2ff);
        if (role == Qt::DisplayRole) {
            const int n = a.lines.size();
            const qint64 bal = a.balance();
            // The count, the word "écriture" or "écritures", the balance from balance() and a
            // read-only marker are joined on a single line.
            return QStringLiteral("%1 — %2   ·   %3 %4   ·   Solde : %5 %6%7")
                .arg(a.account, a.label)
                .arg(n)
                .arg(n == 1 ? QStringLiteral("écriture") : QStringLiteral("écritures"))
                .arg(money(std::abs(bal)), side(bal), m_readOnly ? QStringLiteral("   🔒 Lecture seule") : QString());
        }
        return {};
    }
    case RowKind::Opening:
        // The opening row's label uses the range's first day, given to setAccounts as `from`.
        if (column == Libelle && role == Qt::DisplayRole)
            return QStringLiteral("Solde au %1").arg(domain::frenchDate(m_from));
        if (column == Libelle && role == Qt::FontRole)
            return boldFont();
        if (column == Solde && role == Qt::DisplayRole)
            return balanceText(a.opening);
        if (column == Solde && role == Qt::TextAlignmentRole)
            return right;
        return {};
    case RowKind::Totals:
        // The columns before the label are empty for every role, so the totals row shows no date,
        // journal, piece or badge.
        if (column < Libelle)
            return {};
        if (role == Qt::FontRole)
            return boldFont();
        if (role == Qt::TextAlignmentRole && column != Libelle)
            return right;
        if (role != Qt::DisplayRole)
            return {};
        switch (column) {
        case Libelle: return QStringLiteral("Totaux — %1").arg(a.account);
        case Debit: return money(a.totalDebit());
        case Credit: return money(a.totalCredit());
        case Solde: return balanceText(a.balance());
        default: return {};
        }
    case RowKind::Line: break;
    }

    // Only Line rows reach this point, so r.line is a valid index into the account's lines.
    const LedgerLine &l = a.lines.at(r.line);
    // Badges are drawn only for accounts that isPartyAccount accepts. A matched line on another
    // account still loses its tick in flags(), but its Lettre cell stays empty.
    const bool badge = isPartyAccount(a.account) && !l.lettrage.isEmpty();
    if (column == Check) {
        if (role == Qt::CheckStateRole)
            return m_selected.contains(l.id) ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::ToolTipRole && !l.lettrage.isEmpty())
            return QStringLiteral("Écriture lettrée (%1) — délettrer d'abord pour modifier").arg(l.lettrage);
        return {};
    }
    if (column == Lettre) {
        if (!badge)
            return {};
        switch (role) {
        case Qt::DisplayRole: return l.lettrage;
        case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
        // The badge colour is chosen by indexing kBadge with the value domain::lettrageColour
        // returns for the code.
        case Qt::BackgroundRole: return kBadge[domain::lettrageColour(l.lettrage)];
        case Qt::FontRole: return boldFont();
        case Qt::ToolTipRole:
            return m_readOnly ? QStringLiteral("Lettrage %1").arg(l.lettrage) : QStringLiteral("Cliquer pour délettrer %1").arg(l.lettrage);
        default: return {};
        }
    }
    // Debit, Credit and Solde, the columns from Debit on, are right-aligned; the text columns are
    // left-aligned.
    if (role == Qt::TextAlignmentRole)
        return column >= Debit ? right : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case Date: return domain::frenchDate(l.date);
    case Journal: return l.journalCode;
    case Piece: return l.reference.isEmpty() ? QStringLiteral("—") : l.reference;
    case Libelle: return l.label;
    // A zero amount leaves the cell blank, so each line shows only its debit or only its credit
    // when the other is zero.
    case Debit: return l.debit ? money(l.debit) : QString();
    case Credit: return l.credit ? money(l.credit) : QString();
    case Solde: return balanceText(l.running);
    default: return {};
    }
}

} // namespace veltora::accounting

#include "moc_ledger_model.cpp"
