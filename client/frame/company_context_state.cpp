/*
 * Turns the company record and the user's country into the currency, locale and VAT rates the
 * views use, and applies each start or refresh reply to the held record and agency list. derive()
 * alone recomputes the currency, so every path that changes the company calls it afterwards.
 * Agency updates leave the currency as it is.
 */
#include "client/frame/company_context_state.h"

#include "domain/country/country_profile.h"
#include "domain/money/money.h"

namespace veltora::frame {

QString CompanyCurrency::format(qint64 cents) const
{
    return domain::formatMoney(cents, currencyCode, locale);
}

// Blank values are tested after trimming and the chosen one is upper-cased, so " cm " gives "CM";
// with both blank the result falls back to CM.
QString companyCountry(const QString &company, const QString &user)
{
    if (!company.trimmed().isEmpty())
        return company.trimmed().toUpper();
    if (!user.trimmed().isEmpty())
        return user.trimmed().toUpper();
    return QStringLiteral("CM");
}

CompanyCurrency companyCurrency(const QString &country)
{
    const domain::CountryProfile profile = domain::countryProfile(country);
    CompanyCurrency c;
    c.country = profile.code;
    c.currencyCode = profile.currencyCode;
    c.currencySymbol = profile.currencySymbol;
    c.locale = profile.locale;
    c.vatRates = profile.vatRates;
    // The first listed rate is the default; a profile with no rates gives 0.0.
    c.defaultVatRate = profile.vatRates.value(0, 0.0);
    return c;
}

CompanyContextState::CompanyContextState(QString userCountry)
    : m_userCountry(std::move(userCountry))
{
    derive();
}

void CompanyContextState::derive()
{
    // With no company record, or one whose country field is missing, own is empty and the user's
    // country decides.
    const QString own = m_company ? m_company->value(QStringLiteral("country")).toString() : QString();
    m_currency = companyCurrency(companyCountry(own, m_userCountry));
}

void CompanyContextState::finishStart(const std::optional<QJsonObject> &company, const std::optional<QJsonArray> &agences)
{
    m_company = company;
    if (agences)
        m_agences = *agences;
    derive();
    m_loaded = true;
}

void CompanyContextState::refreshAgences(const std::optional<QJsonArray> &agences)
{
    if (agences)
        m_agences = *agences;
}

void CompanyContextState::refreshCompany(const std::optional<QJsonObject> &company)
{
    if (!company)
        return;
    m_company = company;
    derive();
}

void CompanyContextState::setAgences(const QJsonArray &agences)
{
    m_agences = agences;
}

} // namespace veltora::frame
