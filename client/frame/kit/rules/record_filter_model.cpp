/*
 * Filters and sorts the rows of a RecordTableModel for a list view and sums the rows that remain.
 * A row stays when three tests pass: the extra filter accepts its record, the trimmed search text
 * occurs in one of its searchable columns, and the active chip's test, if it has one, accepts the
 * record. chipCount replays the first two tests over every source row to count what a given chip
 * would keep. Sorting compares the raw SortRole values, not the shown text. total walks the
 * proxy's rows back to source rows, so sums follow the current filter and search.
 */
#include "client/frame/kit/rules/record_filter_model.h"

#include "domain/money/rounding.h"

#include "client/frame/kit/rules/decimal_text.h"

#include <QLocale>
#include <cmath>

namespace veltora::kit {

RecordFilterModel::RecordFilterModel(QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_collator(QLocale(QLocale::French, QLocale::France))
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Numeric mode sorts digit runs by value, so "Lot 9" comes before "Lot 10". Ignoring case
    // keeps capitalised and lower-case entries together.
    m_collator.setNumericMode(true);
    setSortRole(RecordTableModel::SortRole);
    // Dynamic filtering and sorting keep the proxy current when setRecords resets the source.
    setDynamicSortFilter(true);
}

void RecordFilterModel::setSourceModel(QAbstractItemModel *model)
{
    // For any other model m_source stays null. filterAcceptsRow then keeps every row, chipCount
    // and total return 0, and visibleRecords returns an empty list.
    m_source = qobject_cast<RecordTableModel *>(model);
    Q_ASSERT_X(m_source || !model, "RecordFilterModel", "source must be a RecordTableModel");
    QSortFilterProxyModel::setSourceModel(model);
}

void RecordFilterModel::setSearchText(const QString &text)
{
    // Surrounding spaces are dropped, so a search made only of spaces is empty and keeps every
    // row. An unchanged value skips refiltering.
    const QString trimmed = text.trimmed();
    if (trimmed == m_search)
        return;
    m_search = trimmed;
    refilter();
}

void RecordFilterModel::setChips(QList<FilterChip> chips)
{
    m_chips = std::move(chips);
    // A new chip list always makes its first chip active, or none when the list is empty, whatever
    // was active before.
    m_activeChip = m_chips.isEmpty() ? QString() : m_chips.first().id;
    refilter();
}

void RecordFilterModel::setActiveChip(const QString &id)
{
    if (id == m_activeChip)
        return;
    m_activeChip = id;
    refilter();
}

void RecordFilterModel::setExtraFilter(std::function<bool(const Record &)> accept)
{
    m_extra = std::move(accept);
    refilter();
}

void RecordFilterModel::refilter()
{
    invalidateFilter();
    // invalidateFilter alone does not tell chip labels to recount. filterChanged lets listeners
    // refresh figures such as chipCount.
    emit filterChanged();
}

bool RecordFilterModel::matchesSearch(int sourceRow) const
{
    if (m_search.isEmpty())
        return true;
    const QList<Column> &columns = m_source->columns();
    for (int c = 0; c < columns.size(); ++c) {
        if (!columns.at(c).searchable)
            continue;
        // When set, searchText decides what is matched. Otherwise the formatted text from
        // displayText is searched, so a Date column matches its shown form, not its raw value.
        const QString text = columns.at(c).searchText ? columns.at(c).searchText(m_source->record(sourceRow))
                                                      : m_source->displayText(sourceRow, c);
        if (text.contains(m_search, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool RecordFilterModel::acceptsBase(int sourceRow) const
{
    // The extra filter runs first, so the column scan is skipped for rows it rejects.
    if (m_extra && !m_extra(m_source->record(sourceRow)))
        return false;
    return matchesSearch(sourceRow);
}

bool RecordFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    if (!m_source)
        return true;
    if (!acceptsBase(sourceRow))
        return false;
    // Only the first chip whose id equals the active one applies. A chip without accept, or an
    // active id that matches no chip, keeps every row.
    for (const FilterChip &chip : m_chips) {
        if (chip.id == m_activeChip)
            return !chip.accept || chip.accept(m_source->record(sourceRow));
    }
    return true;
}

int RecordFilterModel::chipCount(const QString &id) const
{
    if (!m_source)
        return 0;
    // An id that matches no chip counts like the "all" chip: every row that passes the extra
    // filter and the search.
    const FilterChip *chip = nullptr;
    for (const FilterChip &c : m_chips) {
        if (c.id == id)
            chip = &c;
    }
    int count = 0;
    // The count walks source rows, not proxy rows, so the chip currently active does not narrow
    // it.
    for (int row = 0; row < m_source->rowCount(); ++row) {
        if (acceptsBase(row) && (!chip || !chip->accept || chip->accept(m_source->record(row))))
            ++count;
    }
    return count;
}

bool RecordFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QVariant a = left.data(RecordTableModel::SortRole);
    const QVariant b = right.data(RecordTableModel::SortRole);
    // Missing values go first ascending, like an empty text would.
    if (!a.isValid() || a.isNull() || !b.isValid() || b.isNull())
        return (!a.isValid() || a.isNull()) && b.isValid() && !b.isNull();
    // The left value's type alone picks the comparison, and the right value is converted to that
    // type.
    switch (a.typeId()) {
    case QMetaType::LongLong:
        return a.toLongLong() < b.toLongLong();
    case QMetaType::Double:
        return a.toDouble() < b.toDouble();
    case QMetaType::QDate: {
        const QDate da = a.toDate(), db = b.toDate();
        // Invalid days sort before valid ones, like missing values above.
        if (!da.isValid() || !db.isValid())
            return !da.isValid() && db.isValid();
        return da < db;
    }
    default:
        // Text, Status and any other type compare as strings with the French collator.
        return m_collator.compare(a.toString(), b.toString()) < 0;
    }
}

qint64 RecordFilterModel::total(int column) const
{
    if (!m_source)
        return 0;
    const Column &c = m_source->column(column);
    qint64 sum = 0;
    // Iterating proxy rows sums only the rows left by the filter, each mapped back to its source
    // row.
    for (int row = 0; row < rowCount(); ++row) {
        const int sourceRow = mapToSource(index(row, 0)).row();
        const QVariant v = m_source->rawValue(sourceRow, column);
        // Money raw values are whole hundredths, with a missing value counted as zero. Other
        // columns are scaled by decimal::scaleOf and rounded with domain::roundHalfAwayFromZero,
        // the same steps formatValue uses, so the sum adds the shown figures. A missing Number
        // value reads as 0.0.
        if (c.kind == ColumnKind::Money)
            sum += v.toLongLong();
        else
            sum += domain::roundHalfAwayFromZero(v.toDouble() * double(decimal::scaleOf(c.decimals)));
    }
    return sum;
}

double RecordFilterModel::totalDouble(int column) const
{
    const Column &c = m_source->column(column);
    // Divides the scaled integer sum back to the column's unit. Money divides by 1 and stays in
    // hundredths.
    return double(total(column)) / double(c.kind == ColumnKind::Money ? 1 : decimal::scaleOf(c.decimals));
}

QList<Record> RecordFilterModel::visibleRecords() const
{
    QList<Record> out;
    if (!m_source)
        return out;
    out.reserve(rowCount());
    // Records come out in view order, after sorting and filtering.
    for (int row = 0; row < rowCount(); ++row)
        out.append(m_source->record(mapToSource(index(row, 0)).row()));
    return out;
}

} // namespace veltora::kit

#include "moc_record_filter_model.cpp"
