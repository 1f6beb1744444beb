/*
 * Computes the HR dashboard's figures in one pass over the staff and one over the leave requests,
 * plus one pass per contract type to build the split in kEmploymentTypes order.
 */
#include "domain/hr/hr_dashboard_figures.h"

#include "domain/calendar/french_date.h"
#include "domain/hr/hr_labels.h"

namespace veltora::domain::hr {

DashboardFigures dashboardFigures(const QList<Employee> &staff, const QList<LeaveRequest> &leaves, QDate today)
{
    DashboardFigures f;
    f.total = int(staff.size());
    for (const Employee &e : staff) {
        if (isActiveOn(e, today)) {
            ++f.activeCount;
            // Payroll sums the gross of active people only, matching activeCount; total and
            // fullTime count everyone, active or not.
            f.monthlyPayrollCents += e.grossSalaryCents;
        }
        if (e.employmentType == QLatin1String("FULL_TIME"))
            ++f.fullTime;
    }
    for (const QString &type : kEmploymentTypes) {
        int n = 0;
        for (const Employee &e : staff)
            n += e.employmentType == type ? 1 : 0;
        if (n > 0)
            f.byType.append({type, n});
    }
    for (const LeaveRequest &l : leaves) {
        if (l.status == QLatin1String("PENDING"))
            ++f.pendingLeaves;
        const QDate start = domain::localDate(l.startDate);
        // A leave is counted by its start month: one approved from the 28th to the 5th adds all
        // its days to the month it starts in.
        if (l.status == QLatin1String("APPROVED") && start.year() == today.year() && start.month() == today.month())
            f.approvedDaysThisMonth += l.days;
    }
    return f;
}

} // namespace veltora::domain::hr
