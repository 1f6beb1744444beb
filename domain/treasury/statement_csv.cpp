/*
 * Turns CSV bytes into a Statement. The text is decoded and split into lines, and the separator is
 * the one that splits them most regularly. The first row of recognised headings fixes the columns;
 * without one, the columns are guessed from the rows of the dominant width. Rows outside the table
 * fill the header fields, table rows become movement lines read with the file's decimal mark, and
 * the confidence is scored last.
 */
#include "domain/treasury/statement_readers.h"

#include <QStringDecoder>

namespace veltora::domain::treasury {

namespace {

QString decode(const QByteArray &bytes)
{
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    // The whole body is decoded in one stateless pass; any invalid sequence switches the whole
    // file to Latin-1, never a mix of both.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    // Older bank exports are in Windows-1252; Latin-1 reads every letter French needs alike.
    return QString::fromLatin1(body);
}

QStringList splitRow(const QString &line, QChar sep)
{
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == u'"') {
                // Inside quotes, a doubled quote is one literal quote. A single quote closes the
                // quoting, and the text after it up to the separator joins the same cell.
                if (i + 1 < line.size() && line.at(i + 1) == u'"') {
                    cell.append(u'"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell.append(c);
            }
        } else if (c == u'"' && cell.trimmed().isEmpty()) {
            // Quoting opens only when the cell so far is blank, and those blanks are discarded. A
            // quote inside unquoted text falls to the last branch and stays a character.
            cell.clear();
            quoted = true;
        } else if (c == sep) {
            cells.append(cell.trimmed());
            cell.clear();
        } else {
            cell.append(c);
        }
    }
    cells.append(cell.trimmed());
    return cells;
}

// The separator that splits most lines into the same number (> 1) of cells.
QChar detectSeparator(const QStringList &lines)
{
    QChar best = u';';
    int bestScore = -1;
    // Candidates are tried in this order, and a later one must score strictly higher, so ties keep
    // the earlier one. ';' stands when no candidate splits any line.
    for (const QChar sep : {QChar(u';'), QChar(u'\t'), QChar(u','), QChar(u'|')}) {
        QHash<int, int> counts;
        for (const QString &l : lines.mid(0, 40))
            if (const int n = int(splitRow(l, sep).size()); n > 1)
                ++counts[n];
        int score = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            score = qMax(score, it.value() * 100 + it.key());
        if (score > bestScore) {
            bestScore = score;
            best = sep;
        }
    }
    return best;
}

struct Columns
{
    int date = -1, label = -1, debit = -1, credit = -1, amount = -1, balance = -1, ref = -1;
    bool valid() const { return date >= 0 && (debit >= 0 || credit >= 0 || amount >= 0); }
};

QString folded(const QString &cell)
{
    QString out;
    for (const QChar c : cell.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c.toLower());
    return out.simplified();
}

Columns headerColumns(const QStringList &cells)
{
    Columns c;
    for (int i = 0; i < cells.size(); ++i) {
        // Headings are compared without accents and in lower case, so "Débit" and "DEBIT" both
        // start with "debit".
        const QString h = folded(cells.at(i));
        const auto starts = [&h](std::initializer_list<const char *> keys) {
            for (const char *k : keys)
                if (h.startsWith(QLatin1String(k)))
                    return true;
            return false;
        };
        if (starts({"date"})) {
            // The first date heading wins unless it mentions "valeur", so an operation date is
            // preferred to a value date. The label keeps its first match, while later amount,
            // balance and reference headings replace earlier ones.
            if (c.date < 0 && !h.contains(QLatin1String("valeur")))
                c.date = i;
        } else if (starts({"libelle", "description", "label", "intitule", "operation", "detail", "motif", "designation"})) {
            if (c.label < 0)
                c.label = i;
        } else if (starts({"debit", "retrait", "sortie", "withdrawal"})) {
            c.debit = i;
        } else if (starts({"credit", "versement", "entree", "depot", "deposit"})) {
            c.credit = i;
        } else if (starts({"montant", "amount", "somme"})) {
            c.amount = i;
        } else if (starts({"solde", "balance"})) {
            c.balance = i;
        } else if (starts({"reference", "ref", "id", "fitid", "n° operation", "numero"})) {
            c.ref = i;
        }
    }
    // A file with only "date valeur" still has a date.
    if (c.date < 0)
        for (int i = 0; i < cells.size(); ++i)
            if (folded(cells.at(i)).startsWith(QLatin1String("date"))) {
                c.date = i;
                break;
            }
    return c;
}

// Without headings: the first column of dates, the longest text, then the amounts in order
// (debit, credit, balance — or amount, balance — or amount).
Columns guessedColumns(const QList<QStringList> &rows)
{
    Columns c;
    if (rows.isEmpty())
        return c;
    const int width = int(rows.first().size());
    QList<int> numeric;
    int longest = -1;
    qsizetype longestLength = -1;
    for (int i = 0; i < width; ++i) {
        int dates = 0, amounts = 0, filled = 0;
        qsizetype length = 0;
        for (const QStringList &r : rows) {
            const QString cell = r.value(i);
            if (cell.isEmpty())
                continue;
            ++filled;
            length += cell.size();
            if (parseStatementDate(cell).isValid())
                ++dates;
            else if (looksLikeAmount(cell))
                ++amounts;
        }
        if (!filled)
            continue;
        // A column holds dates when more than half of its filled cells parse as dates. A cell that
        // parses as a date is never also counted as an amount.
        if (dates * 2 > filled) {
            if (c.date < 0)
                c.date = i;
        } else if (amounts * 2 > filled || (amounts > 0 && amounts == filled)) {
            numeric.append(i);
        } else if (length > longestLength) {
            longest = i;
            longestLength = length;
        }
    }
    c.label = longest;
    // Amount columns keep their left-to-right order. Three or more give debit, credit and balance,
    // and any further ones are ignored; two give amount and balance.
    if (numeric.size() >= 3) {
        c.debit = numeric.at(0);
        c.credit = numeric.at(1);
        c.balance = numeric.at(2);
    } else if (numeric.size() == 2) {
        c.amount = numeric.at(0);
        c.balance = numeric.at(1);
    } else if (numeric.size() == 1) {
        c.amount = numeric.at(0);
    }
    return c;
}

} // namespace

Statement readCsvStatement(const QByteArray &bytes)
{
    Statement s;
    s.provider = QStringLiteral("CSV");
    QStringList lines;
    for (const QString &l : decode(bytes).split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            lines.append(QString(l).remove(QLatin1Char('\r')));
    if (lines.isEmpty())
        return s;
    const QChar sep = detectSeparator(lines);
    QList<QStringList> rows;
    for (const QString &l : lines)
        rows.append(splitRow(l, sep));

    // The heading row, and the table's width, from the most common row width.
    int headerRow = -1;
    Columns cols;
    for (int i = 0; i < rows.size(); ++i) {
        const Columns c = headerColumns(rows.at(i));
        // The first row with a valid set of headings is the header, even when lines of account
        // details come before it.
        if (c.valid()) {
            headerRow = i;
            cols = c;
            break;
        }
    }
    QHash<int, int> widths;
    for (const QStringList &r : rows)
        if (r.size() > 1)
            ++widths[int(r.size())];
    int width = 0;
    for (auto it = widths.cbegin(); it != widths.cend(); ++it)
        if (it.value() > widths.value(width))
            width = it.key();

    QList<QStringList> body;
    QList<int> bodyIndex;
    QStringList amountCells;
    for (int i = headerRow + 1; i < rows.size(); ++i) {
        const QStringList &r = rows.at(i);
        // Without a header, rows of another width (titles, totals, notes) stay out of the body;
        // with a header, every following row is kept.
        if (headerRow < 0 && int(r.size()) != width)
            continue;
        body.append(r);
        bodyIndex.append(i);
        for (const QString &cell : r)
            if (looksLikeAmount(cell))
                amountCells.append(cell);
    }
    const QChar mark = detectDecimalMark(amountCells);
    if (headerRow < 0) {
        QList<QStringList> dated;
        for (const QStringList &r : body)
            if (std::any_of(r.cbegin(), r.cend(), [](const QString &c) { return parseStatementDate(c).isValid(); }))
                dated.append(r);
        // Columns are guessed only from body rows that hold a date somewhere, so summary rows of
        // the same width do not skew the counts. Without a date column, the statement comes back
        // with no lines.
        cols = guessedColumns(dated);
        if (cols.date < 0)
            return s;
    }

    // Lines outside the table (account, period, opening and closing balances).
    QSet<int> tableRows(bodyIndex.cbegin(), bodyIndex.cend());
    // Every row except the header is offered as a header line, including rows above the table;
    // only dated table rows are skipped.
    for (int i = 0; i < rows.size(); ++i) {
        if (i == headerRow)
            continue;
        const QStringList &r = rows.at(i);
        const bool dated = cols.date >= 0 && parseStatementDate(r.value(cols.date)).isValid();
        if (dated && tableRows.contains(i))
            continue;
        QStringList filled;
        for (const QString &c : r)
            if (!c.isEmpty())
                filled.append(c);
        if (filled.isEmpty())
            continue;
        // "Solde initial;;;1 250 000" reads as one line; "Banque;BICEC" as "Banque : BICEC".
        QString joined = filled.first();
        if (filled.size() > 1)
            joined += (joined.contains(u':') ? QStringLiteral(" ") : QStringLiteral(" : ")) + filled.mid(1).join(u' ');
        // A table row with no date that is not a header line but carries an amount counts as an
        // unread movement.
        if (!readStatementHeaderLine(joined, s, mark) && tableRows.contains(i)) {
            const bool anyAmount = std::any_of(r.cbegin(), r.cend(), looksLikeAmount);
            if (anyAmount)
                ++s.unreadRows;
        }
    }

    // Dates written without a year take the year of the period end, else the year of its start.
    // With neither, such dates stay invalid and their rows are skipped.
    const int defaultYear = s.periodEnd.isValid() ? s.periodEnd.year() : (s.periodStart.isValid() ? s.periodStart.year() : 0);
    for (const QStringList &r : body) {
        const QDate date = parseStatementDate(r.value(cols.date), defaultYear);
        if (!date.isValid())
            continue;
        StatementLine line;
        line.date = date;
        line.label = cols.label >= 0 ? r.value(cols.label).simplified() : QString();
        bool read = true;
        // An absent or empty column counts as zero and still as read; only a filled cell that
        // fails to parse marks the row as unread.
        const auto cell = [&](int col) -> std::optional<qint64> {
            if (col < 0 || r.value(col).isEmpty())
                return qint64(0);
            const auto v = parseStatementAmount(r.value(col), mark);
            if (!v)
                read = false;
            return v;
        };
        if (cols.debit >= 0 || cols.credit >= 0) {
            // Signs in separate debit and credit columns are dropped. With a single amount column
            // the sign chooses the side: "-500" becomes a debit of 50000 hundredths.
            line.debit = qAbs(cell(cols.debit).value_or(0));
            line.credit = qAbs(cell(cols.credit).value_or(0));
        } else {
            const qint64 amount = cell(cols.amount).value_or(0);
            (amount < 0 ? line.debit : line.credit) = qAbs(amount);
        }
        if (cols.balance >= 0 && !r.value(cols.balance).isEmpty())
            line.balance = cell(cols.balance);
        if (cols.ref >= 0)
            line.bankId = r.value(cols.ref).trimmed();
        // A row that moves no money and whose label starts with "solde" is offered as a balance
        // header, with its balance cell or else its amount cell. It then counts neither as a line
        // nor as unread.
        if (read && line.debit == 0 && line.credit == 0 && line.label.toLower().startsWith(QLatin1String("solde"))) {
            // "Solde initial" or "Solde final" written as a dated row of the table.
            readStatementHeaderLine(line.label + QStringLiteral(" : ") + r.value(cols.balance >= 0 ? cols.balance : cols.amount), s, mark);
            continue;
        }
        // Rows that failed to parse or move no money are counted, and they lower the confidence
        // through the share of rows read.
        if (!read || (line.debit == 0 && line.credit == 0)) {
            ++s.unreadRows;
            continue;
        }
        s.lines.append(line);
    }
    s.confidence = statementConfidence(s);
    return s;
}

} // namespace veltora::domain::treasury
