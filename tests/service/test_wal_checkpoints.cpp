// The WAL is copied back into the database by the service's own checkpoints (none runs inside a
// commit any more): after many writes its file stays within the bound, and every acknowledged
// piece is there after the service stops and starts again.
#include "tests/support/service_test.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSet>
#include <QtTest>

using namespace veltora::testing;

class TestWalCheckpoints : public ServiceTest
{
    Q_OBJECT

private slots:
    void walBoundedAndPiecesKeptAcrossRestart()
    {
        // Small, so that a few requests cross it many times; the bound is twice as many pages.
        constexpr int pages = 64;
        qputenv("VELTORA_CHECKPOINT_PAGES", QByteArray::number(pages));
        const bool started = m_service.start();
        qunsetenv("VELTORA_CHECKPOINT_PAGES");
        QVERIFY2(started, qPrintable(m_service.errorString()));

        const TestAccount a = m_service.createAccount();
        const QString year = call(a, "POST", "/accounting/fiscal-years", QJsonObject{{"year", 2026}}).json["data"].toObject()["id"].toString();
        QSet<QString> posted;
        for (int body = 0; body < 60; ++body) {
            QJsonArray pieces;
            for (int i = 0; i < 25; ++i) {
                const QString amount = QStringLiteral("%1.%2").arg(body + 1).arg(i, 2, 10, QLatin1Char('0'));
                pieces.append(QJsonObject{{"date", "2026-04-01"},
                                          {"journal", i % 2 ? "VTE" : "ACH"},
                                          {"lines", QJsonArray{QJsonObject{{"compte", QStringLiteral("411%1").arg(i)}, {"debit", amount}, {"credit", "0"}},
                                                               QJsonObject{{"compte", "701"}, {"debit", "0"}, {"credit", amount}}}}});
            }
            const HttpResult r = call(a, "POST", "/accounting/journal/batch", QJsonObject{{"fiscalYearId", year}, {"pieces", pieces}});
            QCOMPARE(r.status, 201);
            for (const QJsonValue &p : r.json["data"].toArray())
                posted.insert(p["pieceId"].toString());
        }
        QCOMPARE(posted.size(), 60 * 25);

        // Pages of 4 KiB with their frame headers; a commit may add its own pages past the bound.
        const QString wal = m_service.databasePath() + QStringLiteral("-wal");
        const qint64 limit = 2 * 2 * pages * (4096 + 24);
        QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo(wal).size() <= limit, qPrintable(QString::number(QFileInfo(wal).size())), 10000);

        // A clean stop leaves the WAL empty: everything is in the database file.
        QCOMPARE(m_service.stop(), 0);
        QCOMPARE(QFileInfo(wal).exists() ? QFileInfo(wal).size() : 0, 0);

        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        QSet<QString> stored;
        int lines = 0;
        for (const QJsonValue &l : call(a, "GET", "/accounting/journal?fiscalYearId=" + year).json["data"].toObject()["entries"].toArray()) {
            stored.insert(l["pieceId"].toString());
            ++lines;
        }
        QCOMPARE(stored, posted);
        QCOMPARE(lines, 2 * posted.size());
    }
};

QTEST_MAIN(TestWalCheckpoints)
#include "test_wal_checkpoints.moc"
