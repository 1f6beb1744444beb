/*
 * Builds the client's single route table and matches request paths against it. The table is an
 * ordered list of path patterns, each of which either names a view or redirects to another path.
 * The constructor fills the list through a Builder in a fixed order: public, personal, company,
 * cabinet, then console. match returns the first pattern that fits, so table order settles any
 * overlap. Paths are normalised before matching, ':'-prefixed pattern segments capture
 * percent-decoded parameters, and the query string is parsed alongside.
 */
#include "client/frame/nav/route_table.h"

#include <QStringList>
#include <QUrl>

namespace veltora::frame {

namespace {

// Appends to the list it refers to. A view route carries a view name and no target, a redirect
// carries a target and no view name, and both record the area the path belongs to.
struct Builder
{
    QList<RouteDef> &out;
    void view(const QString &path, const char *view, Area area) { out.append({path, QString::fromLatin1(view), area, {}}); }
    void redirect(const QString &path, const QString &target, Area area) { out.append({path, {}, area, target}); }
};

// The bare root "/" redirects to login. "/pay/:token" and "/sign/:token" capture their second
// segment as the parameter "token".
void addPublic(Builder &b)
{
    b.redirect(QStringLiteral("/"), QStringLiteral("/auth/login"), Area::Public);
    b.view(QStringLiteral("/auth/login"), "LoginPage", Area::Public);
    b.view(QStringLiteral("/auth/register"), "AccountTypePage", Area::Public);
    b.view(QStringLiteral("/auth/register/form"), "Register", Area::Public);
    b.view(QStringLiteral("/auth/verify-email"), "VerifyEmailPage", Area::Public);
    b.view(QStringLiteral("/auth/forgot-password"), "ForgotPasswordPage", Area::Public);
    b.view(QStringLiteral("/auth/reset-password"), "ResetPasswordPage", Area::Public);
    b.view(QStringLiteral("/invitation/cabinet"), "CabinetInvitationPage", Area::Public);
    b.view(QStringLiteral("/pay/:token"), "PaymentPage", Area::Public);
    b.view(QStringLiteral("/sign/:token"), "SignPage", Area::Public);
}

void addPersonal(Builder &b)
{
    const Area a = Area::Personal;
    // The area root has no view of its own and forwards to the dashboard.
    b.redirect(QStringLiteral("/personal"), QStringLiteral("/personal/dashboard"), a);
    b.view(QStringLiteral("/personal/dashboard"), "PersonalDashboard", a);
    b.view(QStringLiteral("/personal/expenses"), "PersonalExpenses", a);
    b.view(QStringLiteral("/personal/income"), "PersonalIncome", a);
    b.view(QStringLiteral("/personal/savings"), "PersonalSavings", a);
}

void addCompany(Builder &b)
{
    const Area a = Area::Company;
    // Prefixes each sub-path with "/app/"; the empty sub-path gives "/app" itself, the company
    // home.
    auto v = [&](const char *sub, const char *view) {
        const QString s = QString::fromLatin1(sub);
        b.view(s.isEmpty() ? QStringLiteral("/app") : QStringLiteral("/app/") + s, view, a);
    };
    v("", "AppDashboard");
    v("cahier-charges", "CahierChargesPage");
    v("analyse-concurrentielle", "AnalyseConcurrentiellePage");
    v("cahier-charges-v2", "CahierChargesV2Page");
    v("investor-deck", "InvestorDeckPage");

    v("gestion", "GestionOverviewPage");
    v("gestion/ventes", "VentesPage");
    v("gestion/ventes/factures", "FacturesVentesPage");
    v("gestion/ventes/recurrentes", "VentesRecurrentesPage");
    // ArticlesPage and StockPage serve both the sales and the purchase paths, so one view is
    // reached from either tab bar.
    v("gestion/ventes/articles", "ArticlesPage");
    v("gestion/ventes/clients", "ClientsPage");
    v("gestion/ventes/livraisons", "BonsLivraisonPage");
    v("gestion/ventes/retours", "RetoursClientsPage");
    v("gestion/ventes/stock", "StockPage");
    v("gestion/achats", "AchatsPage");
    v("gestion/achats/factures", "FacturesAchatsPage");
    v("gestion/achats/articles", "ArticlesPage");
    v("gestion/achats/receptions", "BonsReceptionPage");
    v("gestion/achats/fournisseurs", "FournisseursPage");
    v("gestion/achats/stock", "StockPage");
    v("gestion/tresorerie", "TresoreriePage");
    v("gestion/tresorerie/banques", "BanquesPage");
    v("gestion/tresorerie/caisses", "CaissesPage");
    v("gestion/tresorerie/mobile-money", "MobileMoneyPage");
    v("gestion/tresorerie/previsions", "PrevisionsPage");

    v("accounting", "AccountingDashboard");
    v("accounting/transactions", "TransactionsPage");
    v("accounting/bilan", "BilanPage");
    v("accounting/resultat", "ResultatPage");
    v("accounting/journal", "JournalPage");
    v("accounting/journal/lettrage", "JournalLettragehPage");
    v("accounting/journal/extournes", "JournalExtournesPage");
    v("accounting/journal/regularisations", "JournalRegularisationsPage");
    v("accounting/grand-livre", "GrandLivrePage");
    v("accounting/emprunts", "EmpruntsPage");
    v("accounting/balance", "BalancePage");
    v("accounting/comptes", "ComptesPage");
    v("accounting/etats-financiers", "EtatsFinanciersPage");
    v("accounting/revision", "RevisionPage");
    v("accounting/immobilisations", "ImmobilisationsPage");
    v("accounting/immobilisations/registre", "ImmobilisationsRegistrePage");
    v("accounting/immobilisations/amortissements", "ImmobilisationsAmortPage");
    v("accounting/immobilisations/cessions", "ImmobilisationsCessionsPage");

    v("hr", "HRDashboard");
    v("hr/employes", "EmployesPage");
    v("hr/employes/organigramme", "OrganigrammeHRPage");
    v("hr/contrats", "ContratsHRPage");
    v("hr/conges", "LeavesPage");
    v("hr/conges/calendrier", "CalendrierCongesPage");
    v("hr/conges/historique", "HistoriqueCongesPage");
    v("hr/paie", "PaiePage");
    v("hr/paie/bulletin", "PayslipPage");
    v("hr/paie/virements", "VirementsPage");
    v("hr/paie/declarations", "DeclarationsSocialesPage");
    v("hr/planning", "PlanningPage");
    v("hr/planning/mois", "PlanningMoisPage");
    v("hr/entretiens", "ReviewsPage");

    v("legal", "LegalDashboard");
    v("legal/contrats", "ContractsPage");
    v("legal/contrats/expires", "ContratsExpiresPage");
    v("legal/contrats/modeles", "ContratsModelesPage");
    v("legal/rgpd", "GdprPage");
    v("legal/rgpd/consentements", "RgpdConsentementsPage");
    v("legal/rgpd/demandes", "RgpdDemandesPage");
    v("legal/conformite", "ConformitePage");
    v("legal/documents", "DocumentsPage");

    v("esg", "EsgDashboard");
    v("esg/environnement", "EnvironnementPage");
    v("esg/social", "SocialPage");
    v("esg/gouvernance", "GouvernancePage");
    v("esg/risques", "RisquesPage");
    v("esg/scope", "ScopePage");
    v("esg/benchmark", "BenchmarkPage");
    v("esg/actions", "ActionPlanPage");
    v("esg/environnement/energie", "EnvironnementEnergiePage");
    v("esg/environnement/dechets", "EnvironnementDechetsPage");
    v("esg/social/diversite", "SocialDiversitePage");
    v("esg/social/formation", "SocialFormationPage");
    v("esg/rapport", "RapportPage");
    v("esg/rapport/csrd", "RapportCsrdPage");
    v("esg/rapport/generation", "RapportGenerationPage");
    v("esg/rapport/dpef", "RapportDpefPage");

    v("fiscal", "FiscalDashboard");
    v("fiscal/tva", "TVAFiscalPage");
    v("fiscal/tva/historique", "TVAHistoriquePage");
    v("fiscal/dsf", "DSFPage");
    v("fiscal/dsf/historique", "DSFHistoriquePage");
    v("fiscal/liasse", "LiassePage");
    v("fiscal/liasse/annexes", "LiasseAnnexesPage");
    v("fiscal/is", "ISPage");
    v("fiscal/is/acomptes", "ISAcomptesPage");
    v("fiscal/is/historique", "ISHistoriquePage");
    v("fiscal/patente", "PatentePage");
    v("fiscal/ras", "RASPage");
    v("fiscal/cnps", "CNPSPage");
    v("fiscal/igs", "IGSPage");
    v("fiscal/calendrier", "CalendrierPage");

    // "/app/settings" has no view and forwards to the first settings page.
    b.redirect(QStringLiteral("/app/settings"), QStringLiteral("/app/settings/entreprise"), a);
    v("settings/entreprise", "EntreprisePage");
    v("settings/localisation", "LocalisationPage");
    v("settings/utilisateurs", "UtilisateursPage");
    v("settings/agences", "AgencesPage");
    v("settings/roles", "RolesPage");
    v("settings/securite", "SecuritePage");
    v("settings/factures-ventes", "FacturesVentesParamPage");
    v("settings/comptabilite", "ComptabiliteParamPage");
    v("settings/fiscalite", "FiscalitePage");
    v("settings/serveur", "ServerSettingsPage");
    // Sits in the company area at "/app/admin/metrics" and names the same view as the console's
    // "/admin".
    v("admin/metrics", "MetricsPage");

    // Older addresses still in circulation.
    const QString ventes = QStringLiteral("/app/gestion/ventes");
    // Each old name becomes a redirect, such as "/app/invoices" to "/app/gestion/ventes".
    for (const char *old : {"dashboard", "invoices", "quotes", "clients", "reports"})
        b.redirect(QStringLiteral("/app/") + QLatin1String(old), ventes, a);
    b.redirect(QStringLiteral("/app/expenses"), QStringLiteral("/app/gestion/achats"), a);
    b.redirect(QStringLiteral("/app/hr/leaves"), QStringLiteral("/app/hr/conges"), a);
    b.redirect(QStringLiteral("/app/hr/payslip"), QStringLiteral("/app/hr/paie"), a);
    b.redirect(QStringLiteral("/app/hr/reviews"), QStringLiteral("/app/hr/entretiens"), a);
    // "/app/accounting/bank", "/app/accounting/fec" and "/app/accounting/cloture" all land on the
    // accounting dashboard.
    for (const char *old : {"bank", "fec", "cloture"})
        b.redirect(QStringLiteral("/app/accounting/") + QLatin1String(old), QStringLiteral("/app/accounting"), a);
    b.redirect(QStringLiteral("/app/legal/contracts"), QStringLiteral("/app/legal/contrats"), a);
    b.redirect(QStringLiteral("/app/legal/gdpr"), QStringLiteral("/app/legal/rgpd"), a);
    b.redirect(QStringLiteral("/app/legal/alerts"), QStringLiteral("/app/legal/conformite"), a);
    b.redirect(QStringLiteral("/app/esg/csrd"), QStringLiteral("/app/esg/rapport"), a);
}

void addCabinet(Builder &b)
{
    const Area a = Area::Cabinet;
    b.redirect(QStringLiteral("/cabinet"), QStringLiteral("/cabinet/dashboard"), a);
    b.view(QStringLiteral("/cabinet/dashboard"), "CabinetDashboard", a);
    b.view(QStringLiteral("/cabinet/clients"), "CabinetClients", a);
    b.view(QStringLiteral("/cabinet/access"), "CabinetAccess", a);
}

void addConsole(Builder &b)
{
    const Area a = Area::Console;
    b.view(QStringLiteral("/admin"), "MetricsPage", a);
    b.view(QStringLiteral("/admin/users/pending"), "PendingUsersPage", a);
    b.view(QStringLiteral("/admin/users"), "UsersPage", a);
    b.view(QStringLiteral("/admin/health"), "HealthPage", a);
    b.view(QStringLiteral("/admin/security"), "SecurityPage", a);
}

} // namespace

// Built on first use and kept for the program's life; match hands out pointers into it.
const RouteTable &RouteTable::instance()
{
    static const RouteTable table;
    return table;
}

// Order matters here. match takes the first pattern that fits, so a parameter pattern added
// earlier would shadow a literal path of the same segment count added later.
RouteTable::RouteTable()
{
    Builder b{m_routes};
    addPublic(b);
    addPersonal(b);
    addCompany(b);
    addCabinet(b);
    addConsole(b);
}

// Cuts off the query, then the fragment, makes the path absolute, and removes trailing slashes
// while keeping a lone "/". For example, "app/hr/?tab=1#x" becomes "app/hr/", then "/app/hr/",
// then "/app/hr". An empty string or "///" becomes "/".
QString RouteTable::normalisePath(const QString &path)
{
    QString p = path.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('#'), 0, 0);
    if (!p.startsWith(QLatin1Char('/')))
        p.prepend(QLatin1Char('/'));
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

// Public has no area page and falls back to "/".
QString RouteTable::areaRoot(Area area)
{
    switch (area) {
    case Area::Personal: return QStringLiteral("/personal");
    case Area::Company: return QStringLiteral("/app");
    case Area::Cabinet: return QStringLiteral("/cabinet");
    case Area::Console: return QStringLiteral("/admin");
    case Area::Public: break;
    }
    return QStringLiteral("/");
}

// Only patterns with the same segment count are compared, and literal segments must be equal, case
// included. Empty parts are skipped, so "/" gives zero segments and matches the "/" redirect, and
// doubled inner slashes are ignored. For "/pay/abc%20d?x=1", the path "/pay/abc%20d" fits
// "/pay/:token" with token "abc d" and query x=1.
std::optional<RouteMatch> RouteTable::match(const QString &pathAndQuery) const
{
    const QString path = normalisePath(pathAndQuery);
    const int q = pathAndQuery.indexOf(QLatin1Char('?'));
    QUrlQuery query;
    // The query is the text after the first '?', cut at any '#'; without a '?' it stays empty.
    if (q >= 0)
        query.setQuery(pathAndQuery.mid(q + 1).section(QLatin1Char('#'), 0, 0));
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const RouteDef &route : m_routes) {
        // Patterns are split on every call, and the routes are scanned linearly in insertion
        // order.
        const QStringList pattern = route.pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (pattern.size() != segments.size())
            continue;
        QHash<QString, QString> params;
        bool ok = true;
        for (int i = 0; i < pattern.size() && ok; ++i) {
            // The parameter name drops the ':'. The value is percent-decoded from the segment's
            // UTF-8 bytes, so "%C3%A9" comes back as "é".
            if (pattern.at(i).startsWith(QLatin1Char(':')))
                params.insert(pattern.at(i).mid(1), QUrl::fromPercentEncoding(segments.at(i).toUtf8()));
            else
                ok = pattern.at(i) == segments.at(i);
        }
        // The match points at the route inside m_routes, which stays valid because the table is
        // never changed after construction.
        if (ok)
            return RouteMatch{&route, path, params, query};
    }
    return std::nullopt;
}

} // namespace veltora::frame
