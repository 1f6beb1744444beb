/*
 * Reads the loose text of bank statements into amounts, dates and header fields, scores how well
 * the reading holds together, and writes the JSON reply. A reader first picks the decimal mark
 * with detectDecimalMark(), then passes it to parseStatementAmount() and
 * readStatementHeaderLine(). parseStatementAmount() relies on looksLikeAmount() for the overall
 * shape. statementConfidence() reads the lines, unreadRows, the balances and the period, so it
 * runs after all of them are set.
 */
#include "domain/treasury/statement.h"

#include "domain/calendar/french_date.h"
#include "domain/money/money.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace veltora::domain::treasury {

namespace {

bool isGroupSpace(QChar c)
{
    // Spaces of several widths and the apostrophe all separate thousands, so "1'250'000" and "1
    // 250 000" read alike.
    return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x2009) || c == u'\'';
}

// Currency words around an amount.
QString withoutCurrency(QString text)
{
    // "F CFA", "FCFA" and "xaf" are removed whatever their case; only the digits, marks and signs
    // around them remain.
    static const QRegularExpression currency(QStringLiteral("(?i)(f\\s?cfa|fcfa|xaf|xof|eur|usd|€|\\$)"));
    text.remove(currency);
    return text.trimmed();
}

bool matchesKey(const QString &lower, std::initializer_list<const char16_t *> keys)
{
    for (const char16_t *k : keys)
        if (lower.startsWith(QStringView(k)))
            return true;
    return false;
}

// The value after the first ":" (or the rest of the line after the key words).
QString afterColon(const QString &line)
{
    const int colon = line.indexOf(u':');
    return colon >= 0 ? line.mid(colon + 1).trimmed() : QString();
}

std::optional<qint64> lastAmountIn(const QString &text, QChar decimalMark)
{
    // Every run that looks numeric is tried and the last one that parses wins. In "Solde initial
    // au 01/04 : 1 250 000", the day and the month are read first and then replaced by 125000000.
    static const QRegularExpression amount(QStringLiteral("[-+(]?\\d[\\d \\x{00A0}\\x{202F}.,]*\\d(?:\\))?-?|[-+]?\\d"));
    std::optional<qint64> last;
    auto it = amount.globalMatch(text);
    while (it.hasNext()) {
        const QString cell = it.next().captured(0).trimmed();
        if (const auto v = parseStatementAmount(cell, decimalMark))
            last = v;
    }
    return last;
}

} // namespace

bool looksLikeAmount(QStringView text)
{
    static const QRegularExpression re(QStringLiteral(
        "^\\(?[-+]?\\s*\\d{1,3}(?:[ \\x{00A0}\\x{202F}\\x{2009}'.,]?\\d{3})*(?:[.,]\\d{1,2})?\\s*\\)?-?$"));
    const QString cleaned = withoutCurrency(text.toString());
    return !cleaned.isEmpty() && re.match(cleaned).hasMatch();
}

std::optional<qint64> parseStatementAmount(QStringView input, QChar decimalMark)
{
    QString text = withoutCurrency(input.toString());
    // looksLikeAmount() checks the whole shape first, so a cell with letters never reaches the
    // digit loop.
    if (text.isEmpty() || !looksLikeAmount(text))
        return std::nullopt;
    bool negative = false;
    // Each negative writing flips the sign: surrounding parentheses, a trailing minus and a
    // leading minus. "(500)" and "500-" both give -50000.
    if (text.startsWith(u'(') && text.endsWith(u')')) {
        negative = true;
        text = text.mid(1, text.size() - 2).trimmed();
    }
    if (text.endsWith(u'-')) {
        negative = !negative;
        text.chop(1);
    }
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        negative = text.startsWith(u'-') != negative;
        text = text.mid(1).trimmed();
    }
    // The mark that is not decimal is taken as grouping. With ',' as the decimal mark,
    // "1.250.000,50" gives digits 1250000 and fraction 50, that is 125000050.
    const QChar group = decimalMark == u',' ? u'.' : u',';
    QString digits;
    qint64 units = 0;
    int decimals = -1;
    QString fraction;
    for (const QChar c : text) {
        if (c.isDigit()) {
            if (decimals >= 0)
                fraction.append(c);
            else
                digits.append(c);
        } else if (c == decimalMark && decimals < 0) {
            decimals = 0;
        } else if (c == group || isGroupSpace(c)) {
            // Grouping after the decimal mark rejects the text, and so does a second decimal mark,
            // which falls to the last branch.
            if (decimals >= 0)
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    // A "decimal part" of three digits is a grouping the file wrote with the other mark.
    if (fraction.size() == 3) {
        digits += fraction;
        fraction.clear();
    }
    // At most thirteen digits keeps units * 100 far inside qint64; more than two decimals is not
    // an amount.
    if (digits.isEmpty() || digits.size() > 13 || fraction.size() > 2)
        return std::nullopt;
    units = digits.toLongLong();
    const qint64 cents = units * 100 + (fraction.isEmpty() ? 0 : (fraction.size() == 1 ? fraction.toInt() * 10 : fraction.toInt()));
    return negative ? -cents : cents;
}

QChar detectDecimalMark(const QStringList &cells)
{
    // Only the end of a cell counts: a mark followed by one or two digits, then optionally a
    // closing parenthesis or a trailing minus. A cell counted for the comma is not also counted
    // for the point.
    static const QRegularExpression comma(QStringLiteral("\\d,\\d{1,2}\\s*\\)?-?$"));
    static const QRegularExpression point(QStringLiteral("\\d\\.\\d{1,2}\\s*\\)?-?$"));
    int commas = 0;
    int points = 0;
    for (const QString &raw : cells) {
        const QString cell = withoutCurrency(raw);
        if (comma.match(cell).hasMatch())
            ++commas;
        else if (point.match(cell).hasMatch())
            ++points;
    }
    return points > commas ? QChar(u'.') : QChar(u',');
}

QDate parseStatementDate(QStringView input, int defaultYear)
{
    const QString text = input.trimmed().toString();
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ].*)?$"));
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    static const QRegularExpression dayFirst(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})(?:[/.-](\\d{2}|\\d{4}))?$"));
    // Tried in order: ISO (any time part ignored), compact, then day first. QDate gives an invalid
    // date for an impossible month or day.
    if (const auto m = iso.match(text); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (const auto m = compact.match(text); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (const auto m = dayFirst.match(text); m.hasMatch()) {
        int year = defaultYear;
        if (!m.captured(3).isEmpty()) {
            year = m.captured(3).toInt();
            // A two-digit year is placed in the 2000s, so 26 becomes 2026.
            if (m.captured(3).size() == 2)
                year += 2000;
        }
        if (year <= 0)
            return {};
        return QDate(year, m.captured(2).toInt(), m.captured(1).toInt());
    }
    return {};
}

bool readStatementHeaderLine(const QString &rawLine, Statement &s, QChar decimalMark)
{
    const QString line = rawLine.simplified();
    const QString lower = line.toLower();
    // The balance keys are tried first. Once a line starts with one of them, it is read as a
    // balance or answers false, never as another header.
    if (matchesKey(lower, {u"solde initial", u"solde d'ouverture", u"solde d’ouverture", u"ancien solde", u"solde précédent",
                           u"solde au début", u"solde debut", u"solde début", u"opening balance"})) {
        if (const auto v = lastAmountIn(line, decimalMark)) {
            s.openingBalance = *v;
            return true;
        }
        return false;
    }
    if (matchesKey(lower, {u"solde final", u"solde de clôture", u"solde de cloture", u"nouveau solde", u"solde fin",
                           u"closing balance"})) {
        if (const auto v = lastAmountIn(line, decimalMark)) {
            s.closingBalance = *v;
            return true;
        }
        return false;
    }
    // The bare "du " catches lines that start with the range itself. The two dates are the first
    // two date-like runs on the line, with anything between them.
    if (matchesKey(lower, {u"période", u"periode", u"relevé du", u"releve du", u"du "})) {
        static const QRegularExpression range(QStringLiteral("(\\d{1,4}[/.-]\\d{1,2}[/.-]\\d{2,4}).*?(\\d{1,4}[/.-]\\d{1,2}[/.-]\\d{2,4})"));
        if (const auto m = range.match(line); m.hasMatch()) {
            s.periodStart = parseStatementDate(m.captured(1));
            s.periodEnd = parseStatementDate(m.captured(2));
            return s.periodStart.isValid() || s.periodEnd.isValid();
        }
        return false;
    }
    // The remaining headers need a "key : value" form; a line without a colon, or with nothing
    // after it, is no header.
    const QString value = afterColon(line);
    if (value.isEmpty())
        return false;
    if (matchesKey(lower, {u"banque", u"établissement", u"etablissement", u"bank"})) {
        s.bankName = value;
        return true;
    }
    if (matchesKey(lower, {u"n° de compte", u"n° compte", u"numéro de compte", u"numero de compte", u"compte n°", u"compte",
                           u"rib", u"iban", u"account"})) {
        s.accountNumber = value;
        return true;
    }
    if (matchesKey(lower, {u"titulaire", u"client", u"account holder"})) {
        s.accountHolder = value;
        return true;
    }
    if (matchesKey(lower, {u"devise", u"monnaie", u"currency"})) {
        static const QRegularExpression code(QStringLiteral("\\b([A-Z]{3})\\b"));
        // The first three-letter word of the upper-cased value is the code: "F CFA" yields CFA,
        // which becomes XAF. A value with no such word is kept as written.
        const auto m = code.match(value.toUpper());
        s.currency = m.hasMatch() ? m.captured(1) : value;
        if (s.currency == QLatin1String("CFA"))
            s.currency = QStringLiteral("XAF");
        return true;
    }
    return false;
}

int statementConfidence(const Statement &s)
{
    if (s.lines.isEmpty())
        return 0;
    // Half of the score is the share of movement rows read, rounded: 18 lines and 2 unread rows
    // give 45.
    int score = int(50.0 * s.lines.size() / double(s.lines.size() + s.unreadRows) + 0.5);

    qint64 sum = 0;
    for (const StatementLine &l : s.lines)
        sum += l.amount();
    bool anyBalance = false;
    bool chained = true;
    bool known = s.openingBalance.has_value();
    // A line with no balance breaks the chain, so the next balance is taken as given rather than
    // checked. The first balance is checked only against an opening balance.
    qint64 running = s.openingBalance.value_or(0);
    for (const StatementLine &l : s.lines) {
        if (!l.balance) {
            known = false;
            continue;
        }
        anyBalance = true;
        if (known && running + l.amount() != *l.balance)
            chained = false;
        running = *l.balance;
        known = true;
    }
    // With both ends known, the lines must add up from the opening to the closing balance and
    // every checked balance must follow: 30 or nothing. Otherwise the chain alone decides, and a
    // file with no balance at all gets 10.
    if (s.openingBalance && s.closingBalance)
        score += s.openingBalance.value() + sum == s.closingBalance.value() && chained ? 30 : 0;
    else if (anyBalance)
        score += chained ? 30 : 0;
    else
        score += 10;

    if (!s.accountNumber.isEmpty() || !s.bankName.isEmpty())
        score += 10;
    if (s.periodStart.isValid() && s.periodEnd.isValid()) {
        bool inside = true;
        for (const StatementLine &l : s.lines)
            inside = inside && l.date >= s.periodStart && l.date <= s.periodEnd;
        score += inside ? 10 : 0;
    }
    return qBound(0, score, 100);
}

QJsonObject statementJson(const Statement &s)
{
    QJsonArray lines;
    for (const StatementLine &l : s.lines) {
        QJsonObject o{{QStringLiteral("date"), isoDate(l.date)}, {QStringLiteral("libelle"), l.label}};
        // A zero debit or credit and a missing balance are left out of the object rather than
        // written as 0.
        if (l.debit)
            o.insert(QStringLiteral("debit"), centsToAmount(l.debit));
        if (l.credit)
            o.insert(QStringLiteral("credit"), centsToAmount(l.credit));
        if (l.balance)
            o.insert(QStringLiteral("solde"), centsToAmount(*l.balance));
        if (!l.bankId.isEmpty())
            o.insert(QStringLiteral("bankTransactionId"), l.bankId);
        lines.append(o);
    }
    QJsonObject out{{QStringLiteral("transactions"), lines}, {QStringLiteral("confidence"), s.confidence}};
    const auto text = [&out](const char *key, const QString &value) {
        if (!value.isEmpty())
            out.insert(QLatin1String(key), value);
    };
    text("provider", s.provider);
    text("bankName", s.bankName);
    text("accountNumber", s.accountNumber);
    text("accountHolder", s.accountHolder);
    text("currency", s.currency);
    if (s.periodStart.isValid())
        out.insert(QStringLiteral("periodStart"), isoDate(s.periodStart));
    if (s.periodEnd.isValid())
        out.insert(QStringLiteral("periodEnd"), isoDate(s.periodEnd));
    if (s.openingBalance)
        out.insert(QStringLiteral("openingBalance"), centsToAmount(*s.openingBalance));
    if (s.closingBalance)
        out.insert(QStringLiteral("closingBalance"), centsToAmount(*s.closingBalance));
    return out;
}

} // namespace veltora::domain::treasury
