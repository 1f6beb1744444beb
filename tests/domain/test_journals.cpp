// The journals the entry forms offer, read from the stored accounting settings.
#include "domain/accounting/journals.h"

#include <QtTest>

using namespace veltora::domain;

class TestJournals : public QObject
{
    Q_OBJECT

private slots:
    void offered_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("labels");
        const QStringList defaults{"VTE", "ACH", "BNQ", "CAI", "OD", "PAY", "AN"};
        const QStringList defaultLabels{"Ventes", "Achats", "Banque", "Caisse", "Opérations diverses", "Paie", "À-nouveaux"};
        // Any stored setting that yields no usable active journal falls back to the seven
        // defaults: nothing stored, unparsable text, no journals field, or every journal inactive.
        QTest::newRow("nothing stored") << "" << defaults << defaultLabels;
        QTest::newRow("unreadable") << "{journals: [" << defaults << defaultLabels;
        QTest::newRow("no journals field") << R"({"other": 1})" << defaults << defaultLabels;
        QTest::newRow("all inactive") << R"({"journals": [{"code": "VTE", "label": "V", "isActive": false}]})" << defaults << defaultLabels;
        // Codes are normalised before duplicates are dropped: AC becomes ACH, so the later ACH is
        // a duplicate, and the first label is the one kept.
        QTest::newRow("AC and ACH show once as ACH")
            << R"({"journals": [{"code": "AC", "label": "Achats courants"}, {"code": "ACH", "label": "Achats"}]})"
            << QStringList{"ACH"} << QStringList{"Achats courants"};
        // " bq " is trimmed and upper-cased and offered as BNQ. Its empty label falls back to the
        // code, the normalised BNQ.
        QTest::newRow("blank code dropped, empty label is the code, codes trimmed and upper-cased")
            << R"({"journals": [{"code": "  ", "label": "Vide"}, {"code": " bq ", "label": ""}, {"code": "sal", "label": "Salaires", "isActive": true}]})"
            << QStringList{"BNQ", "SAL"} << QStringList{"BNQ", "Salaires"};
        // Only an explicit false hides a journal, and VT is offered as VTE.
        QTest::newRow("isActive missing or null counts as active")
            << R"({"journals": [{"code": "OD", "label": "Divers", "isActive": null}, {"code": "VT", "label": "Ventes"}]})"
            << QStringList{"OD", "VTE"} << QStringList{"Divers", "Ventes"};
    }
    void offered()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, codes);
        QFETCH(QStringList, labels);
        QStringList gotCodes, gotLabels;
        // Comparing codes and labels as two ordered lists checks their order as well as their
        // content.
        for (const Journal &j : offeredJournals(stored)) {
            gotCodes.append(j.code);
            gotLabels.append(j.label);
        }
        QCOMPARE(gotCodes, codes);
        QCOMPARE(gotLabels, labels);
    }
};

QTEST_MAIN(TestJournals)
#include "test_journals.moc"
