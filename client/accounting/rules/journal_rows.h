#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace veltora::domain {
struct Journal;
}

namespace veltora::accounting {

// A line of the journal as the service gives it; amounts in cents.
struct JournalLine
{
    QString id;
    QString date;         // as received; its first 10 characters are the day
    QString journalCode;  // as received
    QString journal;      // canonical code
    QString reference;
    QString pieceId;
    QString pieceNumber;
    QString pieceUrl;
    QString pieceName;
    QString source;
    QString account;
    QString label;
    qint64 debit = 0;
    qint64 credit = 0;

    QString day() const { return date.left(10); }
    bool isOpening() const { return journal == QLatin1String("AN"); }
};

// The `entries` of the journal reply; an amount that cannot be read counts as 0.
QList<JournalLine> journalLinesFromJson(const QJsonArray &entries);
// The same lines read straight from the reply's bytes (the envelope and its data.entries), with
// no document built; the texts lines share (days, journals, accounts…) are shared, not copied.
// `ok` is false when the bytes are no such reply.
QList<JournalLine> journalLinesFromReply(QByteArrayView body, bool *ok = nullptr);

// The journal of a year, sorted and grouped once when it arrives; filters only pick among the
// prepared lines, so that they stay cheap on a large year.
class PreparedJournal
{
public:
    PreparedJournal() = default;
    // Newest date first (whole text), then piece id descending; groups by piece id, else by
    // "{day}_{reference}", else alone.
    explicit PreparedJournal(QList<JournalLine> lines);

    const QList<JournalLine> &lines() const { return m_lines; }
    int groupOf(int line) const { return m_group.at(line); }
    int groupCount() const { return m_groupCount; }
    // Canonical codes of the loaded lines, in order of first appearance.
    const QStringList &codes() const { return m_codes; }

private:
    QList<JournalLine> m_lines;
    QVector<int> m_group;
    int m_groupCount = 0;
    QStringList m_codes;
};

// What the list shows: the lines kept by the filters, each group where its first kept line
// came, its lines together.
struct JournalRow
{
    int line = 0;        // index in PreparedJournal::lines()
    int groupFirst = 0;  // row of the group's first line
    int groupSize = 1;
    bool first() const { return groupFirst < 0; }
};

struct JournalFilter
{
    QString journal;     // canonical code; empty: "Tous les journaux"
    QString from;        // optional ISO days, inclusive
    QString to;
};

struct ArrangedJournal
{
    QVector<JournalRow> rows;   // groupFirst is -1 on a group's first row
    qint64 debit = 0;           // "TOTAUX" of the kept lines
    qint64 credit = 0;
};
ArrangedJournal arrangeJournal(const PreparedJournal &journal, const JournalFilter &filter);

// The journal filter: the offered journals, then the other codes of the loaded lines by their code.
QList<domain::Journal> journalFilterChoices(const QList<domain::Journal> &offered, const QStringList &loadedCodes);

// "Exercice 2026 — 3 lignes" ("ligne" for one).
QString journalCountText(int year, int lines);
// "3 lignes" ("ligne" for 0 or 1), beside the period filter.
QString periodCountText(int lines);

// One account of the provisional opening balances.
struct ProvisionalBalance
{
    QString account;
    QString title;
    qint64 debit = 0;
    qint64 credit = 0;
};
// From the lines of the previous, unclosed year: accounts of classes 1 to 5, netted, the zero
// ones dropped, by account number; the title is the label of the first line met.
QList<ProvisionalBalance> provisionalBalances(const QList<JournalLine> &previousYear);

} // namespace veltora::accounting
