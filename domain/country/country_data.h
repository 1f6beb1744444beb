#pragma once

#include <QStringView>
#include <array>
#include <span>

// The four country tables behind the country profile, plus French currency names and the OHADA
// member states. Codes are upper-case ISO 3166 codes; rows of each table are unique.
namespace veltora::domain::country_data {

struct CurrencyRow
{
    QStringView code;
    QStringView currencyCode; // ISO 4217
    QStringView symbol;       // shown to users
    QStringView locale;       // numbers and dates, BCP 47 ("fr-CM")
};

struct VatRow
{
    QStringView code;
    std::array<double, 4> rates; // percent, standard rate first
    int count;
};

struct TimeZoneRow
{
    QStringView code;
    QStringView zone; // IANA name
};

struct NameRow
{
    QStringView code;
    QStringView name; // French
};

struct CurrencyNameRow
{
    QStringView currencyCode;
    QStringView name; // French
};

std::span<const CurrencyRow> currencies();  // in code order
std::span<const VatRow> vatRates();         // grouped by region, as first listed
std::span<const TimeZoneRow> timeZones();   // in code order
std::span<const NameRow> names();           // in code order
std::span<const CurrencyNameRow> currencyNames(); // in currency-code order
std::span<const QStringView> ohadaMembers(); // in treaty order

} // namespace veltora::domain::country_data
