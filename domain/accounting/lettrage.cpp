/*
 * Converts between matching indices and letter codes, picks a badge colour for a code, and writes
 * amounts in the plain form used by the matching messages.
 */
#include "domain/accounting/lettrage.h"

namespace veltora::domain {

QString lettrageCode(qint64 index)
{
    if (index < 0)
        return {};
    // Bijective base 26: after Z comes AA, not BA.
    QString code;
    // Index 25: n=26, r=25 gives "Z", and n drops to 0. Index 26: n=27, r=0 gives "A", then n=1,
    // r=0 gives another "A", so the result is "AA".
    qint64 n = index + 1;
    while (n > 0) {
        const qint64 r = (n - 1) % 26;
        code.prepend(QChar(u'A' + int(r)));
        n = (n - 1) / 26;
    }
    return code;
}

qint64 lettrageIndex(QStringView code)
{
    // The 12-letter cap keeps n far below the qint64 limit.
    if (code.isEmpty() || code.size() > 12)
        return -1;
    qint64 n = 0;
    for (const QChar ch : code) {
        if (ch < u'A' || ch > u'Z')
            return -1;
        n = n * 26 + (ch.unicode() - u'A' + 1);
    }
    return n - 1;
}

int lettrageColour(QStringView code)
{
    int value = 0;
    // The running value is reduced modulo 6 at each step, so it never grows. "G" gives 6 % 6 = 0,
    // the same as "A".
    for (const QChar ch : code)
        value = (value * 26 + (ch.unicode() - u'A')) % 6;
    return value < 0 ? value + 6 : value;
}

} // namespace veltora::domain

namespace veltora::domain {

QString plainAmount(qint64 cents)
{
    const bool negative = cents < 0;
    // Negating through quint64 avoids overflow when cents is the smallest qint64.
    const quint64 abs = negative ? quint64(0) - quint64(cents) : quint64(cents);
    QString text = QString::number(abs / 100);
    const int rest = int(abs % 100);
    if (rest != 0) {
        text += u'.' + QStringLiteral("%1").arg(rest, 2, 10, QChar(u'0'));
        // 150 cents: "1" plus ".50" becomes "1.50", then the trailing zero is dropped to give
        // "1.5".
        if (text.endsWith(u'0'))
            text.chop(1);
    }
    return negative ? u'-' + text : text;
}

} // namespace veltora::domain
