#include "client/frame/kit/date_field.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace veltora::kit {

namespace {
// The format with every field written in the font's widest digit ("00/00/0000" or the like).
int widestDateWidth(const QFontMetrics &fm, const QString &format)
{
    QChar widest = u'0';
    for (char16_t d = u'0'; d <= u'9'; ++d) {
        if (fm.horizontalAdvance(QChar(d)) > fm.horizontalAdvance(widest))
            widest = QChar(d);
    }
    QString text = format;
    for (QChar &c : text) {
        if (c.isLetter())
            c = widest;
    }
    return fm.horizontalAdvance(text);
}
} // namespace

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

// Qt sizes the field from the text of its first and last dates and an estimate of its frame,
// which the style sheet's padding and drop-down outgrow: "01/01/2026" lost its last digit. The
// field is sized from its widest date as its line edit draws it, plus the room the style really
// leaves around that line edit.
QSize DateField::sizeHint() const
{
    QSize hint = QDateEdit::sizeHint();
    ensurePolished();
    // With its calendar pop-up the field lays its line edit out as an editable combo box does.
    QStyleOptionComboBox opt;
    opt.initFrom(this);
    opt.editable = true;
    opt.subControls = QStyle::SC_ComboBoxEditField;
    opt.rect = QRect(0, 0, 1000, hint.height());
    const QRect edit = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    const int chrome = opt.rect.width() - edit.width();
    // The line edit keeps 2 px each side of its text and one for the cursor.
    const int text = widestDateWidth(QFontMetrics(lineEdit()->font()), displayFormat()) + 2 * 2 + 1;
    hint.setWidth(qMax(hint.width(), text + chrome));
    return hint;
}

// A date is never shown cut: the field does not shrink below its full width.
QSize DateField::minimumSizeHint() const
{
    return QSize(sizeHint().width(), QDateEdit::minimumSizeHint().height());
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

#include "moc_date_field.cpp"
