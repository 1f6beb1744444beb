/*
 * Builds a company's country profile from static tables looked up by upper-case code: name, flag,
 * currency and locale, accounting zone, VAT rates and time zone, each with its own fixed fallback
 * when the code is absent from that table. The France zone is chosen by code alone, OHADA by
 * membership, IFRS for every other code. countryList reads the same name table once, sorts it with
 * a French collator and keeps it for the process's lifetime.
 */
#include "domain/country/country_profile.h"

#include "domain/country/country_data.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

namespace veltora::domain {

namespace {

template<typename Row>
const Row *findRow(std::span<const Row> rows, QStringView code)
{
    // Tables are small and looked up rarely; a linear scan keeps the data free of ordering rules.
    for (const Row &row : rows) {
        // Exact comparison: callers pass an already upper-cased code, so a match depends on the
        // tables storing upper-case codes.
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

QString normalisedCode(QStringView code)
{
    const QString c = code.trimmed().toString().toUpper();
    // A blank or all-space code falls back to France rather than to the unknown-country defaults.
    return c.isEmpty() ? QStringLiteral("FR") : c;
}

} // namespace

QString accountingZoneKey(AccountingZone zone)
{
    // Ifrs breaks out so the return after the switch also covers any value outside the three
    // enumerators.
    switch (zone) {
    case AccountingZone::France:
        return QStringLiteral("FRANCE");
    case AccountingZone::Ohada:
        return QStringLiteral("OHADA");
    case AccountingZone::Ifrs:
        break;
    }
    return QStringLiteral("IFRS");
}

bool isOhadaMember(QStringView code)
{
    // Trimmed and upper-cased like countryProfile's code, so " cm " is looked up as "CM".
    const QString c = code.trimmed().toString().toUpper();
    const auto members = country_data::ohadaMembers();
    return std::find(members.begin(), members.end(), QStringView(c)) != members.end();
}

QString currencyName(QStringView currencyCode)
{
    const QString c = currencyCode.trimmed().toString().toUpper();
    for (const auto &row : country_data::currencyNames()) {
        if (row.currencyCode == c)
            return row.name.toString();
    }
    // An unknown code comes back normalised rather than as typed: " abc " returns "ABC".
    return c;
}

QString flagOf(QStringView code)
{
    QString flag;
    for (QChar ch : code) {
        const char16_t u = ch.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            continue;
        // 0x1F1E6 is the regional indicator for A, so adding the letter's offset gives its
        // indicator; "cm" yields the C and M indicators, which renderers draw as a flag.
        // Characters outside A–Z after upper-casing add nothing.
        const char32_t point = 0x1F1E6 + (u - u'A');
        flag += QString::fromUcs4(&point, 1);
    }
    return flag;
}

CountryProfile countryProfile(QStringView rawCode)
{
    CountryProfile p;
    // Normalised first; every later lookup and the flag use this upper-case form.
    p.code = normalisedCode(rawCode);
    p.flag = flagOf(p.code);

    const auto *name = findRow(country_data::names(), QStringView(p.code));
    p.name = name ? name->name.toString() : p.code;

    if (const auto *cur = findRow(country_data::currencies(), QStringView(p.code))) {
        p.currencyCode = cur->currencyCode.toString();
        p.currencySymbol = cur->symbol.toString();
        p.locale = cur->locale.toString();
    } else {
        p.currencyCode = QStringLiteral("USD");
        p.currencySymbol = QStringLiteral("$");
        p.locale = QStringLiteral("en-US");
    }
    // Named from whichever currency code was settled on, the USD fallback included, so it too goes
    // through the name table or stays the bare code.
    p.currency = currencyName(p.currencyCode);

    // France is tested before OHADA membership, so FR always gets the French plan.
    if (p.code == u"FR") {
        p.accountingZone = AccountingZone::France;
        p.accountingPlan = QStringLiteral("PCG");
        p.accountingNorms = QStringLiteral("Françaises (ANC/CRC)");
    } else if (isOhadaMember(p.code)) {
        p.accountingZone = AccountingZone::Ohada;
        p.accountingPlan = QStringLiteral("SYSCOHADA Révisé 2017");
        p.accountingNorms = QStringLiteral("OHADA (Acte Uniforme)");
    } else {
        p.accountingZone = AccountingZone::Ifrs;
        p.accountingPlan = QStringLiteral("IFRS");
        p.accountingNorms = QStringLiteral("IFRS (IASB)");
    }

    if (const auto *vat = findRow(country_data::vatRates(), QStringView(p.code))) {
        // Only the first count entries of the four-slot array are copied; a row with count 2 gives
        // two rates, standard first.
        for (int i = 0; i < vat->count; ++i)
            p.vatRates.append(vat->rates[i]);
    } else {
        // Keeps vatRates non-empty so standardVatRate always has an entry to read.
        p.vatRates = {0.0};
    }

    const auto *tz = findRow(country_data::timeZones(), QStringView(p.code));
    p.timezone = tz ? tz->zone.toString() : QStringLiteral("UTC");
    return p;
}

const QList<CountryEntry> &countryList()
{
    // Built on the first call and cached; later calls return the same list.
    static const QList<CountryEntry> list = [] {
        QList<CountryEntry> entries;
        for (const auto &row : country_data::names())
            entries.append({row.code.toString(), row.name.toString(), flagOf(row.code)});
        // A French collator ignoring case puts accented names with their base letter; stable_sort
        // keeps table order for names that compare equal.
        QCollator collator{QLocale(QLocale::French, QLocale::France)};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(entries.begin(), entries.end(), [&](const CountryEntry &a, const CountryEntry &b) {
            return collator.compare(a.name, b.name) < 0;
        });
        return entries;
    }();
    return list;
}

} // namespace veltora::domain
