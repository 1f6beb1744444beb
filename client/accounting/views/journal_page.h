#pragma once

#include "client/accounting/rules/journal_rows.h"
#include "domain/accounting/journals.h"
#include "domain/calendar/fiscal_year.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QTableWidget;
class QFrame;

namespace veltora::core {
class QueryObserver;
}
namespace veltora::frame {
class FiscalYearContext;
class PeriodFilter;
}
namespace veltora::kit {
class InlineMessage;
class LoadingState;
class PageHeader;
}

namespace veltora::accounting {

class JournalEntryDialog;
class JournalModel;

// "Journal comptable" (/app/accounting/journal, tab "Saisie"): the selected year's lines grouped
// by piece, filtered by journal and period, with the entry dialog, corrections, deletions,
// supporting documents and the provisional opening balances of an unclosed previous year.
class JournalPage : public QWidget
{
    Q_OBJECT
public:
    explicit JournalPage(frame::FiscalYearContext *years, QWidget *parent = nullptr);

    // Opens the entry dialog for a new piece; `journal` unset: the first journal offered.
    JournalEntryDialog *openNewEntry(const std::optional<QString> &journal = std::nullopt);
    // Opens the dialog on the piece shown at `row`.
    JournalEntryDialog *openEdit(int row);
    // Asks, then deletes the group shown at `row`.
    void askDelete(int row);
    // Uploads `fileName` and makes it the supporting document of the piece at `row`.
    void attachFile(int row, const QString &fileName);
    void askDetach(int row);

    JournalModel *model() const { return m_model; }
    QTableView *table() const { return m_table; }
    QComboBox *journalFilter() const { return m_filter; }
    frame::PeriodFilter *periodFilter() const { return m_period; }
    QFrame *provisionalBlock() const { return m_provisional; }
    QTableWidget *provisionalTable() const { return m_provisionalTable; }
    QPushButton *newEntryButton() const { return m_newEntry; }
    QPushButton *addJournalButton() const { return m_addJournal; }
    QLabel *closedBanner() const { return m_closed; }
    kit::InlineMessage *errorMessage() const { return m_error; }
    kit::PageHeader *header() const { return m_header; }
    bool isLoading() const { return m_loading; }
    const QList<domain::Journal> &offeredJournals() const { return m_offered; }

signals:
    // The list shows the reply (after its preparation, which large years do off this thread).
    void journalShown();

private:
    void onContext();
    void onJournal();
    void onPrevious();
    void showPrepared(std::shared_ptr<const PreparedJournal> journal, quint64 generation);
    void rearrange();
    void refreshState();
    void refreshProvisional();
    void onCellClicked(const QModelIndex &index);
    void showActionError(const QString &text);
    std::optional<domain::FiscalYear> year() const;
    bool readOnly() const;

    QPointer<frame::FiscalYearContext> m_years;
    QList<domain::Journal> m_offered;
    kit::PageHeader *m_header;
    QPushButton *m_newEntry;
    QLabel *m_closed;
    QLabel *m_noYear;
    QWidget *m_filters;
    QComboBox *m_filter;
    QPushButton *m_addJournal;
    frame::PeriodFilter *m_period;
    kit::InlineMessage *m_error;
    kit::LoadingState *m_spinner;
    QFrame *m_provisional;
    QLabel *m_provisionalTitle;
    QLabel *m_provisionalText;
    QTableWidget *m_provisionalTable;
    QTableView *m_table;
    JournalModel *m_model;

    QString m_yearId;
    int m_yearNumber = 0;
    QPointer<core::QueryObserver> m_observer;
    QPointer<core::QueryObserver> m_previousObserver;
    int m_previousYear = 0;
    std::shared_ptr<const PreparedJournal> m_journal;
    QList<ProvisionalBalance> m_balances;
    quint64 m_generation = 0;
    quint64 m_previousGeneration = 0; // of the previous year's balances read on a worker
    bool m_loading = false;
    bool m_failed = false;
};

void registerJournalView();

} // namespace veltora::accounting
