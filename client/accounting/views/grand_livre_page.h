#pragma once

#include "client/accounting/rules/ledger_rules.h"

#include <QSet>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableView;

namespace veltora::kit {
class PageHeader;
class TimedNotice;
}

namespace veltora::accounting {

class LedgerModel;
class LedgerRangeBar;

// "Grand livre" (/app/accounting/grand-livre): every line per account over a day range of one
// or several fiscal years, with a running balance from each balance-sheet account's opening;
// matching, release and re-posting of selected lines; the printed ledger.
class GrandLivrePage : public QWidget
{
    Q_OBJECT
public:
    // `compte` pre-fills the search (arriving from the trial balance).
    explicit GrandLivrePage(const QString &compte = {}, QWidget *parent = nullptr);

    LedgerRangeBar *rangeBar() const { return m_range; }
    QTableView *table() const { return m_table; }
    LedgerModel *model() const { return m_model; }
    QTabBar *tabs() const { return m_tabs; }
    QLineEdit *search() const { return m_search; }
    QFrame *selectionBar() const { return m_selectionBar; }
    QPushButton *lettrerButton() const { return m_lettrer; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *pdfButton() const { return m_pdf; }
    kit::TimedNotice *notice() const { return m_notice; }
    const QList<LedgerAccount> &accounts() const { return m_accounts; }
    QList<LedgerAccount> displayed() const;
    void select(const QStringList &ids);
    bool loaded() const { return m_pending == 0 && !m_reading && m_loadedOnce; }
    bool readOnly() const;
    // Replies above `backgroundBytes` are read on a worker, a single year shown once
    // `firstLines` lines are read, then by `groupLines`; tests lower them to see that path.
    static void setReadingSizes(qsizetype backgroundBytes, qsizetype firstLines, qsizetype groupLines);
    // Writes the printed ledger of the displayed accounts (`partial`: unmatched party lines only).
    QByteArray printedLedger(bool partial) const;

private:
    void loadYears();
    void load();
    void rebuild();
    void showLedger(QList<LedgerAccount> accounts, bool ok);
    // A large year shown as it is read: whole accounts come in groups, the counters say the
    // reading goes on until finishLedger().
    void appendLedger(QList<LedgerAccount> group);
    void finishLedger(bool ok);
    void showCounts(qsizetype shown);
    void onTick(int row, bool checked);
    void updateSelectionBar();
    void lettrer();
    void delettrer(const QString &code, const QString &fyId);
    void openReimpute();
    // Through the print dialog, or saved as PDF; ledgers with party accounts ask the mode first.
    void edit(bool toPrinter);
    QString money(qint64 cents) const;

    kit::PageHeader *m_header;
    LedgerRangeBar *m_range;
    QLabel *m_banner;
    QWidget *m_trail;
    QTabBar *m_tabs;
    QLineEdit *m_search;
    kit::TimedNotice *m_notice;
    QLabel *m_state;
    QTableView *m_table;
    LedgerModel *m_model;
    QFrame *m_selectionBar;
    QLabel *m_selCount;
    QLabel *m_selSums;
    QPushButton *m_lettrer;
    QPushButton *m_reimpute;
    QPushButton *m_print;
    QPushButton *m_pdf;

    domain::FiscalYearList m_years;
    QList<domain::FiscalYear> m_covered;
    QList<LedgerAccount> m_accounts;
    QSet<QString> m_selected;
    QString m_arrivedFrom;
    int m_pending = 0;
    int m_generation = 0;
    bool m_failed = false;
    bool m_loadedOnce = false;
    bool m_reading = false; // the replies are being read on a worker
    bool m_filling = false; // … and the accounts already read are shown
};

} // namespace veltora::accounting
