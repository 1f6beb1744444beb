#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace veltora::frame {

// What the company's country decides for every company view: currency, locale, VAT rates.
struct CompanyCurrency
{
    QString country;
    QString currencyCode;
    QString currencySymbol;
    QString locale;
    QList<double> vatRates;
    double defaultVatRate = 0;

    // The company money format: an amount in whole hundredths in this currency and locale.
    QString format(qint64 cents) const;
};

// The company's country, else the user's, else CM (blank counts as absent).
QString companyCountry(const QString &companyCountry, const QString &userCountry);
CompanyCurrency companyCurrency(const QString &country);

// The company context's data and how each reply changes it; the holder only asks the service
// and hands the outcome here. A reply that failed is passed as none.
class CompanyContextState
{
public:
    explicit CompanyContextState(QString userCountry = {});

    const std::optional<QJsonObject> &company() const { return m_company; }
    const QJsonArray &agences() const { return m_agences; }
    const CompanyCurrency &currency() const { return m_currency; }
    QString country() const { return m_currency.country; }
    QString currencyCode() const { return m_currency.currencyCode; }
    double vatRate() const { return m_currency.defaultVatRate; }
    bool loaded() const { return m_loaded; }

    // Both start replies have come.
    void finishStart(const std::optional<QJsonObject> &company, const std::optional<QJsonArray> &agences);
    // A later read of the agencies; a failure keeps the list as it is.
    void refreshAgences(const std::optional<QJsonArray> &agences);
    // A later read of the company; a failure changes nothing.
    void refreshCompany(const std::optional<QJsonObject> &company);
    void setAgences(const QJsonArray &agences);

private:
    void derive();

    QString m_userCountry;
    std::optional<QJsonObject> m_company;
    QJsonArray m_agences;
    CompanyCurrency m_currency;
    bool m_loaded = false;
};

} // namespace veltora::frame
