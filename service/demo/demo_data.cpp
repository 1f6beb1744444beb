/*
 * Holds the demo company's fixed records as function-local static tables, each built on its first
 * call and returned by reference on every later call. Records point at one another by position in
 * another list rather than by key: articles name a supplier, sale lines an article, employees a
 * manager, leaves an employee and monthly costs a place. Inserting, removing or reordering an
 * entry therefore shifts every reference that follows it. Places point at agencies by agency code
 * instead. Dates are month-day strings with no year.
 */
#include "service/demo/demo_data.h"

namespace veltora::service::demo {

// A single record built once and shared by reference, so callers must copy any field they want to
// change.
const Identity &identity()
{
    // The fields follow the struct's declaration order, from email through niu, with the share
    // capital last. The capital here is 20,000,000.
    static const Identity id{QStringLiteral("demo@demo-equipements.test"),
                             QStringLiteral("Démo Équipements SARL"),
                             QStringLiteral("Compte"),
                             QStringLiteral("Démo"),
                             QStringLiteral("CM"),
                             QStringLiteral("SARL"),
                             QStringLiteral("Rue des Palmiers, Akwa"),
                             QStringLiteral("Douala"),
                             QStringLiteral("+237 233 40 00 00"),
                             QStringLiteral("M012300004567D"),
                             20'000'000};
    return id;
}

// Seven clients: six with type "entreprise" and one with "particulier". The category field is left
// empty for clients.
const QList<Party> &clients()
{
    // Each client has its own ledger account in steps of 100, from 411100 to 411700. Keep them
    // distinct when adding a client.
    static const QList<Party> list{
        {QStringLiteral("Brasserie du Littoral SA"), QStringLiteral("entreprise"), QStringLiteral("achats@brasserie-littoral.test"),
         QStringLiteral("+237 233 42 10 10"), QStringLiteral("Zone industrielle de Bassa, Douala"), QStringLiteral("411100"), {}},
        {QStringLiteral("Clinique de la Cité"), QStringLiteral("entreprise"), QStringLiteral("direction@clinique-cite.test"),
         QStringLiteral("+237 233 43 22 05"), QStringLiteral("Boulevard de la Liberté, Douala"), QStringLiteral("411200"), {}},
        {QStringLiteral("Hôtel Les Flamboyants"), QStringLiteral("entreprise"), QStringLiteral("technique@flamboyants.test"),
         QStringLiteral("+237 222 21 30 30"), QStringLiteral("Avenue Kennedy, Yaoundé"), QStringLiteral("411300"), {}},
        {QStringLiteral("Plantations du Moungo SARL"), QStringLiteral("entreprise"), QStringLiteral("compta@plantations-moungo.test"),
         QStringLiteral("+237 699 12 34 56"), QStringLiteral("Route de Njombé, Penja"), QStringLiteral("411400"), {}},
        {QStringLiteral("Collège Bilingue Horizon"), QStringLiteral("entreprise"), QStringLiteral("econome@college-horizon.test"),
         QStringLiteral("+237 677 45 67 89"), QStringLiteral("Quartier Bastos, Yaoundé"), QStringLiteral("411500"), {}},
        {QStringLiteral("Télécom Services Centre"), QStringLiteral("entreprise"), QStringLiteral("logistique@tsc.test"),
         QStringLiteral("+237 222 23 45 00"), QStringLiteral("Rue Nachtigal, Yaoundé"), QStringLiteral("411600"), {}},
        {QStringLiteral("Martin Ekambi"), QStringLiteral("particulier"), QStringLiteral("m.ekambi@courriel.test"),
         QStringLiteral("+237 690 11 22 33"), QStringLiteral("Bonapriso, Douala"), QStringLiteral("411700"), {}},
    };
    return list;
}

// Nine suppliers, the mirror of clients(): the type field is empty and the category is filled.
// Ledger accounts run from 401100 to 401900 in steps of 100.
const QList<Party> &suppliers()
{
    // Positions matter here. articles() refers to suppliers 0 to 5 by index, so reordering these
    // entries reassigns which supplier stocks which article. Suppliers 6 to 8 are named by no
    // article.
    static const QList<Party> list{
        {QStringLiteral("Groupes Électrogènes d'Afrique Centrale"), {}, QStringLiteral("ventes@geac.test"), QStringLiteral("+237 233 50 10 00"),
         QStringLiteral("Bonabéri, Douala"), QStringLiteral("401100"), QStringLiteral("Équipement")},
        {QStringLiteral("Soleil Import Distribution"), {}, QStringLiteral("commandes@soleil-import.test"), QStringLiteral("+237 233 51 20 00"),
         QStringLiteral("Akwa Nord, Douala"), QStringLiteral("401200"), QStringLiteral("Équipement")},
        {QStringLiteral("Lubrifiants du Wouri"), {}, QStringLiteral("contact@lubwouri.test"), QStringLiteral("+237 233 52 30 00"),
         QStringLiteral("Port de Douala"), QStringLiteral("401300"), QStringLiteral("Matières premières")},
        {QStringLiteral("Câblerie Centrale"), {}, QStringLiteral("ventes@cablerie-centrale.test"), QStringLiteral("+237 222 20 40 00"),
         QStringLiteral("Zone industrielle, Yaoundé"), QStringLiteral("401400"), QStringLiteral("Matières premières")},
        {QStringLiteral("Pièces Moteurs Akwa"), {}, QStringLiteral("pieces@pm-akwa.test"), QStringLiteral("+237 699 40 50 60"),
         QStringLiteral("Rue Joss, Douala"), QStringLiteral("401500"), QStringLiteral("Matières premières")},
        {QStringLiteral("Froid et Climat Équipements"), {}, QStringLiteral("pro@froid-climat.test"), QStringLiteral("+237 233 55 60 70"),
         QStringLiteral("Bali, Douala"), QStringLiteral("401600"), QStringLiteral("Équipement")},
        {QStringLiteral("Transit Rapide du Littoral"), {}, QStringLiteral("operations@transit-rapide.test"), QStringLiteral("+237 233 56 70 80"),
         QStringLiteral("Port de Douala"), QStringLiteral("401700"), QStringLiteral("Logistique")},
        {QStringLiteral("Bureau Pratique Informatique"), {}, QStringLiteral("ventes@bpi.test"), QStringLiteral("+237 677 80 90 10"),
         QStringLiteral("Carrefour Warda, Yaoundé"), QStringLiteral("401800"), QStringLiteral("Informatique")},
        {QStringLiteral("Cabinet Conseil Sanaga"), {}, QStringLiteral("cabinet@conseil-sanaga.test"), QStringLiteral("+237 222 22 33 44"),
         QStringLiteral("Elig-Essono, Yaoundé"), QStringLiteral("401900"), QStringLiteral("Services")},
    };
    return list;
}

// Twelve articles, addressed by position from salePatterns() (indexes 0 to 11). Each gives
// purchase price, sale price, minimum stock and supplier index, in that order. For example, GE-20
// is bought at 4,200,000 and sold at 6,100,000, a gross margin of 1,900,000 per unit, and its
// minimum stock is 1.
const QList<Article> &articles()
{
    // The two services, SRV-INST and SRV-DEP, have a purchase price of 0, a minimum stock of 0 and
    // supplier -1, so no supplier lookup applies to them. Every other supplier index lies between
    // 0 and 5, within the nine suppliers.
    static const QList<Article> list{
        {QStringLiteral("GE-20"), QStringLiteral("Groupe électrogène 20 kVA"), QStringLiteral("Équipement"), QStringLiteral("pièce"), 4'200'000, 6'100'000, 1, 0},
        {QStringLiteral("GE-60"), QStringLiteral("Groupe électrogène 60 kVA"), QStringLiteral("Équipement"), QStringLiteral("pièce"), 9'800'000, 14'200'000, 0, 0},
        {QStringLiteral("OND-10"), QStringLiteral("Onduleur 10 kVA"), QStringLiteral("Équipement"), QStringLiteral("pièce"), 1'150'000, 1'690'000, 1, 1},
        {QStringLiteral("BAT-200"), QStringLiteral("Batterie solaire 200 Ah"), QStringLiteral("Produit fini"), QStringLiteral("pièce"), 186'000, 265'000, 8, 1},
        {QStringLiteral("PAN-450"), QStringLiteral("Panneau solaire 450 W"), QStringLiteral("Produit fini"), QStringLiteral("pièce"), 98'000, 149'000, 10, 1},
        {QStringLiteral("CLIM-2"), QStringLiteral("Climatiseur split 2 CV"), QStringLiteral("Équipement"), QStringLiteral("pièce"), 310'000, 455'000, 2, 5},
        {QStringLiteral("FIL-HU"), QStringLiteral("Filtre à huile moteur"), QStringLiteral("Pièces détachées"), QStringLiteral("pièce"), 6'400, 12'000, 20, 4},
        {QStringLiteral("COU-ALT"), QStringLiteral("Courroie d'alternateur"), QStringLiteral("Pièces détachées"), QStringLiteral("pièce"), 9'200, 16'500, 10, 4},
        {QStringLiteral("HUI-20"), QStringLiteral("Huile moteur 15W40, bidon de 20 L"), QStringLiteral("Consommable"), QStringLiteral("bidon"), 38'000, 56'000, 8, 2},
        {QStringLiteral("CAB-16"), QStringLiteral("Câble électrique 16 mm², rouleau de 100 m"), QStringLiteral("Matière première"), QStringLiteral("rouleau"), 146'000, 215'000, 2, 3},
        {QStringLiteral("SRV-INST"), QStringLiteral("Installation et mise en service"), QStringLiteral("Service"), QStringLiteral("forfait"), 0, 350'000, 0, -1},
        {QStringLiteral("SRV-DEP"), QStringLiteral("Dépannage sur site"), QStringLiteral("Service"), QStringLiteral("intervention"), 0, 95'000, 0, -1},
    };
    return list;
}

// Returns a new list on each call, not a shared static. Its one entry is the category used by
// FIL-HU and COU-ALT in articles().
QStringList extraCategories()
{
    return {QStringLiteral("Pièces détachées")};
}

// Eight patterns. The first number of each is the day of the month, and the pairs are an article
// index and a quantity. All days are 28 or less, so each falls in every month, February included.
// At list sale prices the first pattern, one GE-20 and one SRV-INST, comes to 6,100,000 + 350,000
// = 6,450,000.
const QList<SalePattern> &salePatterns()
{
    // Article indexes as in articles().
    static const QList<SalePattern> list{
        {6, {{0, 1}, {10, 1}}},                    // a 20 kVA set installed
        {9, {{3, 8}, {4, 12}, {9, 1}}},           // a solar kit
        {12, {{8, 10}, {6, 24}, {7, 6}, {11, 1}}}, // workshop supplies and a call-out
        {15, {{5, 3}, {2, 1}, {10, 1}}},           // air conditioning and an inverter
        {19, {{0, 1}, {10, 1}, {8, 4}}},           // another set, with its oil
        {22, {{3, 6}, {4, 10}, {2, 1}}},           // a solar kit with its inverter
        {25, {{5, 2}, {9, 2}, {11, 1}}},           // air conditioning and cabling
        {28, {{8, 6}, {6, 12}, {7, 4}}},           // workshop supplies
    };
    // Every article index used here lies between 0 and 11. Removing an article from articles() can
    // leave a pattern pointing past the end of that list.
    return list;
}

// Eight employees. Start and end are month-day strings. The two integers after them are how many
// years before the current one the start and end fall. The first entry starts on 01-15 seven years
// back and has no end date.
const QList<Employee> &employees()
{
    // The last field is the manager's index in this same list. The first entry has -1 and is the
    // root, and every other entry points at an earlier one (0, 1 or 2), so the hierarchy has no
    // cycles as long as that order is kept.
    static const QList<Employee> list{
        {QStringLiteral("Serge"), QStringLiteral("Atangana"), QStringLiteral("Directeur Général"), QStringLiteral("Direction"),
         QStringLiteral("FULL_TIME"), QStringLiteral("01-15"), {}, 7, 0, 2'500'000, -1},
        {QStringLiteral("Clarisse"), QStringLiteral("Ngo Bassa"), QStringLiteral("Directrice Commerciale"), QStringLiteral("Commercial"),
         QStringLiteral("FULL_TIME"), QStringLiteral("03-01"), {}, 4, 0, 1'200'000, 0},
        {QStringLiteral("Félix"), QStringLiteral("Tchamba"), QStringLiteral("Directeur Administratif et Financier"), QStringLiteral("Finance"),
         QStringLiteral("FULL_TIME"), QStringLiteral("06-15"), {}, 6, 0, 1'350'000, 0},
        {QStringLiteral("Aïcha"), QStringLiteral("Bouba"), QStringLiteral("Assistante Commerciale"), QStringLiteral("Commercial"),
         QStringLiteral("FULL_TIME"), QStringLiteral("01-10"), {}, 3, 0, 450'000, 1},
        {QStringLiteral("Patrick"), QStringLiteral("Fomekong"), QStringLiteral("Développeur Web"), QStringLiteral("Informatique"),
         QStringLiteral("CONTRACT"), QStringLiteral("01-01"), QStringLiteral("12-31"), 2, 0, 680'000, 0},
        {QStringLiteral("Nadège"), QStringLiteral("Eyenga"), QStringLiteral("Stagiaire RH"), QStringLiteral("Administration"),
         QStringLiteral("INTERN"), QStringLiteral("01-15"), QStringLiteral("07-15"), 0, 0, 120'000, 2},
        {QStringLiteral("Hervé"), QStringLiteral("Nana"), QStringLiteral("Comptable Senior"), QStringLiteral("Finance"),
         QStringLiteral("FULL_TIME"), QStringLiteral("09-01"), {}, 5, 0, 780'000, 2},
        {QStringLiteral("Brigitte"), QStringLiteral("Essomba"), QStringLiteral("Assistante Administrative"), QStringLiteral("Administration"),
         QStringLiteral("PART_TIME"), QStringLiteral("06-01"), {}, 3, 0, 300'000, 2},
    };
    return list;
}

// Each leave names an employee by index in employees() and is dated in the current year. The day
// count is stored as given and is not derived from the two dates: for example, 06-02 to 06-13
// spans twelve calendar days but records 10.
const QList<Leave> &leaves()
{
    // The statuses cover PENDING, APPROVED, REJECTED and CANCELLED. Two entries leave the reason
    // empty.
    static const QList<Leave> list{
        {1, QStringLiteral("CP"), QStringLiteral("05-12"), QStringLiteral("05-16"), 5, QStringLiteral("PENDING"), QStringLiteral("Vacances familiales")},
        {6, QStringLiteral("SICK"), QStringLiteral("04-28"), QStringLiteral("04-30"), 3, QStringLiteral("APPROVED"), QStringLiteral("Grippe")},
        {0, QStringLiteral("CP"), QStringLiteral("06-02"), QStringLiteral("06-13"), 10, QStringLiteral("APPROVED"), QStringLiteral("Congé annuel")},
        {7, QStringLiteral("MATERNITY"), QStringLiteral("03-01"), QStringLiteral("05-31"), 63, QStringLiteral("APPROVED"), QStringLiteral("Congé maternité")},
        {4, QStringLiteral("UNPAID"), QStringLiteral("04-07"), QStringLiteral("04-11"), 5, QStringLiteral("REJECTED"), QStringLiteral("Raisons personnelles")},
        {3, QStringLiteral("CP"), QStringLiteral("05-19"), QStringLiteral("05-23"), 5, QStringLiteral("PENDING"), QStringLiteral("Mariage")},
        {2, QStringLiteral("RTT"), QStringLiteral("03-17"), QStringLiteral("03-21"), 5, QStringLiteral("APPROVED"), {}},
        {5, QStringLiteral("SICK"), QStringLiteral("02-10"), QStringLiteral("02-12"), 3, QStringLiteral("CANCELLED"), {}},
    };
    return list;
}

// Four agencies. Only the first has siege set to true. Their codes are what places() uses to
// attach a cash box to an agency.
const QList<Agency> &agencies()
{
    static const QList<Agency> list{
        {QStringLiteral("SIEGE"), QStringLiteral("Siège"), QStringLiteral("Douala"), true},
        {QStringLiteral("DLA-AKWA"), QStringLiteral("Agence Douala — Akwa"), QStringLiteral("Douala"), false},
        {QStringLiteral("YDE-CENTRE"), QStringLiteral("Succursale Yaoundé — Centre"), QStringLiteral("Yaoundé"), false},
        {QStringLiteral("BAFOUSSAM"), QStringLiteral("Bureau Bafoussam"), QStringLiteral("Bafoussam"), false},
    };
    return list;
}

// Ten places, grouped by type, and each type fills its own fields. Indexes 0 to 2 are bank
// accounts using banque, intitule and numero. Indexes 3 to 6 are cash boxes using nom. Indexes 7
// to 9 are mobile-money accounts using numero and operateur.
const QList<Place> &places()
{
    // The agence field is empty for the head office. Otherwise it must match a code in agencies():
    // DLA-AKWA and YDE-CENTRE here.
    static const QList<Place> list{
        {QStringLiteral("banque"), QStringLiteral("BICEC"), QStringLiteral("Compte courant principal"), QStringLiteral("10001 00600 01234567801 42"), {}, {}, {}},
        {QStringLiteral("banque"), QStringLiteral("Afriland First Bank"), QStringLiteral("Compte fournisseurs"), QStringLiteral("10005 00001 07654321001 17"), {}, {}, {}},
        {QStringLiteral("banque"), QStringLiteral("Société Générale Cameroun"), QStringLiteral("Compte épargne"), QStringLiteral("10003 00100 05550001234 88"), {}, {}, {}},
        {QStringLiteral("caisse"), {}, {}, {}, QStringLiteral("Caisse principale"), {}, {}},
        {QStringLiteral("caisse"), {}, {}, {}, QStringLiteral("Caisse boutique"), {}, {}},
        {QStringLiteral("caisse"), {}, {}, {}, QStringLiteral("Caisse Akwa"), {}, QStringLiteral("DLA-AKWA")},
        {QStringLiteral("caisse"), {}, {}, {}, QStringLiteral("Caisse Yaoundé"), {}, QStringLiteral("YDE-CENTRE")},
        {QStringLiteral("mobile-money"), {}, {}, QStringLiteral("+237 670 00 11 22"), {}, QStringLiteral("MTN Mobile Money"), {}},
        {QStringLiteral("mobile-money"), {}, {}, QStringLiteral("+237 690 00 33 44"), {}, QStringLiteral("Orange Money"), {}},
        {QStringLiteral("mobile-money"), {}, {}, QStringLiteral("+237 650 00 55 66"), {}, QStringLiteral("Wave"), {}},
    };
    return list;
}

// Seven costs, each naming a place index, a day of the month, an account and an amount. All days
// are 25 or less, so each cost falls in every month. The monthly total is 1,405,500, or 16,866,000
// over twelve months.
const QList<MonthlyCost> &monthlyCosts()
{
    // Place 0, the first bank account, carries the two largest costs: 850,000 on day 5 and 265,000
    // on day 20. Places 3 to 7 pay the smaller ones.
    static const QList<MonthlyCost> list{
        {0, 5, QStringLiteral("Loyer du magasin d'Akwa"), QStringLiteral("6222"), QStringLiteral("Locations de bâtiments"), 850'000},
        {0, 20, QStringLiteral("Facture d'électricité"), QStringLiteral("6052"), QStringLiteral("Fournitures non stockables – Électricité"), 265'000},
        {3, 9, QStringLiteral("Carburant des véhicules de service"), QStringLiteral("6042"), QStringLiteral("Matières combustibles"), 120'000},
        {4, 14, QStringLiteral("Fournitures de bureau"), QStringLiteral("6055"), QStringLiteral("Fournitures de bureau non stockables"), 38'500},
        {5, 21, QStringLiteral("Frais de transport local"), QStringLiteral("6181"), QStringLiteral("Voyages et déplacements"), 27'000},
        {6, 16, QStringLiteral("Entretien des locaux"), QStringLiteral("6243"), QStringLiteral("Entretien et réparations des biens immobiliers"), 45'000},
        {7, 25, QStringLiteral("Forfait téléphone et internet"), QStringLiteral("6281"), QStringLiteral("Frais de téléphone"), 60'000},
    };
    return list;
}

} // namespace veltora::service::demo
