#pragma once

#include "domain/country/country_profile.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace veltora::auth {

// The three kinds of account and what the account-type cards and buttons say of them.
struct AccountTypeInfo
{
    QString type;        // PERSONAL, COMPANY, CABINET
    QString title;       // card and button title
    QString subtitle;    // card subtitle
    QStringList points;  // card points
    QString buttonHint;  // under the title on the registration's own type step
    QString icon;
};
const QList<AccountTypeInfo> &accountTypes();
std::optional<AccountTypeInfo> accountType(const QString &type);
bool isAccountType(const QString &type);

// "Vos informations", "Votre entreprise", "Votre cabinet".
QString detailsHeading(const QString &type);

// The identification number asked for a type in a country, if any.
enum class IdNumber { None, Siren, Siret, Niu };
IdNumber idNumberFor(const QString &type, const QString &country);
// What the field keeps of what was typed: digits only and at most 9 (SIREN) or 14 (SIRET),
// upper case for the NIU.
QString filterIdNumber(IdNumber kind, const QString &typed);

inline constexpr const char *kDefaultCountry = "CM";

struct RegistrationForm
{
    QString accountType;
    QString email;
    QString password;
    QString firstName;
    QString lastName;
    QString companyName;
    QString taille = QStringLiteral("PME");
    QString secteur;
    QString cabinetName;
    QString country = QString::fromLatin1(kDefaultCountry);
    QString siren;
    QString siret;
    QString niu;
};

// The only check made before the service sees the form ("Email et mot de passe requis").
QString missingFieldsText(const RegistrationForm &form);

// The body of POST /auth/register. Optional fields go only when filled, and an identification
// number only when its field applies to the chosen country.
QJsonObject registrationBody(const RegistrationForm &form);

// The form field a refusal of the service is about (its `code`), named as the form's fields
// are: "email", "password", "companyName", "cabinetName", "taille", "country", "idNumber";
// empty when the refusal is about no single field.
QString refusedField(const QString &code);

struct SizeChoice
{
    QString key;
    QString label;
};
const QList<SizeChoice> &companySizes();

// Countries whose name or code contains the query, ignoring case; all of them for a blank query.
QList<domain::CountryEntry> filterCountries(const QString &query);

// The summary under the country: for a company the flag and name, then currency, plan and
// norms; for the others one line.
QStringList countrySummary(const QString &type, const QString &country);

// The country of an IP-geolocation reply ({"country_code": "sn"}), when it is a listed one.
std::optional<QString> countryFromGeolocation(const QByteArray &reply);

} // namespace veltora::auth
