/*
 * Loads the open frame's company record and agency list from the service into a
 * CompanyContextState and reports each applied change through changed(). The start sends both
 * reads at once and applies them together only after the second reply, then installs this
 * company's currency as the kit-wide money formatter. Later refreshes touch the state only on a
 * successful reply.
 */
#include "client/frame/context/company_context.h"

#include "client/core/api_client.h"
#include "client/core/session.h"
#include "client/frame/context/context_api.h"
#include "client/frame/kit/rules/decimal_text.h"

namespace veltora::frame {

namespace {
// The context whose money format the kit uses; a newer frame's context replaces it.
QPointer<CompanyContext> &installer()
{
    static QPointer<CompanyContext> current;
    return current;
}

std::optional<QJsonObject> objectOf(const core::ApiReply &r)
{
    // A failed reply, or one whose data is not an object, becomes none, which the state treats as
    // a failed read.
    return r.ok && r.data.isObject() ? std::optional(r.data.toObject()) : std::nullopt;
}

std::optional<QJsonArray> arrayOf(const core::ApiReply &r)
{
    return r.ok && r.data.isArray() ? std::optional(r.data.toArray()) : std::nullopt;
}
} // namespace

CompanyContext::CompanyContext(core::Session *session, core::ApiClient *client, QObject *parent)
    : QObject(parent)
    , m_client(client ? client : core::ApiClient::current())
    , m_state(session && session->user() ? session->user()->country : QString())
{
    setObjectName(QStringLiteral("companyContext"));
    installMoneyFormat();
    start();
}

CompanyContext::~CompanyContext()
{
    // Resets the kit formatter only when this context is the installer or no installer remains, so
    // destroying an older context leaves a newer one's format in place.
    if (installer() == this || installer().isNull())
        kit::decimal::setMoneyFormatter({});
}

void CompanyContext::installMoneyFormat()
{
    installer() = this;
    const CompanyCurrency currency = m_state.currency();
    // The currency is captured by value, so the formatter keeps this copy until the next install
    // replaces it.
    kit::decimal::setMoneyFormatter([currency](qint64 cents) { return currency.format(cents); });
}

// Straight to the service rather than through the cache: a firm that moves between client
// companies must never get the previous company's record.
void CompanyContext::start()
{
    if (!m_client) {
        // With no client the state is marked loaded with nothing in it, and no changed() is
        // emitted.
        m_state.finishStart(std::nullopt, std::nullopt);
        return;
    }
    // Counts the two replies; each reply decrements it, and only the one that brings it to zero
    // applies both results.
    m_pending = 2;
    const auto finish = [this] {
        if (--m_pending > 0)
            return;
        m_state.finishStart(m_startCompany, m_startAgences);
        installMoneyFormat();
        emit changed();
    };
    m_client->get(api::kCompany.path(), this, [this, finish](const core::ApiReply &r) {
        m_startCompany = objectOf(r);
        finish();
    });
    m_client->get(api::kAgences.path(), this, [this, finish](const core::ApiReply &r) {
        m_startAgences = arrayOf(r);
        finish();
    });
}

void CompanyContext::refreshAgences()
{
    if (!m_client)
        return;
    m_client->get(api::kAgences.path(), this, [this](const core::ApiReply &r) {
        if (const auto list = arrayOf(r)) {
            m_state.refreshAgences(list);
            emit changed();
        }
    });
}

void CompanyContext::setAgences(const QJsonArray &agences)
{
    m_state.setAgences(agences);
    emit changed();
}

void CompanyContext::refreshCompany()
{
    if (!m_client)
        return;
    m_client->get(api::kCompany.path(), this, [this](const core::ApiReply &r) {
        if (const auto company = objectOf(r)) {
            m_state.refreshCompany(company);
            installMoneyFormat();
            emit changed();
        }
    });
}

} // namespace veltora::frame

#include "moc_company_context.cpp"
