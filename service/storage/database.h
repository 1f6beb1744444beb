#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <stdexcept>
#include <vector>

#include "service/storage/checkpointer.h"

struct sqlite3;
struct sqlite3_stmt;

namespace veltora::service {

class GroupCommit;

class DatabaseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The database stayed locked by another process past the busy wait: the request may be retried.
class DatabaseBusy : public DatabaseError
{
public:
    using DatabaseError::DatabaseError;
};

// A new record id in the usual UUID text form whose leading part is the time in milliseconds
// (then a per-process counter), so ids made later sort later: inserted under a TEXT primary key
// they land at the right end of its index instead of dirtying a random page of it per row.
QString orderedId();

// One writer at a time, served in arrival order: a write waits here for its turn instead of
// racing for SQLite's lock (which answers "database is locked" after the busy wait).
class WriteGate
{
public:
    void lock();
    void unlock();

private:
    std::mutex m_mutex;
    std::condition_variable m_turn;
    quint64 m_next = 0;
    quint64 m_serving = 0;
};

// A prepared statement; values are always bound, never pasted into the SQL.
class Statement
{
public:
    Statement(sqlite3 *db, const char *sql);
    // A statement kept by its connection: reset and handed back instead of finalized.
    Statement(sqlite3 *db, sqlite3_stmt *kept, bool *inUse);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int index, const QVariant &value); // 1-based
    Statement &bindAll(const QVariantList &values);
    bool step();                 // true while a row is available
    void run();                  // steps to the end
    int columnCount() const;
    QString columnName(int i) const;
    QVariant value(int i) const; // by the stored type; NULL gives an invalid QVariant
    QString text(int i) const;
    // The column's UTF-8 bytes, valid until the next step (no copy); null for NULL.
    const char *utf8(int i, int *size) const;
    qint64 integer(int i) const;
    bool isNull(int i) const;
    QVariantMap row() const;
    QJsonObject jsonRow() const;  // column names as keys, NULL as null

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    bool *m_inUse = nullptr;
};

// One SQLite connection (WAL, foreign keys on, busy wait). Statements are compiled once per
// connection and kept (by their SQL text).
class Connection
{
public:
    explicit Connection(const QString &path, bool readOnly = false);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void exec(const char *sql);
    std::unique_ptr<Statement> prepare(const char *sql);
    // Runs a statement with its parameters; returns the number of changed rows.
    int execute(const char *sql, const QVariantList &params = {});
    QList<QVariantMap> select(const char *sql, const QVariantList &params = {});
    QList<QJsonObject> selectJson(const char *sql, const QVariantList &params = {});
    std::optional<QVariantMap> selectOne(const char *sql, const QVariantList &params = {});
    qint64 lastInsertId() const;
    bool inTransaction() const;
    sqlite3 *handle() const { return m_db; }

    // Writes of this connection wait their turn at `gate` (shared by a Database's connections).
    void setWriteGate(std::shared_ptr<WriteGate> gate) { m_gate = std::move(gate); }
    WriteGate *writeGate() const { return m_gate.get(); }

private:
    // A kept statement for `sql`, or a new one when it is already in use (nested loops).
    std::unique_ptr<Statement> statement(const char *sql);

    struct Kept
    {
        sqlite3_stmt *stmt = nullptr;
        bool inUse = false;
    };
    sqlite3 *m_db = nullptr;
    std::unordered_map<std::string, std::unique_ptr<Kept>> m_kept;
    std::shared_ptr<WriteGate> m_gate;
};

// BEGIN on construction, ROLLBACK unless commit() was called.
class Transaction
{
public:
    enum class Mode { Deferred, Immediate };
    explicit Transaction(Connection &c, Mode mode = Mode::Immediate);
    ~Transaction();
    void commit();

private:
    void release();

    Connection &m_conn;
    bool m_open = true;
    WriteGate *m_gate = nullptr;   // held until commit or rollback
};

// Connections handed to request threads, returned after use.
class Database
{
public:
    explicit Database(QString path, CheckpointPolicy checkpoints = {});
    ~Database();

    class Lease
    {
    public:
        Lease(Database *db, std::unique_ptr<Connection> c) : m_db(db), m_conn(std::move(c)) {}
        Lease(Lease &&) = default;
        ~Lease();
        Connection &operator*() const { return *m_conn; }
        Connection *operator->() const { return m_conn.get(); }

    private:
        Database *m_db;
        std::unique_ptr<Connection> m_conn;
    };

    Lease acquire();
    // The one connection kept for writes that take the write lock at once: waits while another
    // request holds it. As the only writer, its page cache stays valid from one write to the next,
    // where a pooled connection rereads every page another connection has changed since.
    Lease acquireWriter();
    const QString &path() const { return m_path; }
    // Small writes that may share their transaction with others arriving at the same time.
    GroupCommit &groupCommit() { return *m_groupCommit; }
    // At shutdown: a last checkpoint empties the WAL, then the idle connections are closed.
    void closeIdle();

private:
    void release(std::unique_ptr<Connection> c);
    std::unique_ptr<Connection> open();

    QString m_path;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Connection>> m_idle;
    std::condition_variable m_writerFree;
    std::unique_ptr<Connection> m_writer;   // when idle
    Connection *m_writerOut = nullptr;      // when leased
    std::shared_ptr<WriteGate> m_gate = std::make_shared<WriteGate>();
    qint64 m_walLimitBytes;
    std::unique_ptr<Checkpointer> m_checkpointer;
    std::unique_ptr<GroupCommit> m_groupCommit;
};

} // namespace veltora::service
