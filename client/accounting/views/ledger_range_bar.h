#pragma once

#include "domain/calendar/fiscal_year.h"

#include <QDate>
#include <QList>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace veltora::kit {
class DateField;
}

namespace veltora::accounting {

// "Du" / "Au" with the shortcut buttons (the selected year, T1–T4, one per fiscal year) and the
// chips of the covered years, shared by the ledger and the trial balance.
class LedgerRangeBar : public QWidget
{
    Q_OBJECT
public:
    // `ledgerStyle`: "Exercice en cours", the per-year group only when another year exists, and
    // the chips show each year's dates.
    explicit LedgerRangeBar(bool ledgerStyle, QWidget *parent = nullptr);

    // The company's years and the selected one; resets the range to the selected year's bounds.
    void setYears(const domain::FiscalYearList &years, int selectedYear);
    void setRange(const QDate &from, const QDate &to);
    QDate from() const { return m_from; }
    QDate to() const { return m_to; }
    QList<domain::FiscalYear> covered() const;
    QPushButton *shortcut(const QString &text) const;

signals:
    void rangeChanged();

private:
    void rebuildShortcuts();
    void rebuildChips();
    void highlight();

    bool m_ledgerStyle;
    kit::DateField *m_fromField;
    kit::DateField *m_toField;
    QHBoxLayout *m_shortcuts;
    QHBoxLayout *m_chips;
    QList<QPair<QPushButton *, QPair<QDate, QDate>>> m_buttons;
    domain::FiscalYearList m_years;
    int m_selected = 0;
    QDate m_from;
    QDate m_to;
    bool m_setting = false;
};

// The hidden notice strip under the range bar of the ledger and the balance: a warning (closed
// periods) or a note (covered years, ageing reference).
QLabel *makeLedgerNotice(bool warning, QWidget *parent);

} // namespace veltora::accounting
