/*
 * Converts amounts between doubles, texts and hundredths, and writes them for screens and
 * documents. formatMoney() gets a CurrencyStyle for the locale and currency pair, built once by
 * makeStyle() and cached by styleFor() under a mutex, then joins the style's prefix, the grouped
 * number and the suffix, with the locale's negative sign in front. Currencies of the fixed
 * zero-decimal list show whole units rounded from the hundredths, and the others show two places.
 * frenchAmount() and formatDocumentAmount() write a fixed French layout without the locale data.
 */
#include "domain/money/money.h"

#include "domain/country/country_data.h"
#include "domain/money/rounding.h"

#include <QHash>
#include <QJsonValue>
#include <QLocale>
#include <QMutex>
#include <cmath>

namespace veltora::domain {

namespace {

// Matched case-insensitively by isZeroDecimalCurrency(); any code not listed gets two decimals.
constexpr QStringView kZeroDecimalCurrencies[] = {u"XOF", u"XAF", u"GNF", u"KMF", u"JPY",
                                                  u"KRW", u"VND", u"IDR", u"UGX", u"RWF"};

// How one locale writes one currency: the text before and after the number, taken from the
// locale's own currency pattern so that symbol placement and spacing follow the locale data.
struct CurrencyStyle
{
    QLocale locale;
    QString prefix;
    QString suffix;
    bool minimumGroupingTwo = false; // "1234" but "12 345" (Spanish, Polish…)
};

QString symbolFor(const QLocale &locale, const QString &currencyCode)
{
    // The search runs from the locale's own symbol, when its currency is the one asked for, to a
    // same-language locale using that currency, to the country table, and finally to the ISO code
    // itself.
    if (locale.currencySymbol(QLocale::CurrencyIsoCode) == currencyCode) {
        const QString own = locale.currencySymbol(QLocale::CurrencySymbol);
        if (!own.isEmpty())
            return own;
    }
    // Another territory of the same language may use it (XAF in fr-FR writes "FCFA").
    const auto siblings = QLocale::matchingLocales(locale.language(), QLocale::AnyScript, QLocale::AnyTerritory);
    for (const QLocale &other : siblings) {
        if (other.currencySymbol(QLocale::CurrencyIsoCode) == currencyCode) {
            const QString symbol = other.currencySymbol(QLocale::CurrencySymbol);
            if (!symbol.isEmpty())
                return symbol;
        }
    }
    // Locale data older than the currency (EUR in Croatia): the symbol our country table shows.
    for (const auto &row : country_data::currencies()) {
        if (row.currencyCode == currencyCode)
            return row.symbol.toString();
    }
    return currencyCode;
}

bool needsSpacing(QChar c)
{
    // Letters, digits and punctuation such as a point need a non-breaking space between them and
    // the number; symbols and spaces do not, as they already stand apart.
    switch (c.category()) {
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        return true;
    }
}

CurrencyStyle makeStyle(const QString &localeName, const QString &currencyCode)
{
    CurrencyStyle style;
    // QLocale expects "fr_FR" rather than "fr-FR".
    style.locale = QLocale(QString(localeName).replace(u'-', u'_'));
    const QString marker = QStringLiteral("\u00A4");
    // Zero is formatted with the currency sign as its symbol: what stands before the locale's zero
    // digit becomes the prefix and what follows becomes the suffix, with the sign replaced by the
    // real symbol. A locale writing "0 ¤" gives an empty prefix and the suffix " ¤".
    const QString probe = style.locale.toCurrencyString(qlonglong(0), marker);
    const QString zero = style.locale.zeroDigit();
    const qsizetype at = probe.indexOf(zero);
    const QString symbol = symbolFor(style.locale, currencyCode);
    if (at < 0) { // no usable pattern: the French one
        style.suffix = QStringLiteral("\u00A0") + symbol;
    } else {
        style.prefix = probe.left(at).replace(marker, symbol);
        style.suffix = probe.mid(at + zero.size()).replace(marker, symbol);
    }
    // A symbol ending in a letter or a point is kept apart from the digits ("Bs 12", not "Bs12").
    if (!style.prefix.isEmpty() && needsSpacing(style.prefix.back()))
        style.prefix += QChar(0x00A0);
    if (!style.suffix.isEmpty() && needsSpacing(style.suffix.front()))
        style.suffix.prepend(QChar(0x00A0));
    const QString sep = style.locale.groupSeparator();
    // Locales that write 1000 with no separator but 10000 with one group only from five digits on.
    style.minimumGroupingTwo = !sep.isEmpty() && !style.locale.toString(qlonglong(1000)).contains(sep)
                               && style.locale.toString(qlonglong(10000)).contains(sep);
    return style;
}

const CurrencyStyle &styleFor(QStringView currencyCode, QStringView localeName)
{
    static QMutex mutex;
    static QHash<QString, CurrencyStyle> cache;
    // The key joins locale and code; the lookup and the insertion both happen under the lock, so
    // each pair is built at most once.
    const QString key = localeName.toString() + u'|' + currencyCode.toString();
    QMutexLocker lock(&mutex);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, makeStyle(localeName.toString(), currencyCode.toString()));
    return it.value(); // QHash keeps node addresses stable on insertion
}

QString localDigits(const QLocale &locale, const QString &asciiDigits)
{
    // For locales with their own digit shapes, each ASCII digit is written again as the locale
    // writes that single digit; the input must be ASCII digits only.
    if (locale.zeroDigit() == u"0")
        return asciiDigits;
    QString out;
    for (QChar c : asciiDigits)
        out += locale.toString(c.unicode() - u'0');
    return out;
}

// Grouping in the locale's way; works around Qt 6.4 dropping the first separator of locales
// that only group from five digits on ("1250.000" for 1 250 000 in Spanish).
QString groupedInteger(const CurrencyStyle &style, quint64 value)
{
    if (!style.minimumGroupingTwo || value < 10000)
        return style.locale.toString(qulonglong(value));
    const QString digits = QString::number(value);
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += QChar(0x1); // placeholder: the separator may be several characters
        grouped += digits[i];
    }
    QString out;
    for (const QString &part : grouped.split(QChar(0x1)))
        out += (out.isEmpty() ? QString() : style.locale.groupSeparator()) + localDigits(style.locale, part);
    return out;
}

bool isWhiteSpace(QChar c)
{
    return c.isSpace();
}

} // namespace

qint64 toCents(double amount)
{
    // The amount is scaled to hundredths before rounding, so the rounding applies to the product
    // as a double.
    return roundHalfUp(amount * 100.0);
}

qint64 toCents(QStringView text)
{
    // Text with no leading number gives 0; "3.5 kg" gives 350.
    const auto value = parseLeadingNumber(text);
    return value ? toCents(*value) : 0;
}

qint64 toCents(const QJsonValue &value)
{
    // Booleans, null, arrays and objects give 0.
    if (value.isDouble())
        return toCents(value.toDouble());
    if (value.isString())
        return toCents(QStringView(value.toString()));
    return 0;
}

double roundAmount(double amount)
{
    return centsToAmount(toCents(amount));
}

std::optional<qint64> parseUserAmount(QStringView text)
{
    // For "1 250,505": whole "1250", fraction "505", cents "50" and rest "5", which is at least
    // half, so 125051. For "-1,005" the rest is exactly half and the negative amount stays at
    // -100; "-1,0051" gives -101.
    bool negative = false, seenSign = false, seenPoint = false, seenDigit = false;
    QString whole, fraction;
    for (QChar c : text) {
        if (isWhiteSpace(c))
            continue;
        if (c >= u'0' && c <= u'9') {
            (seenPoint ? fraction : whole) += c;
            seenDigit = true;
        } else if ((c == u',' || c == u'.') && !seenPoint) {
            seenPoint = true;
        } else if ((c == u'-' || c == u'+' || c == QChar(0x2212)) && !seenSign && !seenDigit && !seenPoint) {
            seenSign = true;
            negative = c != u'+';
        } else {
            return std::nullopt;
        }
    }
    if (!seenDigit)
        return std::nullopt;
    // Leading zeros are removed, keeping one, so they do not count against the fifteen-digit
    // limit.
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    if (whole.size() > 15) // beyond what an amount can be
        return std::nullopt;

    // The fraction is padded or cut to two digits: "5" becomes "50", and an empty fraction becomes
    // "00".
    const QString cents = (fraction.left(2) + QStringLiteral("00")).left(2);
    // An entry such as ",5" has no whole part and gives 0 × 100 + 50 = 50.
    qint64 magnitude = (whole.isEmpty() ? 0 : whole.toLongLong()) * 100 + cents.toLongLong();
    const QString rest = fraction.mid(2);
    if (!rest.isEmpty()) {
        const bool atLeastHalf = rest[0] >= u'5';
        bool exactlyHalf = rest[0] == u'5';
        for (qsizetype i = 1; exactlyHalf && i < rest.size(); ++i)
            exactlyHalf = rest[i] == u'0';
        // halves towards +∞: up in magnitude for positive amounts, down for negative ones
        if (negative ? (atLeastHalf && !exactlyHalf) : atLeastHalf)
            ++magnitude;
    }
    // Magnitudes above kMaxExactInteger give none.
    if (magnitude > kMaxExactInteger)
        return std::nullopt;
    return negative ? -magnitude : magnitude;
}

bool isZeroDecimalCurrency(QStringView currencyCode)
{
    for (QStringView code : kZeroDecimalCurrencies) {
        if (currencyCode.compare(code, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

int currencyDecimals(QStringView currencyCode)
{
    return isZeroDecimalCurrency(currencyCode) ? 0 : 2;
}

QString formatMoney(qint64 cents, QStringView currencyCode, QStringView locale)
{
    // The code is trimmed and uppercased before both the style lookup and the decimals test, so "
    // xof" is treated as "XOF".
    const QString code = currencyCode.trimmed().toString().toUpper();
    const CurrencyStyle &style = styleFor(code, locale.trimmed());
    const int decimals = currencyDecimals(code);

    // The sign is taken from the shown value, so an amount that rounds to zero units is written
    // without a minus.
    const qint64 shown = decimals == 0 ? centsToUnitsHalfAwayFromZero(cents) : cents;
    const quint64 magnitude = shown < 0 ? quint64(0) - quint64(shown) : quint64(shown);
    QString number;
    if (decimals == 0) {
        number = groupedInteger(style, magnitude);
    } else {
        // The cents are padded to two digits: 5 hundredths are written as "05" after the locale's
        // decimal point.
        number = groupedInteger(style, magnitude / 100) + style.locale.decimalPoint()
                 + localDigits(style.locale, QString::number(magnitude % 100).rightJustified(2, u'0'));
    }
    QString out = style.prefix + number + style.suffix;
    // The sign goes in front of everything, the prefix included.
    if (shown < 0)
        out.prepend(style.locale.negativeSign());
    return out;
}

QString formatAmount(double amount, QStringView currencyCode, QStringView locale)
{
    return formatMoney(toCents(amount), currencyCode, locale);
}

QString frenchAmount(qint64 cents, Medium medium)
{
    // Trace: 125050 gives "1 250" and fraction 50, written "5", so "1 250,5"; 125005 gives "1
    // 250,05"; 125000 gives "1 250" with no comma.
    const quint64 magnitude = cents < 0 ? quint64(0) - quint64(cents) : quint64(cents);
    QString out = groupDigits(qint64(magnitude / 100), medium);
    if (const quint64 fraction = magnitude % 100) {
        QString digits = QString::number(fraction).rightJustified(2, u'0');
        if (digits.endsWith(u'0'))
            digits.chop(1);
        out += u',' + digits;
    }
    if (cents < 0)
        out.prepend(u'-');
    return out;
}

QString formatDocumentAmount(qint64 cents)
{
    // The " F CFA" suffix and the plain-space grouping are fixed, whatever the amount's currency.
    return frenchAmount(cents, Medium::Document) + QStringLiteral(" F CFA");
}

} // namespace veltora::domain
