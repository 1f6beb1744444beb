/*
 * Turns service replies and ledger lines into the figures and texts of the financial statements:
 * values read at dotted paths of a JSON reply, amounts formatted for screen or document,
 * year-on-year variations, the assets/liabilities check and the split of a positive result into a
 * capped reserve and the rest. interimStatement builds an interim balance sheet and income
 * statement from raw lines, over a day range that interimDefaults and clampRange keep inside a
 * fiscal year. balanceRowsFromAccounts parses a reply's account array into rows that feed
 * accountsToCarry and the note texts written by noteText for the keys ohadaNotes lists. No state
 * is shared; each function works only from its arguments.
 */
#include "client/accounting/rules/statement_rules.h"

#include "domain/accounting/account_number.h"
#include "domain/money/french_number.h"
#include "domain/money/money.h"

#include <QJsonArray>

#include <QJsonValue>
#include <QMap>
#include <QStringList>
#include <cmath>

namespace veltora::accounting::statements {

namespace {
// Every comparison `> kHalfCent` below therefore means strictly positive, and `<= kHalfCent` on an
// absolute net means exactly zero.
constexpr qint64 kHalfCent = 0; // balances are whole cents: "above 0.005" means "not zero"

// Walks the path one key at a time; a step through a non-object yields an empty object, so a
// missing part anywhere ends in an undefined value rather than failing.
QJsonValue at(const QJsonObject &reply, const QString &path)
{
    QJsonValue v = reply;
    for (const QString &key : path.split(u'.'))
        v = v.toObject().value(key);
    return v;
}

QString rowLabel(const QString &account, const QString &title)
{
    return account + QStringLiteral("  ") + title;
}
} // namespace

// Reads the "n" and "nm1" members of the object at `path`, in that order; a missing path or member
// gives 0, and a member sent as a string is parsed, a non-numeric string also giving 0.
StatementValue valueAt(const QJsonObject &reply, const QString &path)
{
    const QJsonObject o = at(reply, path).toObject();
    auto num = [](const QJsonValue &v) {
        if (v.isString())
            return v.toString().toDouble();
        return v.toDouble();
    };
    return {num(o.value(QStringLiteral("n"))), num(o.value(QStringLiteral("nm1")))};
}

bool hasGroup(const QJsonObject &reply, const QString &path)
{
    return at(reply, path).isObject();
}

QString statementNumber(double value, bool document)
{
    // Rounds the magnitude to whole units, halves away from zero: 0.5 shows as 1, while 0.4 and
    // -0.4 show as a dash, not as 0.
    const qint64 units = qint64(std::llround(std::fabs(value)));
    if (value == 0 || (units == 0 && std::fabs(value) < 0.5))
        return document ? QStringLiteral("—") : QStringLiteral("–");
    const QString digits = domain::groupDigits(units, document ? domain::Medium::Document : domain::Medium::Screen);
    // Negatives are shown in parentheses without a minus sign, e.g. -1234.6 becomes the grouped
    // digits of 1235 in parentheses.
    return value < 0 ? u'(' + digits + u')' : digits;
}

QString variationText(double n, double nm1)
{
    // No base to compare against, so no text rather than a division by zero.
    if (nm1 == 0)
        return {};
    // Relative to the magnitude of the prior figure, so the arrow follows the direction of change
    // even when nm1 is negative: n = 80, nm1 = -100 gives +180.0 % ↑; n = 90, nm1 = 100 gives
    // -10.0 % ↓.
    const double v = (n - nm1) / std::fabs(nm1) * 100.0;
    return (v >= 0 ? QStringLiteral("+") : QString()) + QString::number(v, 'f', 1) + QStringLiteral(" % ")
        + (v < 0 ? QStringLiteral("↓") : QStringLiteral("↑"));
}

BalanceCheck balanceCheck(double assets, double liabilities, const std::function<QString(double)> &money)
{
    const double d = std::fabs(assets - liabilities);
    // A gap below one unit counts as balanced; the formatting of all three amounts is left to the
    // caller's `money`.
    if (d < 1)
        return {true, QStringLiteral("Bilan équilibré — Actif = Passif = %1").arg(money(assets))};
    return {false, QStringLiteral("Déséquilibre : Actif %1 ≠ Passif %2 (écart : %3)").arg(money(assets), money(liabilities), money(d))};
}

Allocation allocate(qint64 resultCents, qint64 capitalCents, qint64 legalReserveCents)
{
    // A loss or zero result takes no reserve and is returned whole as the second part.
    if (resultCents <= 0)
        return {0, resultCents};
    // Example: 1 234 567 cents gives (6 172 835 + 5 000) / 10 000 = 617, times 100 = 61 700 cents,
    // i.e. 5 % of 12 345.67 rounded to 617.
    qint64 reserve = (resultCents * 5 + 5'000) / 10'000 * 100; // 5 %, to the unit, halves up
    // The reserve may only grow up to a tenth of the capital; with 1 000 000 cents of capital and
    // 90 000 already reserved, the room is 10 000 and caps the reserve there.
    const qint64 room = qMax<qint64>(0, capitalCents / 10 - legalReserveCents);
    reserve = qMin(reserve, room);
    return {reserve, resultCents - reserve};
}

Interim interimStatement(const QList<LedgerLine> &lines, QDate from, QDate to)
{
    // ISO day strings compare in date order, which lets the loop filter on the first ten
    // characters of each line's date without parsing it.
    const QString fromDay = from.toString(Qt::ISODate);
    const QString toDay = to.toString(Qt::ISODate);
    struct Sum
    {
        QString title;
        qint64 debit = 0;
        qint64 credit = 0;
    };
    QMap<QString, Sum> sums; // ordered by account number
    for (const LedgerLine &l : lines) {
        const QString day = l.date.left(10);
        // Lines after the range end never count, whatever their class.
        if (day > toDay)
            continue;
        const int cls = domain::accountClass(l.account);
        // Income and expense classes count only inside the range, while classes 1 to 5 accumulate
        // every earlier line, so they give the position at `to`; all other classes are dropped.
        if (cls >= 6 && cls <= 7) {
            if (day < fromDay)
                continue;
        } else if (cls < 1 || cls > 5) {
            continue;
        }
        Sum &s = sums[l.account];
        // The first non-empty title met for an account is kept.
        if (s.title.isEmpty())
            s.title = l.title;
        s.debit += l.debit;
        s.credit += l.credit;
    }
    Interim out;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        const qint64 net = it->debit - it->credit;
        // Accounts that net to zero get no row in any section.
        if (std::llabs(net) <= kHalfCent)
            continue;
        const InterimRow debitRow{rowLabel(it.key(), it->title), net};
        // Credit-side sections show the negated net so their amounts read positive: a class 7
        // account with 500 credited has net -500 and shows 500.
        const InterimRow creditRow{rowLabel(it.key(), it->title), -net};
        switch (domain::accountClass(it.key())) {
        case 1:
            out.passif.append(creditRow);
            break;
        case 2:
        case 3:
            // Depreciation and impairment (credit) stay here, netting the assets they correct.
            out.actif.append(debitRow);
            break;
        case 4:
        case 5:
            (net > 0 ? out.actif : out.passif).append(net > 0 ? debitRow : creditRow);
            break;
        case 6:
            out.charges.append(debitRow);
            out.totalCharges += net;
            break;
        case 7:
            out.produits.append(creditRow);
            out.totalProduits -= net;
            break;
        default:
            break;
        }
    }
    // Only the income statement has totals; the balance-sheet sections are plain row lists.
    out.result = out.totalProduits - out.totalCharges;
    return out;
}

std::pair<QDate, QDate> interimDefaults(QDate yearStart, QDate yearEnd, QDate today)
{
    // Ends today unless the year is already over, and never before the year's start, e.g. when
    // today precedes it.
    QDate to = today < yearEnd ? today : yearEnd;
    if (to < yearStart)
        to = yearStart;
    return {yearStart, to};
}

std::pair<QDate, QDate> clampRange(QDate from, QDate to, QDate yearStart, QDate yearEnd)
{
    from = qBound(yearStart, from, yearEnd);
    to = qBound(yearStart, to, yearEnd);
    // An inverted range collapses to the single day `from`.
    if (from > to)
        to = from;
    return {from, to};
}

BalanceRows balanceRowsFromAccounts(const QJsonValue &accounts)
{
    BalanceRows out;
    qint64 net = 0;
    for (const QJsonValue &v : accounts.toArray()) {
        const QJsonObject o = v.toObject();
        // Amounts arrive as JSON values and are converted to cents so the balance test below is
        // exact.
        BalanceRow r{o.value(QStringLiteral("numero")).toString(), o.value(QStringLiteral("intitule")).toString(),
                     domain::toCents(o.value(QStringLiteral("soldeDebiteur"))), domain::toCents(o.value(QStringLiteral("soldeCrediteur")))};
        // The net includes rows with both sides zero, which are then left out of the rows.
        net += r.soldeDebiteur - r.soldeCrediteur;
        if (r.soldeDebiteur != 0 || r.soldeCrediteur != 0)
            out.rows.append(r);
    }
    // A non-array input gives no rows and counts as balanced.
    out.balanced = net == 0;
    return out;
}

int accountsToCarry(const QList<BalanceRow> &rows)
{
    int n = 0;
    for (const BalanceRow &r : rows) {
        const int cls = domain::accountClass(r.account);
        // Counts balance-sheet accounts (classes 1 to 5) left with a balance on either side;
        // income and expense accounts are never counted.
        if (cls >= 1 && cls <= 5 && (r.soldeDebiteur > kHalfCent || r.soldeCrediteur > kHalfCent))
            ++n;
    }
    return n;
}

QList<NoteDef> ohadaNotes()
{
    // Each key here has a matching branch in noteText.
    return {
        {"note1", "Note 1 — Règles et méthodes comptables"},
        {"note2", "Note 2 — Tableau des immobilisations"},
        {"note3", "Note 3 — Amortissements et provisions"},
        {"note4", "Note 4 — Créances et dettes"},
        {"note5", "Note 5 — Engagements hors bilan"},
        {"note6", "Note 6 — Effectifs et charges de personnel"},
        {"note7", "Note 7 — Événements postérieurs à la clôture"},
        {"note8", "Note 8 — Flux de trésorerie (TAFIRE)"},
    };
}

QString notesKey(const QString &fiscalYearId)
{
    // One key per fiscal year id, so each year's notes stay apart.
    return QStringLiteral("ohada-notes-") + fiscalYearId;
}

namespace {
QString amount(qint64 cents)
{
    return statementNumber(double(cents) / 100.0);
}

QString balanceLine(const BalanceRow &r)
{
    // Shows the debit balance when there is one, otherwise the credit balance, which prints as a
    // dash when it is 0 too.
    const qint64 value = r.soldeDebiteur > kHalfCent ? r.soldeDebiteur : r.soldeCrediteur;
    return QStringLiteral("  %1  %2  →  %3").arg(r.account, r.title, amount(value));
}

QString typeLabel(const QString &type)
{
    if (type == u"FULL_TIME")
        return QStringLiteral("Temps plein");
    if (type == u"PART_TIME")
        return QStringLiteral("Temps partiel");
    if (type == u"CONTRACT")
        return QStringLiteral("Contractuel");
    if (type == u"INTERN")
        return QStringLiteral("Stagiaire");
    // Unknown contract codes are shown as received.
    return type;
}
} // namespace

QString noteText(const QString &key, const NoteInput &in)
{
    const QString y = QString::number(in.year);
    QStringList out;
    if (key == u"note1") {
        out << QStringLiteral("Les états financiers ont été établis conformément aux dispositions du Système Comptable")
            << QStringLiteral("OHADA (SYSCOHADA révisé), règlement n°01/2017/CM/UEMOA.")
            << QStringLiteral("Principes appliqués :") << QStringLiteral("  - Continuité de l'exploitation")
            << QStringLiteral("  - Permanence des méthodes") << QStringLiteral("  - Spécialisation des exercices")
            << QStringLiteral("  - Prudence") << QStringLiteral("  - Coût historique");
    } else if (key == u"note2") {
        QStringList rows;
        for (const BalanceRow &r : in.balance)
            if (r.account.startsWith(u'2') && !r.account.startsWith(u"28") && !r.account.startsWith(u"29"))
                rows << balanceLine(r);
        if (rows.isEmpty())
            return QStringLiteral("Néant — aucune immobilisation enregistrée sur l'exercice %1.").arg(y);
        out << QStringLiteral("Immobilisations au 31/12/%1 :").arg(y) << rows;
    } else if (key == u"note3") {
        QStringList rows;
        for (const BalanceRow &r : in.balance)
            if (r.account.startsWith(u"28") || r.account.startsWith(u"29") || r.account.startsWith(u"15"))
                rows << balanceLine(r);
        if (rows.isEmpty())
            return QStringLiteral("Néant — aucun amortissement ou provision enregistré.");
        out << QStringLiteral("Amortissements et provisions au 31/12/%1 :").arg(y) << rows;
    } else if (key == u"note4") {
        QStringList receivables, payables;
        for (const BalanceRow &r : in.balance) {
            // A class 4 row is listed as a receivable for a debit balance and as a payable for a
            // credit balance, so one with both positive appears in both lists.
            if (domain::accountClass(r.account) != 4)
                continue;
            if (r.soldeDebiteur > kHalfCent)
                receivables << QStringLiteral("  %1  %2  →  %3").arg(r.account, r.title, amount(r.soldeDebiteur));
            if (r.soldeCrediteur > kHalfCent)
                payables << QStringLiteral("  %1  %2  →  %3").arg(r.account, r.title, amount(r.soldeCrediteur));
        }
        if (receivables.isEmpty() && payables.isEmpty())
            return QStringLiteral("Néant — aucune créance ou dette significative au 31/12/%1.").arg(y);
        out << QStringLiteral("Créances au 31/12/%1 :").arg(y);
        // An empty side still gets its heading, followed by "Néant", once the other side has rows.
        out << (receivables.isEmpty() ? QStringList{QStringLiteral("  Néant")} : receivables);
        out << QString() << QStringLiteral("Dettes au 31/12/%1 :").arg(y);
        out << (payables.isEmpty() ? QStringList{QStringLiteral("  Néant")} : payables);
    } else if (key == u"note5") {
        out << QStringLiteral("Engagements hors bilan au 31/12/%1 :").arg(y) << QStringLiteral("  - Cautions et garanties données : néant")
            << QStringLiteral("  - Engagements de crédit-bail    : néant") << QStringLiteral("  - Autres engagements hors bilan : néant");
    } else if (key == u"note6") {
        if (!in.hr)
            return QStringLiteral("Données RH non disponibles — vérifiez le module Ressources Humaines.");
        out << QStringLiteral("Effectifs et charges de personnel — exercice %1 :").arg(y) << QString()
            << QStringLiteral("  Effectif total actif    : %1 employé(s)").arg(in.hr->activeCount)
            << QStringLiteral("  Masse salariale / mois  : %1").arg(in.money ? in.money(in.hr->monthlyPayroll) : amount(in.hr->monthlyPayroll));
        if (!in.hr->byType.isEmpty()) {
            out << QString() << QStringLiteral("  Répartition par contrat :");
            for (const auto &[type, count] : in.hr->byType)
                out << QStringLiteral("    - %1 : %2").arg(typeLabel(type).leftJustified(18, u' '), QString::number(count));
        }
    } else if (key == u"note7") {
        out << QStringLiteral("Événements postérieurs à la clôture %1 :").arg(y) << QString()
            << QStringLiteral("  Aucun événement significatif postérieur à la date de clôture n'est à signaler")
            << QStringLiteral("  à la date d'établissement des présents états financiers.");
    } else if (key == u"note8") {
        if (!in.tafire)
            return QStringLiteral("Données TAFIRE non disponibles pour l'exercice %1.").arg(y);
        out << QStringLiteral("Flux de trésorerie — exercice %1 (TAFIRE) :").arg(y) << QString();
        const QList<std::pair<const char *, QString>> lines = {
            {"cafBrute", QStringLiteral("  CAF brute                   : ")},
            {"fluxExploitation", QStringLiteral("  Flux nets d'exploitation    : ")},
            {"fluxInvestissement", QStringLiteral("  Flux d'investissement       : ")},
            {"fluxFinancement", QStringLiteral("  Flux de financement         : ")},
            {"variationTresorerie", QStringLiteral("  Variation nette trésorerie  : ")},
        };
        for (const auto &[field, label] : lines) {
            const QJsonValue v = in.tafire->value(QLatin1StringView(field));
            // Only the fields present as objects are printed, each from its "n" value; a key
            // outside note1 to note8 returns an empty text.
            if (v.isObject())
                out << label + statementNumber(v.toObject().value(QStringLiteral("n")).toDouble());
        }
    }
    return out.join(u'\n');
}

QString closingSuccessText(int generated, int year)
{
    // The carried-forward entries belong to the following fiscal year, hence `year + 1` in both
    // texts.
    if (generated > 0)
        return QStringLiteral("%1 écriture(s) d'à-nouveaux générées automatiquement dans le journal AN de l'exercice %2.")
            .arg(generated)
            .arg(year + 1);
    // Nothing was carried: saying otherwise would report work that did not happen.
    return QStringLiteral("Aucun solde à reporter : aucune écriture d'à-nouveaux n'a été générée dans l'exercice %1.").arg(year + 1);
}

} // namespace veltora::accounting::statements
