#include "client/accounting/rules/journal_rows.h"

#include "domain/accounting/journals.h"
#include "domain/accounting/posting.h"
#include "domain/money/strict_amount.h"

#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <algorithm>

namespace veltora::accounting {

namespace {
QString text(const QJsonObject &o, QLatin1String key)
{
    const QJsonValue v = o.value(key);
    return v.isString() ? v.toString() : QString();
}
qint64 cents(const QJsonValue &v)
{
    return domain::readStrictCents(v).value_or(0);
}
} // namespace

QList<JournalLine> journalLinesFromJson(const QJsonArray &entries)
{
    QList<JournalLine> out;
    out.reserve(entries.size());
    QHash<QString, QString> canonical; // few distinct codes: canonicalise each once
    for (const QJsonValue &v : entries) {
        const QJsonObject o = v.toObject();
        JournalLine l;
        l.id = text(o, QLatin1String("id"));
        l.date = text(o, QLatin1String("date"));
        l.journalCode = text(o, QLatin1String("journalCode"));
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

PreparedJournal::PreparedJournal(QList<JournalLine> lines) : m_lines(std::move(lines))
{
    std::stable_sort(m_lines.begin(), m_lines.end(), [](const JournalLine &a, const JournalLine &b) {
        if (a.date != b.date)
            return a.date > b.date;
        return a.pieceId > b.pieceId;
    });
    m_group.resize(m_lines.size());
    QHash<QString, int> byPiece, byReference;
    QSet<QString> seenCodes;
    for (int i = 0; i < m_lines.size(); ++i) {
        const JournalLine &l = m_lines.at(i);
        if (!l.pieceId.isEmpty()) {
            auto it = byPiece.constFind(l.pieceId);
            m_group[i] = it != byPiece.constEnd() ? *it : *byPiece.insert(l.pieceId, m_groupCount++);
        } else if (!l.reference.isEmpty()) {
            const QString key = l.day() + QLatin1Char('_') + l.reference;
            auto it = byReference.constFind(key);
            m_group[i] = it != byReference.constEnd() ? *it : *byReference.insert(key, m_groupCount++);
        } else {
            m_group[i] = m_groupCount++;
        }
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
        if (!filter.journal.isEmpty() && l.journal != filter.journal)
            continue;
        if (!filter.from.isEmpty() || !filter.to.isEmpty()) {
            const QStringView day = QStringView(l.date).left(10);
            if ((!filter.from.isEmpty() && day < filter.from) || (!filter.to.isEmpty() && day > filter.to))
                continue;
        }
        kept.append(i);
        const int g = journal.groupOf(i);
        if (count[g]++ == 0)
            order.append(g);
        out.debit += l.debit;
        out.credit += l.credit;
    }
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
        out.rows[row] = JournalRow{i, placed[g] == 1 ? -1 : start[g], count[g]};
    }
    return out;
}

QList<domain::Journal> journalFilterChoices(const QList<domain::Journal> &offered, const QStringList &loadedCodes)
{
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
    return QStringLiteral("Exercice %1 — %2 %3").arg(year).arg(lines).arg(lines == 1 ? QStringLiteral("ligne") : QStringLiteral("lignes"));
}

QString periodCountText(int lines)
{
    return QStringLiteral("%1 %2").arg(lines).arg(lines <= 1 ? QStringLiteral("ligne") : QStringLiteral("lignes"));
}

QList<ProvisionalBalance> provisionalBalances(const QList<JournalLine> &previousYear)
{
    QMap<QString, ProvisionalBalance> byAccount;
    for (const JournalLine &l : previousYear) {
        if (l.account.isEmpty() || l.account.at(0) < QLatin1Char('1') || l.account.at(0) > QLatin1Char('5'))
            continue;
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
        out.append({b.account, b.title, net > 0 ? net : 0, net < 0 ? -net : 0});
    }
    return out; // QMap keeps them by account number
}

} // namespace veltora::accounting
