/*
 * Parses and formats fixed-point numbers held in a qint64 scaled by 10^decimals, with decimals
 * clamped to 0..6. parse removes whitespace, accepts one leading minus and splits on a single ','
 * or '.' mark. format and formatMoney look up replaceable std::function hooks kept in
 * function-local statics. When a hook is empty they fall back to defaultFormat, and for money to
 * format(cents, 2).
 */
#include "client/frame/kit/rules/decimal_text.h"

#include "domain/money/french_number.h"


namespace veltora::kit::decimal {

namespace {

Formatter &formatterSlot()
{
    static Formatter slot;
    return slot;
}

bool isMinus(QChar c)
{
    // Accepts both the ASCII hyphen and the U+2212 minus sign.
    return c == QLatin1Char('-') || c == QChar(0x2212);
}

// Keeps qint64 clear of overflow whatever the scale.
constexpr int kMaxDigits = 18;

} // namespace

qint64 scaleOf(int decimals)
{
    qint64 scale = 1;
    // Decimals 2 gives 100; -3 gives 1; 9 is capped at 10^6.
    for (int i = 0; i < qBound(0, decimals, 6); ++i)
        scale *= 10;
    return scale;
}

Parsed parse(const QString &text, int decimals, bool allowNegative)
{
    decimals = qBound(0, decimals, 6);
    QString s;
    s.reserve(text.size());
    for (QChar c : text) {
        if (!c.isSpace())
            s.append(c);
    }
    if (s.isEmpty())
        return {State::Empty, 0, false};

    bool negative = false;
    int i = 0;
    if (isMinus(s.at(0))) {
        // A minus is only taken as the first character; a later one falls into the Invalid branch.
        if (!allowNegative)
            return {State::Invalid, 0};
        negative = true;
        i = 1;
    }
    QString whole;
    QString fraction;
    bool markSeen = false;
    for (; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
            // A second mark, or any mark when decimals is 0, makes the text Invalid.
            if (markSeen || decimals == 0)
                return {State::Invalid, 0};
            markSeen = true;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            (markSeen ? fraction : whole).append(c);
        } else {
            return {State::Invalid, 0};
        }
    }
    if (fraction.size() > decimals)
        return {State::Invalid, 0};
    // Leading zeros are dropped before the length check, so "000012" counts as two digits.
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    // Limiting whole digits plus decimals to 18 keeps the scaled value below 10^18, which a qint64
    // holds. With 2 decimals, up to 16 whole digits are allowed.
    if (whole.size() + decimals > kMaxDigits)
        return {State::Invalid, 0};
    // A lone "-" or "," is Partial with hasDigits left false.
    if (whole.isEmpty() && fraction.isEmpty())
        return {State::Partial, 0};

    qint64 value = whole.isEmpty() ? 0 : whole.toLongLong();
    value *= scaleOf(decimals);
    if (!fraction.isEmpty())
        value += fraction.toLongLong() * scaleOf(decimals - int(fraction.size()));
    if (negative)
        value = -value;
    const bool trailingMark = markSeen && fraction.isEmpty();
    // "12," is Partial with value 1200, and ",5" is Partial with value 50; the value is returned
    // even when the state is Partial.
    return {trailingMark || whole.isEmpty() ? State::Partial : State::Valid, value, true};
}

QString formatPlain(qint64 scaled, int decimals)
{
    decimals = qBound(0, decimals, 6);
    const bool negative = scaled < 0;
    // Negating in unsigned arithmetic keeps the magnitude of the smallest qint64 exact.
    const quint64 magnitude = negative ? quint64(0) - quint64(scaled) : quint64(scaled);
    const quint64 scale = quint64(scaleOf(decimals));
    QString out = QString::number(magnitude / scale);
    if (decimals > 0)
        out += QLatin1Char(',') + QString::number(magnitude % scale).rightJustified(decimals, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + out : out;
}

QString defaultFormat(qint64 scaled, int decimals)
{
    decimals = qBound(0, decimals, 6);
    const bool negative = scaled < 0;
    const quint64 magnitude = negative ? quint64(0) - quint64(scaled) : quint64(scaled);
    const quint64 scale = quint64(scaleOf(decimals));
    // Grouping is the frame's one rule; the unsigned split keeps the smallest qint64 exact.
    QString grouped = domain::groupDigits(qint64(magnitude / scale));
    if (decimals > 0)
        grouped += QLatin1Char(',') + QString::number(magnitude % scale).rightJustified(decimals, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + grouped : grouped;
}

QString format(qint64 scaled, int decimals)
{
    const Formatter &custom = formatterSlot();
    // An empty hook falls back to the built-in grouping.
    return custom ? custom(scaled, decimals) : defaultFormat(scaled, decimals);
}

void setFormatter(Formatter formatter)
{
    formatterSlot() = std::move(formatter);
}

namespace {
MoneyFormatter &moneySlot()
{
    static MoneyFormatter slot;
    return slot;
}
} // namespace

void setMoneyFormatter(MoneyFormatter formatter)
{
    moneySlot() = std::move(formatter);
}

QString formatMoney(qint64 cents)
{
    const MoneyFormatter &custom = moneySlot();
    // Without a money hook, cents go through format with 2 decimals, so an installed grouping hook
    // still applies.
    return custom ? custom(cents) : format(cents, 2);
}

} // namespace veltora::kit::decimal
