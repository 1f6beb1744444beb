#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace veltora::domain {

enum class AccountingZone { France, Ohada, Ifrs };

// "FRANCE", "OHADA" or "IFRS", as the service and the settings write it.
QString accountingZoneKey(AccountingZone zone);

// Everything the country of a company decides. Computed from the code, never stored.
struct CountryProfile
{
    QString code;           // upper case
    QString name;           // French; the code itself when unknown
    QString flag;           // regional-indicator pair
    QString currencyCode;   // ISO 4217
    QString currencySymbol; // as shown to users
    QString currency;       // French name of the currency
    QString locale;         // BCP 47, for numbers and dates
    AccountingZone accountingZone = AccountingZone::Ifrs;
    QString accountingPlan;  // "PCG", "SYSCOHADA Révisé 2017" or "IFRS"
    QString accountingNorms;
    QList<double> vatRates;  // percent, standard rate first; never empty
    QString timezone;        // IANA name

    double standardVatRate() const { return vatRates.value(0); }
};

// Any code gives a profile: blank means FR, unknown parts fall back to USD, "$", en-US, IFRS,
// VAT [0] and UTC. Case and surrounding spaces are ignored.
CountryProfile countryProfile(QStringView code);

bool isOhadaMember(QStringView code);

// The French name of an ISO 4217 code, else the code itself.
QString currencyName(QStringView currencyCode);

// Regional-indicator flag of a two-letter code (letters outside A–Z are skipped).
QString flagOf(QStringView code);

struct CountryEntry
{
    QString code;
    QString name;
    QString flag;
};

// Every named country, sorted by French name as a French reader expects ("Égypte" among the E).
const QList<CountryEntry> &countryList();

} // namespace veltora::domain
