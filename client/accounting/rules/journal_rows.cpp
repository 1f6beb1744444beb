/*
 * Reads the service's journal lines, either from a parsed JSON array or straight from the reply
 * bytes. PreparedJournal then sorts and groups the lines once, so that arrangeJournal can filter
 * them cheaply into display rows. Both readers canonicalise each distinct journal code once per
 * call through a small cache. arrangeJournal keeps only line indices and group numbers, so its
 * rows hold only against the same PreparedJournal they came from. The file also provides the count
 * texts and the provisional opening balances taken from a previous year's lines.
 */
#include "client/accounting/rules/journal_rows.h"

#include "domain/accounting/journals.h"
#include "domain/accounting/posting.h"
#include "domain/money/json_cents.h"
#include "domain/money/strict_amount.h"
#include "domain/text/json_stream_reader.h"

#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <numeric>

namespace veltora::accounting {

namespace {
QString text(const QJsonObject &o, QLatin1String key)
{
    const QJsonValue v = o.value(key);
    // Any value that is not a string, including a missing key or a number, reads as empty text.
    return v.isString() ? v.toString() : QString();
}
qint64 cents(const QJsonValue &v)
{
    // An amount that readStrictCents refuses counts as 0 cents.
    return domain::readStrictCents(v).value_or(0);
}
} // namespace

QList<JournalLine> journalLinesFromJson(const QJsonArray &entries)
{
    QList<JournalLine> out;
    out.reserve(entries.size());
    QHash<QString, QString> canonical; // few distinct codes: canonicalise each once
    for (const QJsonValue &v : entries) {
        // toObject gives an empty object for an element that is not an object, so such an element
        // still becomes a line with empty texts and 0 amounts.
        const QJsonObject o = v.toObject();
        JournalLine l;
        l.id = text(o, QLatin1String("id"));
        l.date = text(o, QLatin1String("date"));
        l.journalCode = text(o, QLatin1String("journalCode"));
        // The cache is keyed by the raw code, so each distinct spelling is canonicalised once per
        // call, however many lines carry it.
        auto it = canonical.constFind(l.journalCode);
        if (it == canonical.constEnd())
            it = canonical.insert(l.journalCode, domain::canonicalJournalCode(l.journalCode));
        l.journal = *it;
        l.reference = text(o, QLatin1String("reference"));
        l.pieceId = text(o, QLatin1String("pieceId"));
        l.pieceNumber = text(o, QLatin1String("pieceNumber"));
        l.pieceUrl = text(o, QLatin1String("pieceUrl"));
        l.pieceName = text(o, QLatin1String("pieceName"));
        l.source = text(o, QLatin1String("source"));
        l.account = text(o, QLatin1String("account"));
        l.label = text(o, QLatin1String("label"));
        l.debit = cents(o.value(QLatin1String("debit")));
        l.credit = cents(o.value(QLatin1String("credit")));
        out.append(std::move(l));
    }
    return out;
}

namespace {
// Texts many lines repeat are made once and shared between lines.
class SharedTexts
{
public:
    QString take(domain::JsonStreamReader &reader)
    {
        // The text is looked up by its raw bytes, so a repeat is not decoded again, and equal
        // texts end up sharing one QString; only the first occurrence is decoded.
        const QByteArrayView bytes = reader.readStringUtf8();
        if (!reader.inPlace()) // escaped: rare, made alone
            return QString::fromUtf8(bytes);
        auto it = m_texts.constFind(bytes);
        if (it == m_texts.constEnd())
            it = m_texts.insert(bytes, QString::fromUtf8(bytes));
        return *it;
    }

private:
    QHash<QByteArrayView, QString> m_texts; // keys point into the reply, alive while it is read
};

void readLine(domain::JsonStreamReader &r, JournalLine &l, SharedTexts &shared, QHash<QString, QString> &canonical)
{
    // Members are taken in whatever order they come, and unknown ones are skipped. A member given
    // twice keeps its last value, and a missing debit or credit stays 0. id is read with
    // readString rather than shared.
    while (r.nextMember()) {
        const QByteArrayView n = r.name();
        if (n == "id")
            l.id = r.readString();
        else if (n == "date")
            l.date = shared.take(r);
        else if (n == "journalCode")
            l.journalCode = shared.take(r);
        else if (n == "reference")
            l.reference = shared.take(r);
        else if (n == "pieceId")
            l.pieceId = shared.take(r);
        else if (n == "pieceNumber")
            l.pieceNumber = shared.take(r);
        else if (n == "pieceUrl")
            l.pieceUrl = shared.take(r);
        else if (n == "pieceName")
            l.pieceName = shared.take(r);
        else if (n == "source")
            l.source = shared.take(r);
        else if (n == "account")
            l.account = shared.take(r);
        else if (n == "label")
            l.label = shared.take(r);
        else if (n == "debit")
            l.debit = domain::readStrictCents(r).value_or(0);
        else if (n == "credit")
            l.credit = domain::readStrictCents(r).value_or(0);
        else
            r.skipValue();
    }
    // Canonicalised only after all members are read, because journalCode may come anywhere in the
    // object.
    auto it = canonical.constFind(l.journalCode);
    if (it == canonical.constEnd())
        it = canonical.insert(l.journalCode, domain::canonicalJournalCode(l.journalCode));
    l.journal = *it;
}
} // namespace

QList<JournalLine> journalLinesFromReply(QByteArrayView body, bool *ok)
{
    QList<JournalLine> out;
    SharedTexts shared;
    QHash<QString, QString> canonical;
    domain::JsonStreamReader r(body);
    // Any other member, at each level, is skipped, as is a data or entries of the wrong kind.
    // Success is decided by r.atEnd() alone, so a well-formed reply without entries gives no lines
    // and still succeeds.
    if (r.beginObject()) {
        while (r.nextMember()) {
            if (r.name() != "data" || r.peek() != domain::JsonStreamReader::Kind::Object) {
                r.skipValue();
                continue;
            }
            r.beginObject();
            while (r.nextMember()) {
                if (r.name() != "entries" || r.peek() != domain::JsonStreamReader::Kind::Array) {
                    r.skipValue();
                    continue;
                }
                r.beginArray();
                // About 300 bytes a line: one allocation for the whole year.
                out.reserve(body.size() / 300 + 16);
                while (r.nextElement()) {
                    // Elements of entries that are not objects are skipped here, whereas
                    // journalLinesFromJson turns them into empty lines.
                    if (r.peek() != domain::JsonStreamReader::Kind::Object) {
                        r.skipValue();
                        continue;
                    }
                    r.beginObject();
                    JournalLine l;
                    readLine(r, l, shared, canonical);
                    out.append(std::move(l));
                }
            }
        }
    }
    const bool good = r.atEnd();
    if (ok)
        *ok = good;
    // On failure, every line read so far is dropped, so the caller never gets part of a year.
    if (!good)
        return {};
    return out;
}

PreparedJournal::PreparedJournal(QList<JournalLine> lines)
{
    // Sorting positions, then moving each line once, costs far less than moving whole lines.
    QVector<int> order(lines.size());
    // An index list is sorted rather than the lines themselves. The sort is stable, so lines with
    // equal date and piece id keep reply order. It compares the whole date text, newest first, and
    // then the piece id text in descending order, so "9" comes before "10".
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&lines](int x, int y) {
        const JournalLine &a = lines.at(x), &b = lines.at(y);
        if (a.date != b.date)
            return a.date > b.date;
        return a.pieceId > b.pieceId;
    });
    m_lines.reserve(lines.size());
    // Each line is moved out of the by-value parameter exactly once; lines must not be read after
    // this loop.
    for (int i : order)
        m_lines.append(std::move(lines[i]));
    m_group.resize(m_lines.size());
    QHash<QString, int> byPiece, byReference;
    QSet<QString> seenCodes;
    // Group numbers are given in sorted order of first appearance. A line with a pieceId joins
    // that piece's group; otherwise a line with a reference joins the group of the same day and
    // reference; otherwise it gets a group of its own.
    for (int i = 0; i < m_lines.size(); ++i) {
        const JournalLine &l = m_lines.at(i);
        if (!l.pieceId.isEmpty()) {
            auto it = byPiece.constFind(l.pieceId);
            m_group[i] = it != byPiece.constEnd() ? *it : *byPiece.insert(l.pieceId, m_groupCount++);
        } else if (!l.reference.isEmpty()) {
            // The day prefix keeps equal references on different days apart. Piece ids and
            // day_reference keys live in separate tables, so they never collide.
            const QString key = l.day() + QLatin1Char('_') + l.reference;
            auto it = byReference.constFind(key);
            m_group[i] = it != byReference.constEnd() ? *it : *byReference.insert(key, m_groupCount++);
        } else {
            m_group[i] = m_groupCount++;
        }
        // Codes are recorded in sorted line order, so the first code listed belongs to the newest
        // line.
        if (!seenCodes.contains(l.journal)) {
            seenCodes.insert(l.journal);
            m_codes.append(l.journal);
        }
    }
}

ArrangedJournal arrangeJournal(const PreparedJournal &journal, const JournalFilter &filter)
{
    const QList<JournalLine> &lines = journal.lines();
    ArrangedJournal out;
    // Two passes over the kept lines: count each group and order the groups by their first kept
    // line, then place every line in its group's slot.
    QVector<int> kept;
    kept.reserve(lines.size());
    QVector<int> count(journal.groupCount(), 0);
    QVector<int> order;
    for (int i = 0; i < lines.size(); ++i) {
        const JournalLine &l = lines.at(i);
        // An empty journal filter keeps every journal; otherwise the canonical code must match
        // exactly.
        if (!filter.journal.isEmpty() && l.journal != filter.journal)
            continue;
        if (!filter.from.isEmpty() || !filter.to.isEmpty()) {
            // Days are compared as text on their first 10 characters, which orders ISO days
            // correctly. from and to are inclusive, and either may be empty.
            const QStringView day = QStringView(l.date).left(10);
            if ((!filter.from.isEmpty() && day < filter.from) || (!filter.to.isEmpty() && day > filter.to))
                continue;
        }
        kept.append(i);
        const int g = journal.groupOf(i);
        // Each group takes its place when its first kept line is met. The totals add only the kept
        // lines.
        if (count[g]++ == 0)
            order.append(g);
        out.debit += l.debit;
        out.credit += l.credit;
    }
    // start[g] is the row of group g's first kept line, built from the counts in that order.
    // Groups with no kept line keep 0 and are never read.
    QVector<int> start(journal.groupCount(), 0);
    int at = 0;
    for (int g : order) {
        start[g] = at;
        at += count[g];
    }
    out.rows.resize(kept.size());
    QVector<int> placed(journal.groupCount(), 0);
    for (int i : kept) {
        const int g = journal.groupOf(i);
        const int row = start[g] + placed[g]++;
        // The first line placed in a group gets -1 as groupFirst, and the later ones point at the
        // group's first row. For example, a group of 3 kept lines starting at row 4 fills rows 4,
        // 5 and 6 with groupFirst -1, 4 and 4, each with groupSize 3.
        out.rows[row] = JournalRow{i, placed[g] == 1 ? -1 : start[g], count[g]};
    }
    return out;
}

QList<domain::Journal> journalFilterChoices(const QList<domain::Journal> &offered, const QStringList &loadedCodes)
{
    // Offered journals keep their order. Each loaded code that is neither empty, offered nor
    // already added is appended as a Journal built from the code twice.
    QList<domain::Journal> out = offered;
    QSet<QString> known;
    for (const domain::Journal &j : offered)
        known.insert(j.code);
    for (const QString &code : loadedCodes)
        if (!code.isEmpty() && !known.contains(code)) {
            known.insert(code);
            out.append({code, code});
        }
    return out;
}

QString journalCountText(int year, int lines)
{
    // Only exactly 1 is singular here, so 0 reads "0 lignes", unlike periodCountText.
    return QStringLiteral("Exercice %1 — %2 %3").arg(year).arg(lines).arg(lines == 1 ? QStringLiteral("ligne") : QStringLiteral("lignes"));
}

QString periodCountText(int lines)
{
    // Both 0 and 1 are singular here.
    return QStringLiteral("%1 %2").arg(lines).arg(lines <= 1 ? QStringLiteral("ligne") : QStringLiteral("lignes"));
}

QList<ProvisionalBalance> provisionalBalances(const QList<JournalLine> &previousYear)
{
    QMap<QString, ProvisionalBalance> byAccount;
    for (const JournalLine &l : previousYear) {
        // Only accounts whose first character lies between 1 and 5 are kept, compared as a
        // character; empty account numbers are skipped.
        if (l.account.isEmpty() || l.account.at(0) < QLatin1Char('1') || l.account.at(0) > QLatin1Char('5'))
            continue;
        // The title comes from the first line met for the account; labels on later lines are
        // ignored.
        auto it = byAccount.find(l.account);
        if (it == byAccount.end())
            it = byAccount.insert(l.account, ProvisionalBalance{l.account, l.label, 0, 0});
        it->debit += l.debit;
        it->credit += l.credit;
    }
    QList<ProvisionalBalance> out;
    for (const ProvisionalBalance &b : std::as_const(byAccount)) {
        // Amounts are whole cents, so "below 0.001" is exactly zero here.
        const qint64 net = b.debit - b.credit;
        if (net == 0)
            continue;
        // The net goes to one side only: debit 1500 with credit 500 gives debit 1000 and credit 0,
        // and the reverse gives credit 1000.
        out.append({b.account, b.title, net > 0 ? net : 0, net < 0 ? -net : 0});
    }
    return out; // QMap keeps them by account number
}

} // namespace veltora::accounting
