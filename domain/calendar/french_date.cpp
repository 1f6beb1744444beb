/*
 * Converts between QDate/QDateTime and the three text forms the program uses: ISO dates and
 * timestamps, French dd/mm/yyyy text and French month names. Parsing is strict on shape and leaves
 * range checks to QDate and QTime, so invalid input gives an invalid value. The display functions
 * then yield an empty string. Timestamps carrying a zone are converted to local time before their
 * day is taken.
 */
#include "domain/calendar/french_date.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace veltora::domain {

namespace {

// Lowercase names indexed by month − 1; the abbreviations below share that index.
constexpr QStringView kMonthNames[] = {u"janvier", u"février", u"mars",      u"avril",   u"mai",      u"juin",
                                       u"juillet", u"août",    u"septembre", u"octobre", u"novembre", u"décembre"};
constexpr QStringView kMonthAbbreviations[] = {u"Jan", u"Fév", u"Mar", u"Avr", u"Mai", u"Juin",
                                               u"Juil", u"Aoû", u"Sep", u"Oct", u"Nov", u"Déc"};

QString two(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}

// Only the shape is checked here; whether the day exists is left to QDate.
bool isIsoDateShape(QStringView t)
{
    if (t.size() != 10 || t[4] != u'-' || t[7] != u'-')
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (t[i] < u'0' || t[i] > u'9')
            return false;
    }
    return true;
}

} // namespace

QString frenchDate(QDate date)
{
    if (!date.isValid())
        return QString();
    // 2024-03-05 gives "05/03/2024"; the year is padded to four digits, so year 800 gives "0800".
    return two(date.day()) + u'/' + two(date.month()) + u'/' + QString::number(date.year()).rightJustified(4, u'0');
}

QString frenchDate(QStringView iso)
{
    // Goes through localDate, so a timestamp with an offset is shown as its local day.
    return frenchDate(localDate(iso));
}

QString frenchDateOrDash(QStringView iso)
{
    const QString shown = frenchDate(iso);
    return shown.isEmpty() ? QStringLiteral("—") : shown;
}

QString frenchDateTime(const QDateTime &at)
{
    if (!at.isValid())
        return QString();
    const QDateTime local = at.toLocalTime();
    const QTime t = local.time();
    return frenchDate(local.date()) + u' ' + two(t.hour()) + u':' + two(t.minute()) + u':' + two(t.second());
}

QString frenchLongDate(QDate date)
{
    if (!date.isValid())
        return QString();
    return QString::number(date.day()) + u' ' + frenchMonthName(date.month()) + u' ' + QString::number(date.year());
}

QString frenchMonthName(int month)
{
    return month >= 1 && month <= 12 ? kMonthNames[month - 1].toString() : QString();
}

QString frenchMonthTitle(int month)
{
    QString name = frenchMonthName(month);
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

QString frenchMonthAbbreviation(int month)
{
    return month >= 1 && month <= 12 ? kMonthAbbreviations[month - 1].toString() : QString();
}

QString frenchMonthFirstThree(int month)
{
    // Cut from the capitalised name, so "Juin" gives "Jui" and "Février" gives "Fév".
    return frenchMonthTitle(month).left(3);
}

QDate parseIsoDate(QStringView text)
{
    if (!isIsoDateShape(text))
        return QDate();
    // A well-shaped but impossible date such as 2024-02-30 gives an invalid QDate.
    return QDate(text.mid(0, 4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
}

QDateTime parseIsoDateTime(QStringView text)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{4}-\d{2}-\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?(Z|[+-]\d{2}(?::?\d{2})?)?)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text.trimmed().toString());
    if (!m.hasMatch())
        return QDateTime();
    const QDate date = parseIsoDate(m.capturedView(1));
    if (!date.isValid())
        return QDateTime();
    // A date alone gives local midnight of that day.
    if (!m.hasCaptured(2))
        return QDateTime(date, QTime(0, 0));

    // The fraction is padded or cut to three digits: ".5" gives 500 ms and ".123456" gives 123 ms.
    const int ms = m.hasCaptured(5) ? (m.captured(5) + QStringLiteral("00")).left(3).toInt() : 0;
    const QTime time(m.capturedView(2).toInt(), m.capturedView(3).toInt(),
                     m.hasCaptured(4) ? m.capturedView(4).toInt() : 0, ms);
    if (!time.isValid())
        return QDateTime();
    // Without a zone the time is taken as local.
    if (!m.hasCaptured(6))
        return QDateTime(date, time);

    const QStringView zone = m.capturedView(6);
    int offset = 0;
    if (zone.compare(u"Z", Qt::CaseInsensitive) != 0) {
        // "+05:30" and "+0530" both give 5 h 30; "+05" gives 5 h 0.
        const QString digits = zone.mid(1).toString().remove(u':');
        const int hours = digits.left(2).toInt();
        const int minutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
        if (hours > 23 || minutes > 59)
            return QDateTime();
        offset = (hours * 3600 + minutes * 60) * (zone[0] == u'-' ? -1 : 1);
    }
    // The instant is built at the stated offset, then moved to local time.
    return QDateTime(date, time, QTimeZone(offset)).toLocalTime();
}

QDate localDate(QStringView iso)
{
    const QStringView t = iso.trimmed();
    // Exactly 10 characters are read as a plain date. Longer text is read as a timestamp and its
    // local date taken, which can differ from the date written in it.
    if (t.size() == 10)
        return parseIsoDate(t);
    const QDateTime at = parseIsoDateTime(t);
    return at.isValid() ? at.date() : QDate();
}

QDate parseFrenchDate(QStringView text)
{
    static const QRegularExpression re(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4})$)"));
    const auto m = re.match(text.trimmed().toString());
    if (!m.hasMatch())
        return QDate();
    // Captures are read as day/month/year, so "5/3/2024" gives 5 March 2024 and "31/02/2024" an
    // invalid date.
    return QDate(m.capturedView(3).toInt(), m.capturedView(2).toInt(), m.capturedView(1).toInt());
}

QString isoDate(QDate date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

QString isoMonth(QDate date)
{
    return date.isValid() ? isoDate(date).left(7) : QString();
}

QString isoTimestamp(const QDateTime &at)
{
    // Always written in UTC with milliseconds, such as "2024-01-01T10:00:00.000Z".
    return at.isValid() ? at.toUTC().toString(Qt::ISODateWithMs) : QString();
}

} // namespace veltora::domain
