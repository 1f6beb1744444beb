/*
 * Reads the text layer of a PDF bank statement into a Statement in two passes over its lines. The
 * first pass gathers every cell that looks like an amount so the decimal mark can be detected. It
 * then feeds each undated line to readStatementHeaderLine, so the period and the opening balance
 * are known before any movement is read. The second pass keeps the latest heading row and splits
 * each dated line into date, wording and trailing amounts. Each amount goes to the column whose
 * heading's right edge is nearest, and a running balance, seeded from the opening balance, settles
 * the direction of unsigned single-column amounts.
 */
#include "domain/treasury/statement_readers.h"

#include <QRegularExpression>

namespace veltora::domain::treasury {

namespace {

// A piece of text with its place on the line, so that amounts can be matched with the headings
// printed above them.
struct Cell
{
    QString text;
    int start = 0;
    int end = 0;   // one past the last character
};

// The columns of a laid-out line: runs of text separated by two spaces or more.
QList<Cell> cellsOf(const QString &line)
{
    QList<Cell> cells;
    // The lazy match runs from a non-space character to the last non-space before two or more
    // spaces or the line's end, so "12/04  Virement reçu  150,00" gives three cells while single
    // spaces stay inside a cell.
    static const QRegularExpression gap(QStringLiteral("\\S(?:.*?\\S)?(?=\\s{2,}|\\s*$)"));
    auto it = gap.globalMatch(line);
    while (it.hasNext()) {
        const auto m = it.next();
        cells.append({m.captured(0), int(m.capturedStart(0)), int(m.capturedEnd(0))});
    }
    return cells;
}

enum class Column { Debit, Credit, Balance, Amount };

struct Heading
{
    Column column;
    int end;
};

// Lowercases each cell and matches it by prefix, with or without accents, keeping its right edge;
// cells that name no known column are dropped, so the result may be empty.
QList<Heading> headingsOf(const QList<Cell> &cells)
{
    QList<Heading> out;
    for (const Cell &c : cells) {
        const QString h = c.text.toLower();
        if (h.startsWith(u"débit") || h.startsWith(QLatin1String("debit")))
            out.append({Column::Debit, c.end});
        else if (h.startsWith(u"crédit") || h.startsWith(QLatin1String("credit")))
            out.append({Column::Credit, c.end});
        else if (h.startsWith(QLatin1String("solde")))
            out.append({Column::Balance, c.end});
        else if (h.startsWith(QLatin1String("montant")))
            out.append({Column::Amount, c.end});
    }
    return out;
}

// Amounts are right-aligned under their heading: the heading whose right edge is nearest.
std::optional<Column> columnUnder(const QList<Heading> &headings, int end)
{
    std::optional<Column> best;
    // Starts far above any real distance so the first heading always takes the place; only a
    // strictly smaller distance replaces it, so on a tie the earlier heading wins. Example:
    // headings ending at 60 and 75, amount ending at 73, distances 13 and 2, so the second is
    // chosen.
    int distance = 1 << 30;
    for (const Heading &h : headings)
        if (const int d = qAbs(h.end - end); d < distance) {
            distance = d;
            best = h.column;
        }
    return best;
}

} // namespace

Statement readStatementText(const QString &text)
{
    Statement s;
    s.provider = QStringLiteral("PDF");
    const QStringList lines = text.split(QLatin1Char('\n'));
    static const QRegularExpression dated(QStringLiteral("^\\s*(\\d{1,2}[/.-]\\d{1,2}(?:[/.-]\\d{2,4})?|\\d{4}-\\d{2}-\\d{2})\\s+"));

    QStringList amountCells;
    for (const QString &l : lines)
        for (const Cell &c : cellsOf(l))
            if (looksLikeAmount(c.text))
                amountCells.append(c.text);
    const QChar mark = detectDecimalMark(amountCells);

    // Header lines first: the period gives the year of dates written "25/04".
    QList<Heading> headings;
    for (const QString &l : lines)
        if (!dated.match(l).hasMatch())
            readStatementHeaderLine(l, s, mark);
    // Dates without a year are completed from the period end, else the period start, else 0.
    const int defaultYear = s.periodEnd.isValid() ? s.periodEnd.year() : (s.periodStart.isValid() ? s.periodStart.year() : 0);

    std::optional<qint64> running = s.openingBalance;
    for (const QString &l : lines) {
        const QList<Cell> cells = cellsOf(l);
        if (cells.isEmpty())
            continue;
        const QList<Heading> found = headingsOf(cells);
        // A row counts as headings when it names two known columns, or one while its first cell
        // begins with "date"; it replaces the previous headings, so each page's own layout is
        // followed.
        if (found.size() >= 2 || (found.size() == 1 && cells.first().text.toLower().startsWith(QLatin1String("date")))) {
            headings = found;
            continue;
        }
        const auto m = dated.match(l);
        if (!m.hasMatch())
            continue;
        const QDate date = parseStatementDate(m.captured(1), defaultYear);
        // The rest of the line: an optional value date, the wording, then the amounts.
        QList<Cell> rest;
        // Keeps only the cells ending after the date; a cell holding the date and the wording
        // together also ends after it, which the next step handles.
        for (const Cell &c : cells)
            if (c.end > m.capturedEnd(1))
                rest.append(c);
        // The match end includes the spaces after the date, so the first cell starting before it
        // holds the date too; the date is cut off and the cell starts where the wording does.
        if (!rest.isEmpty() && rest.first().start < m.capturedEnd(0)) {
            // The wording was glued to the date by a single space.
            Cell &first = rest.first();
            first.text = l.mid(m.capturedEnd(0), first.end - m.capturedEnd(0)).trimmed();
            first.start = int(m.capturedEnd(0));
        }
        // A second date at the start of the rest is a value date: its first word is dropped, and
        // the whole cell goes when nothing else is left in it.
        if (!rest.isEmpty() && parseStatementDate(rest.first().text.section(u' ', 0, 0), defaultYear).isValid()) {
            Cell &first = rest.first();
            const QString tail = first.text.section(u' ', 1).trimmed();
            if (tail.isEmpty())
                rest.removeFirst();
            else
                first.text = tail;
        }
        QList<Cell> amounts;
        // Amounts are taken from the right only while the cells keep looking like amounts, so an
        // amount-like cell inside the wording stays in the label.
        while (!rest.isEmpty() && looksLikeAmount(rest.last().text))
            amounts.prepend(rest.takeLast());
        QStringList words;
        for (const Cell &c : rest)
            words.append(c.text);
        const QString label = words.join(u' ').simplified();
        // Dated lines without amounts are skipped silently; lines with amounts but an unreadable
        // date are counted as unread.
        if (!date.isValid() || amounts.isEmpty()) {
            if (!amounts.isEmpty())
                ++s.unreadRows;
            continue;
        }
        // Balance lines go back through the header reader as "label : last amount"; opening
        // wordings then reset the running balance to the value just read.
        if (label.toLower().startsWith(QLatin1String("solde"))) {
            readStatementHeaderLine(label + QStringLiteral(" : ") + amounts.last().text, s, mark);
            if (label.toLower().contains(QLatin1String("initial")) || label.toLower().contains(QLatin1String("ouverture"))
                || label.toLower().contains(u"précédent") || label.toLower().contains(QLatin1String("ancien")))
                running = s.openingBalance;
            continue;
        }

        StatementLine line;
        line.date = date;
        line.label = label;
        bool read = true;
        std::optional<qint64> signedAmount;
        for (const Cell &c : amounts) {
            const auto v = parseStatementAmount(c.text, mark);
            if (!v) {
                read = false;
                continue;
            }
            // Without headings, the last of two or more amounts is taken as the balance and any
            // other as a signed amount.
            std::optional<Column> col = headings.isEmpty() ? std::nullopt : columnUnder(headings, c.end);
            if (!col)
                col = amounts.size() >= 2 && &c == &amounts.last() ? Column::Balance : Column::Amount;
            switch (*col) {
            // Debit and credit add absolute values, so a minus sign printed in a debit column does
            // not turn it into a credit.
            case Column::Debit: line.debit += qAbs(*v); break;
            case Column::Credit: line.credit += qAbs(*v); break;
            case Column::Balance: line.balance = *v; break;
            case Column::Amount: signedAmount = *v; break;
            }
        }
        if (signedAmount) {
            // One amount column: the running balance tells its direction when the sign does not.
            qint64 amount = *signedAmount;
            // Example: running 100000, balance 85000, amount 15000: 85000 - 100000 = -15000, so
            // the amount becomes a debit.
            if (amount > 0 && line.balance && running && *line.balance - *running == -amount)
                amount = -amount;
            (amount < 0 ? line.debit : line.credit) += qAbs(amount);
        }
        // A line with any amount that cannot be parsed, or with neither debit nor credit, is
        // counted as unread and not kept.
        if (!read || (line.debit == 0 && line.credit == 0)) {
            ++s.unreadRows;
            continue;
        }
        // Follows the printed balance when there is one, else advances by the line's amount; once
        // unknown it stays unknown until a balance is printed.
        running = line.balance ? line.balance : (running ? std::optional<qint64>(*running + line.amount()) : std::nullopt);
        s.lines.append(line);
    }
    // Confidence is computed once, from the finished statement.
    s.confidence = statementConfidence(s);
    return s;
}

} // namespace veltora::domain::treasury
