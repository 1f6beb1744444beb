#pragma once

#include "client/core/api_client.h"
#include "domain/hr/staff.h"

#include <QJsonObject>
#include <QObject>

namespace veltora::hr {
// The staff rules shared with the service.
using namespace domain::hr;
}

namespace veltora::hr {

// The HR area's staff, leave requests and reviews, loaded from the service and written through
// it: a change shows only once the service has stored it.
class HrStore : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const core::ApiReply &)>;

    explicit HrStore(QObject *parent = nullptr, core::ApiClient *client = nullptr);

    const QList<Employee> &employees() const { return m_employees; }
    const QList<LeaveRequest> &leaves() const { return m_leaves; }
    const QList<Review> &reviews() const { return m_reviews; }
    const Employee *employee(const QString &id) const;

    bool isLoading() const { return m_pending > 0; }
    bool hasLoaded() const { return m_loaded; }
    // The first failure of the last load, empty when it all came.
    QString loadError() const { return m_loadError; }

    void reload();
    void reloadEmployees(Done done = {});

    void createEmployee(const QJsonObject &body, Done done);
    // Merges the given fields into the record (PATCH: null clears).
    void updateEmployee(const QString &id, const QJsonObject &patch, Done done = {});
    void toggleStatus(const QString &id, Done done);
    void removeEmployee(const QString &id, Done done);

    void addLeave(const LeaveRequest &leave, Done done = {});
    // A status change goes through approval or cancellation; other fields are patched.
    void updateLeave(const QString &id, const QJsonObject &patch, Done done = {});
    void addReview(const Review &review, Done done = {});
    void updateReview(const QString &id, const QJsonObject &patch, Done done = {});
    void deleteReview(const QString &id, Done done = {});

signals:
    void changed();
    void loadingChanged(bool loading);

private:
    core::ApiClient &client() const;
    void finishOne(const QString &failure);
    void replaceEmployee(const QJsonObject &record);

    core::ApiClient *m_client;
    QList<Employee> m_employees;
    QList<LeaveRequest> m_leaves;
    QList<Review> m_reviews;
    int m_pending = 0;
    bool m_loaded = false;
    QString m_loadError;
    QString m_runningError;
    int m_generation = 0;
};

} // namespace veltora::hr
