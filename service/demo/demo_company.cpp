/*
 * Builds a demonstration company by calling the service's own routes in this process through Api,
 * so every record passes the checks a signed-in user's requests pass. runDemoCommand reads the
 * data folder and flags. makeDemo then either renews the kept demo's password through the recovery
 * mail, or deletes the old company and signs up again, reading the verification token from the
 * outbox. Builder replays the current year up to today: setup, a month-by-month loop of purchases,
 * sales, costs and payroll, then recurring sales, settlements, store records, an inventory count
 * and VAT returns. Its fields carry ids and receivables from earlier steps to later ones, so the
 * order of steps in run() matters, and a build that fails is removed.
 */
#include "service/demo/demo_company.h"

#include "domain/calendar/clock.h"
#include "service/auth/secrets.h"
#include "service/demo/demo_data.h"
#include "service/service_app.h"
#include "service/storage/database.h"
#include "service/storage/outbox.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QUrl>
#include <cmath>

namespace veltora::service::demo {

namespace {

QString iso(const QDate &d)
{
    // Dates go to the routes in ISO form, year-month-day.
    return d.toString(Qt::ISODate);
}

// The service's routes called in this process, as a signed-in user calls them over HTTP.
class Api
{
public:
    // The app is held by reference and must outlive the Api; requests carry no token until
    // setToken.
    explicit Api(ServiceApp &app)
        : m_app(app)
    {
    }
    // Set once sign-up returns the access token; before that, calls go out without Authorization,
    // which is how registration and recovery are called.
    void setToken(const QString &token) { m_token = token; }

    QJsonValue get(const QString &path) { return call("GET", path); }
    QJsonValue post(const QString &path, const QJsonObject &body = {}) { return call("POST", path, body); }
    QJsonValue put(const QString &path, const QJsonObject &body) { return call("PUT", path, body); }
    QJsonValue patch(const QString &path, const QJsonObject &body) { return call("PATCH", path, body); }

    // Builds an HttpRequest as the HTTP layer would, hands it to ServiceApp::dispatch and returns
    // only the reply's data.
    QJsonValue call(const char *method, const QString &target, const QJsonObject &body = {})
    {
        HttpRequest request;
        request.method = method;
        // The target is split at its first '?': "/auth/verify-email?token=x" becomes path
        // "/api/auth/verify-email" and query "token=x".
        const qsizetype q = target.indexOf(QLatin1Char('?'));
        request.path = (QStringLiteral("/api") + target.left(q < 0 ? target.size() : q)).toStdString();
        if (q >= 0)
            request.query = target.mid(q + 1).toStdString();
        if (!m_token.isEmpty())
            request.headers.emplace_back("Authorization", "Bearer " + m_token.toStdString());
        // Every method except GET carries the body as compact JSON with its type and byte length,
        // an empty object included for body-less POSTs.
        if (qstrcmp(method, "GET") != 0) {
            request.body = QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
            request.headers.emplace_back("Content-Type", "application/json");
            request.headers.emplace_back("Content-Length", std::to_string(request.body.size()));
        }
        const Reply reply = m_app.dispatch(std::move(request));
        // Any failure or status from 400 up becomes a DemoError naming method, target, status,
        // code and message; during the build this makes makeDemo remove the half-made demo.
        if (!reply.success || reply.status >= 400)
            throw DemoError(QStringLiteral("%1 %2: %3 %4 %5")
                                .arg(QLatin1String(method), target, QString::number(reply.status), reply.code, reply.error)
                                .toStdString());
        return reply.data;
    }

private:
    ServiceApp &m_app;
    QString m_token;
};

QString str(const QJsonValue &v, const char *key)
{
    // A missing key or a non-object gives an empty string, so a missing id only surfaces when a
    // later call uses it.
    return v.toObject().value(QLatin1String(key)).toString();
}

QString encoded(const QString &value)
{
    // Percent-encodes a token before it goes into a query string.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// The outbox's newest message to `to` for `purpose`: how the demo's own account reads its mail.
QJsonObject newestMail(ServiceApp &app, const QString &to, const QString &purpose)
{
    auto c = app.database().acquire();
    QJsonObject found;
    // Each match replaces the previous one, so the last matching message in list order wins; with
    // no match the result is an empty object, whose token reads as an empty string.
    for (const QJsonObject &m : outbox::list(*c))
        if (m.value(QStringLiteral("to")).toString() == to
            && m.value(QStringLiteral("meta")).toObject().value(QStringLiteral("purpose")).toString() == purpose)
            found = m;
    return found;
}

std::optional<QString> existingCompany(ServiceApp &app, const QString &email)
{
    auto c = app.database().acquire();
    // Returns nullopt when no user has that email.
    const auto row = c->selectOne("SELECT company_id FROM users WHERE email = ?", {email});
    if (!row)
        return std::nullopt;
    return row->value(QStringLiteral("company_id")).toString();
}

// Removes the former demo account, its company and every row filed under that company, in one
// transaction (the demo is the only company this command may delete).
void removeDemo(ServiceApp &app, const QString &email, const QString &companyId)
{
    auto c = app.database().acquire();
    // Immediate mode takes the write lock at once, so all the deletes form one transaction.
    Transaction tx(*c, Transaction::Mode::Immediate);
    // Rows refer to each other across tables: checked once everything is gone.
    c->execute("PRAGMA defer_foreign_keys = ON");
    // Without a company id, only the user row is removed.
    if (!companyId.isEmpty()) {
        // Finds every table with a company_id column except users and companies, which are handled
        // last.
        const auto tables = c->select("SELECT m.name AS name FROM sqlite_master m, pragma_table_info(m.name) p"
                                      " WHERE m.type = 'table' AND p.name = 'company_id' AND m.name NOT IN ('users', 'companies')");
        for (const QVariantMap &t : tables) {
            QString table = t.value(QStringLiteral("name")).toString();
            // Doubling the quotes keeps the table name a single quoted identifier in the statement
            // built below.
            table.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            const QByteArray sql = "DELETE FROM \"" + table.toUtf8() + "\" WHERE company_id = ?";
            c->execute(sql.constData(), {companyId});
        }
    }
    c->execute("DELETE FROM users WHERE email = ?", {email});
    // The company row goes last, after the rows filed under it; foreign keys are checked at
    // commit.
    if (!companyId.isEmpty())
        c->execute("DELETE FROM companies WHERE id = ?", {companyId});
    tx.commit();
}

bool askRecreate(std::FILE *in, std::FILE *err)
{
    std::fprintf(err, "La société de démonstration existe déjà dans ce dossier. La recréer (ses données seront effacées) ? [o/N] ");
    std::fflush(err);
    char line[64] = {};
    // No input stream, or end of input, counts as no.
    if (!in || !std::fgets(line, sizeof line, in))
        return false;
    const char c = line[0];
    // Only the first character counts: o or y in either case means yes, and anything else, an
    // empty line included, means no.
    return c == 'o' || c == 'O' || c == 'y' || c == 'Y';
}

// Everything the demo company does in its year, in date order within each month.
class Builder
{
public:
    // The year is today's year; every date the builder makes lies in it, and actions dated after
    // today are skipped.
    Builder(Api &api, QDate today)
        : m_api(api)
        , m_today(today)
        , m_year(today.year())
    {
    }

    // The order matters: places need agency ids, purchases and sales need parties and articles,
    // payments need the fiscal year and the places, and settlement, returns and the inventory use
    // what the months produced.
    void run()
    {
        company();
        agencies();
        places();
        parties();
        articles();
        staff();
        capital();
        for (int m = 1; m <= m_today.month(); ++m)
            month(m);
        recurringSales();
        settleReceivables();
        storeRecords();
        stockCount();
        declareVat();
    }

private:
    Api &m_api;
    QDate m_today;
    int m_year;
    QString m_fiscalYearId;
    QHash<QString, QString> m_agencyIds;   // code → id
    QList<QJsonObject> m_places;           // as the service answered, in places() order
    // Ids in clients() order, so one index picks both the client's data and its created record.
    QStringList m_clientIds;
    // Ids in demo::articles() order, used by the invoice, order and adjustment lines.
    QStringList m_articleIds;
    // Ids in employees() order; a manager index must point to an employee created earlier.
    QStringList m_employeeIds;
    QStringList m_purchaseOrders;          // references
    // A sent sales invoice waiting for payment: the place where the money arrives, when it
    // arrives, and the account and name it is booked against.
    struct Receivable
    {
        QString invoiceId, reference, client, compte;
        QDate due;
        double ttc = 0;
        int placeIndex = 0;
    };
    QList<Receivable> m_receivables;
    QStringList m_invoiceRefs;

    // Clamps the day to the month's length: day(2, 30) in a non-leap year gives 28 February.
    QDate day(int month, int d) const
    {
        const QDate first(m_year, month, 1);
        return QDate(m_year, month, std::min(d, first.daysInMonth()));
    }
    // An invalid date is never past, so it is never acted on.
    bool past(const QDate &d) const { return d.isValid() && d <= m_today; }

    void company()
    {
        // Sets the company identity and its tax settings, then opens the year's fiscal year, whose
        // id movement() needs for every journal piece.
        const Identity &id = identity();
        m_api.put(QStringLiteral("/settings/company"),
                  {{"legalForm", id.legalForm}, {"address", id.address}, {"city", id.city}, {"phone", id.phone},
                   {"contactEmail", id.email}, {"capital", id.capital}, {"paymentTerms", 30}, {"locale", "fr-CM"}});
        m_api.put(QStringLiteral("/fiscal/config"), {{"niu", id.niu}, {"taxRegime", "REEL_NORMAL"}, {"vatRegime", "MENSUEL"}});
        m_fiscalYearId = str(m_api.post(QStringLiteral("/accounting/fiscal-years"), {{"year", m_year}}), "id");
    }

    void agencies()
    {
        // Each agency's id is kept under its code for places().
        for (const Agency &a : demo::agencies()) {
            const QJsonValue made = m_api.post(QStringLiteral("/settings/agences"),
                                               {{"code", a.code}, {"nom", a.nom}, {"ville", a.ville}, {"isSiege", a.siege}});
            m_agencyIds.insert(a.code, str(made, "id"));
        }
    }

    void places()
    {
        for (const Place &p : demo::places()) {
            QJsonObject body{{"type", p.type}, {"responsable", QStringLiteral("Félix Tchamba")}};
            if (p.type == QLatin1String("banque")) {
                body.insert("banque", p.banque);
                body.insert("intitule", p.intitule);
                body.insert("numero", p.numero);
                body.insert("devise", "XAF");
            } else if (p.type == QLatin1String("caisse")) {
                body.insert("nom", p.nom);
            } else {
                body.insert("operateur", p.operateur);
                body.insert("numero", p.numero);
            }
            // A place with no agency goes to the agency coded SIEGE.
            body.insert("agenceId", m_agencyIds.value(p.agence.isEmpty() ? QStringLiteral("SIEGE") : p.agence));
            // The whole reply is kept because movement needs the place's id and its treasury
            // account and label.
            m_places.append(m_api.post(QStringLiteral("/treasury/accounts"), body).toObject());
        }
    }

    void parties()
    {
        // Clients and suppliers are filed under the agency "Siège"; the client ids are kept in
        // order for the sales invoices.
        for (const Party &p : clients())
            m_clientIds.append(str(m_api.post(QStringLiteral("/clients"),
                                              {{"nom", p.nom}, {"type", p.type}, {"email", p.email}, {"telephone", p.telephone},
                                               {"adresse", p.adresse}, {"compte", p.compte}, {"agence", "Siège"},
                                               {"notes", QString()}}),
                                   "id"));
        for (const Party &p : suppliers())
            m_api.post(QStringLiteral("/suppliers"), {{"nom", p.nom}, {"categorie", p.categorie}, {"email", p.email},
                                                      {"telephone", p.telephone}, {"adresse", p.adresse}, {"compte", p.compte},
                                                      {"agence", "Siège"}});
    }

    void articles()
    {
        // The extra categories are added before the articles that may use them.
        for (const QString &c : extraCategories())
            m_api.post(QStringLiteral("/article-categories"), {{"name", c}});
        for (const Article &a : demo::articles()) {
            QJsonObject body{{"designation", a.designation}, {"reference", a.reference}, {"unite", a.unite},
                             {"prixAchat", a.prixAchat}, {"prixVente", a.prixVente}, {"tvaAchat", 0.1925},
                             {"tvaVente", 0.1925}, {"stockInitial", 0}, {"stockMin", a.stockMin},
                             {"categorie", a.categorie}, {"description", QString()}};
            // Articles without a supplier are services, so their sales are booked to account 706.
            if (a.supplier < 0)   // services are sold as services
                body.insert("compteVente", "706");
            m_articleIds.append(str(m_api.post(QStringLiteral("/stocks/articles"), body), "id"));
        }
    }

    // Builds "year-MM-DD" from a "MM-DD" string: date(1, "03-15") is 15 March of last year.
    QString date(int yearOffset, const QString &monthDay) const
    {
        return QStringLiteral("%1-%2").arg(m_year - yearOffset).arg(monthDay);
    }

    void staff()
    {
        const QList<Employee> &list = employees();
        for (const Employee &e : list) {
            // The address drops accents and every character except letters and hyphens:
            // decomposition splits "Félix" into letters and a mark, and removing the mark leaves
            // "felix".
            QJsonObject body{{"firstName", e.firstName}, {"lastName", e.lastName}, {"poste", e.poste}, {"departement", e.departement},
                             {"employmentType", e.employmentType}, {"grossSalary", e.grossSalary},
                             {"startDate", date(e.startYearOffset, e.startDate)}, {"paymentMethod", "BANK_TRANSFER"},
                             {"bankName", "BICEC"}, {"bankAccountHolder", e.firstName + QLatin1Char(' ') + e.lastName},
                             {"email", QStringLiteral("%1.%2@demo-equipements.test")
                                           .arg(e.firstName.normalized(QString::NormalizationForm_D).remove(QRegularExpression(QStringLiteral("[^A-Za-z-]"))).toLower(),
                                                e.lastName.normalized(QString::NormalizationForm_D).remove(QRegularExpression(QStringLiteral("[^A-Za-z-]"))).toLower())}};
            if (!e.endDate.isEmpty())
                body.insert("endDate", date(e.endYearOffset, e.endDate));
            // The manager must come earlier in the list, since only employees already created have
            // ids.
            if (e.manager >= 0)
                body.insert("managerId", m_employeeIds.at(e.manager));
            m_employeeIds.append(str(m_api.post(QStringLiteral("/employees"), body), "id"));
        }
        for (const Leave &l : leaves()) {
            QJsonObject body{{"employeeId", m_employeeIds.at(l.employee)}, {"type", l.type}, {"startDate", date(0, l.start)},
                             {"endDate", date(0, l.end)}, {"days", l.days}};
            if (!l.reason.isEmpty())
                body.insert("reason", l.reason);
            const QString id = str(m_api.post(QStringLiteral("/leaves"), body), "id");
            // Leaves are created first; approved or rejected ones then get a review, cancelled
            // ones a cancel, and any other status stays as created.
            if (l.status == QLatin1String("APPROVED") || l.status == QLatin1String("REJECTED"))
                m_api.patch(QStringLiteral("/leaves/%1/review").arg(id), {{"status", l.status}});
            else if (l.status == QLatin1String("CANCELLED"))
                m_api.post(QStringLiteral("/leaves/%1/cancel").arg(id));
        }
        const auto objective = [](const char *title, const char *target, int progress, bool done) {
            return QJsonObject{{"title", title}, {"target", target}, {"progress", progress}, {"done", done}};
        };
        // Reviews cover last year and need at least seven employees, since indexes 0, 1, 4 and 6
        // are used.
        const int reviewed = m_year - 1;
        m_api.post(QStringLiteral("/reviews"),
                   {{"employeeId", m_employeeIds.at(1)}, {"year", reviewed}, {"status", "COMPLETED"}, {"completedAt", date(0, "01-10")},
                    {"rating", 4},
                    {"objectives", QJsonArray{objective("Augmenter le CA", qPrintable(QStringLiteral("+20% vs %1").arg(reviewed - 1)), 100, true),
                                              objective("Fidélisation clients", "Taux rétention 85%", 90, false)}}});
        m_api.post(QStringLiteral("/reviews"),
                   {{"employeeId", m_employeeIds.at(6)}, {"year", reviewed}, {"status", "COMPLETED"}, {"completedAt", date(0, "01-15")},
                    {"rating", 5}, {"objectives", QJsonArray{objective("Clôture annuelle", "Avant 28/02", 100, true)}}});
        m_api.post(QStringLiteral("/reviews"),
                   {{"employeeId", m_employeeIds.at(4)}, {"year", reviewed}, {"status", "SCHEDULED"},
                    {"scheduledAt", date(0, "05-20") + QStringLiteral("T10:00:00")},
                    {"objectives", QJsonArray{objective("Livraison module ERP stock", qPrintable(QStringLiteral("T2 %1").arg(m_year)), 65, false)}}});
        m_api.post(QStringLiteral("/reviews"), {{"employeeId", m_employeeIds.at(0)}, {"year", reviewed}, {"status", "DRAFT"}});
    }

    // The place's ledger account, used as the account that pays the payroll.
    QString placeAccount(int place) const { return m_places.at(place).value(QStringLiteral("accountTresorerie")).toString(); }

    // A treasury movement posted as the treasury view posts it: the movement, a balanced piece in
    // its journal against `compte`, then the movement marked processed with that counterpart.
    void movement(int place, const QDate &date, const QString &libelle, double amount, const QString &compte, const QString &intitule)
    {
        // A positive amount comes into the place; a negative one goes out.
        const QJsonObject &p = m_places.at(place);
        const QJsonObject made = m_api.post(QStringLiteral("/treasury"),
                                            {{"date", iso(date)}, {"libelle", libelle}, {"montant", amount},
                                             {"placeId", p.value(QStringLiteral("id")).toString()}})
                                     .toObject();
        // The sign picks the sides: -200000 credits the place's treasury account 200000 and debits
        // compte 200000, while +200000 is the mirror; the debit line is always listed first.
        const double a = std::fabs(amount);
        const QJsonObject treasuryLine{{"compte", p.value(QStringLiteral("accountTresorerie"))},
                                       {"intituleCompte", p.value(QStringLiteral("accountTresorerieLabel"))},
                                       {"libelle", libelle}, {"debit", amount > 0 ? a : 0}, {"credit", amount > 0 ? 0 : a}};
        const QJsonObject counterLine{{"compte", compte}, {"intituleCompte", intitule}, {"libelle", libelle},
                                      {"debit", amount > 0 ? 0 : a}, {"credit", amount > 0 ? a : 0}};
        // The piece uses the journal code and reference from the movement's reply, in the fiscal
        // year made by company().
        m_api.post(QStringLiteral("/accounting/journal/batch"),
                   {{"fiscalYearId", m_fiscalYearId}, {"date", iso(date)}, {"journal", made.value(QStringLiteral("journalCode"))},
                    {"reference", made.value(QStringLiteral("ref"))},
                    {"lines", amount > 0 ? QJsonArray{treasuryLine, counterLine} : QJsonArray{counterLine, treasuryLine}}});
        m_api.patch(QStringLiteral("/treasury/") + made.value(QStringLiteral("id")).toString(),
                    {{"status", "traite"},
                     {"contrepartie", QJsonObject{{"accountCode", compte}, {"accountLabel", intitule}, {"libelle", libelle},
                                                  {"addedAt", iso(date) + QStringLiteral("T09:00:00")}}}});
    }

    void capital()
    {
        // On 1 January the contributions are dated today, since 2 January is not past yet.
        const QDate first(m_year, 1, 2);
        const QDate when = past(first) ? first : m_today;
        movement(0, when, QStringLiteral("Apport des associés — capital social"), identity().capital, QStringLiteral("1013"),
                 QStringLiteral("Capital souscrit, appelé, versé, non amorti"));
        // The 6 000 000 leaves place 0 and reaches place 1, both sides booked through 585, so that
        // account nets to zero.
        movement(0, when, QStringLiteral("Virement vers le compte fournisseurs"), -6'000'000, QStringLiteral("585"), QStringLiteral("Virements de fonds"));
        movement(1, when, QStringLiteral("Virement depuis le compte courant principal"), 6'000'000, QStringLiteral("585"), QStringLiteral("Virements de fonds"));
    }

    QJsonObject invoiceLine(int article, double quantite) const
    {
        const Article &a = demo::articles().at(article);
        // Sales lines use the article's sale price and 19.25% VAT, linked to the created article.
        return {{"description", a.designation}, {"quantite", quantite}, {"unite", a.unite}, {"prixUnitaireHT", a.prixVente},
                {"tvaRate", 19.25}, {"articleId", m_articleIds.at(article)}};
    }

    // Gives 0 when the invoice reply has no amountTTC.
    static double ttcOf(const QJsonValue &invoice)
    {
        return invoice.toObject().value(QStringLiteral("amountTTC")).toDouble();
    }

    void month(int m)
    {
        // Purchases on the 2nd bring in what the month's sales take (and a first stock in January).
        QMap<int, double> needed;
        // salesOf includes the quarter's extra line and the counter sale, so their goods are
        // bought too.
        const QList<SalePattern> patterns = salesOf(m);
        // Only sales already past count, so in the month in progress goods are bought only for
        // sales up to today.
        for (const SalePattern &p : patterns)
            if (past(day(m, p.day)))
                for (const SaleLine &l : p.lines)
                    needed[l.article] += l.quantite;
        // January also stocks each supplied article up to its minimum.
        if (m == 1)
            for (int i = 0; i < demo::articles().size(); ++i)
                if (demo::articles().at(i).supplier >= 0)
                    needed[i] += demo::articles().at(i).stockMin;
        const QDate buyDay = day(m, 2);
        if (past(buyDay)) {
            // QMap keeps suppliers in index order, so the purchase invoices go out in that order.
            QMap<int, QJsonArray> bySupplier;
            for (auto it = needed.cbegin(); it != needed.cend(); ++it) {
                const Article &a = demo::articles().at(it.key());
                if (a.supplier < 0)
                    continue;
                bySupplier[a.supplier].append(QJsonObject{{"reference", a.reference}, {"designation", a.designation},
                                                          {"quantite", it.value()}, {"unite", a.unite},
                                                          {"prixUnitaireHT", a.prixAchat}, {"articleId", m_articleIds.at(it.key())}});
            }
            // Supplier 6 always gets the transport line, so each month whose 2nd is past has at
            // least one purchase invoice, even without goods.
            bySupplier[6].append(QJsonObject{{"designation", QStringLiteral("Transport et dédouanement du mois")}, {"quantite", 1},
                                             {"unite", "forfait"}, {"prixUnitaireHT", 250'000}});
            for (auto it = bySupplier.cbegin(); it != bySupplier.cend(); ++it)
                purchaseInvoice(it.key(), buyDay, it.value());
        }

        // Sales through the month.
        for (int i = 0; i < patterns.size(); ++i) {
            const SalePattern &p = patterns.at(i);
            const QDate when = day(m, p.day);
            if (!past(when))
                continue;
            QJsonArray lines;
            for (const SaleLine &l : p.lines)
                lines.append(invoiceLine(l.article, l.quantite));
            // Base patterns go to regular clients rotated by month: in month 4, pattern 3 goes to
            // client (4+3)%6 = 1; pattern 2 is paid at place 7, pattern 7 at place 8, and the
            // others at the bank.
            if (i < salePatterns().size())
                salesInvoice((m + i) % 6, when, lines, i == 2 ? 7 : i == 7 ? 8 : 0);   // workshop supplies paid by wallet
            else   // the counter sale to a private customer, paid in cash
                salesInvoice(6, when, lines, 4);
        }

        // Running costs and the cash the registers need.
        for (int place = 3; place <= 6; ++place)
            if (past(day(m, 3))) {
                movement(0, day(m, 3), QStringLiteral("Approvisionnement — %1").arg(demo::places().at(place).nom), -200'000,
                         QStringLiteral("585"), QStringLiteral("Virements de fonds"));
                movement(place, day(m, 3), QStringLiteral("Approvisionnement depuis la banque"), 200'000, QStringLiteral("585"),
                         QStringLiteral("Virements de fonds"));
            }
        // In each quarter's last month, on the 28th, 2 000 000 moves from the bank to place 2.
        if (m % 3 == 0 && past(day(m, 28))) {
            movement(0, day(m, 28), QStringLiteral("Placement sur le compte épargne"), -2'000'000, QStringLiteral("585"),
                     QStringLiteral("Virements de fonds"));
            movement(2, day(m, 28), QStringLiteral("Placement depuis le compte courant"), 2'000'000, QStringLiteral("585"),
                     QStringLiteral("Virements de fonds"));
        }
        // Costs whose day is still ahead this month are skipped.
        for (const MonthlyCost &c : monthlyCosts())
            if (past(day(m, c.day)))
                movement(c.place, day(m, c.day), c.libelle, -c.montant, c.compte, c.intitule);

        // Payroll once the month is over (the month in progress only when nothing else has ended).
        const QDate last = QDate(m_year, m, 1).addMonths(1).addDays(-1);
        // Today 10 March runs January's and February's payroll but not March's; today 10 January
        // runs January's.
        if (last < m_today || (m == 1 && m_today.month() == 1))
            payroll(m);
    }

    // The month's sales: the patterns, a 60 kVA set every quarter, and a counter sale every other month.
    QList<SalePattern> salesOf(int m) const
    {
        // Copies the base patterns; quarter months add one of article 1 to the first pattern, and
        // even months append a sale on the 27th of two each of articles 3 and 4.
        QList<SalePattern> list = salePatterns();
        if (m % 3 == 0)
            list[0].lines.append({1, 1});
        if (m % 2 == 0)
            list.append({27, {{3, 2}, {4, 2}}});
        return list;
    }

    void purchaseInvoice(int supplier, const QDate &date, const QJsonArray &lines)
    {
        const Party &s = suppliers().at(supplier);
        // Due 20 days after the invoice, which is also the reception date sent.
        const QDate due = date.addDays(20);
        // While the due date is after today the invoice stays Validée, unpaid.
        const bool paid = past(due);
        const QJsonObject made = m_api.post(QStringLiteral("/purchases"),
                                            {{"documentType", "INVOICE"}, {"fournisseur", s.nom}, {"date", iso(date)},
                                             {"receptionAt", iso(due)}, {"objet", QStringLiteral("Approvisionnement du mois")},
                                             {"conditionsPaiement", QStringLiteral("Paiement à 20 jours")}, {"vatRate", 19.25},
                                             {"lines", lines}, {"statut", "Validée"}, {"agence", "Siège"}})
                                     .toObject();
        if (!paid)
            return;
        const double ttc = made.value(QStringLiteral("montantTTC")).toDouble();
        // Suppliers from 6 up are paid from place 1 and the others from place 0, booked against
        // the supplier's account.
        movement(supplier >= 6 ? 1 : 0, due, QStringLiteral("Règlement %1 — %2").arg(made.value(QStringLiteral("reference")).toString(), s.nom), -ttc,
                 s.compte, s.nom);
        m_api.patch(QStringLiteral("/purchases/") + made.value(QStringLiteral("id")).toString(), {{"statut", "Payée"}});
    }

    // `place`: where the client pays (0 bank, 4 shop cash register, 7 mobile money).
    void salesInvoice(int client, const QDate &date, const QJsonArray &lines, int place)
    {
        const QJsonObject made = m_api.post(QStringLiteral("/invoices"),
                                            {{"clientId", m_clientIds.at(client)}, {"modele", "standard"}, {"issueDate", iso(date)},
                                             {"dueDate", iso(date.addDays(30))}, {"conditionsPaiement", "Paiement à 30 jours"},
                                             {"lines", lines}, {"agence", "Siège"}})
                                     .toObject();
        validate(made, client, place);
    }

    void validate(const QJsonObject &invoice, int client, int place)
    {
        const QString id = invoice.value(QStringLiteral("id")).toString();
        // Moves the invoice to SENT; the reference and amount recorded below come from the invoice
        // object passed in.
        m_api.patch(QStringLiteral("/invoices/%1/status").arg(id), {{"status", "SENT"}});
        m_invoiceRefs.append(invoice.value(QStringLiteral("reference")).toString());
        const Party &c = clients().at(client);
        // The issue day is the first ten characters of issuedAt.
        const QDate issued = QDate::fromString(invoice.value(QStringLiteral("issuedAt")).toString().left(10), Qt::ISODate);
        // Cash-register sales (place 4) are due on the day issued; the others thirty days later.
        m_receivables.append({id, invoice.value(QStringLiteral("reference")).toString(), c.nom, c.compte,
                              place == 4 ? issued : issued.addDays(30), ttcOf(invoice), place});
    }

    void settleReceivables()
    {
        // Runs after all invoices, recurring ones included, are sent; receivables due after today
        // stay open.
        for (const Receivable &r : std::as_const(m_receivables)) {
            if (!past(r.due))
                continue;
            // The TTC enters at the receivable's place against the client's account, then the
            // invoice is marked PAID.
            movement(r.placeIndex, r.due, QStringLiteral("Encaissement %1 — %2").arg(r.reference, r.client), r.ttc, r.compte, r.client);
            m_api.patch(QStringLiteral("/invoices/%1/status").arg(r.invoiceId), {{"status", "PAID"}});
        }
    }

    void payroll(int m)
    {
        // The run is calculated, posted, then paid, in that order; each later step uses the id
        // from the calculation.
        const QJsonObject run = m_api.post(QStringLiteral("/payroll/calculate"), {{"year", m_year}, {"month", m}}).toObject();
        const QString id = run.value(QStringLiteral("id")).toString();
        m_api.post(QStringLiteral("/payroll/%1/post").arg(id));
        // Salaries leave the bank on the month's last day (today for a month not over yet).
        const QDate last = QDate(m_year, m, 1).addMonths(1).addDays(-1);
        // Paid from place 0's account on the month's last day, or today if that day is still
        // ahead.
        m_api.post(QStringLiteral("/payroll/%1/pay").arg(id),
                   {{"treasuryAccount", placeAccount(0)}, {"paymentDate", std::min(last, m_today).toString(Qt::ISODate)}});
    }

    void recurringSales()
    {
        struct Contract
        {
            int client;
            const char *description;
            double ht;
            const char *frequence;
            int startMonth;
            const char *statut;
        };
        const Contract contracts[] = {
            {2, "Contrat de maintenance — groupes électrogènes de l'hôtel", 180'000, "mensuel", 1, "Actif"},
            {1, "Maintenance préventive de la climatisation", 420'000, "trimestriel", 1, "Actif"},
            {0, "Location d'un onduleur 10 kVA", 95'000, "mensuel", 2, "En pause"},
        };
        for (const Contract &c : contracts) {
            // Starts on the 5th of the contract's start month, or of the current month if that
            // comes earlier.
            const QDate start(m_year, std::min(c.startMonth, m_today.month()), 5);
            // VAT is rounded to the unit: 95 000 × 0.1925 = 18 287.5 gives 18 288, so the TTC is
            // 113 288.
            const double tva = std::round(c.ht * 0.1925);
            const QJsonObject line{{"id", "l1"}, {"description", c.description}, {"quantite", 1}, {"unite", "mois"},
                                   {"prixUnitaireHT", c.ht}, {"tvaRate", 19.25}, {"montantHT", c.ht}};
            m_api.post(QStringLiteral("/recurring-sales"),
                       {{"client", clients().at(c.client).nom}, {"agence", "Siège"}, {"description", c.description},
                        {"montantHT", c.ht}, {"tvaRate", 19.25}, {"montantTTC", c.ht + tva}, {"frequence", c.frequence},
                        {"dateDebut", iso(start)}, {"dateFin", QJsonValue()}, {"statut", c.statut},
                        {"lignes", QJsonArray{line}}, {"conditionsPaiement", "Paiement à 30 jours"}, {"notes", QString()}});
        }
        // One catch-up call invoices every period due so far.
        const QJsonObject produced = m_api.post(QStringLiteral("/recurring-sales/catch-up")).toObject();
        for (const QJsonValue &v : produced.value(QStringLiteral("invoices")).toArray()) {
            const QJsonObject invoice = v.toObject();
            // The client index is found by name; the last match wins, and an unknown name falls
            // back to 0.
            const QString name = invoice.value(QStringLiteral("client")).toObject().value(QStringLiteral("nom")).toString();
            int client = 0;
            for (int i = 0; i < clients().size(); ++i)
                if (clients().at(i).nom == name)
                    client = i;
            // Recurring invoices are settled at place 9, thirty days after issue.
            validate(invoice, client, 9);
        }
    }

    // Orders, delivery notes, returns, goods receipts and purchase orders: the store's records.
    void storeRecords()
    {
        // One status per order, by order index.
        const QStringList orderStatus{QStringLiteral("Livrée"), QStringLiteral("Livrée"), QStringLiteral("En cours"), QStringLiteral("Livrée"),
                                      QStringLiteral("En attente"), QStringLiteral("Livrée"), QStringLiteral("Annulée"), QStringLiteral("En cours"),
                                      QStringLiteral("Livrée"), QStringLiteral("En attente")};
        QStringList orders;
        for (int i = 0; i < 10; ++i) {
            // Orders are weekly: i = 0 is 70 days before today and i = 9 seven days before.
            const QDate when = m_today.addDays(-7 * (10 - i));
            const SalePattern &p = salePatterns().at(i % salePatterns().size());
            double total = 0;
            for (const SaleLine &l : p.lines)
                total += l.quantite * demo::articles().at(l.article).prixVente;
            const QString client = clients().at(i % 6).nom;
            const QString id = str(m_api.post(QStringLiteral("/sales-orders"),
                                              {{"client", client}, {"agence", "Siège"}, {"date", iso(when)},
                                               {"montant", std::round(total * 1.1925)}, {"statut", orderStatus.at(i)},
                                               {"livraison", iso(when.addDays(10))}}),
                                   "id");
            orders.append(id);
            // Only the first eight orders get a delivery note.
            if (i < 8) {
                QJsonArray lines;
                int n = 0;
                for (const SaleLine &l : p.lines) {
                    const Article &a = demo::articles().at(l.article);
                    lines.append(QJsonObject{{"id", QStringLiteral("l%1").arg(++n)}, {"articleId", m_articleIds.at(l.article)},
                                             {"reference", a.reference}, {"designation", a.designation}, {"quantite", l.quantite},
                                             {"unite", a.unite}});
                }
                const bool delivered = orderStatus.at(i) == QLatin1String("Livrée");
                // A delivered order's note is Livré with delivery 8 days after the order;
                // otherwise odd orders are Expédié and even ones En préparation, with a null
                // delivery date.
                QJsonObject note{{"commande", id}, {"client", client}, {"agence", "Siège"}, {"dateCreation", iso(when.addDays(1))},
                                 {"datePrevue", iso(when.addDays(10))},
                                 {"statut", delivered ? "Livré" : (i % 2 ? "Expédié" : "En préparation")},
                                 {"adresseLivraison", clients().at(i % 6).adresse}, {"notes", QString()}, {"lignes", lines}};
                note.insert("dateLivraison", delivered ? QJsonValue(iso(when.addDays(8))) : QJsonValue());
                m_api.post(QStringLiteral("/delivery-notes"), note);
            }
        }
        const char *motifs[] = {"Produit défectueux", "Erreur de référence", "Quantité non conforme", "Produit endommagé à la livraison"};
        const char *returnStatus[] = {"Remboursé", "Validé", "En cours", "Refusé"};
        // At most four returns, fewer if there are fewer receivables; i*3 modulo the count spreads
        // the picks, so with 20 receivables they are 0, 3, 6 and 9.
        for (int i = 0; i < 4 && i < m_receivables.size(); ++i) {
            const Receivable &r = m_receivables.at(i * 3 % m_receivables.size());
            // A return is a tenth of the invoice's TTC, dated its due day or today, whichever
            // comes first.
            m_api.post(QStringLiteral("/returns"), {{"facture", r.reference}, {"client", r.client}, {"agence", "Siège"},
                                                    {"date", iso(std::min(r.due, m_today))}, {"motif", motifs[i]},
                                                    {"montant", std::round(r.ttc / 10)}, {"statut", returnStatus[i]}});
        }
        // Purchase orders (never posted) and the receipts of the goods they ordered.
        const char *poStatus[] = {"Reçue", "Reçue", "Reçue", "En cours", "Reçue", "En attente", "Reçue", "Annulée", "En cours", "Reçue"};
        for (int i = 0; i < 10; ++i) {
            const int article = i % 10;
            const Article &a = demo::articles().at(article);
            // Nine days apart: i = 0 is 90 days before today.
            const QDate when = m_today.addDays(-9 * (10 - i));
            // At least one unit, more when the article's minimum stock is higher.
            const double qty = std::max(1, a.stockMin);
            const QJsonObject po = m_api.post(QStringLiteral("/purchases"),
                                              {{"documentType", "ORDER"}, {"fournisseur", suppliers().at(a.supplier).nom},
                                               {"date", iso(when)}, {"receptionAt", iso(when.addDays(14))},
                                               {"objet", QStringLiteral("Réassort %1").arg(a.designation)}, {"vatRate", 19.25},
                                               {"lines", QJsonArray{QJsonObject{{"reference", a.reference}, {"designation", a.designation},
                                                                                {"quantite", qty}, {"unite", a.unite},
                                                                                {"prixUnitaireHT", a.prixAchat}}}},
                                               {"statut", poStatus[i]}, {"agence", "Siège"}})
                                       .toObject();
            const QString reference = po.value(QStringLiteral("reference")).toString();
            // Received orders give Reçu, except i = 4, which is partial and one unit short; of the
            // others, i = 7 is Litige and the rest Attendu.
            const bool received = qstrcmp(poStatus[i], "Reçue") == 0;
            QJsonObject receipt{{"commande", reference}, {"fournisseur", suppliers().at(a.supplier).nom}, {"agence", "Siège"},
                                {"dateCreation", iso(when)}, {"datePrevue", iso(when.addDays(14))},
                                {"statut", received ? (i == 4 ? "Reçu partiel" : "Reçu") : (i == 7 ? "Litige" : "Attendu")},
                                {"notes", QString()}, {"conditionsLivraison", QStringLiteral("Livraison au magasin d'Akwa")},
                                {"lignes", QJsonArray{QJsonObject{{"id", "l1"}, {"reference", a.reference}, {"designation", a.designation},
                                                                  {"quantite", qty}, {"quantiteRecue", received ? (i == 4 ? qty - 1 : qty) : 0},
                                                                  {"unite", a.unite}}}}};
            // Received goods are dated 12 days after the order, or today if that is sooner.
            receipt.insert("dateReception", received ? QJsonValue(iso(std::min(when.addDays(12), m_today))) : QJsonValue());
            m_api.post(QStringLiteral("/goods-receipts"), receipt);
        }
    }

    // The year's inventory count: two differences found on the shelves.
    void stockCount()
    {
        const auto adjust = [this](int article, double quantite, const QString &notes) {
            const QJsonObject a = m_api.get(QStringLiteral("/stocks/articles/") + m_articleIds.at(article)).toObject();
            // An adjustment that would take stock below zero is skipped rather than sent.
            if (a.value(QStringLiteral("stockActuel")).toDouble() + quantite < 0)
                return;
            m_api.post(QStringLiteral("/stock-movements"),
                       {{"articleId", m_articleIds.at(article)}, {"type", "Ajustement"}, {"quantite", quantite},
                        {"reference", QStringLiteral("INV-%1").arg(m_year)}, {"date", iso(m_today)}, {"notes", notes}});
        };
        // Two filters missing for article 6, one belt found for article 7.
        adjust(6, -2, QStringLiteral("Filtres abîmés constatés à l'inventaire"));
        adjust(7, 1, QStringLiteral("Courroie retrouvée en réserve"));
    }

    // Every month whose return is due by now is declared with the figures of the books.
    void declareVat()
    {
        for (int m = 1; m < m_today.month(); ++m) {
            // A month's return is due on the 15th of the next month: today 20 March declares
            // January (15 Feb) and February (15 Mar); today 10 March declares only January.
            const QDate due = QDate(m_year, m, 1).addMonths(1).addDays(14);
            if (due >= m_today)
                continue;
            m_api.post(QStringLiteral("/fiscal/tva/%1/%2/declare").arg(m_year).arg(m), {{"paymentMode", "virement"}});
        }
    }
};

QString signUp(ServiceApp &app, Api &api, const QString &password)
{
    const Identity &id = identity();
    api.post(QStringLiteral("/auth/register"), {{"email", id.email}, {"password", password}, {"firstName", id.firstName},
                                                {"lastName", id.lastName}, {"accountType", "COMPANY"}, {"country", id.country},
                                                {"companyName", id.companyName}, {"taille", "PME"}, {"niu", id.niu},
                                                {"secteur", QStringLiteral("Commerce d'équipements électriques")}});
    // The verification token is read from the meta of the newest verify-email message in the
    // outbox.
    const QString token = newestMail(app, id.email, QStringLiteral("verify-email")).value(QStringLiteral("meta")).toObject()
                              .value(QStringLiteral("token")).toString();
    api.get(QStringLiteral("/auth/verify-email?token=") + encoded(token));
    // Login works at once because runDemoCommand sets autoApprove; its access token is returned.
    return str(api.post(QStringLiteral("/auth/login"), {{"email", id.email}, {"password", password}}), "accessToken");
}

// The kept demo gets a new password through the recovery mail, as its user would do.
void renewPassword(ServiceApp &app, Api &api, const QString &password)
{
    const QString email = identity().email;
    api.post(QStringLiteral("/auth/forgot-password"), {{"email", email}});
    // The reset token is taken from the newest reset-password message, as the user would take it
    // from the mail.
    const QString token = newestMail(app, email, QStringLiteral("reset-password")).value(QStringLiteral("meta")).toObject()
                              .value(QStringLiteral("token")).toString();
    api.post(QStringLiteral("/auth/reset-password"), {{"token", token}, {"newPassword", password}});
}

} // namespace

QString randomPassword()
{
    // 18 characters from 56 unambiguous ones (about 104 bits), then a capital and a digit.
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    // n is 56, the alphabet's length without its terminating null.
    const int n = int(sizeof alphabet) - 1;
    const QByteArray bytes = secrets::randomBytes(64);
    QString out;
    for (const char b : bytes) {
        const int v = static_cast<unsigned char>(b);
        // Bytes from 224 up (256 - 256 % 56) are dropped so each character is equally likely; byte
        // 100 gives index 44, which is 'W'.
        if (v >= 256 - 256 % n)
            continue;   // no modulo bias
        out.append(QLatin1Char(alphabet[v % n]));
        // Stops at 18 characters; the 64 bytes leave room for the dropped ones.
        if (out.size() == 18)
            break;
    }
    const QByteArray tail = secrets::randomBytes(2);
    // One more byte each picks a capital and a digit, so the password always holds both.
    out.append(QLatin1Char("ABCDEFGHJKLMNPQRSTUVWXYZ"[static_cast<unsigned char>(tail.at(0)) % 24]));
    out.append(QLatin1Char("23456789"[static_cast<unsigned char>(tail.at(1)) % 8]));
    return out;
}

Credentials makeDemo(ServiceApp &app, Existing existing, std::FILE *in, std::FILE *err)
{
    const QString email = identity().email;
    Credentials out;
    out.email = email;
    // The password is drawn first and used either to renew the kept account or to sign up.
    out.password = randomPassword();
    Api api(app);
    if (const auto company = existingCompany(app, email)) {
        // Recreate deletes at once, Ask deletes only after a yes, and Keep or a no keeps the data
        // and only renews the password.
        const bool recreate = existing == Existing::Recreate || (existing == Existing::Ask && askRecreate(in, err));
        if (!recreate) {
            renewPassword(app, api, out.password);
            return out;
        }
        removeDemo(app, email, *company);
    }
    // Every builder call runs with the new account's token.
    api.setToken(signUp(app, api, out.password));
    try {
        Builder(api, domain::Clock::today()).run();
    } catch (const std::exception &e) {
        // A half-made demo is worth nothing: take it away so that the next run starts clean.
        try {
            // The company is looked up again, since sign-up made a new one; if none is found only
            // the user row goes.
            removeDemo(app, email, existingCompany(app, email).value_or(QString()));
        } catch (const std::exception &cleanup) {
            std::fprintf(err, "veltora-service: demo: could not remove the unfinished demo: %s\n", cleanup.what());
        }
        // The build's own error is rethrown as DemoError, even when the cleanup also failed.
        throw DemoError(e.what());
    }
    out.created = true;
    return out;
}

bool isDemoCommand(const QString &firstArgument)
{
    // Only the exact word demo selects this command.
    return firstArgument == QLatin1String("demo");
}

QString demoUsage()
{
    return QStringLiteral("       veltora-service demo --data DIR [--force | --keep]\n");
}

int runDemoCommand(const QStringList &args, const QStringList &env, std::FILE *in, std::FILE *out, std::FILE *err)
{
    ServiceConfig config;
    // The environment sets the folder first and --data, read afterwards, overrides it;
    // "VELTORA_DATA_DIR=" is 17 characters long.
    for (const QString &e : env)
        if (e.startsWith(QLatin1String("VELTORA_DATA_DIR=")))
            config.dataDir = e.mid(17);
    Existing existing = Existing::Ask;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // --data as the last argument has no value and is reported as unknown.
        if (a == QLatin1String("--data") && i + 1 < args.size())
            config.dataDir = args.at(++i);
        else if (a == QLatin1String("--force"))
            existing = Existing::Recreate;
        else if (a == QLatin1String("--keep"))
            existing = Existing::Keep;
        else {
            std::fprintf(err, "veltora-service: unknown argument: %s\nusage:\n%s", qPrintable(a), qPrintable(demoUsage()));
            // Exit code 2 for bad usage, 1 for a failed demo, 0 on success.
            return 2;
        }
    }
    if (config.dataDir.isEmpty()) {
        std::fprintf(err, "veltora-service: no data folder: pass --data DIR or set VELTORA_DATA_DIR\n");
        return 2;
    }
    // The demo's own account is confirmed by its mail and active at once: nobody approves it.
    config.autoApprove = true;
    ServiceApp app(config);
    int code = 0;
    try {
        const Credentials c = makeDemo(app, existing, in, err);
        std::fprintf(err, "%s\n", c.created ? "Société de démonstration créée : Démo Équipements SARL."
                                            : "Société de démonstration conservée ; nouveau mot de passe.");
        // Credentials go to out and messages to err, so out can be captured alone.
        std::fprintf(out, "email: %s\npassword: %s\n", c.email.toUtf8().constData(), c.password.toUtf8().constData());
        std::fflush(out);
    } catch (const std::exception &e) {
        std::fprintf(err, "veltora-service: demo: %s\n", e.what());
        code = 1;
    }
    // The app is closed whether the demo succeeded or not.
    app.close();
    return code;
}

} // namespace veltora::service::demo
