#pragma once

#include <QList>
#include <QString>

// The demo company's fixed records: who it is, what it sells, whom it sells to and buys from,
// its staff, money places and running costs. The builder turns them into a year of activity.
namespace veltora::service::demo {

struct Identity
{
    QString email, companyName, firstName, lastName, country, legalForm, address, city, phone, niu;
    double capital = 0;
};
const Identity &identity();

struct Party
{
    QString nom, type, email, telephone, adresse, compte, categorie;   // type: clients; categorie: suppliers
};
const QList<Party> &clients();
const QList<Party> &suppliers();

struct Article
{
    QString reference, designation, categorie, unite;
    double prixAchat = 0, prixVente = 0;
    int stockMin = 0;
    int supplier = -1;   // index in suppliers(); -1 for services
};
const QList<Article> &articles();
// Categories added to the five the service offers.
QStringList extraCategories();

// One sale pattern: which client, and article index → quantity. Months rotate through them.
struct SaleLine
{
    int article = 0;
    double quantite = 0;
};
struct SalePattern
{
    int day = 0;
    QList<SaleLine> lines;
};
const QList<SalePattern> &salePatterns();

struct Employee
{
    QString firstName, lastName, poste, departement, employmentType, startDate, endDate;   // dates: MM-DD with a year offset
    int startYearOffset = 0;   // years before the current one
    int endYearOffset = 0;
    double grossSalary = 0;
    int manager = -1;          // index in employees()
};
const QList<Employee> &employees();

struct Leave
{
    int employee = 0;
    QString type, start, end;   // MM-DD of the current year
    int days = 0;
    QString status, reason;
};
const QList<Leave> &leaves();

struct Place
{
    QString type, banque, intitule, numero, nom, operateur, agence;   // agence: code of an agency, empty for the head office
};
const QList<Place> &places();

struct Agency
{
    QString code, nom, ville;
    bool siege = false;
};
const QList<Agency> &agencies();

// A cost paid every month from a place (index in places()), posted against `compte`.
struct MonthlyCost
{
    int place = 0;
    int day = 0;
    QString libelle, compte, intitule;
    double montant = 0;
};
const QList<MonthlyCost> &monthlyCosts();

} // namespace veltora::service::demo
