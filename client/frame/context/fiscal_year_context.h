#pragma once

#include "domain/calendar/fiscal_year.h"

#include <QObject>
#include <QPointer>
#include <optional>

namespace veltora::core {
class ApiClient;
class LocalSettings;
class QueryObserver;
class Session;
}

namespace veltora::frame {

// The fiscal year selected in the company frame, remembered per user and company, corrected
// whenever the company's list arrives without it, and the read-only and creation rules views
// ask about it.
class FiscalYearContext : public QObject
{
    Q_OBJECT
public:
    // Outermost of the context holders.
    static constexpr int kRank = 100;

    // `store` and `client` default to the user's local settings and the current service client.
    explicit FiscalYearContext(core::Session *session, core::LocalSettings *store = nullptr,
                               core::ApiClient *client = nullptr, QObject *parent = nullptr);

    int selectedYear() const { return m_selected; }
    void setSelectedYear(int year);
    QString storeKey() const { return m_key; }

    const domain::FiscalYearList &years() const { return m_years; }
    bool loading() const { return !m_hasList && !m_failed; }
    bool failed() const { return m_failed; }

    std::optional<domain::FiscalYear> current() const;
    // CLOSED and LOCKED years are read-only; no record reads as OPEN.
    domain::FiscalYearStatus status() const;
    bool isReadOnly() const { return domain::fiscal::isReadOnly(status()); }
    domain::fiscal::CreationRule creationRule() const { return domain::fiscal::creationRule(m_years); }
    std::optional<int> switchTarget() const;

    // Reads the list again (also done on its own after any write that makes it stale).
    void reload();
    // Re-reads the list when it is no longer fresh; called each time an accounting view opens.
    void refreshIfStale();

signals:
    void changed();
    void selectedYearChanged(int year);

private:
    void onList();

    core::LocalSettings *m_store;
    QString m_key;
    int m_selected = 0;
    domain::FiscalYearList m_years;
    bool m_hasList = false;
    bool m_failed = false;
    QPointer<core::QueryObserver> m_observer;
};

} // namespace veltora::frame
