/*
 * Holds the fixed on-screen layout of the financial statements as data built on each call.
 * normalizedZone folds any zone into OHADA, IFRS or FRANCE; tabsFor lists the zone's tabs, and
 * tabOrFirst picks one of them from a remembered key. tablesFor then maps a zone and tab key to
 * zero, one or two StatementTable values, built by the table functions in the anonymous namespace
 * from the four row helpers. Each row carries only a label, an optional reference and a dotted
 * path into the server reply; nothing here reads the reply or adds lines up.
 */
#include "client/accounting/rules/statement_tables.h"

namespace veltora::accounting::statements {

namespace {

// A heading row: its ref and field stay empty, so it names no path in the reply.
StatementRow S(const char *label)
{
    return {RowKind::Section, {}, QString::fromUtf8(label), {}};
}
// Detail row. Refs and labels go through UTF-8 because labels carry accented letters and dashes;
// the field is an ASCII dotted path, so Latin-1 reads it unchanged.
StatementRow L(const char *ref, const char *label, const char *field)
{
    return {RowKind::Line, QString::fromUtf8(ref), QString::fromUtf8(label), QString::fromLatin1(field)};
}
// Sub-total row, built exactly like L with only the kind changed: its figure comes from its own
// field path like any other row, not from the rows above it.
StatementRow T(const char *ref, const char *label, const char *field)
{
    return {RowKind::Total, QString::fromUtf8(ref), QString::fromUtf8(label), QString::fromLatin1(field)};
}
// Grand-total row; every table built in this file ends with exactly one.
StatementRow G(const char *ref, const char *label, const char *field)
{
    return {RowKind::Grand, QString::fromUtf8(ref), QString::fromUtf8(label), QString::fromLatin1(field)};
}

// Member order is title, currency tag, variation flag, rows; the balance sheet passes false, so it
// gets no variation column. The three sections (fixed assets, current assets, treasury) each close
// with a Total, the first one with an empty ref, and the Grand row reads bilan.actif.totalActif.
StatementTable ohadaActif()
{
    return {QStringLiteral("Bilan — Actif (SYSCOHADA révisé)"), QStringLiteral("FCFA"), false, {
        S("ACTIF IMMOBILISÉ (I)"),
        L("AI", "Charges immobilisées", "bilan.actif.chargesImmobilisees"),
        L("AJ", "Immobilisations incorporelles", "bilan.actif.immobilisationsIncorporelles"),
        L("AQ", "Terrains", "bilan.actif.terrains"),
        L("AR", "Bâtiments & agencements", "bilan.actif.batimentsAgencements"),
        L("AS", "Matériel & équipement", "bilan.actif.materielEquipement"),
        L("AT", "Matériel de transport", "bilan.actif.materielTransport"),
        L("AV", "Avances & acomptes sur immobilisations", "bilan.actif.avancesAcomptesImmo"),
        L("AW", "Autres immobilisations", "bilan.actif.autresImmobilisations"),
        T("", "TOTAL ACTIF IMMOBILISÉ (I)", "bilan.actif.totalActifImmobilise"),
        S("ACTIF CIRCULANT hors trésorerie (II)"),
        L("BA", "Marchandises", "bilan.actif.stocksMarchandises"),
        L("BB", "Matières premières & fournitures", "bilan.actif.stocksMatieresPremiere"),
        L("BC", "Encours de production", "bilan.actif.encoursProduction"),
        L("BD", "Produits finis", "bilan.actif.stocksProduitsFinis"),
        L("BF", "Fournisseurs — avances versées", "bilan.actif.avancesFournisseurs"),
        L("BG", "Clients", "bilan.actif.creancesClients"),
        L("BH", "Autres créances", "bilan.actif.autresCreances"),
        T("BI", "TOTAL ACTIF CIRCULANT (II)", "bilan.actif.totalActifCirculant"),
        S("TRÉSORERIE — ACTIF (III)"),
        L("BJ", "Titres de placement", "bilan.actif.titresPlacement"),
        L("BK", "Valeurs à encaisser", "bilan.actif.valeursEncaissement"),
        L("BL", "Banques, chèques postaux, caisse", "bilan.actif.banquesCaisse"),
        T("BM", "TOTAL TRÉSORERIE-ACTIF (III)", "bilan.actif.totalTresorerie"),
        G("BQ", "TOTAL GÉNÉRAL (I + II + III)", "bilan.actif.totalActif"),
    }};
}

// Liability side, every field under bilan.passif. DF follows DD inside the debt section with no
// heading of its own, so two totals sit back to back there; the Grand row reads
// bilan.passif.totalPassif.
StatementTable ohadaPassif()
{
    return {QStringLiteral("Bilan — Passif (SYSCOHADA révisé)"), QStringLiteral("FCFA"), false, {
        S("CAPITAUX PROPRES ET RESSOURCES ASSIMILÉES"),
        L("CA", "Capital social", "bilan.passif.capitalSocial"),
        L("CB", "Primes liées au capital", "bilan.passif.primesReserves"),
        L("CC", "Réserves indisponibles / libres", "bilan.passif.reserves"),
        L("CG", "Report à nouveau (+/−)", "bilan.passif.reportANouveau"),
        L("CH", "Résultat net de l'exercice (+/−)", "bilan.passif.resultatNet"),
        L("CI", "Subventions d'investissement", "bilan.passif.subventionsInvestissement"),
        L("CJ", "Provisions réglementées", "bilan.passif.provisionsReglementees"),
        T("CK", "TOTAL CAPITAUX PROPRES", "bilan.passif.totalCapitauxPropres"),
        S("DETTES FINANCIÈRES ET RESSOURCES ASSIMILÉES"),
        L("DA", "Emprunts et dettes financières (LT)", "bilan.passif.empruntsDettesFin"),
        L("DB", "Dettes de location-acquisition", "bilan.passif.dettesLocationAcquisition"),
        L("DC", "Provisions pour risques et charges", "bilan.passif.provisionsRisquesCharges"),
        T("DD", "TOTAL DETTES FINANCIÈRES", "bilan.passif.totalDettesFinancieres"),
        T("DF", "TOTAL RESSOURCES STABLES", "bilan.passif.totalRessourcesStables"),
        S("PASSIF CIRCULANT hors trésorerie"),
        L("DI", "Clients, avances reçues", "bilan.passif.avancesRecues"),
        L("DJ", "Fournisseurs d'exploitation", "bilan.passif.dettesFournisseurs"),
        L("DK", "Dettes fiscales et sociales", "bilan.passif.dettesFiscalesSociales"),
        // Other third parties in credit (45–48): without this row the total would not foot.
        L("DL", "Autres dettes", "bilan.passif.autresDettes"),
        T("DM", "TOTAL PASSIF CIRCULANT", "bilan.passif.totalPassifCirculant"),
        S("TRÉSORERIE — PASSIF (IV)"),
        L("DP", "Banques, crédits de trésorerie, découverts", "bilan.passif.tresoBanquesPassif"),
        T("DT", "TOTAL TRÉSORERIE-PASSIF (IV)", "bilan.passif.totalTresoreriePassif"),
        G("DV", "TOTAL GÉNÉRAL (I + II + III + IV)", "bilan.passif.totalPassif"),
    }};
}

// Income statement: variation is true, so it gets the variation column. The products and charges
// totals have empty refs, and the SIG rows read fields directly under compteDeResultat rather than
// under its produits or charges groups; XI is the only reference in that section.
StatementTable ohadaResultat()
{
    return {QStringLiteral("Compte de résultat par nature (SYSCOHADA révisé)"), QStringLiteral("FCFA"), true, {
        S("PRODUITS (A)"),
        L("TA", "Chiffre d'affaires (Ventes)", "compteDeResultat.produits.chiffreAffaires"),
        L("TB", "Production vendue (71, 72)", "compteDeResultat.produits.productionVendue"),
        L("TC", "Autres produits d'exploitation", "compteDeResultat.produits.autresProduits"),
        L("TK", "Produits financiers", "compteDeResultat.produits.produitsFinanciers"),
        L("TM", "Reprises de provisions", "compteDeResultat.produits.reprisesProvisions"),
        L("TN", "Transferts de charges", "compteDeResultat.produits.transfertsCharges"),
        // Products outside ordinary activities (82, 84, 86, 88), counted in the total.
        L("TO", "Produits HAO", "compteDeResultat.produits.produitsHAO"),
        T("", "TOTAL PRODUITS (A)", "compteDeResultat.produits.totalProduits"),
        S("CHARGES (B)"),
        L("RA", "Achats de marchandises & matières", "compteDeResultat.charges.achatsConsommes"),
        L("RB", "Autres achats & charges externes", "compteDeResultat.charges.autresAchats"),
        L("RC", "Transports", "compteDeResultat.charges.transports"),
        L("RD", "Impôts, taxes et versements assimilés", "compteDeResultat.charges.impotsTaxes"),
        L("RE", "Charges de personnel", "compteDeResultat.charges.chargesPersonnel"),
        L("RF", "Autres charges d'exploitation", "compteDeResultat.charges.autresCharges"),
        L("RG", "Dotations aux amortissements & provisions", "compteDeResultat.charges.dotations"),
        L("RJ", "Charges financières", "compteDeResultat.charges.chargesFinancieres"),
        L("RM", "Charges HAO", "compteDeResultat.charges.chargesHAO"),
        L("RP", "Participation des travailleurs", "compteDeResultat.charges.participation"),
        L("RS", "Impôt sur le résultat (IS/IRPP)", "compteDeResultat.charges.impotResultat"),
        T("", "TOTAL CHARGES (B)", "compteDeResultat.charges.totalCharges"),
        S("SOLDES INTERMÉDIAIRES DE GESTION (SIG)"),
        L("", "Marge brute sur marchandises", "compteDeResultat.margeCommerciale"),
        T("", "Valeur Ajoutée (VA)", "compteDeResultat.valeurAjoutee"),
        T("", "Excédent Brut d'Exploitation (EBE)", "compteDeResultat.ebe"),
        L("", "Résultat d'exploitation", "compteDeResultat.resultatExploitation"),
        L("", "Résultat financier (Prod.fin − Chg.fin)", "compteDeResultat.resultatFinancier"),
        T("", "Résultat des activités ordinaires (RAO)", "compteDeResultat.resultatAO"),
        G("XI", "RÉSULTAT NET DE L'EXERCICE (A − B)", "compteDeResultat.resultat"),
    }};
}

// The investing and financing sections hold one line each and no Total, so the Grand row comes
// straight after the financing line.
StatementTable ohadaTafire()
{
    return {QStringLiteral("TAFIRE — Tableau de Financement par les Ressources (simplifié)"), QStringLiteral("FCFA"), false, {
        S("FLUX D'EXPLOITATION"),
        L("", "Capacité d'autofinancement brute (CAF)", "tafire.cafBrute"),
        L("", "Variation des stocks", "tafire.variationStocks"),
        // The change of receivables and payables, so that the flows add up to the treasury's change.
        L("", "Variation des autres créances et dettes", "tafire.variationCreancesDettes"),
        T("", "Flux nets d'exploitation (FNE)", "tafire.fluxExploitation"),
        S("FLUX D'INVESTISSEMENT"),
        L("", "Acquisitions nettes d'immobilisations", "tafire.investissements"),
        S("FLUX DE FINANCEMENT"),
        L("", "Variation nette des dettes financières (LT)", "tafire.financements"),
        G("", "VARIATION NETTE DE TRÉSORERIE", "tafire.variationTresorerie"),
    }};
}

// No section rows at all: four lines under variationCapitauxPropres and the closing Grand row.
StatementTable ohadaEquity()
{
    return {QStringLiteral("État de variation des capitaux propres"), QStringLiteral("FCFA"), false, {
        L("", "Capitaux propres à l'ouverture (N-1)", "variationCapitauxPropres.ouverture"),
        L("", "Résultat net de l'exercice N", "variationCapitauxPropres.resultat"),
        L("", "Distribution de dividendes", "variationCapitauxPropres.dividendes"),
        L("", "Autres variations", "variationCapitauxPropres.autresVariations"),
        G("", "CAPITAUX PROPRES À LA CLÔTURE", "variationCapitauxPropres.cloture"),
    }};
}

// French balance sheet in euros with no refs on any row. Several paths match the OHADA asset table
// exactly, such as bilan.actif.creancesClients, bilan.actif.autresCreances and the three total
// paths.
StatementTable pcgActif()
{
    return {QStringLiteral("Bilan — Actif (PCG 2050)"), QStringLiteral("€"), false, {
        S("ACTIF IMMOBILISÉ"),
        L("", "Immobilisations incorporelles", "bilan.actif.immobilisationsIncorporelles"),
        L("", "Immobilisations corporelles", "bilan.actif.immobilisationsCorporelles"),
        L("", "Immobilisations financières", "bilan.actif.immobilisationsFinancieres"),
        T("", "TOTAL ACTIF IMMOBILISÉ (I)", "bilan.actif.totalActifImmobilise"),
        S("ACTIF CIRCULANT"),
        L("", "Stocks et en-cours", "bilan.actif.stocks"),
        L("", "Créances clients et comptes rattachés", "bilan.actif.creancesClients"),
        L("", "Autres créances", "bilan.actif.autresCreances"),
        L("", "Trésorerie et équivalents", "bilan.actif.tresorerie"),
        T("", "TOTAL ACTIF CIRCULANT (II)", "bilan.actif.totalActifCirculant"),
        G("", "TOTAL ACTIF (I + II)", "bilan.actif.totalActif"),
    }};
}

// Same concepts as the OHADA liability table under other paths: capital reads
// bilan.passif.capital, not capitalSocial, and the result reads resultatExercice, not resultatNet.
StatementTable pcgPassif()
{
    return {QStringLiteral("Bilan — Passif (PCG 2050)"), QStringLiteral("€"), false, {
        S("CAPITAUX PROPRES"),
        L("", "Capital social ou individuel", "bilan.passif.capital"),
        L("", "Réserves", "bilan.passif.reserves"),
        L("", "Report à nouveau", "bilan.passif.reportANouveau"),
        L("", "Résultat de l'exercice (+/−)", "bilan.passif.resultatExercice"),
        // 13 and 14 are equity in the PCG: shown so the total foots.
        L("", "Subventions d'investissement", "bilan.passif.subventionsInvestissement"),
        L("", "Provisions réglementées", "bilan.passif.provisionsReglementees"),
        T("", "TOTAL CAPITAUX PROPRES (I)", "bilan.passif.totalCapitauxPropres"),
        S("PROVISIONS ET DETTES"),
        L("", "Provisions pour risques et charges", "bilan.passif.provisions"),
        L("", "Emprunts et dettes financières", "bilan.passif.emprunts"),
        L("", "Dettes fournisseurs et comptes ratt.", "bilan.passif.dettesFournisseurs"),
        L("", "Dettes fiscales et sociales", "bilan.passif.dettesFiscalesSociales"),
        L("", "Autres dettes", "bilan.passif.autresDettes"),
        T("", "TOTAL DETTES (II)", "bilan.passif.totalDettes"),
        G("", "TOTAL PASSIF (I + II)", "bilan.passif.totalPassif"),
    }};
}

// Variation is true, as for the OHADA income statement, but the net result reads
// compteDeResultat.resultatNet instead of compteDeResultat.resultat.
StatementTable pcgResultat()
{
    return {QStringLiteral("Compte de résultat (PCG 2052 / 2053)"), QStringLiteral("€"), true, {
        S("PRODUITS D'EXPLOITATION"),
        L("", "Ventes et productions (70–72)", "compteDeResultat.produits.ventesEtProductions"),
        L("", "Autres produits d'exploitation (73–75)", "compteDeResultat.produits.autresProduits"),
        L("", "Produits financiers (76)", "compteDeResultat.produits.produitsFinanciers"),
        L("", "Produits exceptionnels (77)", "compteDeResultat.produits.produitsExceptionnels"),
        L("", "Reprises sur provisions (78–79)", "compteDeResultat.produits.reprisesSurProvisions"),
        T("", "TOTAL PRODUITS (A)", "compteDeResultat.produits.totalProduits"),
        S("CHARGES D'EXPLOITATION"),
        L("", "Achats de marchandises (607)", "compteDeResultat.charges.achatsMarchandises"),
        L("", "Autres achats & charges externes (60–62)", "compteDeResultat.charges.autresAchats"),
        L("", "Impôts, taxes et assimilés (63)", "compteDeResultat.charges.impotsTaxes"),
        L("", "Charges de personnel (64)", "compteDeResultat.charges.chargesPersonnel"),
        L("", "Dotations aux amortissements (68)", "compteDeResultat.charges.dotationsAmortissements"),
        L("", "Autres charges d'exploitation (65)", "compteDeResultat.charges.autresCharges"),
        L("", "Charges financières (66)", "compteDeResultat.charges.chargesFinancieres"),
        L("", "Charges exceptionnelles (67)", "compteDeResultat.charges.chargesExceptionnelles"),
        L("", "Impôt sur les bénéfices (69)", "compteDeResultat.charges.impotBenefices"),
        T("", "TOTAL CHARGES (B)", "compteDeResultat.charges.totalCharges"),
        S("SOLDES INTERMÉDIAIRES"),
        L("", "Résultat d'exploitation (A − B partiel)", "compteDeResultat.resultatExploitation"),
        L("", "Résultat financier", "compteDeResultat.resultatFinancier"),
        T("", "Résultat courant avant impôts", "compteDeResultat.resultatCourant"),
        G("", "RÉSULTAT NET DE L'EXERCICE (A − B)", "compteDeResultat.resultatNet"),
    }};
}

// IFRS tables pass {} as currency tag, so they carry none; all paths sit under
// statementOfFinancialPosition.assets.
StatementTable ifrsAssets()
{
    return {QStringLiteral("Statement of Financial Position — Assets"), {}, false, {
        S("NON-CURRENT ASSETS"),
        L("", "Property, plant & equipment", "statementOfFinancialPosition.assets.ppe"),
        L("", "Intangible assets", "statementOfFinancialPosition.assets.intangibleAssets"),
        L("", "Financial investments", "statementOfFinancialPosition.assets.investments"),
        L("", "Deferred tax assets", "statementOfFinancialPosition.assets.deferredTaxAssets"),
        T("", "Total non-current assets", "statementOfFinancialPosition.assets.totalNonCurrentAssets"),
        S("CURRENT ASSETS"),
        L("", "Inventories", "statementOfFinancialPosition.assets.inventories"),
        L("", "Trade and other receivables", "statementOfFinancialPosition.assets.tradeAndOtherReceivables"),
        L("", "Other current assets", "statementOfFinancialPosition.assets.otherCurrentAssets"),
        L("", "Cash and cash equivalents", "statementOfFinancialPosition.assets.cashAndEquivalents"),
        T("", "Total current assets", "statementOfFinancialPosition.assets.totalCurrentAssets"),
        G("", "TOTAL ASSETS", "statementOfFinancialPosition.assets.totalAssets"),
    }};
}

// Total equity is preceded by a row that reads statementOfProfitOrLoss.profitForYear, the same
// path as the profit-or-loss Grand row, so both show one figure; every other row stays under
// statementOfFinancialPosition.equityAndLiabilities.
StatementTable ifrsEquityAndLiabilities()
{
    return {QStringLiteral("Equity and Liabilities"), {}, false, {
        S("EQUITY"),
        L("", "Share capital", "statementOfFinancialPosition.equityAndLiabilities.shareCapital"),
        L("", "Retained earnings", "statementOfFinancialPosition.equityAndLiabilities.retainedEarnings"),
        L("", "Other equity components", "statementOfFinancialPosition.equityAndLiabilities.otherEquity"),
        L("", "Profit for the year", "statementOfProfitOrLoss.profitForYear"),
        T("", "Total equity", "statementOfFinancialPosition.equityAndLiabilities.totalEquity"),
        S("NON-CURRENT LIABILITIES"),
        L("", "Borrowings (LT)", "statementOfFinancialPosition.equityAndLiabilities.borrowingsLongTerm"),
        L("", "Deferred tax liabilities", "statementOfFinancialPosition.equityAndLiabilities.deferredTaxLiabilities"),
        // Provisions, deferred grants and other long-term items, so the total foots.
        L("", "Other non-current liabilities", "statementOfFinancialPosition.equityAndLiabilities.otherNonCurrentLiabilities"),
        T("", "Total non-current liabilities", "statementOfFinancialPosition.equityAndLiabilities.totalNonCurrentLiabilities"),
        S("CURRENT LIABILITIES"),
        L("", "Trade and other payables", "statementOfFinancialPosition.equityAndLiabilities.tradeAndOtherPayables"),
        L("", "Other current liabilities", "statementOfFinancialPosition.equityAndLiabilities.otherCurrentLiabilities"),
        T("", "Total current liabilities", "statementOfFinancialPosition.equityAndLiabilities.totalCurrentLiabilities"),
        G("", "TOTAL EQUITY AND LIABILITIES", "statementOfFinancialPosition.equityAndLiabilities.totalEquityAndLiabilities"),
    }};
}

// No section rows; variation is true, and only the expenses line is a Total before the Grand
// profit row.
StatementTable ifrsProfitOrLoss()
{
    return {QStringLiteral("Statement of Profit or Loss (IAS 1)"), {}, true, {
        L("", "Revenue", "statementOfProfitOrLoss.revenue"),
        L("", "Other income", "statementOfProfitOrLoss.otherIncome"),
        L("", "Cost of sales", "statementOfProfitOrLoss.costOfSales"),
        L("", "Distribution & selling expenses", "statementOfProfitOrLoss.distributionSellingExpenses"),
        L("", "Administrative expenses", "statementOfProfitOrLoss.administrativeExpenses"),
        L("", "Finance charges", "statementOfProfitOrLoss.financeCharges"),
        L("", "Depreciation & amortisation", "statementOfProfitOrLoss.depreciationAmortisation"),
        L("", "Income tax expense", "statementOfProfitOrLoss.incomeTaxExpense"),
        T("", "Total expenses", "statementOfProfitOrLoss.totalExpenses"),
        G("", "PROFIT FOR THE YEAR", "statementOfProfitOrLoss.profitForYear"),
    }};
}

// Each activity section holds one line; the net change is a Total, then opening cash as a plain
// Line, then the closing Grand row, so the rows read in the order opening plus change gives
// closing.
StatementTable ifrsCashFlows()
{
    return {QStringLiteral("Statement of Cash Flows (indirect method — IAS 7)"), {}, false, {
        S("OPERATING ACTIVITIES"),
        L("", "Cash from operating activities", "statementOfCashFlows.operatingActivities"),
        S("INVESTING ACTIVITIES"),
        L("", "Cash from investing activities", "statementOfCashFlows.investingActivities"),
        S("FINANCING ACTIVITIES"),
        L("", "Cash from financing activities", "statementOfCashFlows.financingActivities"),
        T("", "Net increase / (decrease) in cash", "statementOfCashFlows.netIncreaseInCash"),
        L("", "Opening cash and equivalents", "statementOfCashFlows.openingCash"),
        G("", "CLOSING CASH AND EQUIVALENTS", "statementOfCashFlows.closingCash"),
    }};
}

// Same shape as the OHADA equity table, under the statementOfChangesInEquity group.
StatementTable ifrsEquity()
{
    return {QStringLiteral("Statement of Changes in Equity (IAS 1)"), {}, false, {
        L("", "Opening equity", "statementOfChangesInEquity.openingEquity"),
        L("", "Profit for the year", "statementOfChangesInEquity.profitForYear"),
        L("", "Dividends paid", "statementOfChangesInEquity.dividendsPaid"),
        L("", "Other changes", "statementOfChangesInEquity.otherChanges"),
        G("", "CLOSING EQUITY", "statementOfChangesInEquity.closingEquity"),
    }};
}

} // namespace

// Exact, case-sensitive comparison: "OHADA" and "IFRS" pass through, while any other spelling,
// lower case included ("ohada"), becomes "FRANCE".
QString normalizedZone(const QString &zone)
{
    if (zone == u"OHADA" || zone == u"IFRS")
        return zone;
    return QStringLiteral("FRANCE");
}

// Tab keys such as "bilan", "cr" and "notes" recur across zones but lead to different tables, so
// callers must pass the zone with the key. Each branch returns five or six tabs, never an empty
// list.
QList<StatementTab> tabsFor(const QString &zone)
{
    const QString z = normalizedZone(zone);
    if (z == u"OHADA")
        return {{"bilan", "Bilan SYSCOHADA"}, {"cr", "Compte de résultat"}, {"tafire", "TAFIRE"},
                {"notes", "Notes annexes"}, {"cp", "Variation CP"}, {"situation", "Situation"}};
    if (z == u"IFRS")
        return {{"sofp", "Financial Position"}, {"pl", "Profit or Loss"}, {"cf", "Cash Flows"},
                {"equity", "Changes in Equity"}, {"notes", "Notes"}};
    return {{"bilan", "Bilan (2050)"}, {"cr", "Résultat (2052/53)"}, {"annexe", "Annexe"},
            {"rapport", "Rapport de gestion"}, {"affec", "Affectation résultat"}};
}

// Matching is on the key only. Example: remembered "tafire" with zone "FRANCE" finds no tab and
// returns "bilan". first() relies on tabsFor never returning an empty list.
QString tabOrFirst(const QString &zone, const QString &remembered)
{
    const QList<StatementTab> tabs = tabsFor(zone);
    for (const StatementTab &t : tabs)
        if (t.key == remembered)
            return remembered;
    return tabs.first().key;
}

// Dispatches on the normalized zone, then the tab key; an unknown key gets the same empty list as
// the tabs drawn elsewhere. Balance-sheet tabs return two tables, asset side first.
QList<StatementTable> tablesFor(const QString &zone, const QString &tab)
{
    const QString z = normalizedZone(zone);
    if (z == u"OHADA") {
        if (tab == u"bilan")
            return {ohadaActif(), ohadaPassif()};
        if (tab == u"cr")
            return {ohadaResultat()};
        if (tab == u"tafire")
            return {ohadaTafire()};
        if (tab == u"cp")
            return {ohadaEquity()};
        // OHADA "notes" and "situation" land here.
        return {};
    }
    if (z == u"IFRS") {
        if (tab == u"sofp")
            return {ifrsAssets(), ifrsEquityAndLiabilities()};
        if (tab == u"pl")
            return {ifrsProfitOrLoss()};
        if (tab == u"cf")
            return {ifrsCashFlows()};
        if (tab == u"equity")
            return {ifrsEquity()};
        // IFRS "notes" lands here.
        return {};
    }
    // Every zone other than OHADA and IFRS reaches this point; only "bilan" and "cr" have tables,
    // so "annexe", "rapport" and "affec" get none.
    if (tab == u"bilan")
        return {pcgActif(), pcgPassif()};
    if (tab == u"cr")
        return {pcgResultat()};
    return {};
}

QString headingFor(const QString &zone)
{
    // Uses the same folding as the tables, so an unknown zone gets the PCG heading.
    const QString z = normalizedZone(zone);
    if (z == u"OHADA")
        return QStringLiteral("États financiers SYSCOHADA révisé");
    if (z == u"IFRS")
        return QStringLiteral("Financial Statements (IFRS / IAS 1)");
    return QStringLiteral("États financiers — Plan Comptable Général (PCG)");
}

// Case-sensitive: "open", an unknown status or any other text all yield "Brouillon".
QString statusBadge(const QString &status)
{
    if (status == u"OPEN")
        return QStringLiteral("En cours");
    if (status == u"CLOSED")
        return QStringLiteral("Clôturé");
    if (status == u"LOCKED")
        return QStringLiteral("Verrouillé");
    return QStringLiteral("Brouillon");
}

} // namespace veltora::accounting::statements
