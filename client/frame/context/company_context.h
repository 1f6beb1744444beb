#pragma once

#include "client/frame/company_context_state.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>

namespace veltora::core {
class ApiClient;
class Session;
}

namespace veltora::frame {

// The company of the open company frame: its record, its agencies, and the country, currency
// and VAT rate every company view uses. Lives as long as the frame; never shows an error.
// While it lives, the kit writes amounts in this company's money format.
class CompanyContext : public QObject
{
    Q_OBJECT
public:
    // Created after the fiscal-year context (outer holders have lower ranks).
    static constexpr int kRank = 200;

    // Starts loading at once; `client` defaults to the current service client.
    explicit CompanyContext(core::Session *session, core::ApiClient *client = nullptr, QObject *parent = nullptr);
    ~CompanyContext() override;

    const CompanyContextState &state() const { return m_state; }
    const std::optional<QJsonObject> &company() const { return m_state.company(); }
    const QJsonArray &agences() const { return m_state.agences(); }
    QString country() const { return m_state.country(); }
    QString currencyCode() const { return m_state.currencyCode(); }
    double vatRate() const { return m_state.vatRate(); }
    const CompanyCurrency &currency() const { return m_state.currency(); }
    bool loaded() const { return m_state.loaded(); }
    QString formatMoney(qint64 cents) const { return m_state.currency().format(cents); }

    void refreshAgences();
    void setAgences(const QJsonArray &agences);
    void refreshCompany();

signals:
    void changed();

private:
    void start();
    void installMoneyFormat();

    QPointer<core::ApiClient> m_client;
    CompanyContextState m_state;
    int m_pending = 0;
    std::optional<QJsonObject> m_startCompany;
    std::optional<QJsonArray> m_startAgences;
};

} // namespace veltora::frame
