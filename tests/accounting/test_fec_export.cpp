// The journal's FEC action: when it is offered and the name the saved file takes.
#include "client/accounting/rules/fec_export.h"

#include <QtTest>

using namespace veltora::accounting;

class TestFecExport : public QObject
{
    Q_OBJECT

private slots:
    void offered()
    {
        // Offered only for "FRANCE"; OHADA, IFRS and an empty framework get no action.
        QVERIFY(fec_export::offered("FRANCE"));
        QVERIFY(!fec_export::offered("OHADA"));
        QVERIFY(!fec_export::offered("IFRS"));
        QVERIFY(!fec_export::offered(""));
    }

    void fileName_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("expected");
        // The name is taken from the Content-Disposition filename, whether quoted or bare.
        QTest::newRow("quoted") << QByteArray("attachment; filename=\"732829320FEC20251231.txt\"") << "732829320FEC20251231.txt";
        QTest::newRow("bare") << QByteArray("attachment; filename=732829320FEC20251231.txt") << "732829320FEC20251231.txt";
        // With no header, the default given to fileName is used.
        QTest::newRow("absent") << QByteArray() << "FEC-2025.txt";
        // Only the last path segment is kept, whether separated by '/' or '\'.
        QTest::newRow("a path is cut to its name") << QByteArray("attachment; filename=\"../../etc/passwd\"") << "passwd";
        QTest::newRow("a windows path") << QByteArray("attachment; filename=\"C:\\temp\\x.txt\"") << "x.txt";
        // A name starting with a dot is replaced by the default.
        QTest::newRow("hidden name") << QByteArray("attachment; filename=\".bashrc\"") << "FEC-2025.txt";
    }
    void fileName()
    {
        QFETCH(QByteArray, header);
        QFETCH(QString, expected);
        QCOMPARE(fec_export::fileName(header, "FEC-2025.txt"), expected);
    }
};

QTEST_GUILESS_MAIN(TestFecExport)
#include "test_fec_export.moc"
