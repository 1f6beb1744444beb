#pragma once

#include "domain/hr/staff.h"

#include <QList>
#include <QPair>

namespace veltora::domain::hr {

// The four figures and the contract-type split of the HR dashboard. Head count and payroll
// take the same population: the people active on `today`.
struct DashboardFigures
{
    int activeCount = 0;
    qint64 monthlyPayrollCents = 0;
    int pendingLeaves = 0;
    int approvedDaysThisMonth = 0;
    QList<QPair<QString, int>> byType;   // types present, in the fixed type order
    int total = 0;
    int fullTime = 0;
    int others() const { return total - fullTime; }
};

DashboardFigures dashboardFigures(const QList<Employee> &staff, const QList<LeaveRequest> &leaves, QDate today);

} // namespace veltora::domain::hr
