/*
 * Provides a right-aligned number field whose value is a whole number scaled by 10^decimals, plus
 * a percent variant. A private DecimalValidator, parented to the field, filters each keystroke. It
 * reads the precision from the field but holds its own copies of the sign rule and bounds, so each
 * setter must update both the field and the validator. value() parses the text again on every
 * call. textChanged drives valueChanged, and losing focus rewrites the text in grouped form. A
 * suffix is painted over a reserved right margin.
 */
#include "client/frame/kit/amount_field.h"

#include "domain/money/rounding.h"

#include "client/frame/kit/rules/decimal_text.h"
#include "client/frame/kit/theme.h"

#include <QPainter>
#include <QValidator>

#include <cmath>

namespace veltora::kit {

namespace {

class DecimalValidator : public QValidator
{
public:
    explicit DecimalValidator(AmountField *field)
        : QValidator(field)
        , m_field(field)
    {
    }

    // Empty and Partial stay Intermediate so typing can continue. A value over the maximum is
    // Invalid, which makes the line edit refuse the keystroke. A value under the minimum is only
    // Intermediate, since more digits may raise it. Example with maximum 10000 at 2 decimals:
    // "100,01" parses to 10001 and is refused.
    State validate(QString &input, int &) const override
    {
        const decimal::Parsed parsed = decimal::parse(input, m_field->decimals(), m_allowNegative);
        switch (parsed.state) {
        case decimal::State::Empty:
        case decimal::State::Partial:
            return Intermediate;
        case decimal::State::Invalid:
            return Invalid;
        case decimal::State::Valid:
            break;
        }
        if (parsed.value > m_maximum)
            return Invalid;
        return parsed.value < m_minimum ? Intermediate : Acceptable;
    }

    bool m_allowNegative = true;
    qint64 m_minimum = std::numeric_limits<qint64>::min();
    qint64 m_maximum = std::numeric_limits<qint64>::max();

private:
    AmountField *m_field;
};

DecimalValidator *validatorOf(const QLineEdit *edit)
{
    // This assumes the field's validator is still the DecimalValidator installed by the
    // constructor.
    return static_cast<DecimalValidator *>(const_cast<QValidator *>(edit->validator()));
}

} // namespace

AmountField::AmountField(QWidget *parent)
    : QLineEdit(parent)
{
    setValidator(new DecimalValidator(this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(this, &QLineEdit::textChanged, this, [this] { emit valueChanged(value()); });
}

void AmountField::setDecimals(int decimals)
{
    // The old value is read before m_decimals changes, because value() parses with the current
    // precision.
    const std::optional<qint64> old = value();
    const int previous = m_decimals;
    // Precision is clamped to 0 to 6. Example: 1250 at 2 decimals (12,50) becomes 12 at 0 decimals
    // and 12500 at 3.
    m_decimals = qBound(0, decimals, 6);
    if (old) {
        // Keep the same number when only the precision changes, truncating extra digits.
        qint64 v = *old;
        if (m_decimals > previous)
            v *= decimal::scaleOf(m_decimals - previous);
        else
            v /= decimal::scaleOf(previous - m_decimals);
        // Reformatting the text emits valueChanged through textChanged.
        setValue(v);
    }
}

void AmountField::setAllowNegative(bool allow)
{
    m_allowNegative = allow;
    validatorOf(this)->m_allowNegative = allow;
}

void AmountField::setMaximum(qint64 scaled)
{
    m_maximum = scaled;
    validatorOf(this)->m_maximum = scaled;
}

void AmountField::setMinimum(qint64 scaled)
{
    m_minimum = scaled;
    validatorOf(this)->m_minimum = scaled;
}

void AmountField::setSuffix(const QString &suffix)
{
    m_suffix = suffix;
    updateMargins();
    update();
}

std::optional<qint64> AmountField::value() const
{
    const decimal::Parsed parsed = decimal::parse(text(), m_decimals, m_allowNegative);
    // A partial parse that already has digits still yields its number; one without digits gives no
    // value.
    if (parsed.state != decimal::State::Valid && !(parsed.state == decimal::State::Partial && parsed.hasDigits))
        return std::nullopt;
    if (parsed.value < m_minimum || parsed.value > m_maximum)
        return std::nullopt;
    return parsed.value;
}

void AmountField::setValue(std::optional<qint64> scaled)
{
    // No value clears the text.
    setText(scaled ? decimal::format(*scaled, m_decimals) : QString());
}

bool AmountField::isEmpty() const
{
    return text().trimmed().isEmpty();
}

void AmountField::regroup()
{
    const std::optional<qint64> v = value();
    if (v) {
        const QString grouped = decimal::format(*v, m_decimals);
        // The text is rewritten only when the grouping differs, which avoids extra textChanged and
        // valueChanged signals.
        if (grouped != text())
            setText(grouped);
    }
}

void AmountField::focusOutEvent(QFocusEvent *event)
{
    regroup();
    QLineEdit::focusOutEvent(event);
}

void AmountField::updateMargins()
{
    // The margin is the suffix width plus a small space, so typed digits never run under the
    // suffix.
    const int width = m_suffix.isEmpty() ? 0 : fontMetrics().horizontalAdvance(m_suffix) + space::sm;
    setTextMargins(0, 0, width, 0);
}

void AmountField::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (m_suffix.isEmpty())
        return;
    QPainter p(this);
    p.setPen(QColor(grey::c500));
    const QRect r = rect().adjusted(0, 0, -(space::sm + 2), 0);
    // The suffix sits inside the reserved margin, inset from the right edge by the same small
    // space plus 2.
    p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, m_suffix);
}

PercentField::PercentField(QWidget *parent)
    : AmountField(parent)
{
    setDecimals(2);
    setAllowNegative(false);
    setMinimum(0);
    // 100 * 100 is 100,00 % in hundredths of a percent.
    setMaximum(100 * 100);
    setSuffix(QStringLiteral("%"));
}

std::optional<double> PercentField::percent() const
{
    const std::optional<qint64> v = value();
    if (!v)
        return std::nullopt;
    // This divides by 10^decimals, e.g. 1925 becomes 19.25.
    return double(*v) / double(decimal::scaleOf(decimals()));
}

void PercentField::setPercent(std::optional<double> percent)
{
    if (!percent) {
        setValue(std::nullopt);
        return;
    }
    // This scales up and rounds half away from zero, e.g. 19.25 becomes 1925.
    setValue(domain::roundHalfAwayFromZero(*percent * double(decimal::scaleOf(decimals()))));
}

} // namespace veltora::kit

#include "moc_amount_field.cpp"
