#pragma once

#include "client/frame/kit/rules/record_filter_model.h"
#include "client/frame/kit/theme.h"

#include <QWidget>

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace veltora::kit {

class EmptyState;
class InlineMessage;
class LoadingState;
class TotalsRow;

// An action offered on every row (drawn in the Actions column and in the row's context menu).
struct RowAction
{
    QString id;
    QString label;
    Tone tone = Tone::Brand;
    std::function<bool(const Record &)> visible; // empty: always
};

// The list of a view: search box, filter chips, sortable columns, totals row, row actions,
// multi-selection with a bar of bulk actions, and its loading / empty / error states.
class DataTable : public QWidget
{
    Q_OBJECT
public:
    enum class State { Rows, Loading, Empty, Error };

    explicit DataTable(QList<Column> columns, QWidget *parent = nullptr);

    RecordTableModel *model() const { return m_model; }
    RecordFilterModel *filter() const { return m_filter; }
    QTableView *view() const { return m_view; }
    QLineEdit *searchBox() const { return m_search; }

    void setRecords(QList<Record> records);
    QList<Record> visibleRecords() const { return m_filter->visibleRecords(); }

    void setSearchPlaceholder(const QString &text);
    void setSearchVisible(bool visible);
    void focusSearch();

    // Exclusive chips over the rows; the first is active at first. With counts, each label shows "(n)".
    void setChips(QList<FilterChip> chips, bool showCounts = false);
    void setActiveChip(const QString &id);
    QString activeChip() const;
    // Choosing the active chip again goes back to the first one (off by default).
    void setChipsToggle(bool on) { m_chipsToggle = on; }
    // Extra widgets at the right of the tool bar (a period filter, a status list…).
    void addToolbarWidget(QWidget *widget);

    void setEmptyState(const QString &title, const QString &text = QString(), const QString &icon = QStringLiteral("📭"));
    void setLoading(bool loading);
    // Shown instead of the rows; empty clears it. Outside text, shown plain.
    void setError(const QString &message);
    State state() const;

    // Totals of the columns marked `totalled`, under the rows; hidden when no column is totalled.
    void setTotalsLabel(const QString &label);
    QString totalText(int column) const;

    void addRowAction(const RowAction &action);
    const QList<RowAction> &rowActions() const { return m_actions; }
    void triggerRowAction(const QString &id, int visibleRow);

    // Rows are activated by double-click or Enter, and by a single click when asked.
    void setActivateOnClick(bool on);

    void setSelectable(bool on);
    QPushButton *addBulkAction(const QString &label, ButtonKind kind = ButtonKind::Secondary);
    QList<Record> selectedRecords() const;
    void clearSelection();

signals:
    void rowActivated(const veltora::kit::Record &record);
    void rowAction(const QString &id, const veltora::kit::Record &record);
    void selectionCountChanged(int count);
    void visibleCountChanged(int count);

private:
    void updateState();
    void updateChipLabels();
    void updateBulkBar();
    int actionsColumn() const;

    QList<RowAction> m_actions;
    RecordTableModel *m_model;
    RecordFilterModel *m_filter;
    QLineEdit *m_search;
    QHBoxLayout *m_toolbar;
    QHBoxLayout *m_chipRow;
    QButtonGroup *m_chipGroup;
    bool m_chipCounts = false;
    bool m_chipsToggle = false;
    QWidget *m_bulkBar;
    QLabel *m_bulkCount;
    QHBoxLayout *m_bulkActions;
    QStackedWidget *m_stack;
    QTableView *m_view;
    LoadingState *m_loading;
    EmptyState *m_empty;
    InlineMessage *m_error;
    TotalsRow *m_totals;
    bool m_isLoading = false;
    bool m_selectable = false;
    bool m_activateOnClick = false;
};

} // namespace veltora::kit
