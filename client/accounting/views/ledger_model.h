#pragma once

#include "client/accounting/rules/ledger_rules.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QVector>
#include <functional>

namespace veltora::accounting {

// The general ledger's rows over the accounts shown: per account a heading, the opening
// ("Solde au …") for balance-sheet accounts, its lines, then "Totaux — …". Texts are made only
// for the rows on screen, so that 200 000 lines cost nothing until they are scrolled to.
class LedgerModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Check = 0, Date, Journal, Piece, Lettre, Libelle, Debit, Credit, Solde, ColumnCount };
    enum class RowKind { Heading, Opening, Line, Totals };
    struct Row
    {
        int account = 0;  // index in accounts()
        int line = -1;    // index in that account's lines (Line rows only)
        RowKind kind = RowKind::Heading;
    };

    explicit LedgerModel(QObject *parent = nullptr);

    // `from` is the range's first day (the opening rows' text); `readOnly` drops the ticks'
    // use and changes the badges' hint.
    void setAccounts(QList<LedgerAccount> accounts, const QDate &from, bool readOnly);
    // More accounts after those shown (a large range arriving in groups); answers the rows of
    // their headings.
    QVector<int> appendAccounts(const QList<LedgerAccount> &more);
    // Ticks follow the selection; only the tick column is repainted.
    void setSelection(const QSet<QString> &selected);
    void setMoneyFormat(std::function<QString(qint64)> format) { m_money = std::move(format); }

    const QList<LedgerAccount> &accounts() const { return m_accounts; }
    Row rowAt(int row) const { return m_rows.value(row); }
    // The rows of the accounts' headings (each spans the columns after the tick).
    QVector<int> headingRows() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A tick changed by the user is only reported: the page decides the selection.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

signals:
    void tickToggled(int row, bool checked);

private:
    void appendRows(int account);
    QString money(qint64 cents) const;
    QString balanceText(qint64 balance) const;

    QList<LedgerAccount> m_accounts;
    QVector<Row> m_rows;
    QVector<int> m_picked;   // per account: its selected lines
    QSet<QString> m_selected;
    QDate m_from;
    bool m_readOnly = false;
    std::function<QString(qint64)> m_money;
};

} // namespace veltora::accounting
