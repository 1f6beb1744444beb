/*
 * Turns records, which are nested maps of values, into table rows through a list of Column specs.
 * Each cell goes through rawValue, which takes the column's value function or a dotted-key lookup
 * and converts the result by column kind. formatValue then turns that raw value into the text
 * shown. data serves the raw value under SortRole, and the filter model reads rawValue directly
 * for totals. The Column factories set kind, decimals and whether a column is searchable.
 * setRecords replaces every row at once with a model reset, while the columns stay fixed from
 * construction.
 */
#include "client/frame/kit/rules/record_table_model.h"

#include "domain/money/rounding.h"
#include "domain/calendar/french_date.h"

#include "client/frame/kit/rules/decimal_text.h"

#include <QDateTime>
#include <cmath>

namespace veltora::kit {

Column Column::text(const QString &key, const QString &title)
{
    Column c;
    c.key = key;
    c.title = title;
    // Text columns are searchable by default, and so are Status columns, which are built from this
    // factory. Other kinds need searchableToo.
    c.searchable = true;
    return c;
}

Column Column::number(const QString &key, const QString &title, int decimals)
{
    Column c;
    c.key = key;
    c.title = title;
    c.kind = ColumnKind::Number;
    c.decimals = decimals;
    return c;
}

Column Column::money(const QString &key, const QString &title, std::function<QString(qint64)> format)
{
    Column c;
    c.key = key;
    c.title = title;
    c.kind = ColumnKind::Money;
    // The qint64 formatter is wrapped into the QVariant form that formatValue calls. An empty
    // formatter leaves format unset, so the Money default formatting applies.
    if (format)
        c.format = [format](const QVariant &v) { return format(v.toLongLong()); };
    return c;
}

Column Column::percent(const QString &key, const QString &title, int decimals)
{
    // Built from number so that decimals is kept; only the kind changes.
    Column c = number(key, title, decimals);
    c.kind = ColumnKind::Percent;
    return c;
}

Column Column::date(const QString &key, const QString &title)
{
    Column c;
    c.key = key;
    c.title = title;
    c.kind = ColumnKind::Date;
    return c;
}

Column Column::status(const QString &key, const QString &title, std::function<Tone(const Record &)> tone)
{
    // Starting from text makes a status column searchable. tone sets the chip colour that data
    // serves under ToneRole.
    Column c = text(key, title);
    c.kind = ColumnKind::Status;
    c.tone = std::move(tone);
    return c;
}

Column Column::actions(const QString &title)
{
    Column c;
    c.title = title;
    c.kind = ColumnKind::Actions;
    return c;
}

RecordTableModel::RecordTableModel(QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
{
}

void RecordTableModel::setRecords(QList<Record> records)
{
    // A reset rather than row inserts makes views and the filter proxy reread every row and
    // column.
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
}

int RecordTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_records.size());
}

int RecordTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordTableModel::lookup(const Record &record, const QString &dottedKey)
{
    // An empty key, as on Actions columns, gives no value.
    if (dottedKey.isEmpty())
        return {};
    QVariant current = record;
    // Each segment goes down one level, so "client.name" reads record["client"]["name"]. A missing
    // key, or a level that is not a map, gives an invalid value.
    for (const QString &part : dottedKey.split(QLatin1Char('.'))) {
        const QVariantMap map = current.toMap();
        auto it = map.constFind(part);
        if (it == map.constEnd())
            return {};
        current = it.value();
    }
    return current;
}

QDate RecordTableModel::toDate(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toLocalTime().date();
    const QString text = value.toString().trimmed();
    // Text of exactly ten characters is read as an ISO day with no time, so no zone shift applies.
    // Any other text is tried as a time stamp with milliseconds, then without.
    if (text.size() == 10)
        return QDate::fromString(text, Qt::ISODate);
    // Full time stamps carry their zone; the day shown is the local one.
    QDateTime stamp = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!stamp.isValid())
        stamp = QDateTime::fromString(text, Qt::ISODate);
    // Text matching neither format gives an invalid QDate, which shows as empty and sorts first.
    return stamp.isValid() ? stamp.toLocalTime().date() : QDate();
}

QVariant RecordTableModel::rawValue(int row, int column) const
{
    const Column &c = m_columns.at(column);
    const Record &r = m_records.at(row);
    // A value function, when set, is used in place of the key.
    const QVariant v = c.value ? c.value(r) : lookup(r, c.key);
    switch (c.kind) {
    case ColumnKind::Money:
        // Decimal text from the wire is taken as hundredths already converted by the caller;
        // anything missing counts as zero so that totals stay defined.
        return v.isValid() && !v.isNull() ? QVariant(v.toLongLong()) : QVariant(qint64(0));
    case ColumnKind::Number:
    case ColumnKind::Percent:
        // A missing Number or Percent value stays invalid, unlike Money, so the cell is blank and
        // sorts first.
        return v.isValid() && !v.isNull() ? QVariant(v.toDouble()) : QVariant();
    case ColumnKind::Date:
        // Date cells always return a QDate, which may be invalid.
        return toDate(v);
    case ColumnKind::Actions:
        return {};
    case ColumnKind::Text:
    case ColumnKind::Status:
        break;
    }
    // Text and Status cells return text; a missing value becomes an empty string.
    return v.toString();
}

QString RecordTableModel::formatValue(const Column &c, const QVariant &raw)
{
    // A custom format wins for every kind, Actions included.
    if (c.format)
        return c.format(raw);
    switch (c.kind) {
    case ColumnKind::Money:
        return decimal::formatMoney(raw.toLongLong());
    case ColumnKind::Number:
    case ColumnKind::Percent: {
        // An invalid value means a missing one, and it shows blank rather than zero.
        if (!raw.isValid())
            return QString();
        // The value is scaled by scaleOf(decimals) and rounded to an integer before
        // decimal::format places the decimal separator. total uses the same steps, so totals match
        // the shown figures.
        const double scaled = raw.toDouble() * double(decimal::scaleOf(c.decimals));
        const QString text = decimal::format(domain::roundHalfAwayFromZero(scaled), c.decimals);
        // A no-break space keeps the percent sign on the same line as the figure.
        return c.kind == ColumnKind::Percent ? text + QStringLiteral("\u00A0%") : text;
    }
    case ColumnKind::Date: {
        const QDate d = raw.toDate();
        return d.isValid() ? domain::frenchDate(d) : QString();
    }
    case ColumnKind::Actions:
        return QString();
    case ColumnKind::Text:
    case ColumnKind::Status:
        break;
    }
    return raw.toString();
}

QString RecordTableModel::displayText(int row, int column) const
{
    return formatValue(m_columns.at(column), rawValue(row, column));
}

QVariant RecordTableModel::data(const QModelIndex &index, int role) const
{
    // Returns nothing for rows or columns past the end, such as a stale index after setRecords
    // shrank the list.
    if (!index.isValid() || index.row() >= m_records.size() || index.column() >= m_columns.size())
        return {};
    const Column &c = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return displayText(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        // A hand-set alignment is returned as given. Otherwise numeric kinds align right and the
        // rest align left, all centred vertically.
        if (c.align)
            return c.align;
        const bool numeric = c.kind == ColumnKind::Money || c.kind == ColumnKind::Number || c.kind == ColumnKind::Percent;
        return int((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case SortRole:
        return rawValue(index.row(), index.column());
    case RecordRole:
        return m_records.at(index.row());
    case ToneRole:
        // The column's tone wins. Failing that, a muted row reports Neutral, and with neither the
        // role gives an invalid value.
        if (c.tone)
            return int(c.tone(m_records.at(index.row())));
        return c.muted && c.muted(m_records.at(index.row())) ? QVariant(int(Tone::Neutral)) : QVariant();
    case Qt::ToolTipRole:
        return c.tooltip ? QVariant(c.tooltip(m_records.at(index.row()))) : QVariant();
    case KindRole:
        return int(c.kind);
    default:
        return {};
    }
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal headers have content; vertical headers and out-of-range sections get
    // nothing.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    const Column &c = m_columns.at(section);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return c.title;
    if (role == Qt::TextAlignmentRole) {
        // A column aligned by hand has its title aligned the same way.
        if (c.align)
            return int((c.align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
        const bool numeric = c.kind == ColumnKind::Money || c.kind == ColumnKind::Number || c.kind == ColumnKind::Percent;
        return int((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    return {};
}

} // namespace veltora::kit

#include "moc_record_table_model.cpp"
