/*
 * Fixes the three amount conventions PdfAmounts offers for PDF output, all taking amounts in
 * cents. taxForm rounds to whole units half away from zero, groups thousands with spaces, and adds
 * F CFA except for a bare 0. statement rounds the same way but shows negatives in parentheses and
 * zero as a dash. document keeps the cents after a comma with trailing zeros dropped, adds F CFA
 * in every row, and must agree with formatDocumentAmount from the domain money rules.
 */
#include "domain/money/money.h"
#include "client/frame/output/pdf_amounts.h"

#include <QTest>

using namespace veltora::output;

class TestPdfAmounts : public QObject
{
    Q_OBJECT

private slots:
    void conventions_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("taxForm");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("document");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("0") << QStringLiteral("—") << QStringLiteral("0 F CFA");
        QTest::newRow("grouping") << qint64(119250000) << QStringLiteral("1 192 500 F CFA") << QStringLiteral("1 192 500")
                                  << QStringLiteral("1 192 500 F CFA");
        QTest::newRow("negative") << qint64(-125040) << QStringLiteral("-1 250 F CFA") << QStringLiteral("(1 250)")
                                  << QStringLiteral("-1 250,4 F CFA");
        // -40 cents rounds to 0 in the whole-unit styles, which then print their zero forms, while
        // document still shows -0,4.
        QTest::newRow("rounds to zero") << qint64(-40) << QStringLiteral("0") << QStringLiteral("—") << QStringLiteral("-0,4 F CFA");
        // -1 250,50 rounds away from zero to -1 251 in both whole-unit styles.
        QTest::newRow("half away from zero") << qint64(-125050) << QStringLiteral("-1 251 F CFA") << QStringLiteral("(1 251)")
                                             << QStringLiteral("-1 250,5 F CFA");
        QTest::newRow("below a thousand") << qint64(99900) << QStringLiteral("999 F CFA") << QStringLiteral("999") << QStringLiteral("999 F CFA");
    }

    void conventions()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, taxForm);
        QFETCH(QString, statement);
        QFETCH(QString, document);
        QCOMPARE(PdfAmounts::taxForm(cents), taxForm);
        QCOMPARE(PdfAmounts::statement(cents), statement);
        QCOMPARE(PdfAmounts::document(cents), document);
        // Documents and QR texts write amounts exactly as the shared money rules do.
        QCOMPARE(PdfAmounts::document(cents), veltora::domain::formatDocumentAmount(cents));
    }

    void plainAndBlank()
    {
        // plain groups the digits but adds no currency: 250000000 cents are 2 500 000.
        QCOMPARE(PdfAmounts::format(250000000, AmountStyle::plain()), QStringLiteral("2 500 000"));
        AmountStyle blank = AmountStyle::statement();
        // Changing only the zero rule of the statement style to Blank turns 0 into an empty string
        // instead of the dash.
        blank.zero = AmountStyle::Zero::Blank;
        QCOMPARE(PdfAmounts::format(0, blank), QString());
    }
};

QTEST_GUILESS_MAIN(TestPdfAmounts)
#include "test_pdf_amounts.moc"
