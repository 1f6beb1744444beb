#pragma once

#include "client/accounting/rules/journal_rows.h"

#include <QAbstractTableModel>
#include <functional>
#include <memory>

namespace veltora::accounting {

// The journal list over one reply: the rows the filters keep, then "TOTAUX". Texts are made
// only for the rows on screen, so a year of 100 000 lines costs nothing until it is scrolled.
class JournalModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Edge, Date, Journal, Piece, Document, DocumentRemove, Account, Label, Debit, Credit, Edit, Delete, ColumnCount };
    static constexpr int kJournalRole = Qt::UserRole + 1; // canonical journal code of the row

    explicit JournalModel(QObject *parent = nullptr);

    void setJournal(std::shared_ptr<const PreparedJournal> journal, ArrangedJournal arranged);
    void setReadOnly(bool readOnly);
    void setMoneyFormat(std::function<QString(qint64)> format) { m_money = std::move(format); }

    const PreparedJournal *journal() const { return m_journal.get(); }
    const ArrangedJournal &arranged() const { return m_arranged; }
    bool isTotalsRow(int row) const { return row == m_arranged.rows.size(); }
    // The lines of the group shown at `row`.
    QList<JournalLine> groupLines(int row) const;
    const JournalLine *lineAt(int row) const;
    bool firstOfGroup(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::shared_ptr<const PreparedJournal> m_journal;
    ArrangedJournal m_arranged;
    bool m_readOnly = false;
    std::function<QString(qint64)> m_money;
};

// The colour of a journal's edge and badge.
QColor journalColour(const QString &code);

} // namespace veltora::accounting
