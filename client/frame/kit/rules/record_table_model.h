#pragma once

#include "client/frame/kit/rules/tone.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QVariantMap>

#include <functional>

namespace veltora::kit {

enum class ColumnKind {
    Text,
    Number,  // a double or integer shown with `decimals` fractional digits, right-aligned
    Money,   // whole hundredths (qint64), right-aligned, may be totalled
    Percent, // a percentage as a double (19.25), shown "19,25 %"
    Date,    // QDate or ISO text, shown dd/mm/yyyy
    Status,  // text drawn as a chip coloured by the column's tone
    Actions, // the row actions; no value
};

using Record = QVariantMap;

struct Column
{
    QString key;   // dotted path into the record ("client.name"); ignored when `value` is set
    QString title;
    ColumnKind kind = ColumnKind::Text;
    int decimals = 0;                                  // Number and Percent
    bool totalled = false;                             // Money and Number: summed in the totals row
    bool searchable = false;                           // matched by the search box
    std::function<QVariant(const Record &)> value;     // computed value instead of `key`
    std::function<QString(const QVariant &)> format;   // overrides the kind's formatting (e.g. company money)
    std::function<Tone(const Record &)> tone;          // colour of the cell text / chip
    std::function<QString(const Record &)> tooltip;   // the cell's tooltip; empty: none
    int align = 0;                                     // Qt::Alignment; 0 = by kind
    std::function<bool(const Record &)> muted;         // greyed text (a row offered, not yet the company's)
    std::function<QString(const Record &)> searchText; // what the search matches instead of the shown text

    static Column text(const QString &key, const QString &title);
    static Column number(const QString &key, const QString &title, int decimals = 0);
    static Column money(const QString &key, const QString &title, std::function<QString(qint64)> format = {});
    static Column percent(const QString &key, const QString &title, int decimals = 2);
    static Column date(const QString &key, const QString &title);
    static Column status(const QString &key, const QString &title, std::function<Tone(const Record &)> tone);
    static Column actions(const QString &title = QString());

    Column &searchableToo() { searchable = true; return *this; }
    Column &withTotal() { totalled = true; return *this; }
    Column &toned(std::function<Tone(const Record &)> t) { tone = std::move(t); return *this; }
    Column &withTooltip(std::function<QString(const Record &)> t) { tooltip = std::move(t); return *this; }
    Column &mutedWhen(std::function<bool(const Record &)> m) { muted = std::move(m); return *this; }
};

// Records (JSON-like maps) shown as rows through column specs: one model for every list view.
class RecordTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role {
        SortRole = Qt::UserRole + 1, // raw value: QString, qint64, double or QDate
        RecordRole,                  // the whole record
        ToneRole,                    // int(Tone) when the column has a tone
        KindRole,                    // int(ColumnKind)
    };

    explicit RecordTableModel(QList<Column> columns, QObject *parent = nullptr);

    void setRecords(QList<Record> records);
    const QList<Record> &records() const { return m_records; }
    const Record &record(int row) const { return m_records.at(row); }
    const QList<Column> &columns() const { return m_columns; }
    const Column &column(int i) const { return m_columns.at(i); }

    // Raw and shown values of one cell, also used by the filter and the totals.
    QVariant rawValue(int row, int column) const;
    QString displayText(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static QVariant lookup(const Record &record, const QString &dottedKey);
    static QDate toDate(const QVariant &value);
    // Text shown for a raw value of a column, without the record (totals use it).
    static QString formatValue(const Column &column, const QVariant &raw);

private:
    QList<Column> m_columns;
    QList<Record> m_records;
};

} // namespace veltora::kit
