// The read cache with a hand-driven clock: freshness, removal of unused entries, prefix
// invalidation, retries, clearing.
#include "client/core/query_cache.h"
#include "client/core/upload_progress.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using namespace veltora::core;

namespace {

// A read the test answers by hand.
struct FakeRead
{
    // Counts each read the cache actually started, the measure of whether a fetch was served from
    // cache.
    int calls = 0;
    // Completion callbacks of unanswered reads, oldest first; answer and fail complete the oldest.
    QList<std::function<void(const ApiReply &)>> pending;

    QueryFetch fetch()
    {
        // Records the call and holds the callback instead of replying, so the cache sees the read
        // in flight until the test answers it.
        return [this](QObject *, std::function<void(const ApiReply &)> done) {
            ++calls;
            pending.append(std::move(done));
        };
    }
    // Call only while a read is pending: takeFirst needs a non-empty list.
    void answer(const QJsonValue &data)
    {
        ApiReply r;
        r.ok = true;
        r.status = 200;
        r.data = data;
        pending.takeFirst()(r);
    }
    // ok is left as constructed; with status 200 this gives a success code without success, which
    // the attempts rows expect not to be retried.
    void fail(int status)
    {
        ApiReply r;
        r.status = status;
        r.error.status = status;
        pending.takeFirst()(r);
    }
};

} // namespace

class TestQueryCache : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<ManualScheduler> m_clock;
    std::unique_ptr<QueryCache> m_cache;

private slots:
    void init()
    {
        m_clock = std::make_shared<ManualScheduler>();
        // All timing in the cache runs on the manual clock, so the ages used below are exact.
        m_cache = std::make_unique<QueryCache>(m_clock);
    }

    void freshDataIsServedWithoutRequest()
    {
        FakeRead read;
        const QueryKey key{"accounting", "journal"};
        QJsonValue got;
        m_cache->fetch(key, read.fetch(), {}, nullptr, [&](const ApiReply &r) { got = r.data; });
        QCOMPARE(read.calls, 1);
        read.answer(QJsonArray{1});
        QCOMPARE(got, QJsonValue(QJsonArray{1}));

        // At age kFreshMs - 1 the entry is still fresh and the fetch is answered without a read.
        m_clock->advance(QueryPolicy::kFreshMs - 1);
        m_cache->fetch(key, read.fetch(), {}, nullptr, [&](const ApiReply &r) { got = r.data; });
        QCOMPARE(read.calls, 1);

        // At exactly kFreshMs it is stale, so the limit is exclusive and a second read starts.
        m_clock->advance(1);
        m_cache->fetch(key, read.fetch(), {}, nullptr, [&](const ApiReply &) {});
        QCOMPARE(read.calls, 2);
    }

    void operationFreshnessOverridesDefault()
    {
        FakeRead read;
        QueryPolicy policy;
        policy.freshMs = 30'000;
        m_cache->fetch({"dashboard"}, read.fetch(), policy, nullptr, {});
        read.answer(1);
        // After exactly policy.freshMs the entry is stale: the operation's value, not kFreshMs,
        // sets the limit.
        m_clock->advance(30'000);
        QVERIFY(!m_cache->isFresh({"dashboard"}));
        m_cache->fetch({"dashboard"}, read.fetch(), policy, nullptr, {});
        QCOMPARE(read.calls, 2);
    }

    void concurrentReadsShareOneRequest()
    {
        FakeRead read;
        int answered = 0;
        for (int i = 0; i < 3; ++i)
            m_cache->fetch({"clients"}, read.fetch(), {}, nullptr, [&](const ApiReply &r) { answered += r.ok; });
        QCOMPARE(read.calls, 1);
        read.answer(QJsonArray());
        // The single reply reaches every waiting callback.
        QCOMPARE(answered, 3);
    }

    void unusedEntriesAreDroppedTenMinutesAfterLastObserver()
    {
        FakeRead read;
        const QueryKey key{"invoices"};
        auto *first = m_cache->watch(key, read.fetch(), {}, nullptr);
        // Joins the first observer's read; read.calls stays 1 until the entry goes stale.
        auto *second = m_cache->watch(key, read.fetch(), {}, nullptr);
        read.answer(QJsonArray{7});
        QCOMPARE(first->state().data, QJsonValue(QJsonArray{7}));
        delete first;
        // With one observer left, even twice kUnusedMs does not drop the entry.
        m_clock->advance(QueryPolicy::kUnusedMs * 2);
        QVERIFY(m_cache->contains(key));   // still observed

        delete second;
        // The unused countdown starts when the last observer goes, so one millisecond short of
        // kUnusedMs the entry remains.
        m_clock->advance(QueryPolicy::kUnusedMs - 1);
        QVERIFY(m_cache->contains(key));
        // A view coming back in time keeps the entry and its data.
        auto *third = m_cache->watch(key, read.fetch(), {}, nullptr);
        QCOMPARE(third->state().data, QJsonValue(QJsonArray{7}));
        QCOMPARE(read.calls, 2);   // no longer fresh: read again, old data shown meanwhile
        read.answer(QJsonArray{8});
        delete third;
        // Deleting third restarts the countdown from this moment: the entry survives kUnusedMs - 1
        // and goes at exactly kUnusedMs.
        m_clock->advance(QueryPolicy::kUnusedMs - 1);
        QVERIFY(m_cache->contains(key));
        m_clock->advance(1);
        QVERIFY(!m_cache->contains(key));
    }

    void invalidationByPrefix()
    {
        FakeRead journal, ledger, invoices;
        // The object element sits past the prefix, so invalidating {"accounting"} reaches both
        // this key and ledgerKey.
        const QueryKey journalKey{"accounting", "journal", QJsonObject{{"fiscalYearId", 3}}};
        const QueryKey ledgerKey{"accounting", "ledger"};
        const QueryKey invoicesKey{"invoices"};
        auto *observer = m_cache->watch(journalKey, journal.fetch(), {}, nullptr);
        m_cache->fetch(ledgerKey, ledger.fetch(), {}, nullptr, {});
        auto *invoicesObserver = m_cache->watch(invoicesKey, invoices.fetch(), {}, nullptr);
        journal.answer(1);
        ledger.answer(2);
        invoices.answer(3);
        QSignalSpy changed(observer, &QueryObserver::changed);

        m_cache->invalidate({"accounting"});
        QCOMPARE(journal.calls, 2);          // observed: read again at once
        QCOMPARE(ledger.calls, 1);           // not observed: only stale
        QVERIFY(!m_cache->isFresh(ledgerKey));
        QCOMPARE(invoices.calls, 1);         // other prefix untouched
        QVERIFY(m_cache->isFresh(invoicesKey));
        QCOMPARE(observer->state().data, QJsonValue(1));   // old data shown while reading
        QVERIFY(observer->state().fetching);
        journal.answer(10);
        QCOMPARE(observer->state().data, QJsonValue(10));
        QVERIFY(m_cache->isFresh(journalKey));
        // At least two changes: fetching set when the invalidation started the read, then the new
        // data.
        QVERIFY(changed.size() >= 2);

        // Marked stale earlier, ledger is read again on its next fetch.
        m_cache->fetch(ledgerKey, ledger.fetch(), {}, nullptr, {});
        QCOMPARE(ledger.calls, 2);
        delete observer;
        delete invoicesObserver;
    }

    void invalidationDuringReadReadsAgain()
    {
        FakeRead read;
        auto *observer = m_cache->watch({"balance"}, read.fetch(), {}, nullptr);
        m_cache->invalidate({"balance"});     // a write finished while the read was out
        read.answer(QJsonValue("before the write"));
        // The answer that was in flight when invalidate ran is not taken as fresh; the cache
        // starts a second read.
        QCOMPARE(read.calls, 2);
        read.answer(QJsonValue("after the write"));
        QCOMPARE(observer->state().data, QJsonValue("after the write"));
        QVERIFY(m_cache->isFresh({"balance"}));
        delete observer;
    }

    void attempts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("retry");
        QTest::addColumn<int>("attempts");
        // 404, 401 and a 200 without success end after one attempt; 503, 500 and no reply at all
        // (status 0) get three; turning retry off leaves one.
        QTest::newRow("404") << 404 << true << 1;
        QTest::newRow("401 after renewal") << 401 << true << 1;
        QTest::newRow("503") << 503 << true << 3;
        QTest::newRow("500") << 500 << true << 3;
        QTest::newRow("no reply") << 0 << true << 3;
        QTest::newRow("refused with 200") << 200 << true << 1;
        QTest::newRow("503, retries off") << 503 << false << 1;
    }
    void attempts()
    {
        QFETCH(int, status);
        QFETCH(bool, retry);
        QFETCH(int, attempts);
        FakeRead read;
        QueryPolicy policy;
        policy.retry = retry;
        ApiReply result;
        bool done = false;
        m_cache->fetch({"x"}, read.fetch(), policy, nullptr, [&](const ApiReply &r) { result = r; done = true; });
        QList<qint64> delays;
        // Each round fails the one pending read; unless that ended the fetch, a retry is now
        // scheduled, so its delay is recorded and the clock moved to fire it.
        while (!done) {
            // Retries do not overlap: exactly one read is out at a time.
            QCOMPARE(read.pending.size(), 1);
            read.fail(status);
            if (done)
                break;
            delays.append(m_clock->nextDelay());
            m_clock->advance(m_clock->nextDelay());
        }
        QCOMPARE(read.calls, attempts);
        QCOMPARE(m_cache->state({"x"}).status, QueryState::Status::Error);
        if (attempts == 3)
            QCOMPARE(delays, (QList<qint64>{1000, 2000}));
        // The caller gets the last attempt's status.
        QCOMPARE(result.status, status);
    }

    void retryDelaysDoubleUpToCap_data()
    {
        QTest::addColumn<int>("retry");
        QTest::addColumn<qint64>("delay");
        // retryDelay(n) is 1000 times 2 to the power n - 1, capped at 30000: n = 5 gives 16000, n
        // = 6 would give 32000 and is held to 30000, and n = 40 stays at the cap.
        QTest::newRow("1") << 1 << qint64(1000);
        QTest::newRow("2") << 2 << qint64(2000);
        QTest::newRow("5") << 5 << qint64(16000);
        QTest::newRow("6") << 6 << qint64(30000);
        QTest::newRow("40") << 40 << qint64(30000);
    }
    void retryDelaysDoubleUpToCap()
    {
        QFETCH(int, retry);
        QFETCH(qint64, delay);
        QCOMPARE(QueryPolicy().retryDelay(retry), delay);
    }

    void clearForgetsEverything()
    {
        FakeRead a, b, c;
        auto *observer = m_cache->watch({"a"}, a.fetch(), {}, nullptr);
        a.answer(1);
        m_cache->fetch({"b"}, b.fetch(), {}, nullptr, {});
        b.answer(2);
        bool retryEnded = false;
        m_cache->fetch({"c"}, c.fetch(), {}, nullptr, [&](const ApiReply &r) { retryEnded = !r.ok; });
        // c now waits on the clock for a retry, which clear must cancel.
        c.fail(503);   // waiting for its retry
        m_cache->clear();
        // clear completes the waiting fetch with a failure rather than dropping its callback.
        QVERIFY(retryEnded);
        QVERIFY(!m_cache->contains({"b"}));
        // Observers survive clear but lose their data.
        QVERIFY(!observer->state().hasData);
        m_clock->advance(60'000);
        // The cancelled retry does not fire, even after 60 seconds.
        QCOMPARE(c.calls, 1);
        m_cache->fetch({"b"}, b.fetch(), {}, nullptr, {});
        QCOMPARE(b.calls, 2);
        delete observer;
    }

    void prefixMatching_data()
    {
        QTest::addColumn<QJsonArray>("key");
        QTest::addColumn<QJsonArray>("prefix");
        QTest::addColumn<bool>("matches");
        // Matching compares whole elements from the start: an empty prefix matches any key, a
        // prefix longer than the key matches none.
        QTest::newRow("same") << QJsonArray{"a", 1} << QJsonArray{"a", 1} << true;
        QTest::newRow("shorter") << QJsonArray{"a", 1} << QJsonArray{"a"} << true;
        QTest::newRow("empty prefix") << QJsonArray{"a"} << QJsonArray{} << true;
        QTest::newRow("longer") << QJsonArray{"a"} << QJsonArray{"a", 1} << false;
        // Types count, so the number 1 and the text "1" differ.
        QTest::newRow("number vs text") << QJsonArray{"a", 1} << QJsonArray{"a", "1"} << false;
        // Objects compare by content, whatever order their keys were written in.
        QTest::newRow("object equal") << QJsonArray{"a", QJsonObject{{"y", 2}, {"x", 1}}}
                                      << QJsonArray{"a", QJsonObject{{"x", 1}, {"y", 2}}} << true;
        // "account" is a different element from "accounting", not a start of it.
        QTest::newRow("name prefix is not a key prefix") << QJsonArray{"accounting"} << QJsonArray{"account"} << false;
    }
    void prefixMatching()
    {
        QFETCH(QJsonArray, key);
        QFETCH(QJsonArray, prefix);
        QFETCH(bool, matches);
        QCOMPARE(QueryCache::hasPrefix(key, prefix), matches);
    }

    void uploadProgress_data()
    {
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<qint64>("reported");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("percent");
        // percent is sent * 100 / total rounded half up: 1/200 is 0.5% and gives 1, 1/300 is 0.33%
        // and gives 0, 2/3 gives 67.
        QTest::newRow("start") << qint64(0) << qint64(200) << qint64(200) << 0;
        QTest::newRow("half") << qint64(100) << qint64(200) << qint64(200) << 50;
        QTest::newRow("rounds half up") << qint64(1) << qint64(200) << qint64(200) << 1;
        QTest::newRow("rounds down") << qint64(1) << qint64(300) << qint64(300) << 0;
        QTest::newRow("two thirds") << qint64(2) << qint64(3) << qint64(3) << 67;
        QTest::newRow("done") << qint64(5000) << qint64(5000) << qint64(5000) << 100;
        // A reported total of -1 or 0 is replaced by sent, giving 100 percent, except when nothing
        // was sent at all.
        QTest::newRow("no total") << qint64(4096) << qint64(-1) << qint64(4096) << 100;
        QTest::newRow("zero total") << qint64(10) << qint64(0) << qint64(10) << 100;
        QTest::newRow("nothing at all") << qint64(0) << qint64(0) << qint64(0) << 0;
        // Values beyond 32 bits still give 75 for 3e9 of 4e9.
        QTest::newRow("large file") << qint64(3'000'000'000) << qint64(4'000'000'000) << qint64(4'000'000'000) << 75;
    }
    void uploadProgress()
    {
        QFETCH(qint64, sent);
        QFETCH(qint64, reported);
        QFETCH(qint64, total);
        QFETCH(int, percent);
        const UploadProgress p = UploadProgress::compute(sent, reported);
        QCOMPARE(p.sent, sent);
        QCOMPARE(p.total, total);
        QCOMPARE(p.percent, percent);
    }

    void envelope_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("shown");
        // ok follows the body's success flag, with a bodyless 204 taken as success.
        QTest::newRow("success") << 200 << QByteArray(R"({"success":true,"data":{"a":1}})") << true << "Repli";
        QTest::newRow("no envelope, 204") << 204 << QByteArray() << true << "Repli";
        // A 200 whose body says success false is a failure.
        QTest::newRow("success false on 200") << 200 << QByteArray(R"({"success":false,"error":"Non."})") << false << "Non.";
        // error is preferred over message; message is used when error is absent.
        QTest::newRow("error first") << 400 << QByteArray(R"({"success":false,"error":"E","message":"M"})") << false << "E";
        QTest::newRow("message next") << 400 << QByteArray(R"({"success":false,"message":"M"})") << false << "M";
        // A body that is not JSON, or an error that is not text, leaves displayText to return the
        // fallback it is given.
        QTest::newRow("fallback") << 500 << QByteArray("<html>") << false << "Repli";
        QTest::newRow("error not text") << 422 << QByteArray(R"({"success":false,"error":{"x":1}})") << false << "Repli";
    }
    void envelope()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QString, shown);
        const ApiReply r = envelope::interpret(status, {}, body);
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.status, status);
        if (!ok)
            QCOMPARE(r.error.displayText("Repli"), shown);
    }
};

QTEST_GUILESS_MAIN(TestQueryCache)
#include "test_query_cache.moc"
