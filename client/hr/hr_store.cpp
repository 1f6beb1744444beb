/*
 * Keeps the HR area's employees, leave requests and reviews in memory and changes them only
 * through service calls. reload() sends three GETs at once; each callback fills its list and calls
 * finishOne, and a generation counter drops replies that belong to an earlier reload. Each write
 * goes through a WriteOperation carrying the cache keys to refresh. On success the matching list
 * is updated, from the reply's record or from the request's id, and changed() is emitted. The
 * optional Done callback then gets the reply, whether it succeeded or not.
 */
#include "client/hr/hr_store.h"

#include "client/core/api_operation.h"
#include "client/core/query_cache.h"

#include <QJsonArray>

namespace veltora::hr {

namespace {
// Every cached employee list and statistic is read again after a change of the staff.
const QList<core::QueryKey> kStaffKeys{{QStringLiteral("employees")}, {QStringLiteral("leaves")}, {QStringLiteral("hr")}};
// Employee writes carry kStaffKeys because a staff change also moves leave lists and HR
// statistics; leave and review writes name only their own key.
const core::WriteOperation kCreate{core::HttpMethod::Post, QStringLiteral("/employees"), kStaffKeys};
const core::WriteOperation kUpdate{core::HttpMethod::Patch, QStringLiteral("/employees/{id}"), kStaffKeys};
const core::WriteOperation kToggle{core::HttpMethod::Post, QStringLiteral("/employees/{id}/toggle-status"), kStaffKeys};
const core::WriteOperation kRemove{core::HttpMethod::Delete, QStringLiteral("/employees/{id}"), kStaffKeys};
const core::WriteOperation kAddLeave{core::HttpMethod::Post, QStringLiteral("/leaves"), {{QStringLiteral("leaves")}}};
const core::WriteOperation kPatchLeave{core::HttpMethod::Patch, QStringLiteral("/leaves/{id}"), {{QStringLiteral("leaves")}}};
const core::WriteOperation kReviewLeave{core::HttpMethod::Patch, QStringLiteral("/leaves/{id}/review"), {{QStringLiteral("leaves")}}};
const core::WriteOperation kCancelLeave{core::HttpMethod::Post, QStringLiteral("/leaves/{id}/cancel"), {{QStringLiteral("leaves")}}};
const core::WriteOperation kAddReview{core::HttpMethod::Post, QStringLiteral("/reviews"), {{QStringLiteral("reviews")}}};
const core::WriteOperation kPatchReview{core::HttpMethod::Patch, QStringLiteral("/reviews/{id}"), {{QStringLiteral("reviews")}}};
const core::WriteOperation kDeleteReview{core::HttpMethod::Delete, QStringLiteral("/reviews/{id}"), {{QStringLiteral("reviews")}}};

// Fills the {id} placeholder of the operation's path; with no body given, as for toggle, delete
// and cancel, nothing is sent as the body.
core::CallArgs withId(const QString &id, std::optional<QJsonValue> body = std::nullopt)
{
    core::CallArgs args;
    args.path.insert(QStringLiteral("id"), id);
    args.body = std::move(body);
    return args;
}

// Lists arrive as {"items": [...]}. A missing or non-array field yields an empty array, so the
// callers then clear their list instead of keeping the old one.
QJsonArray itemsOf(const core::ApiReply &r)
{
    return r.data.toObject().value(QStringLiteral("items")).toArray();
}
} // namespace

HrStore::HrStore(QObject *parent, core::ApiClient *client)
    : QObject(parent)
    , m_client(client)
{
}

core::ApiClient &HrStore::client() const
{
    // With no client injected at construction, each call looks up ApiClient::current() afresh, so
    // the store follows whichever client is current at call time.
    return m_client ? *m_client : *core::ApiClient::current();
}

const Employee *HrStore::employee(const QString &id) const
{
    // Linear search by id. The returned pointer points into m_employees and is only good until
    // that list is next replaced or edited.
    for (const Employee &e : m_employees)
        if (e.id == id)
            return &e;
    return nullptr;
}

void HrStore::finishOne(const QString &failure)
{
    // Only the first failure of a round is kept. If employees fail and then reviews fail,
    // loadError shows the employees text.
    if (!failure.isEmpty() && m_runningError.isEmpty())
        m_runningError = failure;
    // loadingChanged(false) fires only when the last of the three replies lands, while changed()
    // fires after every reply so views can show partial data.
    if (--m_pending == 0) {
        m_loaded = true;
        m_loadError = m_runningError;
        emit loadingChanged(false);
    }
    emit changed();
}

void HrStore::reload()
{
    const int generation = ++m_generation;
    // Restarting during a load bumps the generation, so the older callbacks return at guard()
    // without decrementing m_pending. The counter is simply reset to 3, and loadingChanged(true)
    // is not emitted a second time.
    const bool wasLoading = m_pending > 0;
    m_pending = 3;
    m_runningError.clear();
    if (!wasLoading)
        emit loadingChanged(true);
    const auto guard = [this, generation] { return generation == m_generation; };
    client().get(QStringLiteral("/employees"), this, [this, guard](const core::ApiReply &r) {
        if (!guard())
            return;
        // On failure the previous employee list is kept, so the page still shows the last good
        // data next to the error.
        if (r.ok)
            m_employees = employeesFromItems(r.data);
        finishOne(r.ok ? QString() : r.error.displayText(QStringLiteral("Impossible de charger les employés")));
    });
    client().get(QStringLiteral("/leaves"), this, [this, guard](const core::ApiReply &r) {
        if (!guard())
            return;
        if (r.ok) {
            m_leaves.clear();
            for (const QJsonValue &v : itemsOf(r))
                m_leaves.append(LeaveRequest::fromJson(v.toObject()));
        }
        finishOne(r.ok ? QString() : r.error.displayText(QStringLiteral("Impossible de charger les congés")));
    });
    client().get(QStringLiteral("/reviews"), this, [this, guard](const core::ApiReply &r) {
        if (!guard())
            return;
        if (r.ok) {
            m_reviews.clear();
            for (const QJsonValue &v : itemsOf(r))
                m_reviews.append(Review::fromJson(v.toObject()));
        }
        finishOne(r.ok ? QString() : r.error.displayText(QStringLiteral("Impossible de charger les entretiens")));
    });
}

void HrStore::reloadEmployees(Done done)
{
    // Has no generation guard and does not touch m_pending, so it can overlap reload(); whichever
    // employees reply arrives last sets the list.
    client().get(QStringLiteral("/employees"), this, [this, done](const core::ApiReply &r) {
        if (r.ok) {
            m_employees = employeesFromItems(r.data);
            emit changed();
        }
        if (done)
            done(r);
    });
}

void HrStore::replaceEmployee(const QJsonObject &record)
{
    // Upsert by id. An id not yet in the list, as after a create, is appended at the end.
    const Employee e = Employee::fromJson(record);
    for (Employee &mine : m_employees) {
        if (mine.id == e.id) {
            mine = e;
            return;
        }
    }
    m_employees.append(e);
}

void HrStore::createEmployee(const QJsonObject &body, Done done)
{
    core::CallArgs args;
    args.body = body;
    // The reply's record, with the id the service assigned, is merged through replaceEmployee
    // rather than the request body.
    kCreate.send(args, this, [this, done](const core::ApiReply &r) {
        if (r.ok) {
            replaceEmployee(r.data.toObject());
            emit changed();
        }
        if (done)
            done(r);
    }, &client());
}

void HrStore::updateEmployee(const QString &id, const QJsonObject &patch, Done done)
{
    kUpdate.send(withId(id, patch), this, [this, done](const core::ApiReply &r) {
        if (r.ok) {
            replaceEmployee(r.data.toObject());
            emit changed();
        }
        if (done)
            done(r);
    }, &client());
}

void HrStore::toggleStatus(const QString &id, Done done)
{
    // After a successful toggle, done receives the toggle reply and not the re-read reply, so a
    // failed re-read still reports the toggle as done.
    kToggle.send(withId(id), this, [this, done](const core::ApiReply &r) {
        if (!r.ok) {
            if (done)
                done(r);
            return;
        }
        // The list is read again, as other people's state may have moved too.
        reloadEmployees([done, r](const core::ApiReply &) {
            if (done)
                done(r);
        });
    }, &client());
}

void HrStore::removeEmployee(const QString &id, Done done)
{
    kRemove.send(withId(id), this, [this, id, done](const core::ApiReply &r) {
        // The removal is also applied locally: direct reports lose their manager link and so
        // become roots, and the person's leaves and reviews are dropped.
        if (r.ok) {
            m_employees.removeIf([&](const Employee &e) { return e.id == id; });
            for (Employee &e : m_employees)
                if (e.managerId == id)
                    e.managerId.clear();
            m_leaves.removeIf([&](const LeaveRequest &l) { return l.employeeId == id; });
            m_reviews.removeIf([&](const Review &v) { return v.employeeId == id; });
            emit changed();
        }
        if (done)
            done(r);
    }, &client());
}

void HrStore::addLeave(const LeaveRequest &leave, Done done)
{
    core::CallArgs args;
    args.body = leave.toJson();
    kAddLeave.send(args, this, [this, done](const core::ApiReply &r) {
        if (r.ok) {
            m_leaves.append(LeaveRequest::fromJson(r.data.toObject()));
            emit changed();
        }
        if (done)
            done(r);
    }, &client());
}

void HrStore::updateLeave(const QString &id, const QJsonObject &patch, Done done)
{
    // Replaces the matching leave in place. A reply whose id is not in the list is not appended,
    // unlike replaceEmployee.
    const auto apply = [this, done](const core::ApiReply &r) {
        if (r.ok) {
            const LeaveRequest l = LeaveRequest::fromJson(r.data.toObject());
            for (LeaveRequest &mine : m_leaves)
                if (mine.id == l.id)
                    mine = l;
            emit changed();
        }
        if (done)
            done(r);
    };
    // Routing example: {"status":"CANCELLED","note":"x"} goes to cancel with no body, so the note
    // is dropped. {"status":"APPROVED","note":"x"} sends only the status to review. A patch with
    // no status, or any other status value, is sent whole as a plain PATCH.
    const QString status = patch.value(QStringLiteral("status")).toString();
    if (status == QLatin1String("CANCELLED"))
        kCancelLeave.send(withId(id), this, apply, &client());
    else if (status == QLatin1String("APPROVED") || status == QLatin1String("REJECTED"))
        kReviewLeave.send(withId(id, QJsonObject{{QStringLiteral("status"), status}}), this, apply, &client());
    else
        kPatchLeave.send(withId(id, patch), this, apply, &client());
}

void HrStore::addReview(const Review &review, Done done)
{
    core::CallArgs args;
    args.body = review.toJson();
    kAddReview.send(args, this, [this, done](const core::ApiReply &r) {
        if (r.ok) {
            m_reviews.append(Review::fromJson(r.data.toObject()));
            emit changed();
        }
        if (done)
            done(r);
    }, &client());
}

void HrStore::updateReview(const QString &id, const QJsonObject &patch, Done done)
{
    // As with leaves, only a review already in the list is replaced; an unknown id in the reply
    // leaves the list unchanged.
    kPatchReview.send(withId(id, patch), this, [this, done](const core::ApiReply &r) {
        if (r.ok) {
            const Review v = Review::fromJson(r.data.toObject());
            for (Review &mine : m_reviews)
                if (mine.id == v.id)
                    mine = v;
            emit changed();
        }
        if (done)
            done(r);
    }, &client());
}

void HrStore::deleteReview(const QString &id, Done done)
{
    // Removal uses the request's id, since a delete reply is not read for a record.
    kDeleteReview.send(withId(id), this, [this, id, done](const core::ApiReply &r) {
        if (r.ok) {
            m_reviews.removeIf([&](const Review &v) { return v.id == id; });
            emit changed();
        }
        if (done)
            done(r);
    }, &client());
}

} // namespace veltora::hr

#include "moc_hr_store.cpp"
