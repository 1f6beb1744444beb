#pragma once

#include "client/accounting/rules/journal_entry.h"
#include "client/frame/kit/modal_dialog.h"

#include <QList>
#include <optional>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace veltora::kit {
class DateField;
class FormField;
}

namespace veltora::accounting {

class AccountPicker;

// "Nouvelle écriture comptable" / "Modifier l'écriture": one piece typed line by line, checked
// before it is sent, stored by the service or kept open with the service's refusal.
// Tab walks through a line, Enter in the last amount adds a line, Ctrl+Enter saves.
class JournalEntryDialog : public kit::ModalDialog
{
    Q_OBJECT
public:
    // `pieceId` empty: a new piece for `year`; otherwise the piece to replace.
    JournalEntryDialog(const domain::FiscalYear &year, const QList<domain::Journal> &offered, const EntryDraft &draft,
                       const QString &pieceId = {}, QWidget *parent = nullptr);

    EntryDraft draft() const;
    int lineCount() const { return m_rows.size(); }
    AccountPicker *picker(int line) const;
    QLineEdit *labelEdit(int line) const;
    QLineEdit *debitEdit(int line) const;
    QLineEdit *creditEdit(int line) const;
    QPushButton *removeButton(int line) const;
    QPushButton *addLineButton() const { return m_addLine; }
    QString statusText() const;
    QComboBox *journalChoice() const { return m_journal; }
    QLineEdit *customJournalEdit() const { return m_custom; }
    QLabel *journalBanner() const { return m_banner; }
    kit::DateField *dateField() const { return m_date; }

    void addLine(const EntryLine &line = {});
    void removeLine(int line);
    void save();

signals:
    void saved();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Row
    {
        AccountPicker *picker;
        QLineEdit *label;
        QLineEdit *debit;
        QLineEdit *credit;
        QPushButton *remove;
        QString intitule;
    };
    void relayout();
    void refresh();
    void onJournalChoice();

    domain::FiscalYear m_year;
    QList<domain::Journal> m_offered;
    QString m_pieceId;
    kit::DateField *m_date;
    QComboBox *m_journal;
    kit::FormField *m_customField;
    QLineEdit *m_custom;
    QLineEdit *m_reference;
    QLabel *m_banner;
    QWidget *m_lines;
    QGridLayout *m_grid;
    QList<Row> m_rows;
    QPushButton *m_addLine;
    QLabel *m_totalDebit;
    QLabel *m_totalCredit;
    QLabel *m_status;
};

} // namespace veltora::accounting
