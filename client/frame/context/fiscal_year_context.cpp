/*
 * Keeps the selected fiscal year for the current user and company. It starts from the remembered
 * choice and watches the company's fiscal-year list through a query observer. Each list update
 * replaces the years and may correct the selection, which is written back to local settings.
 * changed() follows every applied update or failure, while selectedYearChanged() fires only when
 * the year actually changes. Without a service client the context is failed at once and never
 * loads.
 */
#include "client/frame/context/fiscal_year_context.h"

#include "client/core/api_client.h"
#include "client/core/local_settings.h"
#include "client/core/query_cache.h"
#include "client/core/session.h"
#include "domain/calendar/clock.h"
#include "client/frame/context/context_api.h"

namespace veltora::frame {

FiscalYearContext::FiscalYearContext(core::Session *session, core::LocalSettings *store, core::ApiClient *client, QObject *parent)
    : QObject(parent)
    , m_store(store ? store : &core::LocalSettings::instance())
{
    setObjectName(QStringLiteral("fiscalYearContext"));
    const std::optional<core::SessionUser> user = session ? session->user() : std::nullopt;
    const QString companyId = user ? user->companyId : QString();
    m_key = domain::fiscal::rememberedYearKey(user ? user->sub : QString(), companyId);
    // The stored value and today's year both go to readRememberedYear, which picks the starting
    // selection.
    m_selected = domain::fiscal::readRememberedYear(m_store->value(m_key), domain::Clock::today().year());

    core::ApiClient *target = client ? client : core::ApiClient::current();
    if (!target) {
        m_failed = true;
        return;
    }
    m_observer = api::fiscalYearsOfCompany(companyId).watch({}, this, target);
    connect(m_observer, &core::QueryObserver::changed, this, &FiscalYearContext::onList);
    // Called once directly so that data the observer already holds is applied without waiting for
    // a change signal.
    onList();
}

void FiscalYearContext::setSelectedYear(int year)
{
    // The store may be unwritable: the choice still holds for this run.
    m_store->setValue(m_key, QString::number(year));
    if (year == m_selected)
        return;
    m_selected = year;
    emit selectedYearChanged(year);
    emit changed();
}

void FiscalYearContext::onList()
{
    if (!m_observer)
        return;
    const core::QueryState state = m_observer->state();
    if (state.hasData && state.status != core::QueryState::Status::Error) {
        m_years = domain::fiscalYearsFromJson(state.data);
        m_hasList = true;
        m_failed = false;
        if (const std::optional<int> corrected = domain::fiscal::correctedYear(m_years, m_selected, domain::Clock::today())) {
            // A correction goes through setSelectedYear, which stores it and emits changed() when
            // the year differs; the return avoids a second changed().
            setSelectedYear(*corrected);
            return;
        }
    } else if (state.status == core::QueryState::Status::Error) {
        m_failed = true;
    } else {
        // Neither data nor an error yet, so the list is still loading: nothing changes and no
        // signal is sent.
        return;
    }
    emit changed();
}

void FiscalYearContext::reload()
{
    if (m_observer)
        m_observer->refetch();
}

void FiscalYearContext::refreshIfStale()
{
    if (m_observer)
        m_observer->refetchIfStale();
}

std::optional<domain::FiscalYear> FiscalYearContext::current() const
{
    if (const domain::FiscalYear *y = domain::fiscal::find(m_years, m_selected))
        return *y;
    return std::nullopt;
}

domain::FiscalYearStatus FiscalYearContext::status() const
{
    const std::optional<domain::FiscalYear> y = current();
    return y ? y->status : domain::FiscalYearStatus::Open;
}

std::optional<int> FiscalYearContext::switchTarget() const
{
    return domain::fiscal::switchTarget(m_years, m_selected, domain::Clock::today());
}

} // namespace veltora::frame

#include "moc_fiscal_year_context.cpp"
