#pragma once

#include <QLineEdit>

#include <limits>
#include <optional>

namespace veltora::kit {

// An amount typed the French way: "1 250 000,50". The value is a whole number scaled by
// 10^decimals (decimals 2: hundredths, as money is held); leaving the field regroups the digits.
// Typing that cannot lead to a number is refused as it is typed.
class AmountField : public QLineEdit
{
    Q_OBJECT
public:
    explicit AmountField(QWidget *parent = nullptr);

    void setDecimals(int decimals);
    int decimals() const { return m_decimals; }
    void setAllowNegative(bool allow);
    // Bounds on the scaled value; values outside are refused as typed (maximum) or marked invalid (minimum).
    void setMaximum(qint64 scaled);
    void setMinimum(qint64 scaled);
    // Text drawn inside the field at its right, e.g. "XAF" or "%".
    void setSuffix(const QString &suffix);
    QString suffix() const { return m_suffix; }

    // Empty when nothing or an unfinished number is typed, or when below the minimum.
    std::optional<qint64> value() const;
    void setValue(std::optional<qint64> scaled);
    bool isEmpty() const;

signals:
    void valueChanged(std::optional<qint64> scaled);

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void regroup();
    void updateMargins();

    int m_decimals = 2;
    bool m_allowNegative = true;
    qint64 m_minimum = std::numeric_limits<qint64>::min();
    qint64 m_maximum = std::numeric_limits<qint64>::max();
    QString m_suffix;
};

// A percentage with two decimals from 0 to 100 (19,25 %); the value is hundredths of a percent.
class PercentField : public AmountField
{
    Q_OBJECT
public:
    explicit PercentField(QWidget *parent = nullptr);
    // The percentage as a double (19.25), or nothing.
    std::optional<double> percent() const;
    void setPercent(std::optional<double> percent);
};

} // namespace veltora::kit
