#pragma once

#include "client/accounting/rules/ledger_rules.h"

#include <QWidget>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableWidget;

namespace veltora::kit {
class PageHeader;
class TimedNotice;
class StatCard;
}

namespace veltora::accounting {

class LedgerRangeBar;

// "Balance" (/app/accounting/balance): per account the range's movements, the opening before the
// range and the balances, over one or several fiscal years; client and supplier sub-balances and
// the two ageing balances of open items; the printed trial balance and ageing balance.
class BalancePage : public QWidget
{
    Q_OBJECT
public:
    explicit BalancePage(QWidget *parent = nullptr);

    enum Tab { General = 0, Clients, Suppliers, AgeingClients, AgeingSuppliers };

    LedgerRangeBar *rangeBar() const { return m_range; }
    QTableWidget *table() const { return m_table; }
    QTabBar *tabs() const { return m_tabs; }
    QCheckBox *grouping() const { return m_group; }
    QLabel *checkLabel() const { return m_check; }
    QPushButton *printButton() const { return m_print; }
    bool loaded() const { return m_pending == 0 && m_loadedOnce; }
    QList<BalanceRow> displayedRows() const;
    QList<AgeingRow> displayedAgeing() const;
    QByteArray printed() const;

private:
    void loadYears();
    void load();
    void rebuild();
    void showBalance();
    void showAgeing();
    void setCards(const QList<QPair<QString, QString>> &cards);
    QString money(qint64 cents) const;

    kit::PageHeader *m_header;
    LedgerRangeBar *m_range;
    QLabel *m_banner;
    QLabel *m_note;
    QTabBar *m_tabs;
    QLineEdit *m_search;
    QCheckBox *m_group;
    QLabel *m_check;
    QWidget *m_cards;
    QHBoxLayout *m_cardLayout;
    QLabel *m_state;
    QTableWidget *m_table;
    QPushButton *m_print;
    QPushButton *m_pdf;
    kit::TimedNotice *m_notice;

    domain::FiscalYearList m_years;
    QList<domain::FiscalYear> m_covered;
    QList<BalanceRow> m_rows;
    QList<LedgerAccount> m_open; // whole covered years, for the ageing
    QStringList m_rowAccounts;   // account opened by each table row
    int m_pending = 0;
    int m_generation = 0;
    bool m_failed = false;
    bool m_loadedOnce = false;
};

} // namespace veltora::accounting
