/*
 * Holds the client frame's fixed navigation data, each list built once into a function-local
 * static: the six company modules with their side-menu entries, the contextual tab bars, the
 * settings tabs and the personal, cabinet and console menus. Anonymous helpers turn literal text
 * into entries and tab bars. Lookups walk these lists in order. tabBarFor and labelFor both pick
 * the longest matching path, and isActive supplies the path test that labelFor shares with menu
 * highlighting. Permissions::visibleModules filters the user's module keys through the same fixed
 * module order.
 */
#include "client/frame/nav/menus.h"

namespace veltora::frame::menus {

namespace {

// Copies a braced list of entries into a QList, so each static menu can be initialised from one
// expression.
QList<MenuEntry> entries(std::initializer_list<MenuEntry> list)
{
    return QList<MenuEntry>(list);
}

// Builds one menu entry. Label and icon are read as UTF-8 because they hold accents and emoji,
// while the ASCII path is read as Latin-1. Entries are non-exact unless asked, so they stay active
// on the pages below their path.
MenuEntry e(const char *label, const char *path, const char *icon, bool exact = false)
{
    return {QString::fromUtf8(label), QString::fromLatin1(path), QString::fromUtf8(icon), exact};
}

// The first tab points at the prefix itself and is exact, so it is lit only there. Each further
// tab targets prefix + '/' + segment and stays active below it. For example
// bar("/app/hr/planning", "Vue semaine", {{"Vue mois", "mois"}}) yields "/app/hr/planning" (exact)
// and "/app/hr/planning/mois". An empty rest leaves a single tab.
TabBar bar(const char *prefix, const char *exactLabel, std::initializer_list<std::pair<const char *, const char *>> rest)
{
    TabBar b;
    b.prefix = QString::fromLatin1(prefix);
    b.tabs.append({QString::fromUtf8(exactLabel), b.prefix, true});
    for (const auto &[label, segment] : rest)
        b.tabs.append({QString::fromUtf8(label), b.prefix + QLatin1Char('/') + QLatin1String(segment), false});
    return b;
}

} // namespace

// Built on the first call and kept for the program's life, so callers may hold the returned
// reference. Key, label and root differ per module: key "comptabilite" has root "/app/accounting".
// Path matching must therefore use root, and permission checks must use key. Each module's
// overview or dashboard entry is exact, so it does not stay lit on the module's subpages.
const QList<Module> &modules()
{
    static const QList<Module> list = {
        {QStringLiteral("gestion"), QStringLiteral("Gestion"), QStringLiteral("📄"), QStringLiteral("/app/gestion"),
         QStringLiteral("Gestion"),
         entries({e("Vue d'ensemble", "/app/gestion", "▦", true), e("Ventes", "/app/gestion/ventes", "💹"),
                  e("Achats", "/app/gestion/achats", "🛒"), e("Trésorerie", "/app/gestion/tresorerie", "💰")})},
        {QStringLiteral("comptabilite"), QStringLiteral("Comptabilité"), QStringLiteral("📊"), QStringLiteral("/app/accounting"),
         QStringLiteral("Comptabilité"),
         entries({e("Transactions", "/app/accounting/transactions", "↔️"), e("Tableau de bord", "/app/accounting", "▦", true),
                  e("Journal", "/app/accounting/journal", "📒"), e("Grand livre", "/app/accounting/grand-livre", "📗"),
                  e("Balance", "/app/accounting/balance", "⚖️"), e("Comptes", "/app/accounting/comptes", "🗂️"),
                  e("Immobilisations", "/app/accounting/immobilisations", "🏗️"), e("Emprunts", "/app/accounting/emprunts", "💰"),
                  e("Révision", "/app/accounting/revision", "🔍"), e("États financiers", "/app/accounting/etats-financiers", "📊")})},
        {QStringLiteral("rh"), QStringLiteral("RH"), QStringLiteral("👥"), QStringLiteral("/app/hr"),
         QStringLiteral("Ressources humaines"),
         entries({e("Vue d'ensemble", "/app/hr", "▦", true), e("Employés", "/app/hr/employes", "👤"),
                  e("Contrats", "/app/hr/contrats", "📜"), e("Congés", "/app/hr/conges", "🏖️"), e("Paie", "/app/hr/paie", "💶"),
                  e("Planning", "/app/hr/planning", "📅"), e("Entretiens", "/app/hr/entretiens", "🗣️")})},
        {QStringLiteral("juridique"), QStringLiteral("Juridique"), QStringLiteral("⚖️"), QStringLiteral("/app/legal"),
         QStringLiteral("Juridique"),
         entries({e("Vue d'ensemble", "/app/legal", "▦", true), e("Contrats", "/app/legal/contrats", "📜"),
                  e("RGPD", "/app/legal/rgpd", "🔒"), e("Conformité", "/app/legal/conformite", "✓"),
                  e("Documents", "/app/legal/documents", "📁")})},
        {QStringLiteral("esg"), QStringLiteral("ESG"), QStringLiteral("🌿"), QStringLiteral("/app/esg"), QStringLiteral("ESG & CSRD"),
         entries({e("Vue d'ensemble", "/app/esg", "🌿", true), e("Environnemental", "/app/esg/environnement", "🌱"),
                  e("Social", "/app/esg/social", "🤝"), e("Gouvernance", "/app/esg/gouvernance", "🏛️"),
                  e("Saisie données", "/app/esg/scope", "✏️"), e("Benchmark", "/app/esg/benchmark", "📊"),
                  e("Plan d'action", "/app/esg/actions", "🎯"), e("Risques", "/app/esg/risques", "⚠️"),
                  e("Rapport CSRD", "/app/esg/rapport", "📋")})},
        {QStringLiteral("fiscalite"), QStringLiteral("Fiscalité"), QStringLiteral("🏛️"), QStringLiteral("/app/fiscal"),
         QStringLiteral("Fiscalité"),
         entries({e("Tableau de bord", "/app/fiscal", "▦", true), e("TVA", "/app/fiscal/tva", "🧾"), e("DSF", "/app/fiscal/dsf", "📋"),
                  e("IS", "/app/fiscal/is", "🏦"), e("Patente", "/app/fiscal/patente", "📜"),
                  e("Retenues à la source", "/app/fiscal/ras", "✂️"), e("CNPS", "/app/fiscal/cnps", "👷"),
                  e("Calendrier fiscal", "/app/fiscal/calendrier", "📅"), e("Liasse fiscale", "/app/fiscal/liasse", "🗂️")})},
    };
    return list;
}

// Walks modules() rather than userModules, so the result keeps the fixed order and each module
// appears at most once. Unknown or duplicate keys in userModules are ignored, and an empty list
// gives an empty result.
QList<Module> visibleModules(const QStringList &userModules)
{
    QList<Module> out;
    for (const Module &m : modules()) {
        if (userModules.contains(m.key))
            out.append(m);
    }
    return out;
}

// Linear search returning a copy of the module; nullopt when no module has that key.
std::optional<Module> moduleByKey(const QString &key)
{
    for (const Module &m : modules()) {
        if (m.key == key)
            return m;
    }
    return std::nullopt;
}

const QList<TabBar> &tabBars()
{
    static const QList<TabBar> list = {
        bar("/app/gestion/tresorerie", "Tableau de bord",
            {{"Comptes bancaires", "banques"}, {"Caisses", "caisses"}, {"Mobile Money", "mobile-money"}, {"Prévisions", "previsions"}}),
        bar("/app/gestion/ventes", "Commandes clients",
            {{"Factures ventes", "factures"}, {"Ventes récurrentes", "recurrentes"}, {"Articles", "articles"}, {"Stock", "stock"},
             {"Clients", "clients"}, {"Bons de livraison", "livraisons"}, {"Retours clients", "retours"}}),
        bar("/app/gestion/achats", "Bons de commande",
            {{"Factures achats", "factures"}, {"Articles", "articles"}, {"Stock", "stock"}, {"Bons de réception", "receptions"},
             {"Fournisseurs", "fournisseurs"}}),
        bar("/app/accounting/journal", "Saisie",
            {{"À lettrer", "lettrage"}, {"Extournes", "extournes"}, {"Régularisations", "regularisations"}}),
        bar("/app/accounting/immobilisations", "Vue d'ensemble",
            {{"Registre", "registre"}, {"Amortissements", "amortissements"}, {"Cessions", "cessions"}}),
        bar("/app/hr/employes", "Liste", {{"Organigramme", "organigramme"}}),
        bar("/app/hr/conges", "En cours", {{"Calendrier", "calendrier"}, {"Historique", "historique"}}),
        bar("/app/hr/paie", "Lot mensuel",
            {{"Bulletin individuel", "bulletin"}, {"Virements", "virements"}, {"Déclarations sociales", "declarations"}}),
        bar("/app/hr/planning", "Vue semaine", {{"Vue mois", "mois"}}),
        bar("/app/hr/entretiens", "Entretiens annuels", {}),
        bar("/app/legal/contrats", "Actifs", {{"Expirés", "expires"}, {"Modèles", "modeles"}}),
        bar("/app/legal/rgpd", "Registre", {{"Consentements", "consentements"}, {"Demandes", "demandes"}}),
        bar("/app/esg/environnement", "Émissions CO₂", {{"Énergie", "energie"}, {"Déchets", "dechets"}}),
        bar("/app/esg/social", "Indicateurs", {{"Diversité", "diversite"}, {"Formation", "formation"}}),
        bar("/app/esg/rapport", "Aperçu", {{"Indicateurs CSRD", "csrd"}, {"Génération CSRD", "generation"}, {"DPEF", "dpef"}}),
        bar("/app/fiscal/tva", "Déclaration", {{"Historique", "historique"}}),
        bar("/app/fiscal/dsf", "DSF courante", {{"Historique", "historique"}}),
        bar("/app/fiscal/is", "Calcul IS", {{"Acomptes", "acomptes"}, {"Historique", "historique"}}),
        bar("/app/fiscal/liasse", "Liasse fiscale", {{"Tableaux annexes", "annexes"}}),
    };
    return list;
}

// A prefix matches only on a segment boundary: "/app/gestion/ventes/factures" matches
// "/app/gestion/ventes", but "/app/gestion/ventesX" does not. The longest matching prefix wins.
// Because the length comparison is strict, the earlier bar wins on equal length. The pointer into
// the static list stays valid, and the chosen bar is copied out.
std::optional<TabBar> tabBarFor(const QString &path)
{
    const TabBar *best = nullptr;
    for (const TabBar &b : tabBars()) {
        const bool matches = path == b.prefix || path.startsWith(b.prefix + QLatin1Char('/'));
        if (matches && (!best || b.prefix.size() > best->prefix.size()))
            best = &b;
    }
    if (!best)
        return std::nullopt;
    return *best;
}

// Every settings tab is non-exact, so each stays active on pages beneath its target.
const QList<Tab> &settingsTabs()
{
    static const QList<Tab> list = {
        {QStringLiteral("Entreprise"), QStringLiteral("/app/settings/entreprise"), false},
        {QStringLiteral("Factures de ventes"), QStringLiteral("/app/settings/factures-ventes"), false},
        {QStringLiteral("Comptabilité"), QStringLiteral("/app/settings/comptabilite"), false},
        {QStringLiteral("Utilisateurs"), QStringLiteral("/app/settings/utilisateurs"), false},
        {QStringLiteral("Agences"), QStringLiteral("/app/settings/agences"), false},
        {QStringLiteral("Rôles & Accès"), QStringLiteral("/app/settings/roles"), false},
        {QStringLiteral("Sécurité"), QStringLiteral("/app/settings/securite"), false},
        {QStringLiteral("Localisation"), QStringLiteral("/app/settings/localisation"), false},
        {QStringLiteral("Fiscalité"), QStringLiteral("/app/settings/fiscalite"), false},
        {QStringLiteral("Connexion serveur"), QStringLiteral("/app/settings/serveur"), false},
    };
    return list;
}

const QList<MenuEntry> &personalMenu()
{
    static const QList<MenuEntry> list = entries({e("Tableau de bord", "/personal/dashboard", "▦", true),
                                                  e("Dépenses", "/personal/expenses", "💸"), e("Revenus", "/personal/income", "📈"),
                                                  e("Épargne", "/personal/savings", "🐷")});
    return list;
}

const QList<MenuEntry> &cabinetMenu()
{
    static const QList<MenuEntry> list = entries({e("Tableau de bord", "/cabinet/dashboard", "▦", true),
                                                  e("Portefeuille clients", "/cabinet/clients", "💼"),
                                                  e("Accès & mandats", "/cabinet/access", "🔑")});
    return list;
}

const QList<MenuEntry> &consoleMenu()
{
    // The dashboard entry "/admin" is exact because every other console path lies below it. If it
    // were non-exact, it would stay active on all of them.
    static const QList<MenuEntry> list = entries({e("Tableau de bord", "/admin", "📊", true), e("À valider", "/admin/users/pending", "⏳"),
                                                  e("Utilisateurs", "/admin/users", "👥"), e("Santé système", "/admin/health", "🔧"),
                                                  e("Sécurité", "/admin/security", "🔒")});
    return list;
}

// Tests every item path with the non-exact form of isActive, whatever the item's own flag, and
// keeps the label of the longest active path. Ties keep the first one seen, so module roots
// outrank their overview entries and menu entries outrank tabs with the same target. For
// "/app/gestion/ventes/xyz" this gives "Ventes". For "/app/gestion/ventes/factures" the longer tab
// "Factures ventes" wins. For "/app/accounting" the root label "Comptabilité" beats "Tableau de
// bord".
QString labelFor(const QString &path)
{
    // No listed item path equals "/app", so the company home gets its label here.
    if (path == QLatin1String("/app"))
        return QStringLiteral("Accueil");
    QString best;
    // Starts below any real length so the first active item is always taken; best stays empty when
    // nothing matches.
    int bestLength = -1;
    const auto consider = [&](const QString &itemPath, const QString &label) {
        if (int(itemPath.size()) > bestLength && isActive(itemPath, false, path)) {
            best = label;
            bestLength = int(itemPath.size());
        }
    };
    for (const Module &module : modules()) {
        consider(module.root, module.label);
        for (const MenuEntry &entry : module.entries)
            consider(entry.path, entry.label);
    }
    for (const TabBar &bar : tabBars()) {
        for (const Tab &tab : bar.tabs)
            consider(tab.target, tab.label);
    }
    // "/app/settings" has no menu entry, so it is considered here both to name itself and to label
    // any unlisted page beneath it.
    consider(QStringLiteral("/app/settings"), QStringLiteral("Paramètres"));
    for (const Tab &tab : settingsTabs())
        consider(tab.target, tab.label);
    for (const QList<MenuEntry> *menu : {&personalMenu(), &cabinetMenu(), &consoleMenu()}) {
        for (const MenuEntry &entry : *menu)
            consider(entry.path, entry.label);
    }
    return best;
}

// Non-exact matching needs a '/' right after itemPath, so "/app/hr" is active on "/app/hr/paie"
// but not on "/app/hrx". Exact items match only on equality.
bool isActive(const QString &itemPath, bool exact, const QString &currentPath)
{
    if (exact)
        return currentPath == itemPath;
    return currentPath == itemPath || currentPath.startsWith(itemPath + QLatin1Char('/'));
}

// A bare prefix test on the root, without the '/' boundary that isActive requires.
bool moduleActive(const Module &module, const QString &currentPath)
{
    return currentPath.startsWith(module.root);
}

} // namespace veltora::frame::menus

namespace veltora::frame {

// Returns keys rather than modules, ordered as in menus::modules(). Keys the user holds that name
// no module are dropped.
QStringList Permissions::visibleModules() const
{
    QStringList out;
    for (const Module &m : menus::modules()) {
        if (modules.contains(m.key))
            out.append(m.key);
    }
    return out;
}

} // namespace veltora::frame
