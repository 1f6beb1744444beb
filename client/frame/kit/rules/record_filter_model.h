#pragma once

#include "client/frame/kit/rules/record_table_model.h"

#include <QCollator>
#include <QSortFilterProxyModel>

namespace veltora::kit {

// One choice of a row of filter chips; an empty `accept` is the "all" chip.
struct FilterChip
{
    QString id;
    QString label;
    std::function<bool(const Record &)> accept;
};

// Search, chip filter, extra filter and French-collated sorting over a RecordTableModel,
// plus the totals of the rows left.
class RecordFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit RecordFilterModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *model) override;
    RecordTableModel *records() const { return m_source; }

    // Kept when any searchable column's shown text contains the search, ignoring case.
    void setSearchText(const QString &text);
    QString searchText() const { return m_search; }

    void setChips(QList<FilterChip> chips);
    const QList<FilterChip> &chips() const { return m_chips; }
    void setActiveChip(const QString &id);
    QString activeChip() const { return m_activeChip; }
    // Rows a chip would keep with the search and extra filter as they are, for labels like "Payées (3)".
    int chipCount(const QString &id) const;

    // A view's own condition (period, agency…); empty keeps everything.
    void setExtraFilter(std::function<bool(const Record &)> accept);
    // Call when the condition captured by the extra filter changed.
    void refilter();

    // Sum of a Money or Number column over the rows left (Number columns sum their shown rounding).
    qint64 total(int column) const;
    double totalDouble(int column) const;
    QList<Record> visibleRecords() const;

signals:
    void filterChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    bool acceptsBase(int sourceRow) const;
    bool matchesSearch(int sourceRow) const;

    RecordTableModel *m_source = nullptr;
    QString m_search;
    QList<FilterChip> m_chips;
    QString m_activeChip;
    std::function<bool(const Record &)> m_extra;
    QCollator m_collator;
};

} // namespace veltora::kit
