#pragma once

#include <QWidget>

class QLabel;
class QTableWidget;

namespace veltora::kit {
class InlineMessage;
}

namespace veltora::treasury {

class TreasuryStore;

// "Trésorerie": the current balance (of the user's agency or consolidated), per currency, and
// the balance of each place. Forecasts appear once real due dates exist to compute them.
class TresoreriePage : public QWidget
{
    Q_OBJECT
public:
    TresoreriePage(TreasuryStore *store, const QString &userAgency, QWidget *parent = nullptr);

    QLabel *balanceLabel() const { return m_balance; }
    QLabel *updatedLabel() const { return m_updated; }
    QTableWidget *table() const { return m_table; }
    kit::InlineMessage *failure() const { return m_failure; }

signals:
    void navigateRequested(const QString &path);

private:
    void rebuild();

    TreasuryStore *m_store;
    QString m_agency;
    QLabel *m_balance;
    QLabel *m_updated;
    QLabel *m_accountsTitle;
    QTableWidget *m_table;
    kit::InlineMessage *m_failure;
};

} // namespace veltora::treasury
