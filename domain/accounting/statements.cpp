/*
 * Turns a list of account balances into the flat figures of a zone's financial statements and
 * serialises them as nested JSON. compute sets every field of the zone's mapping table to 0, adds
 * each account's closing balance to the field ruleFor picks, takes the result from
 * income-statement accounts, and fills the zone's totals. It then derives the change in equity and
 * the cash-flow figures from opening balances and movements of the same accounts. Balances are
 * debit − credit, so credit-side lines are negated when read. toJson nests the dotted keys into
 * objects holding current and previous amounts.
 */
#include "domain/accounting/statements.h"

#include "domain/accounting/account_number.h"
#include "domain/money/money.h"

#include <initializer_list>

namespace veltora::domain::statements {

namespace {

// result keeps an account only when its rule's field starts with this prefix, trailing dot
// included. It must therefore match the income-statement paths of the mapping tables exactly.
QString incomeGroup(AccountingZone zone)
{
    return zone == AccountingZone::Ifrs ? QStringLiteral("statementOfProfitOrLoss.") : QStringLiteral("compteDeResultat.");
}

// Each name is appended to group, so callers list bare field names.
qint64 sum(const Figures &f, const QString &group, std::initializer_list<const char *> fields)
{
    qint64 total = 0;
    for (const char *field : fields)
        total += f.value(group + QLatin1StringView(field));
    return total;
}

// Debit − credit of the accounts starting with one of `prefixes` (stored numbers).
qint64 prefixBalance(const QList<AccountBalance> &accounts, std::initializer_list<const char *> prefixes)
{
    qint64 total = 0;
    for (const AccountBalance &a : accounts)
        for (const char *p : prefixes)
            if (a.account.startsWith(QLatin1StringView(p))) {
                total += a.closing;
                // The break stops an account from being counted twice when it starts with more
                // than one listed prefix.
                break;
            }
    return total;
}

// Where an account's movement of the year goes in the cash-flow tables. Provisions, depreciation
// and impairment are added back to the result (non-cash); the rest of classes 1–5 is split into
// stocks, working capital, fixed assets, financing and treasury, so the table foots by construction.
enum class Flow { None, NonCash, Stocks, WorkingCapital, FixedAssets, Financing, Treasury };

Flow flowOf(AccountingZone zone, const QString &account)
{
    // Classes outside 1 to 5 have no flow. Only balance-sheet accounts feed the cash-flow tables.
    const int cls = accountClass(account);
    if (cls < 1 || cls > 5)
        return Flow::None;
    // Ordinary numbers use their first two characters as the key. Any other number gets "4", which
    // is in no non-cash list, so its class alone decides its flow below.
    const QString key = account.front().isDigit() && account.front() != u'0' ? account.left(2) : QStringLiteral("4");
    static const QStringList ohada{"15", "19", "28", "29", "39", "49", "59"};
    static const QStringList france{"14", "15", "28", "29", "39", "49", "59"};
    static const QStringList ifrs{"15", "17", "27", "28", "29", "39", "49"};
    // Any zone other than Ohada and France uses the IFRS list, as mappingRules does. For example,
    // 2813 under OHADA has key "28", so its movement is added back as non-cash rather than counted
    // as an investment.
    const QStringList &nonCash = zone == AccountingZone::Ohada ? ohada : zone == AccountingZone::France ? france : ifrs;
    if (nonCash.contains(key))
        return Flow::NonCash;
    switch (cls) {
    case 1:
        return Flow::Financing;
    case 2:
        return Flow::FixedAssets;
    case 3:
        return Flow::Stocks;
    case 4:
        return Flow::WorkingCapital;
    default:
        // Under IFRS, 50, 52 and 59 are mapped outside cashAndEquivalents. Treating them as
        // working capital keeps the cash-flow cash consistent with the balance-sheet cash line.
        if (zone == AccountingZone::Ifrs && (key == u"50" || key == u"52" || key == u"59"))
            return Flow::WorkingCapital;
        return Flow::Treasury;
    }
}

struct EquityFields
{
    // group is the dotted prefix of the equity lines, and all names every field under it that
    // counts as equity.
    QString group;
    QStringList all;
    QStringList retained; // where results are kept and from where dividends leave
};

EquityFields equityFields(AccountingZone zone)
{
    switch (zone) {
    case AccountingZone::Ohada:
        return {QStringLiteral("bilan.passif."),
                {"capitalSocial", "primesReserves", "reserves", "reportANouveau", "subventionsInvestissement", "provisionsReglementees"},
                {"reserves", "reportANouveau"}};
    case AccountingZone::France:
        return {QStringLiteral("bilan.passif."),
                {"capital", "reserves", "reportANouveau", "subventionsInvestissement", "provisionsReglementees"},
                {"reserves", "reportANouveau"}};
    case AccountingZone::Ifrs:
        break;
    }
    return {QStringLiteral("statementOfFinancialPosition.equityAndLiabilities."),
            {"shareCapital", "retainedEarnings", "otherEquity"},
            {"retainedEarnings"}};
}

// Order matters here, because each total reads fields written above it: totalActif sums the three
// totals just computed, and ebe reads valeurAjoutee. The result is written into the passif before
// totalCapitauxPropres so that it counts in equity.
void balanceSheetOhada(Figures &f, const QList<AccountBalance> &accounts, qint64 res)
{
    const QString a = QStringLiteral("bilan.actif.");
    const QString p = QStringLiteral("bilan.passif.");
    const QString cr = QStringLiteral("compteDeResultat.");
    const QString pr = QStringLiteral("compteDeResultat.produits.");
    const QString ch = QStringLiteral("compteDeResultat.charges.");

    f[a + "totalActifImmobilise"] = sum(f, a, {"chargesImmobilisees", "immobilisationsIncorporelles", "terrains", "batimentsAgencements",
                                               "materielEquipement", "materielTransport", "avancesAcomptesImmo", "autresImmobilisations"});
    f[a + "stocks"] = sum(f, a, {"stocksMarchandises", "stocksMatieresPremiere", "encoursProduction", "stocksProduitsFinis"});
    f[a + "totalActifCirculant"] = f[a + "stocks"] + sum(f, a, {"avancesFournisseurs", "creancesClients", "autresCreances"});
    f[a + "totalTresorerie"] = sum(f, a, {"titresPlacement", "valeursEncaissement", "banquesCaisse"});
    f[a + "tresorerie"] = f[a + "totalTresorerie"];
    f[a + "totalActif"] = sum(f, a, {"totalActifImmobilise", "totalActifCirculant", "totalTresorerie"});

    f[p + "resultatNet"] = res;
    f[p + "totalCapitauxPropres"] = sum(f, p, {"capitalSocial", "primesReserves", "reserves", "reportANouveau", "resultatNet",
                                               "subventionsInvestissement", "provisionsReglementees"});
    f[p + "totalDettesFinancieres"] = sum(f, p, {"empruntsDettesFin", "dettesLocationAcquisition", "provisionsRisquesCharges"});
    f[p + "totalRessourcesStables"] = sum(f, p, {"totalCapitauxPropres", "totalDettesFinancieres"});
    f[p + "totalPassifCirculant"] = sum(f, p, {"avancesRecues", "dettesFournisseurs", "dettesFiscalesSociales", "autresDettes"});
    f[p + "totalTresoreriePassif"] = f[p + "tresoBanquesPassif"];
    f[p + "totalPassif"] = sum(f, p, {"totalRessourcesStables", "totalPassifCirculant", "totalTresoreriePassif"});
    f[p + "dettesLongTerme"] = f[p + "totalDettesFinancieres"];
    f[p + "dettesCurtTerme"] = f[p + "totalPassifCirculant"] + f[p + "totalTresoreriePassif"];

    f[pr + "totalProduits"] = sum(f, pr, {"chiffreAffaires", "productionVendue", "autresProduits", "produitsFinanciers", "reprisesProvisions",
                                          "transfertsCharges", "produitsHAO"});
    f[ch + "totalCharges"] = sum(f, ch, {"achatsConsommes", "autresAchats", "transports", "impotsTaxes", "chargesPersonnel", "autresCharges",
                                         "dotations", "chargesFinancieres", "chargesHAO", "participation", "impotResultat"});
    f[ch + "impotSurResultat"] = f[ch + "impotResultat"];
    f[cr + "totalProduits"] = f[pr + "totalProduits"];
    f[cr + "totalCharges"] = f[ch + "totalCharges"];
    // The trading margin is read from raw balances, because 701 and 601/6031 share their mapped
    // lines with other accounts. A 701 balance of −500 000 and a 601 balance of 300 000 give 500
    // 000 − 300 000 = 200 000.
    f[cr + "margeCommerciale"] = -prefixBalance(accounts, {"701"}) - prefixBalance(accounts, {"601", "6031"});
    f[cr + "valeurAjoutee"] = sum(f, pr, {"chiffreAffaires", "productionVendue", "autresProduits"})
        - sum(f, ch, {"achatsConsommes", "autresAchats", "transports", "impotsTaxes", "autresCharges"});
    f[cr + "ebe"] = f[cr + "valeurAjoutee"] - f[ch + "chargesPersonnel"];
    f[cr + "resultatExploitation"] = f[cr + "ebe"] + sum(f, pr, {"reprisesProvisions", "transfertsCharges"}) - f[ch + "dotations"];
    f[cr + "resultatFinancier"] = f[pr + "produitsFinanciers"] - f[ch + "chargesFinancieres"];
    f[cr + "resultatAO"] = f[cr + "resultatExploitation"] + f[cr + "resultatFinancier"];
    f[cr + "resultatHAO"] = f[pr + "produitsHAO"] - f[ch + "chargesHAO"];
    f[cr + "resultat"] = res;
}

void balanceSheetFrance(Figures &f, qint64 res)
{
    const QString a = QStringLiteral("bilan.actif.");
    const QString p = QStringLiteral("bilan.passif.");
    const QString cr = QStringLiteral("compteDeResultat.");
    const QString pr = QStringLiteral("compteDeResultat.produits.");
    const QString ch = QStringLiteral("compteDeResultat.charges.");

    f[a + "totalActifImmobilise"] = sum(f, a, {"immobilisationsIncorporelles", "immobilisationsCorporelles", "immobilisationsFinancieres"});
    f[a + "totalActifCirculant"] = sum(f, a, {"stocks", "creancesClients", "autresCreances", "tresorerie"});
    f[a + "totalActif"] = sum(f, a, {"totalActifImmobilise", "totalActifCirculant"});

    f[p + "resultatExercice"] = res;
    f[p + "totalCapitauxPropres"] = sum(f, p, {"capital", "reserves", "reportANouveau", "resultatExercice", "subventionsInvestissement",
                                               "provisionsReglementees"});
    f[p + "totalDettes"] = sum(f, p, {"provisions", "emprunts", "dettesFournisseurs", "dettesFiscalesSociales", "autresDettes"});
    f[p + "totalPassif"] = sum(f, p, {"totalCapitauxPropres", "totalDettes"});

    f[pr + "totalProduits"] = sum(f, pr, {"ventesEtProductions", "autresProduits", "produitsFinanciers", "produitsExceptionnels",
                                          "reprisesSurProvisions"});
    f[ch + "totalCharges"] = sum(f, ch, {"achatsMarchandises", "autresAchats", "impotsTaxes", "chargesPersonnel", "dotationsAmortissements",
                                         "autresCharges", "chargesFinancieres", "chargesExceptionnelles", "impotBenefices"});
    f[cr + "totalProduits"] = f[pr + "totalProduits"];
    f[cr + "totalCharges"] = f[ch + "totalCharges"];
    f[cr + "resultatExploitation"] = sum(f, pr, {"ventesEtProductions", "autresProduits", "reprisesSurProvisions"})
        - sum(f, ch, {"achatsMarchandises", "autresAchats", "impotsTaxes", "chargesPersonnel", "dotationsAmortissements", "autresCharges"});
    f[cr + "resultatFinancier"] = f[pr + "produitsFinanciers"] - f[ch + "chargesFinancieres"];
    f[cr + "resultatCourant"] = f[cr + "resultatExploitation"] + f[cr + "resultatFinancier"];
    f[cr + "resultatExceptionnel"] = f[pr + "produitsExceptionnels"] - f[ch + "chargesExceptionnelles"];
    f[cr + "resultatNet"] = res;
}

void positionIfrs(Figures &f, qint64 res)
{
    const QString a = QStringLiteral("statementOfFinancialPosition.assets.");
    const QString e = QStringLiteral("statementOfFinancialPosition.equityAndLiabilities.");
    const QString pl = QStringLiteral("statementOfProfitOrLoss.");

    f[a + "totalNonCurrentAssets"] = sum(f, a, {"ppe", "intangibleAssets", "investments", "deferredTaxAssets"});
    f[a + "totalCurrentAssets"] = sum(f, a, {"inventories", "tradeAndOtherReceivables", "otherCurrentAssets", "cashAndEquivalents"});
    f[a + "totalAssets"] = sum(f, a, {"totalNonCurrentAssets", "totalCurrentAssets"});

    f[e + "profitForYear"] = res;
    f[e + "totalEquity"] = sum(f, e, {"shareCapital", "retainedEarnings", "otherEquity", "profitForYear"});
    f[e + "totalNonCurrentLiabilities"] = sum(f, e, {"borrowingsLongTerm", "deferredTaxLiabilities", "otherNonCurrentLiabilities"});
    f[e + "totalCurrentLiabilities"] = sum(f, e, {"tradeAndOtherPayables", "otherCurrentLiabilities"});
    f[e + "totalEquityAndLiabilities"] = sum(f, e, {"totalEquity", "totalNonCurrentLiabilities", "totalCurrentLiabilities"});

    f[pl + "totalIncome"] = sum(f, pl, {"revenue", "otherIncome"});
    f[pl + "totalExpenses"] = sum(f, pl, {"costOfSales", "distributionSellingExpenses", "administrativeExpenses", "financeCharges",
                                          "depreciationAmortisation", "incomeTaxExpense"});
    f[pl + "profitForYear"] = res;
}

} // namespace

// Each income-statement account changes the total by −closing. A 70 account at −1 000 000 adds 1
// 000 000, and a 60 account at 600 000 subtracts it, leaving a profit of 400 000. Accounts with no
// rule or with a balance-sheet field are ignored.
qint64 result(AccountingZone zone, const QList<AccountBalance> &accounts)
{
    const QString group = incomeGroup(zone);
    qint64 total = 0;
    for (const AccountBalance &acc : accounts)
        if (const MappingRule *r = ruleFor(zone, acc.account); r && QLatin1StringView(r->field).startsWith(group))
            total -= acc.closing; // products − charges = Σ (credit − debit)
    return total;
}

Figures compute(AccountingZone zone, const QList<AccountBalance> &accounts)
{
    Figures f;
    // Every field of the table, including the second field of BySide rows, starts at 0. Each line
    // therefore appears in the output even when no account feeds it.
    for (const MappingRule &r : mappingRules(zone)) {
        f[QLatin1StringView(r.field)] = 0;
        if (r.creditField)
            f[QLatin1StringView(r.creditField)] = 0;
    }
    for (const AccountBalance &acc : accounts) {
        const MappingRule *r = ruleFor(zone, acc.account);
        if (!r)
            continue;
        const qint64 bal = acc.closing;
        switch (r->reading) {
        case Reading::Debit:
            f[QLatin1StringView(r->field)] += bal;
            break;
        case Reading::Credit:
            // Credit rows subtract, turning a balance of −250 000 into 250 000 on the liability or
            // product line.
            f[QLatin1StringView(r->field)] -= bal;
            break;
        case Reading::BySide:
            // A debit balance, including 0, goes to the asset field, and a credit balance goes to
            // creditField as a positive amount. A 40 account at −80 000 adds 80 000 to
            // dettesFournisseurs, while one at 15 000 adds 15 000 to avancesFournisseurs.
            if (bal >= 0)
                f[QLatin1StringView(r->field)] += bal;
            else
                f[QLatin1StringView(r->creditField)] -= bal;
            break;
        }
    }
    const qint64 res = result(zone, accounts);
    switch (zone) {
    case AccountingZone::Ohada:
        balanceSheetOhada(f, accounts, res);
        // The legal reserve is read from 111 (OHADA) or 1061 (France) as a positive credit amount
        // and written after the totals. No total lists it, because its balance is already inside
        // reserves through the 11 or 106 rule.
        f[QStringLiteral("bilan.passif.reserveLegale")] = -prefixBalance(accounts, {"111"});
        break;
    case AccountingZone::France:
        balanceSheetFrance(f, res);
        f[QStringLiteral("bilan.passif.reserveLegale")] = -prefixBalance(accounts, {"1061"});
        break;
    case AccountingZone::Ifrs:
        positionIfrs(f, res);
        break;
    }

    // Equity: opening (the opening pieces), the result, what left the retained accounts
    // (dividends), the other movements; the closing equals the balance sheet's equity.
    const EquityFields eq = equityFields(zone);
    qint64 opening = 0, retainedMove = 0, otherMove = 0;
    // Cash flows from the same movements.
    qint64 moves[7] = {0, 0, 0, 0, 0, 0, 0};
    qint64 treasuryOpening = 0, treasuryClosing = 0;
    for (const AccountBalance &acc : accounts) {
        if (const MappingRule *r = ruleFor(zone, acc.account)) {
            const QString field = QLatin1StringView(r->field);
            // An account counts as equity when its rule's field is one of the zone's equity lines.
            // Its opening and movement are negated so that credit-side equity comes out positive.
            if (field.startsWith(eq.group) && eq.all.contains(field.mid(eq.group.size()))) {
                opening -= acc.opening;
                (eq.retained.contains(field.mid(eq.group.size())) ? retainedMove : otherMove) -= acc.movement();
            } else if (zone == AccountingZone::Ifrs && accountClass(acc.account) == 8) {
                // Under IFRS, class-8 accounts move equity through otherChanges, while the other
                // zones leave them out of this table.
                otherMove -= acc.movement(); // other comprehensive income
            }
        }
        const Flow flow = flowOf(zone, acc.account);
        // Every account adds its movement to its flow slot, mapped or not. Accounts with no flow
        // collect in moves[0], which no figure reads.
        moves[int(flow)] += acc.movement();
        if (flow == Flow::Treasury) {
            treasuryOpening += acc.opening;
            treasuryClosing += acc.closing;
        }
    }
    // A net decrease of the retained lines is shown as dividends, and a net increase joins the
    // other changes. A retainedMove of −30 000 gives dividends of −30 000, while +20 000 gives
    // dividends of 0 and adds 20 000 to otherChanges.
    const qint64 dividends = qMin<qint64>(0, retainedMove);
    const qint64 otherChanges = otherMove + qMax<qint64>(0, retainedMove);
    const qint64 closingEquity = opening + res + dividends + otherChanges;

    qint64 booksResult = 0; // Σ movements of classes 1–5: the result as the balance sheet sees it
    // This sums moves[1] to moves[6] and skips None. Because caf is this sum minus NonCash, caf
    // equals the stock, working-capital, fixed-asset, financing and treasury movements together.
    // operating − investments + financing therefore works out exactly to treasuryChange.
    for (int i = int(Flow::NonCash); i <= int(Flow::Treasury); ++i)
        booksResult += moves[i];
    const qint64 caf = booksResult - moves[int(Flow::NonCash)];
    const qint64 stocks = moves[int(Flow::Stocks)];
    const qint64 workingCapital = moves[int(Flow::WorkingCapital)];
    const qint64 operating = caf - stocks - workingCapital;
    const qint64 investments = moves[int(Flow::FixedAssets)];
    const qint64 financing = -moves[int(Flow::Financing)];
    const qint64 treasuryChange = moves[int(Flow::Treasury)];

    // Only IFRS writes the equity and cash-flow statements under these English names. OHADA and
    // France get the variationCapitauxPropres block, and only OHADA gets the TAFIRE block below.
    if (zone == AccountingZone::Ifrs) {
        const QString ce = QStringLiteral("statementOfChangesInEquity.");
        f[ce + "openingEquity"] = opening;
        f[ce + "profitForYear"] = res;
        f[ce + "dividendsPaid"] = dividends;
        f[ce + "otherChanges"] = otherChanges;
        f[ce + "closingEquity"] = closingEquity;
        const QString cf = QStringLiteral("statementOfCashFlows.");
        f[cf + "operatingActivities"] = operating;
        f[cf + "investingActivities"] = -investments;
        f[cf + "financingActivities"] = financing;
        f[cf + "netIncreaseInCash"] = treasuryChange;
        f[cf + "openingCash"] = treasuryOpening;
        f[cf + "closingCash"] = treasuryClosing;
    } else {
        const QString vc = QStringLiteral("variationCapitauxPropres.");
        f[vc + "ouverture"] = opening;
        f[vc + "resultat"] = res;
        f[vc + "dividendes"] = dividends;
        f[vc + "autresVariations"] = otherChanges;
        f[vc + "cloture"] = closingEquity;
    }
    if (zone == AccountingZone::Ohada) {
        const QString t = QStringLiteral("tafire.");
        f[t + "cafBrute"] = caf;
        f[t + "variationStocks"] = stocks;
        f[t + "variationCreancesDettes"] = workingCapital;
        f[t + "fluxExploitation"] = operating;
        f[t + "investissements"] = investments;
        f[t + "fluxInvestissement"] = -investments;
        f[t + "financements"] = financing;
        f[t + "fluxFinancement"] = financing;
        f[t + "variationTresorerie"] = treasuryChange;
        f[t + "tresorerieOuverture"] = treasuryOpening;
        f[t + "tresorerieCloture"] = treasuryClosing;
    }
    return f;
}

namespace {
// Splits the path at its first dot and recurses: "bilan.actif.stocks" places leaf at
// root.bilan.actif.stocks. The child is taken out as a copy, filled, and written back so the
// insert is kept in root.
void insertPath(QJsonObject &root, QStringView path, const QJsonObject &leaf)
{
    const qsizetype dot = path.indexOf(u'.');
    if (dot < 0) {
        root.insert(path.toString(), leaf);
        return;
    }
    const QString key = path.left(dot).toString();
    QJsonObject child = root.value(key).toObject();
    insertPath(child, path.mid(dot + 1), leaf);
    root.insert(key, child);
}
} // namespace

QJsonObject toJson(const Figures &current, const Figures *previous)
{
    QJsonObject root;
    // Each key becomes a leaf {n, nm1} converted by centsToAmount. nm1 is 0 when no previous
    // figures are given.
    auto put = [&](const QString &path) {
        const qint64 n = current.value(path);
        const qint64 nm1 = previous ? previous->value(path) : 0;
        insertPath(root, path, QJsonObject{{QStringLiteral("n"), centsToAmount(n)}, {QStringLiteral("nm1"), centsToAmount(nm1)}});
    };
    for (auto it = current.cbegin(); it != current.cend(); ++it)
        put(it.key());
    // Keys found only in the previous figures get a leaf too, so a line that existed last year is
    // still written.
    if (previous)
        for (auto it = previous->cbegin(); it != previous->cend(); ++it)
            if (!current.contains(it.key()))
                put(it.key());
    return root;
}

QString resultAccount(AccountingZone zone, qint64 resultCents)
{
    const bool profit = resultCents >= 0;
    // A zero result counts as a profit. OHADA books the result to 131 or 139, the other zones to
    // 120 or 129. The number goes through normalizeAccountNumber so that it matches stored account
    // numbers.
    if (zone == AccountingZone::Ohada)
        return normalizeAccountNumber(profit ? u"131" : u"139");
    return normalizeAccountNumber(profit ? u"120" : u"129");
}

bool carriedForward(const QString &account)
{
    // Returns true for classes 1 to 5 only. Any other class gives false.
    const int cls = accountClass(account);
    return cls >= 1 && cls <= 5;
}

} // namespace veltora::domain::statements
