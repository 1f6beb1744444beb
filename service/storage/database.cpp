/*
 * Wraps SQLite for the service. Failures become DatabaseBusy or DatabaseError, and orderedId makes
 * time-ordered UUID strings. WriteGate is a first-come ticket lock that queues this process's
 * writers. Statement and Connection run SQL, and each connection keeps a bounded cache of prepared
 * statements. Transaction takes the gate for immediate transactions. Database pools idle
 * connections and hands out one writer connection at a time. Every connection it opens shares the
 * gate and reports commits to the Checkpointer.
 */
#include "service/storage/database.h"

#include "service/storage/group_commit.h"

#include <QJsonValue>
#include <QRandomGenerator>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <sqlite3.h>

namespace veltora::service {

namespace {

// The extended code is masked to its primary code, so a BUSY variant such as 517 gives 517 & 0xff
// = 5 (SQLITE_BUSY) and still throws DatabaseBusy.
[[noreturn]] void fail(sqlite3 *db, const char *what)
{
    const std::string message = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no connection");
    const int code = db ? (sqlite3_errcode(db) & 0xff) : SQLITE_ERROR;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        throw DatabaseBusy(message);
    throw DatabaseError(message);
}

// SQLite's memory statistics take a global mutex on every allocation; nothing here reads them.
// Settings of this kind must be made before SQLite initializes, hence at load time.
const bool kMemoryStatisticsOff = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    // The undo copies a savepoint keeps of the pages it changes (one per job of a group commit)
    // stay in memory up to this size instead of going to a temporary file after 64 KiB.
    sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, 16 << 20);
    return true;
}();

// Per-connection cap on cached statements; once reached, new SQL texts get one-shot statements
// that are finalized when dropped.
constexpr std::size_t kMaxKeptStatements = 256;

} // namespace

QString orderedId()
{
    // 48 bits of milliseconds and a 12-bit counter, strictly increasing across threads even when
    // many ids are made in the same millisecond or the clock steps back.
    static std::atomic<quint64> last{0};
    const quint64 now = quint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count())
        << 12;
    quint64 previous = last.load(std::memory_order_relaxed);
    quint64 stamp;
    // On a lost race compare_exchange_weak reloads previous and the stamp is recomputed. A second
    // id in the same millisecond gets previous + 1, i.e. counter 1. After 4096 ids in one
    // millisecond the counter carries into the millisecond bits.
    do {
        stamp = std::max(now, previous + 1);
    } while (!last.compare_exchange_weak(previous, stamp, std::memory_order_relaxed));
    const quint64 random = QRandomGenerator::global()->generate64();
    // Layout of a version-7 UUID: time, version 7, counter, variant 10, random.
    const quint64 high = ((stamp >> 12) << 16) | (quint64(7) << 12) | (stamp & 0xfff);
    // The top two bits are forced to 10 and the other 62 stay random.
    const quint64 low = (random & 0x3fffffffffffffffULL) | 0x8000000000000000ULL;
    char text[37];
    // 8-4-4-4-12 hex digits plus four dashes make 36 characters; the 37th byte holds the
    // terminating NUL.
    std::snprintf(text, sizeof text, "%08llx-%04llx-%04llx-%04llx-%012llx", (unsigned long long)(high >> 32),
                  (unsigned long long)((high >> 16) & 0xffff), (unsigned long long)(high & 0xffff),
                  (unsigned long long)(low >> 48), (unsigned long long)(low & 0xffffffffffffULL));
    return QString::fromLatin1(text, 36);
}

// Each caller takes the next ticket and waits until m_serving reaches it, so writers enter
// strictly in arrival order.
void WriteGate::lock()
{
    std::unique_lock lock(m_mutex);
    const quint64 ticket = m_next++;
    m_turn.wait(lock, [&] { return m_serving == ticket; });
}

void WriteGate::unlock()
{
    std::lock_guard lock(m_mutex);
    // notify_all because every waiter must recheck; only the one whose ticket now matches
    // proceeds.
    ++m_serving;
    m_turn.notify_all();
}

Statement::Statement(sqlite3 *db, const char *sql)
    : m_db(db)
{
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
        // prepare may leave m_stmt null or set; finalize accepts either before fail throws.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        fail(db, "prepare");
    }
}

// Marking the cached handle in use makes Connection::statement hand out a fresh one-shot statement
// to any nested user of the same SQL.
Statement::Statement(sqlite3 *db, sqlite3_stmt *kept, bool *inUse)
    : m_db(db)
    , m_stmt(kept)
    , m_inUse(inUse)
{
    *m_inUse = true;
}

Statement::~Statement()
{
    // A cached statement is reset and unbound for its next user instead of being finalized.
    if (m_inUse) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        *m_inUse = false;
    } else {
        sqlite3_finalize(m_stmt);
    }
}

Statement &Statement::bind(int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    // Invalid and null values both bind SQL NULL.
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
            // Bool and every integer type bind as 64-bit integers.
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, needed because the QByteArray dies at
            // the end of this case.
            rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            // Any other type, such as QString or dates, goes through toString and binds as UTF-8
            // text.
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(m_stmt, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        }
        }
    }
    if (rc != SQLITE_OK)
        fail(m_db, "bind");
    return *this;
}

Statement &Statement::bindAll(const QVariantList &values)
{
    // SQLite parameters are 1-based, so list element 0 binds ?1.
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any code other than ROW or DONE throws, so callers only ever see true or false.
    fail(m_db, "step");
}

void Statement::run()
{
    while (step()) {
    }
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int i) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, i));
}

QVariant Statement::value(int i) const
{
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_stmt, i));
    case SQLITE_TEXT: return QVariant(text(i));
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, i));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, i)));
    }
    // SQL NULL becomes an invalid QVariant, which jsonRow turns into JSON null.
    default: return QVariant();
    }
}

QString Statement::text(int i) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, i)) : QString();
}

const char *Statement::utf8(int i, int *size) const
{
    // The pointer stays valid only until the next step or reset; a NULL column yields size 0.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
    *size = data ? sqlite3_column_bytes(m_stmt, i) : 0;
    return data;
}

qint64 Statement::integer(int i) const
{
    return sqlite3_column_int64(m_stmt, i);
}

bool Statement::isNull(int i) const
{
    return sqlite3_column_type(m_stmt, i) == SQLITE_NULL;
}

QVariantMap Statement::row() const
{
    QVariantMap map;
    // Duplicate column names leave only the last column's value in the map.
    for (int i = 0; i < columnCount(); ++i)
        map.insert(columnName(i), value(i));
    return map;
}

QJsonObject Statement::jsonRow() const
{
    QJsonObject object;
    for (int i = 0; i < columnCount(); ++i) {
        const QVariant v = value(i);
        object.insert(columnName(i), v.isValid() ? QJsonValue::fromVariant(v) : QJsonValue(QJsonValue::Null));
    }
    return object;
}

Connection::Connection(const QString &path, bool readOnly)
{
    // NOMUTEX drops SQLite's per-connection locking, so a connection must be used by one thread at
    // a time.
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
        | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DatabaseError("open " + path.toStdString() + ": " + message);
    }
    // Writers of this process queue at the WriteGate; the busy wait is for other processes
    // (operator commands) only.
    sqlite3_busy_timeout(m_db, 30'000);
    // Switching to WAL needs write access and persists in the file, so read-only connections skip
    // it.
    if (!readOnly)
        exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA foreign_keys=ON");
    exec("PRAGMA synchronous=NORMAL");
}

Connection::~Connection()
{
    // Cached statements must be finalized before the handle is closed.
    for (auto &[sql, kept] : m_kept)
        sqlite3_finalize(kept->stmt);
    sqlite3_close_v2(m_db);
}

std::unique_ptr<Statement> Connection::statement(const char *sql)
{
    const std::string key(sql);
    const auto it = m_kept.find(key);
    if (it != m_kept.end()) {
        // The cached statement is busy, e.g. the same SQL runs while its rows are still being
        // read, so a separate one-shot is prepared.
        if (it->second->inUse)
            return std::make_unique<Statement>(m_db, sql);
        return std::make_unique<Statement>(m_db, it->second->stmt, &it->second->inUse);
    }
    if (m_kept.size() >= kMaxKeptStatements)
        return std::make_unique<Statement>(m_db, sql);
    auto kept = std::make_unique<Kept>();
    const char *tail = nullptr;
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &kept->stmt, &tail) != SQLITE_OK) {
        sqlite3_finalize(kept->stmt);
        fail(m_db, "prepare");
    }
    // Several statements in one text (migrations) are run by exec, not kept.
    if (tail && *tail) {
        while (*tail == ' ' || *tail == '\n' || *tail == '\t' || *tail == '\r' || *tail == ';')
            ++tail;
        if (*tail) {
            sqlite3_finalize(kept->stmt);
            return std::make_unique<Statement>(m_db, sql);
        }
    }
    // The reference is taken before the move; Kept lives on the heap, so the inUse pointer stays
    // valid as the cache grows.
    Kept &k = *kept;
    m_kept.emplace(key, std::move(kept));
    return std::make_unique<Statement>(m_db, k.stmt, &k.inUse);
}

void Connection::exec(const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown";
        sqlite3_free(error);
        // Classified like fail, so BUSY or LOCKED from exec also throws DatabaseBusy.
        const int code = sqlite3_errcode(m_db) & 0xff;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            throw DatabaseBusy("exec: " + message);
        throw DatabaseError("exec: " + message);
    }
}

std::unique_ptr<Statement> Connection::prepare(const char *sql)
{
    return statement(sql);
}

int Connection::execute(const char *sql, const QVariantList &params)
{
    statement(sql)->bindAll(params).run();
    // Rows changed by the most recent INSERT, UPDATE or DELETE on this connection.
    return sqlite3_changes(m_db);
}

QList<QVariantMap> Connection::select(const char *sql, const QVariantList &params)
{
    const auto kept = statement(sql);
    Statement &st = *kept;
    st.bindAll(params);
    QList<QVariantMap> rows;
    while (st.step())
        rows.append(st.row());
    return rows;
}

QList<QJsonObject> Connection::selectJson(const char *sql, const QVariantList &params)
{
    const auto kept = statement(sql);
    Statement &st = *kept;
    st.bindAll(params);
    QList<QJsonObject> rows;
    while (st.step())
        rows.append(st.jsonRow());
    return rows;
}

std::optional<QVariantMap> Connection::selectOne(const char *sql, const QVariantList &params)
{
    const auto kept = statement(sql);
    Statement &st = *kept;
    st.bindAll(params);
    // Only the first row is read; the rest are discarded when the statement is reset on
    // destruction.
    if (!st.step())
        return std::nullopt;
    return st.row();
}

qint64 Connection::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

bool Connection::inTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

Transaction::Transaction(Connection &c, Mode mode)
    : m_conn(c)
{
    // The gate is taken before BEGIN IMMEDIATE so in-process writers queue in order instead of
    // waiting on SQLite's lock. Deferred transactions take no gate.
    if (mode == Mode::Immediate && c.writeGate()) {
        m_gate = c.writeGate();
        m_gate->lock();
    }
    try {
        m_conn.execute(mode == Mode::Immediate ? "BEGIN IMMEDIATE" : "BEGIN");
    } catch (...) {
        // A failed BEGIN must still free the gate, or every later writer would wait forever.
        release();
        throw;
    }
}

Transaction::~Transaction()
{
    // Rolls back only if commit was not reached and SQLite has not already ended the transaction
    // itself. Errors are swallowed because this is a destructor.
    if (m_open && m_conn.inTransaction()) {
        try {
            m_conn.execute("ROLLBACK");
        } catch (...) {
        }
    }
    release();
}

void Transaction::commit()
{
    m_conn.execute("COMMIT");
    // If COMMIT throws, m_open stays true and the destructor rolls back and frees the gate.
    m_open = false;
    release();
}

void Transaction::release()
{
    if (m_gate) {
        m_gate->unlock();
        m_gate = nullptr;
    }
}

// The WAL size limit uses the larger page count times 4 KiB: with the default policy, 64000 × 4096
// = 262,144,000 bytes.
Database::Database(QString path, CheckpointPolicy checkpoints)
    : m_path(std::move(path))
    , m_walLimitBytes(qint64(std::max(checkpoints.startPages, checkpoints.boundPages)) * 4096)
    , m_checkpointer(std::make_unique<Checkpointer>(m_path, checkpoints, m_gate))
    , m_groupCommit(std::make_unique<GroupCommit>(*this))
{
}

Database::~Database()
{
    closeIdle();
}

std::unique_ptr<Connection> Database::open()
{
    auto c = std::make_unique<Connection>(m_path);
    c->setWriteGate(m_gate);
    // Replaces this connection's WAL hook, so its commits signal the checkpoint thread instead of
    // checkpointing inline.
    m_checkpointer->attach(c->handle());
    // The WAL restarting after a checkpoint gives back the file space a burst took beyond the bound.
    c->exec(("PRAGMA journal_size_limit=" + std::to_string(m_walLimitBytes)).c_str());
    return c;
}

Database::Lease::~Lease()
{
    // A moved-from lease holds no connection and returns nothing.
    if (m_db && m_conn)
        m_db->release(std::move(m_conn));
}

Database::Lease Database::acquire()
{
    {
        std::lock_guard lock(m_mutex);
        // The most recently returned idle connection is reused. Otherwise a new one is opened
        // after the mutex is released.
        if (!m_idle.empty()) {
            auto c = std::move(m_idle.back());
            m_idle.pop_back();
            return Lease(this, std::move(c));
        }
    }
    return Lease(this, open());
}

Database::Lease Database::acquireWriter()
{
    std::unique_lock lock(m_mutex);
    // Only one writer connection is ever lent out; other callers block here until it comes back.
    m_writerFree.wait(lock, [&] { return m_writerOut == nullptr; });
    std::unique_ptr<Connection> c = std::move(m_writer);
    if (!c) {
        c = open();
        // Room for the indexes' pages that writes touch: they are read again by the next write.
        c->exec("PRAGMA cache_size=-65536");
    }
    m_writerOut = c.get();
    return Lease(this, std::move(c));
}

void Database::release(std::unique_ptr<Connection> c)
{
    std::lock_guard lock(m_mutex);
    // The writer is recognized by pointer identity and goes back to its own slot, not to the idle
    // list.
    if (c.get() == m_writerOut) {
        m_writerOut = nullptr;
        // Left inside a transaction by a failure: dropped, the next write opens a new one.
        if (!c->inTransaction())
            m_writer = std::move(c);
        m_writerFree.notify_one();
        return;
    }
    // A connection left inside a transaction by a failure is not reused.
    if (c->inTransaction())
        return;
    m_idle.push_back(std::move(c));
}

void Database::closeIdle()
{
    // The checkpointer stops first, so its final truncating checkpoint runs before pooled
    // connections close. Connections still leased are not closed here.
    m_checkpointer->stop();
    std::lock_guard lock(m_mutex);
    m_idle.clear();
    m_writer.reset();
}

} // namespace veltora::service
