// Account number prefix → statement line, one table per zone. The longest prefix wins, so a
// contra account (28x, 29x, 39x, 49x, 59x) nets against the asset it corrects by being read on
// the same line with the asset's sign. Single-digit rows catch numbers made of letters (class 4).
#include "domain/accounting/account_number.h"
#include "domain/accounting/statements.h"

namespace veltora::domain::statements {

namespace {

// These one-letter aliases keep each table row on one line. D adds a debit balance to the field. C
// adds a credit balance as a positive amount. S sends a debit balance to the first field and a
// credit balance to the second, as compute applies them.
constexpr Reading D = Reading::Debit;
constexpr Reading C = Reading::Credit;
constexpr Reading S = Reading::BySide;

// Each macro joins its prefix to a field name by string-literal concatenation, so every row holds
// a full dotted path such as "bilan.actif.terrains". toJson later splits those dots into nested
// objects.
#define A(f) "bilan.actif." f
#define P(f) "bilan.passif." f
#define PR(f) "compteDeResultat.produits." f
// Products and charges share the "compteDeResultat." root. result relies on that root to pick
// income-statement accounts in both the OHADA and the French tables.
#define CH(f) "compteDeResultat.charges." f

// Row order does not matter, because ruleFor compares prefix lengths rather than positions: for
// 284510, "2845" beats "284", "28" and "2". Contra rows read D, so their usual credit balance
// (negative closing) lowers the asset line. For example, 245 at 1 000 000 and 2845 at −400 000
// leave materielTransport at 600 000.
const QList<MappingRule> kOhada = {
    // Equity and stable resources
    {"10", P("capitalSocial"), C, nullptr},
    {"105", P("primesReserves"), C, nullptr},
    {"106", P("primesReserves"), C, nullptr},
    {"11", P("reserves"), C, nullptr},
    {"12", P("reportANouveau"), C, nullptr},
    {"13", P("reportANouveau"), C, nullptr}, // a result carried forward and not yet allocated
    {"14", P("subventionsInvestissement"), C, nullptr},
    {"15", P("provisionsReglementees"), C, nullptr},
    {"16", P("empruntsDettesFin"), C, nullptr},
    {"17", P("dettesLocationAcquisition"), C, nullptr},
    {"18", P("empruntsDettesFin"), C, nullptr},
    {"19", P("provisionsRisquesCharges"), C, nullptr},
    {"1", P("reserves"), C, nullptr},
    // Fixed assets, net of 28x and 29x
    {"20", A("chargesImmobilisees"), D, nullptr},
    {"21", A("immobilisationsIncorporelles"), D, nullptr},
    {"22", A("terrains"), D, nullptr},
    {"23", A("batimentsAgencements"), D, nullptr},
    {"24", A("materielEquipement"), D, nullptr},
    {"245", A("materielTransport"), D, nullptr},
    {"25", A("avancesAcomptesImmo"), D, nullptr},
    {"26", A("autresImmobilisations"), D, nullptr},
    {"27", A("autresImmobilisations"), D, nullptr},
    {"28", A("autresImmobilisations"), D, nullptr},
    {"281", A("immobilisationsIncorporelles"), D, nullptr},
    {"282", A("terrains"), D, nullptr},
    {"283", A("batimentsAgencements"), D, nullptr},
    {"284", A("materielEquipement"), D, nullptr},
    {"2845", A("materielTransport"), D, nullptr},
    {"29", A("autresImmobilisations"), D, nullptr},
    {"291", A("immobilisationsIncorporelles"), D, nullptr},
    {"292", A("terrains"), D, nullptr},
    {"293", A("batimentsAgencements"), D, nullptr},
    {"294", A("materielEquipement"), D, nullptr},
    {"2945", A("materielTransport"), D, nullptr},
    {"295", A("avancesAcomptesImmo"), D, nullptr},
    {"2", A("autresImmobilisations"), D, nullptr},
    // Stocks, net of 39x
    {"31", A("stocksMarchandises"), D, nullptr},
    {"32", A("stocksMatieresPremiere"), D, nullptr},
    {"33", A("stocksMatieresPremiere"), D, nullptr},
    {"34", A("encoursProduction"), D, nullptr},
    {"35", A("encoursProduction"), D, nullptr},
    {"36", A("stocksProduitsFinis"), D, nullptr},
    {"37", A("stocksProduitsFinis"), D, nullptr},
    {"38", A("stocksMarchandises"), D, nullptr},
    {"39", A("stocksMarchandises"), D, nullptr},
    {"392", A("stocksMatieresPremiere"), D, nullptr},
    {"393", A("stocksMatieresPremiere"), D, nullptr},
    {"394", A("encoursProduction"), D, nullptr},
    {"395", A("encoursProduction"), D, nullptr},
    {"396", A("stocksProduitsFinis"), D, nullptr},
    {"397", A("stocksProduitsFinis"), D, nullptr},
    {"3", A("stocksMarchandises"), D, nullptr},
    // Third parties by the side of each account's balance
    {"40", A("avancesFournisseurs"), S, P("dettesFournisseurs")},
    {"41", A("creancesClients"), S, P("avancesRecues")},
    {"42", A("autresCreances"), S, P("dettesFiscalesSociales")},
    {"43", A("autresCreances"), S, P("dettesFiscalesSociales")},
    {"44", A("autresCreances"), S, P("dettesFiscalesSociales")},
    {"49", A("autresCreances"), D, nullptr},
    {"491", A("creancesClients"), D, nullptr},
    {"499", P("autresDettes"), C, nullptr},
    {"4", A("autresCreances"), S, P("autresDettes")},
    // Treasury
    {"50", A("titresPlacement"), D, nullptr},
    {"51", A("valeursEncaissement"), D, nullptr},
    {"56", P("tresoBanquesPassif"), C, nullptr},
    {"59", A("banquesCaisse"), D, nullptr},
    {"590", A("titresPlacement"), D, nullptr},
    {"5", A("banquesCaisse"), S, P("tresoBanquesPassif")},
    // Charges
    {"60", CH("achatsConsommes"), D, nullptr},
    {"604", CH("autresAchats"), D, nullptr},
    {"605", CH("autresAchats"), D, nullptr},
    {"608", CH("autresAchats"), D, nullptr},
    {"61", CH("transports"), D, nullptr},
    {"62", CH("autresAchats"), D, nullptr},
    {"63", CH("autresAchats"), D, nullptr},
    {"64", CH("impotsTaxes"), D, nullptr},
    {"65", CH("autresCharges"), D, nullptr},
    {"66", CH("chargesPersonnel"), D, nullptr},
    {"67", CH("chargesFinancieres"), D, nullptr},
    {"68", CH("dotations"), D, nullptr},
    {"69", CH("dotations"), D, nullptr},
    {"6", CH("autresCharges"), D, nullptr},
    // Products
    {"70", PR("chiffreAffaires"), C, nullptr},
    {"71", PR("productionVendue"), C, nullptr},
    {"72", PR("productionVendue"), C, nullptr},
    {"73", PR("productionVendue"), C, nullptr},
    {"75", PR("autresProduits"), C, nullptr},
    {"77", PR("produitsFinanciers"), C, nullptr},
    {"78", PR("transfertsCharges"), C, nullptr},
    {"79", PR("reprisesProvisions"), C, nullptr},
    {"7", PR("autresProduits"), C, nullptr},
    // Outside ordinary activities (HAO), participation, income tax
    {"81", CH("chargesHAO"), D, nullptr},
    {"82", PR("produitsHAO"), C, nullptr},
    {"83", CH("chargesHAO"), D, nullptr},
    {"84", PR("produitsHAO"), C, nullptr},
    {"85", CH("chargesHAO"), D, nullptr},
    {"86", PR("produitsHAO"), C, nullptr},
    {"87", CH("participation"), D, nullptr},
    {"88", PR("produitsHAO"), C, nullptr},
    {"89", CH("impotResultat"), D, nullptr},
    {"8", CH("chargesHAO"), D, nullptr},
};

// In the French table only 280, 290, 296 and 297 get contra rows. Any other 28x or 29x number
// falls to "2" and nets against immobilisationsCorporelles. Rows 607 and 6037 take those purchases
// out of the "60" row. No row starts with 8 or 9, so ruleFor returns nullptr for those accounts
// and compute skips them.
const QList<MappingRule> kFrance = {
    {"10", P("capital"), C, nullptr},
    {"104", P("reserves"), C, nullptr},
    {"105", P("reserves"), C, nullptr},
    {"106", P("reserves"), C, nullptr},
    {"107", P("reserves"), C, nullptr},
    {"11", P("reportANouveau"), C, nullptr},
    {"12", P("reportANouveau"), C, nullptr}, // a result carried forward and not yet allocated
    {"13", P("subventionsInvestissement"), C, nullptr},
    {"14", P("provisionsReglementees"), C, nullptr},
    {"15", P("provisions"), C, nullptr},
    {"16", P("emprunts"), C, nullptr},
    {"17", P("emprunts"), C, nullptr},
    {"18", P("autresDettes"), C, nullptr},
    {"1", P("reserves"), C, nullptr},
    {"20", A("immobilisationsIncorporelles"), D, nullptr},
    {"26", A("immobilisationsFinancieres"), D, nullptr},
    {"27", A("immobilisationsFinancieres"), D, nullptr},
    {"280", A("immobilisationsIncorporelles"), D, nullptr},
    {"290", A("immobilisationsIncorporelles"), D, nullptr},
    {"296", A("immobilisationsFinancieres"), D, nullptr},
    {"297", A("immobilisationsFinancieres"), D, nullptr},
    {"2", A("immobilisationsCorporelles"), D, nullptr},
    {"3", A("stocks"), D, nullptr},
    {"40", A("autresCreances"), S, P("dettesFournisseurs")},
    {"41", A("creancesClients"), S, P("autresDettes")},
    {"42", A("autresCreances"), S, P("dettesFiscalesSociales")},
    {"43", A("autresCreances"), S, P("dettesFiscalesSociales")},
    {"44", A("autresCreances"), S, P("dettesFiscalesSociales")},
    {"49", A("autresCreances"), D, nullptr},
    {"491", A("creancesClients"), D, nullptr},
    {"4", A("autresCreances"), S, P("autresDettes")},
    {"519", P("emprunts"), C, nullptr},
    {"59", A("tresorerie"), D, nullptr},
    {"5", A("tresorerie"), S, P("emprunts")},
    {"60", CH("autresAchats"), D, nullptr},
    {"607", CH("achatsMarchandises"), D, nullptr},
    {"6037", CH("achatsMarchandises"), D, nullptr},
    {"61", CH("autresAchats"), D, nullptr},
    {"62", CH("autresAchats"), D, nullptr},
    {"63", CH("impotsTaxes"), D, nullptr},
    {"64", CH("chargesPersonnel"), D, nullptr},
    {"65", CH("autresCharges"), D, nullptr},
    {"66", CH("chargesFinancieres"), D, nullptr},
    {"67", CH("chargesExceptionnelles"), D, nullptr},
    {"68", CH("dotationsAmortissements"), D, nullptr},
    {"69", CH("impotBenefices"), D, nullptr},
    {"6", CH("autresCharges"), D, nullptr},
    {"70", PR("ventesEtProductions"), C, nullptr},
    {"71", PR("ventesEtProductions"), C, nullptr},
    {"72", PR("ventesEtProductions"), C, nullptr},
    {"76", PR("produitsFinanciers"), C, nullptr},
    {"77", PR("produitsExceptionnels"), C, nullptr},
    {"78", PR("reprisesSurProvisions"), C, nullptr},
    {"79", PR("reprisesSurProvisions"), C, nullptr},
    {"7", PR("autresProduits"), C, nullptr},
    // class 8 (special accounts, off the balance sheet) and 9 (analytical) are not read
};

#undef A
#undef P
#undef PR
#undef CH
// These are the field paths of the IFRS statements. The income statement here is a single flat
// "statementOfProfitOrLoss." group, which is the prefix incomeGroup in statements.cpp returns for
// this zone.
#define AS(f) "statementOfFinancialPosition.assets." f
#define EL(f) "statementOfFinancialPosition.equityAndLiabilities." f
#define PL(f) "statementOfProfitOrLoss." f

// In the IFRS table, 274 and 275 override the deferred-tax 27 row and move those accounts back to
// investments. The 519, 52 and 59 rows take those class-5 amounts out of cashAndEquivalents. Class
// 8 reads C into otherEquity.
const QList<MappingRule> kIfrs = {
    {"10", EL("shareCapital"), C, nullptr},
    {"105", EL("otherEquity"), C, nullptr},
    {"106", EL("otherEquity"), C, nullptr},
    {"107", EL("otherEquity"), C, nullptr},
    {"108", EL("otherEquity"), C, nullptr},
    {"11", EL("retainedEarnings"), C, nullptr},
    {"12", EL("retainedEarnings"), C, nullptr},
    {"13", EL("otherNonCurrentLiabilities"), C, nullptr},
    {"14", EL("otherEquity"), C, nullptr},
    {"15", EL("otherNonCurrentLiabilities"), C, nullptr},
    {"16", EL("borrowingsLongTerm"), C, nullptr},
    {"17", EL("deferredTaxLiabilities"), C, nullptr},
    {"18", EL("otherNonCurrentLiabilities"), C, nullptr},
    {"1", EL("otherEquity"), C, nullptr},
    {"20", AS("intangibleAssets"), D, nullptr},
    {"25", AS("investments"), D, nullptr},
    {"26", AS("investments"), D, nullptr},
    {"27", AS("deferredTaxAssets"), D, nullptr},
    {"274", AS("investments"), D, nullptr},
    {"275", AS("investments"), D, nullptr},
    {"280", AS("intangibleAssets"), D, nullptr},
    {"290", AS("intangibleAssets"), D, nullptr},
    {"296", AS("investments"), D, nullptr},
    {"2", AS("ppe"), D, nullptr},
    {"3", AS("inventories"), D, nullptr},
    {"40", AS("otherCurrentAssets"), S, EL("tradeAndOtherPayables")},
    {"41", AS("tradeAndOtherReceivables"), S, EL("tradeAndOtherPayables")},
    {"49", AS("tradeAndOtherReceivables"), D, nullptr},
    {"4", AS("otherCurrentAssets"), S, EL("otherCurrentLiabilities")},
    {"50", AS("otherCurrentAssets"), D, nullptr},
    {"519", EL("otherCurrentLiabilities"), C, nullptr},
    {"52", AS("otherCurrentAssets"), S, EL("otherCurrentLiabilities")},
    {"59", AS("otherCurrentAssets"), D, nullptr},
    {"5", AS("cashAndEquivalents"), S, EL("otherCurrentLiabilities")},
    {"60", PL("costOfSales"), D, nullptr},
    {"61", PL("distributionSellingExpenses"), D, nullptr},
    {"62", PL("distributionSellingExpenses"), D, nullptr},
    {"66", PL("financeCharges"), D, nullptr},
    {"68", PL("depreciationAmortisation"), D, nullptr},
    {"69", PL("incomeTaxExpense"), D, nullptr},
    {"6", PL("administrativeExpenses"), D, nullptr},
    {"70", PL("revenue"), C, nullptr},
    {"7", PL("otherIncome"), C, nullptr},
    // other comprehensive income goes straight to equity
    {"8", EL("otherEquity"), C, nullptr},
};

#undef AS
#undef EL
#undef PL

} // namespace

// Any zone value other than Ohada and France gets the IFRS table, not only Ifrs itself, because
// the switch breaks to the final return.
const QList<MappingRule> &mappingRules(AccountingZone zone)
{
    switch (zone) {
    case AccountingZone::Ohada:
        return kOhada;
    case AccountingZone::France:
        return kFrance;
    case AccountingZone::Ifrs:
        break;
    }
    return kIfrs;
}

// Returns nullptr for an empty number or when no prefix of the table matches.
const MappingRule *ruleFor(AccountingZone zone, const QString &account)
{
    if (account.isEmpty())
        return nullptr;
    // A number starting with a non-zero digit is matched as it is. Any other number, such as one
    // starting with a letter or a 0, is matched through its class digit alone, so only a
    // single-digit row can apply to it. A class of 0 gives the key "0", which no table row
    // matches.
    const QString key = account.front().isDigit() && account.front() != u'0' ? account
                                                                            : QString::number(accountClass(account));
    const MappingRule *best = nullptr;
    qsizetype bestLength = 0;
    // This linear scan over the whole table keeps the longest matching prefix. The strict
    // comparison keeps the first row among equal lengths, and two matching prefixes of equal
    // length are the same text.
    for (const MappingRule &r : mappingRules(zone)) {
        // Prefixes are stored as Latin-1 literals. Viewing them in place lets startsWith compare
        // them against the QString key with no conversion.
        const QLatin1StringView prefix(r.prefix);
        if (prefix.size() > bestLength && key.startsWith(prefix)) {
            // For 401100 in the OHADA table, the "40" row matches with length 2. The later "4" row
            // is shorter and cannot replace it, so the result is the BySide 40 row.
            best = &r;
            bestLength = prefix.size();
        }
    }
    // The pointer refers into a namespace-scope table, so it stays valid for the life of the
    // program.
    return best;
}

} // namespace veltora::domain::statements
