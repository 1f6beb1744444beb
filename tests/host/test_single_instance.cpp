/*
 * Checks that a second launch hands its link to the running one through a channel named per test.
 * forward fails while no instance listens. After listen, each forwarded link arrives on
 * routeReceived as a route, and links that are not program routes are sent but never emitted.
 */
#include "host/single_instance.h"

#include <QSignalSpy>
#include <QTest>
#include <QUuid>

using namespace veltora::host;

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void linksReachTheRunningWindow()
    {
        // A unique name keeps runs that happen in parallel from sharing a channel.
        const QString name = "veltora-test-" + QUuid::createUuid().toString(QUuid::Id128);
        SingleInstance later(name);
        QVERIFY(!later.forward("/sign/abc", 200)); // nobody runs yet

        SingleInstance running(name);
        QVERIFY(running.listen());
        QSignalSpy received(&running, &SingleInstance::routeReceived);
        QVERIFY(later.forward("veltora://sign/abc"));
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toString(), QString("/sign/abc"));

        // Anything that is not a route of the program is dropped by the running window.
        QVERIFY(later.forward("ftp://example.com/x"));
        QVERIFY(later.forward("/pay/t0k"));
        QTRY_COMPARE(received.count(), 2);
        QCOMPARE(received.at(1).at(0).toString(), QString("/pay/t0k"));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
