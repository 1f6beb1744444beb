#pragma once

#include "domain/calendar/period.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace veltora::kit {
class DateField;
}

namespace veltora::frame {

// The date-range filter of list views: presets "Mois", "Trimestre", "Année", two optional dates
// "Du" … "au" …, a clear button while a bound is set, and a count the view supplies.
class PeriodFilter : public QWidget
{
    Q_OBJECT
public:
    explicit PeriodFilter(const QString &label = QStringLiteral("Période"), QWidget *parent = nullptr);

    QString from() const;
    QString to() const;
    domain::Period period() const { return {from(), to()}; }
    void setPeriod(const domain::Period &period);
    void applyPreset(domain::PeriodPreset preset);
    void clear();
    void setCountText(const QString &text);

    QPushButton *clearButton() const { return m_clear; }
    kit::DateField *fromField() const { return m_from; }
    kit::DateField *toField() const { return m_to; }

    // Keeps the items whose date is in the chosen range.
    template<class T, class DateOf>
    QList<T> filter(const QList<T> &items, DateOf dateOf) const
    {
        return domain::filterByPeriod(items, dateOf, from(), to());
    }

signals:
    void changed(const veltora::domain::Period &period);

private:
    void onEdited();
    void refresh();

    kit::DateField *m_from;
    kit::DateField *m_to;
    QPushButton *m_clear;
    QLabel *m_count;
    bool m_setting = false;
};

} // namespace veltora::frame
