// Group commit in the storage layer: jobs queued while the write lock is held form one group;
// a job that throws loses its own writes only (numbers taken in it are given back), and a COMMIT
// that fails fails every job of the group, none stored.
#include "service/storage/database.h"
#include "service/storage/group_commit.h"

#include <QTemporaryDir>
#include <QtTest>
#include <stdexcept>
#include <thread>

using namespace veltora::service;

namespace group_commit_test {

enum class Fault { None, Throws, BreaksCommit };

// One job: takes the next number from a sequence row, as posting does, and stores a row with it.
struct Outcome
{
    qint64 number = 0;
    QString error;   // empty when it succeeded
};

void job(Connection &db, Fault fault, Outcome &out)
{
    out.number = db.selectOne("UPDATE seq SET last = last + 1 RETURNING last")->value(QStringLiteral("last")).toLongLong();
    db.execute("INSERT INTO rows (n) VALUES (?)", {out.number});
    if (fault == Fault::Throws)
        throw std::runtime_error("refused");
    if (fault == Fault::BreaksCommit) {
        // Checked only at COMMIT: the whole group's COMMIT fails.
        db.exec("PRAGMA defer_foreign_keys=ON");
        db.execute("INSERT INTO child (parent) VALUES (999)");
    }
}

} // namespace group_commit_test

using namespace group_commit_test;

class TestGroupCommit : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_databases = 0;

    std::unique_ptr<Database> newDatabase()
    {
        auto db = std::make_unique<Database>(m_dir.filePath(QStringLiteral("g%1.db").arg(++m_databases)));
        auto c = db->acquire();
        c->exec("CREATE TABLE seq (last INTEGER NOT NULL); INSERT INTO seq VALUES (0);"
                "CREATE TABLE rows (n INTEGER NOT NULL);"
                "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
                "CREATE TABLE child (parent INTEGER REFERENCES parent(id))");
        return db;
    }

    // Runs one job per fault from threads of their own, all in one group: they queue while the
    // test holds the write lock.
    static bool runGroup(Database &db, const QList<int> &faults, std::vector<Outcome> &outcomes)
    {
        outcomes.assign(std::size_t(faults.size()), {});
        std::vector<std::thread> threads;
        bool queued = false;
        {
            auto writer = db.acquireWriter();
            Transaction held(*writer);
            for (qsizetype i = 0; i < faults.size(); ++i)
                threads.emplace_back([&, i] {
                    Outcome &out = outcomes[std::size_t(i)];
                    try {
                        db.groupCommit().run([&](Connection &c) { job(c, Fault(faults.at(i)), out); });
                    } catch (const std::exception &e) {
                        out.error = QString::fromUtf8(e.what());
                    }
                });
            QDeadlineTimer deadline(20000);
            while (!(queued = db.groupCommit().waiting() == std::size_t(faults.size())) && !deadline.hasExpired())
                QThread::msleep(1);
        }
        for (std::thread &t : threads)
            t.join();
        return queued;
    }

    static QList<qint64> stored(Database &db)
    {
        QList<qint64> out;
        for (const QVariantMap &r : db.acquire()->select("SELECT n FROM rows ORDER BY n"))
            out.append(r.value(QStringLiteral("n")).toLongLong());
        return out;
    }

    static qint64 lastNumber(Database &db)
    {
        return db.acquire()->selectOne("SELECT last FROM seq")->value(QStringLiteral("last")).toLongLong();
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void group_data()
    {
        QTest::addColumn<QList<int>>("faults");
        QTest::addColumn<QStringList>("errors");     // per job, in queue order
        QTest::addColumn<QList<qint64>>("rows");     // stored afterwards
        const int ok = int(Fault::None), bad = int(Fault::Throws), commit = int(Fault::BreaksCommit);
        QTest::newRow("all stored") << QList<int>{ok, ok, ok, ok} << QStringList{"", "", "", ""} << QList<qint64>{1, 2, 3, 4};
        // The numbers a refused job took are given back to the next job: no gap.
        QTest::newRow("refused jobs alone lose their writes")
            << QList<int>{bad, ok, bad, bad, ok} << QStringList{"refused", "", "refused", "refused", ""} << QList<qint64>{1, 2};
        QTest::newRow("failed commit fails every job")
            << QList<int>{ok, bad, commit, ok} << QStringList{"FOREIGN KEY", "refused", "FOREIGN KEY", "FOREIGN KEY"} << QList<qint64>{};
    }
    void group()
    {
        QFETCH(QList<int>, faults);
        QFETCH(QStringList, errors);
        QFETCH(QList<qint64>, rows);
        const auto db = newDatabase();
        std::vector<Outcome> outcomes;
        QVERIFY(runGroup(*db, faults, outcomes));
        QList<qint64> acknowledged;
        for (std::size_t i = 0; i < outcomes.size(); ++i) {
            const QString &expected = errors.at(qsizetype(i));
            if (expected.isEmpty()) {
                QVERIFY2(outcomes[i].error.isEmpty(), qPrintable(outcomes[i].error));
                acknowledged.append(outcomes[i].number);
            } else {
                QVERIFY2(outcomes[i].error.contains(expected), qPrintable(outcomes[i].error));
            }
        }
        // Queue order is the order of the threads' arrival, not of their index.
        std::sort(acknowledged.begin(), acknowledged.end());
        QCOMPARE(acknowledged, rows);
        QCOMPARE(stored(*db), rows);
        QCOMPARE(lastNumber(*db), qint64(rows.size()));

        // The writer is usable after whatever happened: the next group continues the numbering.
        Outcome next;
        db->groupCommit().run([&](Connection &c) { job(c, Fault::None, next); });
        QCOMPARE(next.number, qint64(rows.size() + 1));
    }

    // Many threads at once, with no lock held by the test: every job ends, each acknowledged
    // number is stored once, and the refused ones leave no trace.
    void concurrentJobs()
    {
        const auto db = newDatabase();
        constexpr int threads = 8, perThread = 60;
        std::vector<std::vector<Outcome>> outcomes(threads);
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                for (int i = 0; i < perThread; ++i) {
                    Outcome out;
                    try {
                        db->groupCommit().run([&](Connection &c) { job(c, (t + i) % 5 == 0 ? Fault::Throws : Fault::None, out); });
                    } catch (const std::exception &e) {
                        out.error = QString::fromUtf8(e.what());
                    }
                    outcomes[std::size_t(t)].push_back(out);
                }
            });
        for (std::thread &w : workers)
            w.join();
        QList<qint64> acknowledged;
        for (const auto &list : outcomes)
            for (const Outcome &o : list)
                if (o.error.isEmpty())
                    acknowledged.append(o.number);
                else
                    QCOMPARE(o.error, QStringLiteral("refused"));
        std::sort(acknowledged.begin(), acknowledged.end());
        QCOMPARE(acknowledged.size(), threads * perThread * 4 / 5);
        QCOMPARE(stored(*db), acknowledged);
        QCOMPARE(acknowledged.last(), qint64(acknowledged.size()));
    }
};

QTEST_MAIN(TestGroupCommit)
#include "test_group_commit.moc"
