#include "client/frame/kit/date_field.h"

#include <QCalendarWidget>
#include <QLocale>

namespace veltora::kit {

DateField::DateField(QWidget *parent)
    : QDateEdit(parent)
{
    const QLocale french(QLocale::French, QLocale::France);
    setLocale(french);
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
    calendarWidget()->setLocale(french);
    calendarWidget()->setFirstDayOfWeek(Qt::Monday);
    calendarWidget()->setGridVisible(false);
    calendarWidget()->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setMinimumDate(QDate(1900, 1, 1));
    setMaximumDate(QDate(2999, 12, 31));
    setDate(QDate::currentDate());
    connect(this, &QDateEdit::dateChanged, this, [this] { emit valueChanged(value()); });
}

QDate DateField::sentinel() const
{
    return QDate(1899, 12, 31);
}

void DateField::setOptional(bool optional)
{
    m_optional = optional;
    // The one date before the range stands for "no date" and shows as blank.
    setMinimumDate(optional ? sentinel() : QDate(1900, 1, 1));
    setSpecialValueText(optional ? QStringLiteral(" ") : QString());
}

QDate DateField::value() const
{
    const QDate d = date();
    return m_optional && d == sentinel() ? QDate() : d;
}

void DateField::setValue(const QDate &d)
{
    if (!d.isValid()) {
        clearValue();
        return;
    }
    setDate(d);
}

void DateField::clearValue()
{
    if (m_optional)
        setDate(sentinel());
}

QString DateField::isoValue() const
{
    const QDate d = value();
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

void DateField::setIsoValue(const QString &iso)
{
    setValue(QDate::fromString(iso.left(10), Qt::ISODate));
}

} // namespace veltora::kit
