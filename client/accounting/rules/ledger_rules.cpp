/*
 * Builds the general ledger, the trial balance and the ageing of party accounts from the service's
 * per-year replies. readAccounts walks a year's bytes once and hands each account to a callback.
 * ledgerAccountsFromReply collects those accounts, readLedgerInGroups passes them on in batches
 * while checking that they come in account order, and mergeLedger joins several years by account
 * number, using the parsed data when a reply has no body. Merged and batched accounts go through
 * finish, which drops empty accounts, sorts lines by date when needed and runs the balance from
 * the opening. The remaining functions filter, check a matching (lettrage), sum and age these
 * accounts for display.
 */
#include "client/accounting/rules/ledger_rules.h"

#include "domain/accounting/account_number.h"
#include "domain/accounting/lettrage.h"
#include "domain/calendar/french_date.h"
#include "domain/money/json_cents.h"
#include "domain/money/money.h"
#include "domain/text/json_stream_reader.h"

#include <QJsonArray>
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

namespace veltora::accounting {

QList<domain::FiscalYear> coveredYears(const domain::FiscalYearList &years, const QDate &from, const QDate &to)
{
    QList<domain::FiscalYear> out;
    for (const domain::FiscalYear &y : years) {
        const QDate start = domain::parseIsoDate(QStringView(y.startDate).left(10));
        const QDate end = domain::parseIsoDate(QStringView(y.endDate).left(10));
        // A year is kept when both of its bounds read as dates and overlap [from, to], bounds
        // included; a year with an unreadable bound is dropped. The result is sorted by year
        // number.
        if (start.isValid() && end.isValid() && start <= to && end >= from)
            out.append(y);
    }
    std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.year < b.year; });
    return out;
}

QList<YearRange> yearRanges(const QList<domain::FiscalYear> &covered, const QDate &from, const QDate &to)
{
    QList<YearRange> out;
    for (int i = 0; i < covered.size(); ++i) {
        const QDate start = domain::parseIsoDate(QStringView(covered[i].startDate).left(10));
        const QDate end = domain::parseIsoDate(QStringView(covered[i].endDate).left(10));
        // Each range is clipped to the asked period. The last field is true for every year after
        // the first, in the order given.
        out.append(YearRange{covered[i], std::max(from, start), std::min(to, end), i > 0});
    }
    return out;
}

bool carriesBalance(const QString &account)
{
    // accountClass decides the class, and only classes 1 to 5 carry an opening balance.
    const int k = domain::accountClass(account);
    return k >= 1 && k <= 5;
}

bool isPartyAccount(const QString &account)
{
    // Any account whose number starts with 4 counts as a party account.
    return account.startsWith(u'4');
}

qint64 LedgerAccount::totalDebit() const
{
    // Sums the lines as they are held, so after unmatchedOnly it covers only the unmatched lines.
    qint64 s = 0;
    for (const LedgerLine &l : lines)
        s += l.debit;
    return s;
}

qint64 LedgerAccount::totalCredit() const
{
    qint64 s = 0;
    for (const LedgerLine &l : lines)
        s += l.credit;
    return s;
}

void runBalances(LedgerAccount &account)
{
    // Each line's running balance is the opening plus every debit minus every credit up to and
    // including that line, so the lines must already be in display order. For example, opening
    // 1000, a debit of 500 and then a credit of 200 give 1500 and then 1300.
    qint64 running = account.opening;
    for (LedgerLine &l : account.lines) {
        running += l.debit - l.credit;
        l.running = running;
    }
}

namespace {
using Kind = domain::JsonStreamReader::Kind;

// Texts many lines repeat (journals, references, labels, matching codes) are made once and
// shared. A fixed table keyed by the bytes' hash keeps the last text of each slot: repeats close
// together are found, a year of distinct labels costs neither a growing table nor its memory.
class LedgerTexts
{
public:
    // All slots start empty. kSlots must stay a power of two for the mask in take to work.
    LedgerTexts() : m_slots(kSlots) {}

    QString take(domain::JsonStreamReader &r)
    {
        const QByteArrayView bytes = r.readStringUtf8();
        if (!r.inPlace())
            return QString::fromUtf8(bytes);
        // Empty text returns at once without touching the table.
        if (bytes.isEmpty())
            return QString();
        // The hash masked to 4096 picks the slot, and a different text in that slot replaces the
        // old one. Two alternating texts that share a slot are decoded each time but still come
        // back correct.
        Slot &slot = m_slots[hash(bytes) & (kSlots - 1)];
        if (slot.key.size() != bytes.size() || std::memcmp(slot.key.data(), bytes.data(), size_t(bytes.size())) != 0) {
            slot.key = bytes;
            slot.text = QString::fromUtf8(bytes);
        }
        return slot.text;
    }
    // Lines come by date within an account: the day before is most often the same.
    QDate day(domain::JsonStreamReader &r)
    {
        // Only the first 10 bytes count. Escaped text is parsed on its own and leaves the cached
        // day untouched.
        QByteArrayView bytes = r.readStringUtf8();
        bytes = bytes.first(qMin<qsizetype>(10, bytes.size()));
        if (!r.inPlace())
            return domain::parseIsoDate(QString::fromUtf8(bytes));
        if (bytes.size() == m_lastDayKey.size() && std::memcmp(bytes.data(), m_lastDayKey.data(), size_t(bytes.size())) == 0)
            return m_lastDay;
        m_lastDayKey = bytes;
        m_lastDay = isoDay(bytes);
        return m_lastDay;
    }

private:
    static constexpr qsizetype kSlots = 4096;
    struct Slot
    {
        QByteArrayView key; // points into the reply, alive while it is read
        QString text;
    };
    static quint32 hash(QByteArrayView bytes)
    {
        // Each byte is xor-ed into the hash, which is then multiplied; the high bits are finally
        // folded down, so the low 12 bits kept by the mask depend on more of the input.
        quint32 h = 2166136261u;
        for (const char c : bytes)
            h = (h ^ quint8(c)) * 16777619u;
        return h ^ (h >> 15);
    }
    // "YYYY-MM-DD" read from its digits; anything else as the document path reads it.
    static QDate isoDay(QByteArrayView b)
    {
        // digits returns -1 on any non-digit, so a letter in any field sends the text to
        // parseIsoDate instead.
        auto digits = [b](int from, int n) {
            int v = 0;
            for (int i = from; i < from + n; ++i) {
                if (b[i] < '0' || b[i] > '9')
                    return -1;
                v = v * 10 + (b[i] - '0');
            }
            return v;
        };
        // The fast path takes only exactly ten bytes with dashes at positions 4 and 7. An
        // impossible month or day there makes QDate invalid; it does not fall back to
        // parseIsoDate.
        if (b.size() == 10 && b[4] == '-' && b[7] == '-') {
            const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
            if (y >= 0 && m >= 0 && d >= 0)
                return QDate(y, m, d);
        }
        return domain::parseIsoDate(QString::fromUtf8(b));
    }

    QList<Slot> m_slots;
    QByteArrayView m_lastDayKey;
    QDate m_lastDay;
};

// A member's name against a literal, its length known at compile time.
template <qsizetype N>
bool named(QByteArrayView name, const char (&literal)[N])
{
    // N counts the literal's terminating zero, hence N - 1: named(n, "id") compares 2 bytes.
    return name.size() == N - 1 && std::memcmp(name.data(), literal, N - 1) == 0;
}

void readLedgerLines(domain::JsonStreamReader &r, LedgerTexts &texts, const domain::FiscalYear &year, QList<LedgerLine> &out)
{
    // Elements that are not objects are skipped, and so are unknown members. Every line is stamped
    // with this reply's year number and id, whatever the body holds.
    r.beginArray();
    while (r.nextElement()) {
        if (r.peek() != Kind::Object) {
            r.skipValue();
            continue;
        }
        r.beginObject();
        LedgerLine l;
        while (r.nextMember()) {
            const QByteArrayView n = r.name();
            if (named(n, "id"))
                l.id = r.readString();
            else if (named(n, "date"))
                l.date = texts.day(r);
            else if (named(n, "journalCode"))
                l.journalCode = texts.take(r);
            else if (named(n, "reference"))
                l.reference = texts.take(r);
            else if (named(n, "label"))
                l.label = texts.take(r);
            else if (named(n, "debit"))
                l.debit = domain::readCents(r);
            else if (named(n, "credit"))
                l.credit = domain::readCents(r);
            else if (named(n, "lettrage"))
                l.lettrage = texts.take(r);
            else
                r.skipValue();
        }
        // This year stamp is what matchingRefusal later compares, to keep a matching inside one
        // fiscal year.
        l.fyYear = year.year;
        l.fyId = year.id;
        out.append(std::move(l));
    }
}

void readCompte(domain::JsonStreamReader &r, LedgerTexts &texts, const domain::FiscalYear &year, LedgerAccount &a)
{
    // Number and label are read without sharing. A lignes member that is not an array is skipped,
    // and the lines go straight into the account.
    r.beginObject();
    while (r.nextMember()) {
        const QByteArrayView n = r.name();
        if (n == "account")
            a.account = r.readString();
        else if (n == "label")
            a.label = r.readString();
        else if (n == "ouverture")
            a.opening = domain::readCents(r);
        else if (n == "lignes" && r.peek() == Kind::Array)
            readLedgerLines(r, texts, year, a.lines);
        else
            r.skipValue();
    }
}

QList<LedgerAccount> ledgerAccountsFromJson(const YearReply &r)
{
    QList<LedgerAccount> out;
    // This path reads a reply from its parsed data. Missing members read as empty text or as
    // toCents of an undefined value, and date keeps its first 10 characters. Accounts without
    // lines or opening are kept here; finish in mergeLedger drops them later.
    for (const QJsonValue &cv : r.data.value(QStringLiteral("comptes")).toArray()) {
        LedgerAccount a;
        a.account = cv[QStringLiteral("account")].toString();
        a.label = cv[QStringLiteral("label")].toString();
        a.opening = domain::toCents(cv[QStringLiteral("ouverture")]);
        for (const QJsonValue &lv : cv[QStringLiteral("lignes")].toArray()) {
            LedgerLine l;
            l.id = lv[QStringLiteral("id")].toString();
            l.date = domain::parseIsoDate(QStringView(lv[QStringLiteral("date")].toString()).left(10));
            l.journalCode = lv[QStringLiteral("journalCode")].toString();
            l.reference = lv[QStringLiteral("reference")].toString();
            l.label = lv[QStringLiteral("label")].toString();
            l.debit = domain::toCents(lv[QStringLiteral("debit")]);
            l.credit = domain::toCents(lv[QStringLiteral("credit")]);
            l.lettrage = lv[QStringLiteral("lettrage")].toString();
            l.fyYear = r.year.year;
            l.fyId = r.year.id;
            a.lines.append(l);
        }
        out.append(std::move(a));
    }
    return out;
}
} // namespace

namespace {
// Walks a year's reply, handing each account over as soon as it is read; false when the bytes
// are no ledger reply (or `each` asked to stop by answering false).
bool readAccounts(QByteArrayView body, const domain::FiscalYear &year, const std::function<bool(LedgerAccount &&)> &each)
{
    // One LedgerTexts per reply, because its keys are views into this body.
    LedgerTexts texts;
    domain::JsonStreamReader r(body);
    if (r.beginObject()) {
        while (r.nextMember()) {
            if (r.name() != "data" || r.peek() != Kind::Object) {
                r.skipValue();
                continue;
            }
            r.beginObject();
            while (r.nextMember()) {
                if (r.name() != "comptes" || r.peek() != Kind::Array) {
                    r.skipValue();
                    continue;
                }
                r.beginArray();
                while (r.nextElement()) {
                    if (r.peek() != Kind::Object) {
                        r.skipValue();
                        continue;
                    }
                    LedgerAccount a;
                    readCompte(r, texts, year, a);
                    // An early stop returns false even when the bytes read so far were good.
                    if (!each(std::move(a)))
                        return false;
                }
            }
        }
    }
    // Success rests on the reader reaching the end alone, so a reply without data or comptes gives
    // no accounts and can still succeed.
    return r.atEnd();
}

bool byDate(const LedgerLine &x, const LedgerLine &y)
{
    return x.date < y.date;
}

// An account once all its lines are in: shown with its opening or not, lines by date (equal
// days keep their order), balance run. False when it has nothing to show.
bool finish(LedgerAccount &a)
{
    // An account with neither lines nor an opening is dropped; an opening alone is enough to keep
    // it.
    if (a.lines.isEmpty() && a.opening == 0)
        return false;
    // showsOpening depends on the class alone. A class 6 account with an opening still runs its
    // balance from that opening but does not show it.
    a.showsOpening = carriesBalance(a.account);
    // The service sends each year's lines by date: only years put side by side need sorting.
    if (!std::is_sorted(a.lines.cbegin(), a.lines.cend(), byDate))
        std::stable_sort(a.lines.begin(), a.lines.end(), byDate);
    runBalances(a);
    return true;
}
} // namespace

QList<LedgerAccount> ledgerAccountsFromReply(QByteArrayView body, const domain::FiscalYear &year, bool *ok)
{
    QList<LedgerAccount> out;
    // On failure, the accounts read so far are dropped. finish is not run here, so lines carry no
    // running balance and accounts with nothing in them stay.
    const bool good = readAccounts(body, year, [&out](LedgerAccount &&a) {
        out.append(std::move(a));
        return true;
    });
    if (ok)
        *ok = good;
    return good ? out : QList<LedgerAccount>();
}

LedgerGroups readLedgerInGroups(QByteArrayView body, const domain::FiscalYear &year, qsizetype firstLines, qsizetype groupLines,
                                const std::function<void(QList<LedgerAccount>)> &group)
{
    QList<LedgerAccount> pending;
    // The first batch is handed on once it holds firstLines lines, and each later batch at
    // groupLines. A whole account is always added before the test, so a batch can overshoot: with
    // firstLines 100, accounts of 60 and 70 lines go out together as 130.
    qsizetype pendingLines = 0, limit = firstLines;
    QString last;
    bool first = true, inOrder = true;
    const bool good = readAccounts(body, year, [&](LedgerAccount &&a) {
        // Accounts come by number, each once: anything else is merged by mergeLedger instead.
        if (!first && !(last < a.account)) {
            // The order check compares text and ends the walk at once; batches already handed on
            // are not taken back.
            inOrder = false;
            return false;
        }
        first = false;
        last = a.account;
        // Accounts that finish drops are skipped here but still count for the order check, because
        // last was set before.
        if (!finish(a))
            return true;
        pendingLines += a.lines.size();
        pending.append(std::move(a));
        if (pendingLines >= limit) {
            group(std::exchange(pending, {}));
            pendingLines = 0;
            limit = groupLines;
        }
        return true;
    });
    // OutOfOrder is tested before good, since stopping the walk also makes readAccounts answer
    // false.
    if (!inOrder)
        return LedgerGroups::OutOfOrder;
    if (!good)
        return LedgerGroups::Refused;
    // The last, partial batch is handed on only on success; Refused leaves it unsent.
    if (!pending.isEmpty())
        group(std::move(pending));
    return LedgerGroups::Complete;
}

QList<LedgerAccount> mergeLedger(const QList<YearReply> &replies, bool *ok)
{
    std::map<QString, LedgerAccount> byNumber; // text order
    if (ok)
        *ok = true;
    for (const YearReply &r : replies) {
        bool read = true;
        // A reply with an empty body is read from its parsed data instead. Only the byte path can
        // fail; one failing reply clears ok, and the other replies are still merged.
        QList<LedgerAccount> part = r.body.isEmpty() ? ledgerAccountsFromJson(r) : ledgerAccountsFromReply(r.body, r.year, &read);
        if (!read && ok)
            *ok = false;
        for (LedgerAccount &p : part) {
            LedgerAccount &a = byNumber[p.account];
            // Number, label and showsOpening come from the first reply that has the account; later
            // labels are ignored.
            if (a.account.isEmpty()) {
                a.account = p.account;
                a.label = p.label;
                a.showsOpening = carriesBalance(p.account);
            }
            // Openings add up across years. Lines are moved in for the first year and appended for
            // later ones, and finish sorts them by date when they are not already in order.
            a.opening += p.opening;
            if (a.lines.isEmpty())
                a.lines = std::move(p.lines);
            else
                a.lines.append(p.lines);
        }
    }
    QList<LedgerAccount> out;
    // std::map yields the accounts in account-number text order.
    for (auto &[number, a] : byNumber)
        if (finish(a))
            out.append(std::move(a));
    return out;
}

bool inLedgerTab(const QString &account, LedgerTab tab)
{
    switch (tab) {
    case LedgerTab::All: return true;
    case LedgerTab::Clients: return account.startsWith(QStringLiteral("41"));
    case LedgerTab::Suppliers: return account.startsWith(QStringLiteral("40"));
    case LedgerTab::ChargesProducts: return account.startsWith(u'6') || account.startsWith(u'7');
    }
    // Reached only for a tab value outside the enum.
    return true;
}

bool matchesSearch(const QString &account, const QString &label, const QString &search)
{
    const QString s = search.trimmed().toLower();
    // The search is a case-insensitive substring match on number and label; a blank search matches
    // every account.
    return s.isEmpty() || account.toLower().contains(s) || label.toLower().contains(s);
}

QList<LedgerAccount> unmatchedOnly(const QList<LedgerAccount> &accounts)
{
    QList<LedgerAccount> out;
    // Accounts are copied. In a party account, matched lines are removed, the opening is set to 0
    // and hidden, and balances run again from 0; an account left without lines is omitted. Other
    // accounts pass unchanged.
    for (LedgerAccount a : accounts) {
        if (isPartyAccount(a.account)) {
            a.lines.removeIf([](const LedgerLine &l) { return !l.lettrage.isEmpty(); });
            a.opening = 0;
            a.showsOpening = false;
            if (a.lines.isEmpty())
                continue;
            runBalances(a);
        }
        out.append(a);
    }
    return out;
}

QString matchingRefusal(const QSet<QString> &selected, const QList<LedgerAccount> &displayed)
{
    // Checks run in order: count, found lines, one account, a party account, one fiscal year,
    // nothing already matched, then balance. The first refusal wins, and empty text means the
    // matching may go.
    if (selected.size() < 2)
        return QStringLiteral("Sélectionnez au moins 2 écritures");
    struct Found
    {
        const LedgerAccount *account;
        const LedgerLine *line;
    };
    QList<Found> found;
    // Only ids present in the displayed accounts are found. The count check is on the selection,
    // so found may hold fewer than 2 lines.
    for (const LedgerAccount &a : displayed)
        for (const LedgerLine &l : a.lines)
            if (selected.contains(l.id))
                found.append({&a, &l});
    if (found.isEmpty())
        return QStringLiteral("Aucune écriture trouvée");
    for (const Found &f : found)
        if (f.account->account != found.front().account->account)
            return QStringLiteral("Toutes les écritures doivent être sur le même compte");
    if (!isPartyAccount(found.front().account->account))
        return QStringLiteral("Le lettrage est réservé aux comptes de tiers (classe 4)");
    for (const Found &f : found)
        if (f.line->fyId != found.front().line->fyId)
            return QStringLiteral("Les écritures doivent appartenir au même exercice");
    QStringList codes;
    int matched = 0;
    qint64 debit = 0, credit = 0;
    for (const Found &f : found) {
        debit += f.line->debit;
        credit += f.line->credit;
        // Codes already matched are listed once each, in the order they are met.
        if (!f.line->lettrage.isEmpty()) {
            ++matched;
            if (!codes.contains(f.line->lettrage))
                codes.append(f.line->lettrage);
        }
    }
    if (matched > 0)
        return QStringLiteral("%1 écriture(s) déjà lettrée(s) (%2)").arg(matched).arg(codes.join(QStringLiteral(", ")));
    if (!domain::lettrageBalanced(debit, credit))
        return QStringLiteral("Déséquilibre — débit %1 ≠ crédit %2").arg(domain::plainAmount(debit), domain::plainAmount(credit));
    return {};
}

QString side(qint64 balance)
{
    // A zero balance is shown on the debit side.
    return balance >= 0 ? QStringLiteral("D") : QStringLiteral("C");
}

QList<BalanceRow> mergeBalance(const QList<YearReply> &replies)
{
    std::map<QString, BalanceRow> byNumber;
    for (const YearReply &r : replies)
        for (const QJsonValue &v : r.data.value(QStringLiteral("rows")).toArray()) {
            const QString number = v[QStringLiteral("account")].toString();
            // Rows are summed by account across years; the label comes from the first reply that
            // carries the account.
            BalanceRow &row = byNumber[number];
            if (row.account.isEmpty()) {
                row.account = number;
                row.label = v[QStringLiteral("label")].toString();
            }
            row.openingDebit += domain::toCents(v[QStringLiteral("ouvertureDebit")]);
            row.openingCredit += domain::toCents(v[QStringLiteral("ouvertureCredit")]);
            row.debit += domain::toCents(v[QStringLiteral("totalDebit")]);
            row.credit += domain::toCents(v[QStringLiteral("totalCredit")]);
        }
    QList<BalanceRow> out;
    for (auto &[number, row] : byNumber) {
        // Openings net out across the years, so the balance is taken from the net, on one side.
        const qint64 opening = row.openingDebit - row.openingCredit;
        row.openingDebit = opening > 0 ? opening : 0;
        row.openingCredit = opening < 0 ? -opening : 0;
        // For example, opening debit 300 and credit 500 net to credit 200. With movements of debit
        // 1000 and credit 100, the net is 700, shown as balance debit 700.
        const qint64 net = opening + row.debit - row.credit;
        row.balanceDebit = net > 0 ? net : 0;
        row.balanceCredit = net < 0 ? -net : 0;
        out.append(row);
    }
    return out;
}

BalanceRow balanceTotal(const QList<BalanceRow> &rows)
{
    BalanceRow t;
    for (const BalanceRow &r : rows) {
        t.openingDebit += r.openingDebit;
        t.openingCredit += r.openingCredit;
        t.debit += r.debit;
        t.credit += r.credit;
        t.balanceDebit += r.balanceDebit;
        t.balanceCredit += r.balanceCredit;
    }
    return t;
}

bool isBalanced(const QList<BalanceRow> &rows)
{
    const BalanceRow t = balanceTotal(rows);
    // Only the movement totals are compared; openings and balances play no part.
    return t.debit == t.credit;
}

QString classTitle(QChar c)
{
    static const QHash<QChar, QString> titles{
        {u'1', QStringLiteral("Classe 1 — Capitaux")},       {u'2', QStringLiteral("Classe 2 — Immobilisations")},
        {u'3', QStringLiteral("Classe 3 — Stocks")},         {u'4', QStringLiteral("Classe 4 — Tiers")},
        {u'5', QStringLiteral("Classe 5 — Trésorerie")},     {u'6', QStringLiteral("Classe 6 — Charges")},
        {u'7', QStringLiteral("Classe 7 — Produits")},       {u'8', QStringLiteral("Classe 8 — Spéciaux")},
    };
    // Any other character, such as 9, gets a bare "Classe x" title.
    return titles.value(c, QStringLiteral("Classe %1").arg(c));
}

Bucket bucketFor(qint64 ageDays)
{
    // ageDays counts days from the line date to the reference, so a negative age means the line is
    // dated after the reference and counts as current. 30 goes to 0–30, 31 to 31–60, and 91 to
    // over 90.
    if (ageDays < 0)
        return Current;
    if (ageDays <= 30)
        return Days0To30;
    if (ageDays <= 60)
        return Days31To60;
    if (ageDays <= 90)
        return Days61To90;
    return Over90;
}

QString bucketLabel(int bucket)
{
    static const QStringList labels{QStringLiteral("Non échu"), QStringLiteral("0 – 30 j"), QStringLiteral("31 – 60 j"),
                                    QStringLiteral("61 – 90 j"), QStringLiteral("> 90 j")};
    // value() returns empty text for a bucket outside 0 to 4.
    return labels.value(bucket);
}

QString partyType(const QString &account)
{
    if (account.startsWith(QStringLiteral("41")))
        return QStringLiteral("client");
    if (account.startsWith(QStringLiteral("40")))
        return QStringLiteral("fournisseur");
    return QStringLiteral("tiers");
}

QList<AgeingRow> ageing(const QList<LedgerAccount> &ledger, const QDate &reference, const QHash<QString, QString> &titles)
{
    QList<AgeingRow> out;
    for (const LedgerAccount &a : ledger) {
        if (!isPartyAccount(a.account))
            continue;
        AgeingRow row;
        row.account = a.account;
        // A title from the titles map wins, then the account's label, then its number.
        row.label = titles.value(a.account, a.label.isEmpty() ? a.account : a.label);
        row.type = partyType(a.account);
        for (const LedgerLine &l : a.lines) {
            // Matched lines and lines with an invalid date are left out, and the opening is not
            // aged. Each remaining line adds its debit minus credit to its bucket.
            if (!l.lettrage.isEmpty() || !l.date.isValid())
                continue;
            row.buckets[bucketFor(l.date.daysTo(reference))] += l.debit - l.credit;
        }
        for (qint64 b : row.buckets)
            row.total += b;
        // An account whose open total lies within one cent of zero, either way, is dropped.
        if (std::abs(row.total) <= 1)
            continue;
        out.append(row);
    }
    // Sorted by account number text, whatever order the ledger came in.
    std::sort(out.begin(), out.end(), [](const AgeingRow &x, const AgeingRow &y) { return x.account < y.account; });
    return out;
}

} // namespace veltora::accounting
