/*
 * Holds the stateless rules of the registration form. They cover the account-type catalogue and
 * its lookups, which identification number a type and country call for, how a typed number is
 * filtered, and the POST body built from the form. They also cover company sizes, country search
 * and summaries, reading a geolocation reply, and mapping a service refusal code to a form field.
 * The only state is the function-local static tables, built on first call. registrationBody reuses
 * idNumberFor, so the body carries only the number that fits the chosen country.
 */
#include "client/auth/rules/registration.h"

#include <QHash>

#include <QJsonDocument>

namespace veltora::auth {

namespace {
// Keeps ASCII digits in order, drops every other character, and stops once max digits are kept.
// For example, "123 456 789 01" with max 9 gives "123456789".
QString digitsOnly(const QString &text, int max)
{
    QString out;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out.append(c);
        if (out.size() == max)
            break;
    }
    return out;
}

// Whitespace-only input counts as empty. The stored value is trimmed, so "  Dupont " is sent as
// "Dupont" and "   " is left out.
void putIfFilled(QJsonObject &body, const QString &key, const QString &value)
{
    if (!value.trimmed().isEmpty())
        body.insert(key, value.trimmed());
}
} // namespace

const QList<AccountTypeInfo> &accountTypes()
{
    // Built once on the first call and returned by reference, so every caller shares the same
    // list; accountType() searches it in this order.
    static const QList<AccountTypeInfo> types = {
        {QStringLiteral("PERSONAL"), QStringLiteral("Personne physique"), QStringLiteral("Gérez vos finances personnelles"),
         {QStringLiteral("Budget personnel"), QStringLiteral("Suivi des dépenses"), QStringLiteral("Épargne et objectifs"),
          QStringLiteral("Revenus et patrimoine")},
         QStringLiteral("Budget personnel, épargne, revenus"), QStringLiteral("👤")},
        {QStringLiteral("COMPANY"), QStringLiteral("PME / Entreprise"), QStringLiteral("Pilotez votre entreprise avec précision"),
         {QStringLiteral("Gestion financière complète"), QStringLiteral("Facturation & devis"),
          QStringLiteral("Suivi de trésorerie"), QStringLiteral("Tableaux de bord avancés")},
         QStringLiteral("Gestion financière d'entreprise"), QStringLiteral("🏢")},
        {QStringLiteral("CABINET"), QStringLiteral("Cabinet comptable"), QStringLiteral("Gérez plusieurs clients efficacement"),
         {QStringLiteral("Gestion multi-clients"), QStringLiteral("Dossiers & collaborateurs"),
          QStringLiteral("Automatisation comptable"), QStringLiteral("Reporting & conformité")},
         QStringLiteral("Gestion multi-clients"), QStringLiteral("💼")},
    };
    return types;
}

// Matches the type exactly and with case, so "company" finds nothing; it returns a copy of the
// entry.
std::optional<AccountTypeInfo> accountType(const QString &type)
{
    for (const AccountTypeInfo &info : accountTypes()) {
        if (info.type == type)
            return info;
    }
    return std::nullopt;
}

bool isAccountType(const QString &type)
{
    return accountType(type).has_value();
}

// Any other type, including PERSONAL, an empty string or an unknown value, gets the personal
// heading.
QString detailsHeading(const QString &type)
{
    if (type == QLatin1String("COMPANY"))
        return QStringLiteral("Votre entreprise");
    if (type == QLatin1String("CABINET"))
        return QStringLiteral("Votre cabinet");
    return QStringLiteral("Vos informations");
}

// Only FR and CM ask for a number. ("COMPANY","FR") gives Siren, ("CABINET","FR") gives Siret, and
// either type in CM gives Niu. PERSONAL, or any other country, gives None.
IdNumber idNumberFor(const QString &type, const QString &country)
{
    const bool company = type == QLatin1String("COMPANY");
    const bool firm = type == QLatin1String("CABINET");
    if (country == QLatin1String("FR")) {
        if (company)
            return IdNumber::Siren;
        if (firm)
            return IdNumber::Siret;
    }
    if (country == QLatin1String("CM") && (company || firm))
        return IdNumber::Niu;
    return IdNumber::None;
}

QString filterIdNumber(IdNumber kind, const QString &typed)
{
    switch (kind) {
    case IdNumber::Siren: return digitsOnly(typed, 9);
    case IdNumber::Siret: return digitsOnly(typed, 14);
    // A NIU is only upper-cased: no length limit and no character filter.
    case IdNumber::Niu: return typed.toUpper();
    case IdNumber::None: break;
    }
    return typed;
}

QString missingFieldsText(const RegistrationForm &form)
{
    // The email is checked after trimming but the password is not, so a password made of spaces
    // passes this check.
    if (form.email.trimmed().isEmpty() || form.password.isEmpty())
        return QStringLiteral("Email et mot de passe requis");
    return {};
}

QJsonObject registrationBody(const RegistrationForm &form)
{
    QJsonObject body;
    // The email goes trimmed and the password exactly as typed. accountType and country are always
    // present, even when empty.
    body.insert(QStringLiteral("email"), form.email.trimmed());
    body.insert(QStringLiteral("password"), form.password);
    putIfFilled(body, QStringLiteral("firstName"), form.firstName);
    putIfFilled(body, QStringLiteral("lastName"), form.lastName);
    body.insert(QStringLiteral("accountType"), form.accountType);
    // The number is chosen from the form's current type and country. A SIREN typed while FR was
    // chosen is therefore not sent after switching to CM; the niu field is sent instead if filled.
    const IdNumber id = idNumberFor(form.accountType, form.country);
    if (form.accountType == QLatin1String("COMPANY")) {
        // The company name and size are always sent, even blank; a blank name is left for the
        // service to refuse with COMPANY_NAME_REQUIRED.
        body.insert(QStringLiteral("companyName"), form.companyName.trimmed());
        body.insert(QStringLiteral("taille"), form.taille);
        if (id == IdNumber::Siren)
            putIfFilled(body, QStringLiteral("siren"), form.siren);
        if (id == IdNumber::Niu)
            putIfFilled(body, QStringLiteral("niu"), form.niu);
        putIfFilled(body, QStringLiteral("secteur"), form.secteur);
    } else if (form.accountType == QLatin1String("CABINET")) {
        body.insert(QStringLiteral("cabinetName"), form.cabinetName.trimmed());
        if (id == IdNumber::Siret)
            putIfFilled(body, QStringLiteral("siret"), form.siret);
        if (id == IdNumber::Niu)
            putIfFilled(body, QStringLiteral("niu"), form.niu);
    }
    body.insert(QStringLiteral("country"), form.country);
    return body;
}

const QList<SizeChoice> &companySizes()
{
    static const QList<SizeChoice> sizes = {
        {QStringLiteral("TPE"), QStringLiteral("TPE (< 10 sal.)")},
        {QStringLiteral("PME"), QStringLiteral("PME (10–250)")},
        {QStringLiteral("ETI"), QStringLiteral("ETI (250–5000)")},
        {QStringLiteral("GE"), QStringLiteral("GE (> 5000)")},
    };
    return sizes;
}

QList<domain::CountryEntry> filterCountries(const QString &query)
{
    const QString q = query.trimmed();
    // A blank query returns the full list. Otherwise the list keeps the countryList order and
    // holds entries whose name or code contains the query, ignoring case; "fr" matches the code FR
    // and any name containing "fr".
    if (q.isEmpty())
        return domain::countryList();
    QList<domain::CountryEntry> out;
    for (const domain::CountryEntry &c : domain::countryList()) {
        if (c.name.contains(q, Qt::CaseInsensitive) || c.code.contains(q, Qt::CaseInsensitive))
            out.append(c);
    }
    return out;
}

QStringList countrySummary(const QString &type, const QString &country)
{
    const domain::CountryProfile p = domain::countryProfile(country);
    // Only COMPANY gets the four-line summary; every other type, including an empty one, gets a
    // single line with the currency code.
    if (type == QLatin1String("COMPANY")) {
        return {p.flag + QLatin1Char(' ') + p.name,
                QStringLiteral("Devise : ") + p.currency + QStringLiteral(" (") + p.currencySymbol + QLatin1Char(')'),
                QStringLiteral("Plan comptable : ") + p.accountingPlan,
                QStringLiteral("Normes : ") + p.accountingNorms};
    }
    return {p.flag + QLatin1Char(' ') + p.name + QStringLiteral(" · ") + p.currencySymbol + QStringLiteral(" (")
            + p.currencyCode + QLatin1Char(')')};
}

std::optional<QString> countryFromGeolocation(const QByteArray &reply)
{
    // Invalid JSON, a non-object document, or a missing or non-string country_code all end as an
    // empty string here. The code is upper-cased, so "sn" becomes "SN".
    const QString code = QJsonDocument::fromJson(reply).object().value(QStringLiteral("country_code")).toString().trimmed().toUpper();
    if (code.isEmpty())
        return std::nullopt;
    // A code is returned only when countryList has an entry with exactly that code; anything else
    // gives nullopt.
    for (const domain::CountryEntry &c : domain::countryList()) {
        if (c.code == code)
            return code;
    }
    return std::nullopt;
}

QString refusedField(const QString &code)
{
    static const QHash<QString, QString> fields = {
        {QStringLiteral("INVALID_EMAIL"), QStringLiteral("email")},
        {QStringLiteral("EMAIL_TAKEN"), QStringLiteral("email")},
        {QStringLiteral("WEAK_PASSWORD"), QStringLiteral("password")},
        {QStringLiteral("COMPANY_NAME_REQUIRED"), QStringLiteral("companyName")},
        {QStringLiteral("CABINET_NAME_REQUIRED"), QStringLiteral("cabinetName")},
        {QStringLiteral("INVALID_TAILLE"), QStringLiteral("taille")},
        {QStringLiteral("INVALID_COUNTRY"), QStringLiteral("country")},
        {QStringLiteral("INVALID_SIREN"), QStringLiteral("idNumber")},
        {QStringLiteral("INVALID_SIRET"), QStringLiteral("idNumber")},
        {QStringLiteral("INVALID_NIU"), QStringLiteral("idNumber")},
    };
    // An unknown or empty code gives an empty string, meaning the refusal concerns no single
    // field. The three number codes all map to "idNumber".
    return fields.value(code);
}

} // namespace veltora::auth
