#pragma once

#include "domain/calendar/period.h"

#include <QWidget>

class QButtonGroup;
class QLabel;
class QPushButton;

namespace veltora::frame {

// A year stepper, the modes "Exercice", "Mois" and "Semaine", and in month mode the twelve
// months, in week mode a week stepper. The view owns the year and reads the period.
class PeriodBar : public QWidget
{
    Q_OBJECT
public:
    // `currentYear` is the last year the stepper may reach; `today` seeds the month and week.
    PeriodBar(int year, int currentYear, QDate today, QWidget *parent = nullptr);

    const domain::PeriodBarState &state() const { return m_state; }
    domain::Period period() const { return m_state.period(); }
    void setYear(int year);
    void setMode(domain::PeriodMode mode);
    void setMonth(int month);
    void stepWeek(int direction);

    QPushButton *previousYearButton() const { return m_prevYear; }
    QPushButton *nextYearButton() const { return m_nextYear; }
    QString weekLabelText() const;

signals:
    void yearChanged(int year);
    void periodChanged(const veltora::domain::Period &period);

private:
    void refresh();

    domain::PeriodBarState m_state;
    int m_currentYear;
    QPushButton *m_prevYear;
    QLabel *m_yearLabel;
    QPushButton *m_nextYear;
    QList<QPushButton *> m_modes;
    QWidget *m_months;
    QList<QPushButton *> m_monthButtons;
    QWidget *m_week;
    QLabel *m_weekLabel;
};

} // namespace veltora::frame
