/*
 * Reads a JSON amount into hundredths. readStrictCents reads null and absent as 0, sends bounded
 * finite numbers to toCents, and sends strings to fromText. fromText parses an optional sign, at
 * most 13 integer digits and a digits-only fraction, then rounds the cent from the digits beyond
 * it. Every other JSON shape gives no value.
 */
#include "domain/money/strict_amount.h"

#include "domain/money/money.h"

#include <QString>
#include <cmath>

namespace veltora::domain {

namespace {
std::optional<qint64> fromText(QStringView s)
{
    bool negative = false;
    if (!s.isEmpty() && (s.front() == u'-' || s.front() == u'+')) {
        negative = s.front() == u'-';
        s = s.mid(1);
    }
    const qsizetype dot = s.indexOf(u'.');
    const QStringView whole = dot < 0 ? s : s.left(dot);
    const QStringView fraction = dot < 0 ? QStringView() : s.mid(dot + 1);
    // Rejects an empty whole part (".5", "-") and a trailing point ("12."). The 13-digit limit
    // keeps whole × 100 well within qint64.
    if (whole.isEmpty() || whole.size() > 13 || (dot >= 0 && fraction.isEmpty()))
        return std::nullopt;
    auto digits = [](QStringView part) {
        for (QChar ch : part)
            if (ch < u'0' || ch > u'9')
                return false;
        return true;
    };
    if (!digits(whole) || !digits(fraction))
        return std::nullopt;
    qint64 cents = whole.toLongLong() * 100;
    if (fraction.size() >= 1)
        cents += (fraction[0].unicode() - u'0') * 10;
    if (fraction.size() >= 2)
        cents += fraction[1].unicode() - u'0';
    // What lies beyond the cent decides the rounding: at least half a cent goes up (towards +∞).
    bool atLeastHalf = false, aboveHalf = false;
    // "0.125" gives 12 cents with third digit 5, so atLeastHalf makes it 13. "-0.125" is an exact
    // half with aboveHalf false, so it gives −12, while "-0.1251" gives −13.
    if (fraction.size() >= 3) {
        const int third = fraction[2].unicode() - u'0';
        bool restNonZero = false;
        for (qsizetype i = 3; i < fraction.size(); ++i)
            restNonZero = restNonZero || fraction[i] != u'0';
        atLeastHalf = third >= 5;
        aboveHalf = third > 5 || (third == 5 && restNonZero);
    }
    if (!negative)
        return atLeastHalf ? cents + 1 : cents;
    // −x.xx5 rounds half up, i.e. towards zero on an exact half.
    return aboveHalf ? -(cents + 1) : -cents;
}
} // namespace

std::optional<qint64> readStrictCents(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return qint64(0);
    if (value.isDouble()) {
        const double d = value.toDouble();
        // A magnitude below 1e13 is the numeric counterpart of the 13-integer-digit limit on
        // texts.
        if (!std::isfinite(d) || std::fabs(d) >= 1e13)
            return std::nullopt;
        return toCents(d);
    }
    if (value.isString())
        return fromText(value.toString());
    return std::nullopt;
}

} // namespace veltora::domain
