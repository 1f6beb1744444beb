/*
 * Checks, through data-driven Qt tests, the PDF file names FileNames builds for each kind of
 * document and the cleaning FileNames::safe applies to names that come from elsewhere. Each *_data
 * slot fills rows whose first column is already the computed value, so the matching slot only
 * compares two strings, and a failing row reports its row name. The expected strings set the
 * rules. Spaces become underscores and a blank identifier becomes the literal NIU. The .pdf suffix
 * is added once, in any letter case. Path parts and forbidden characters are dropped.
 */
#include "client/frame/output/file_names.h"

#include <QTest>

using namespace veltora::output;
using Cleaning = FileNames::Cleaning;

class TestFileNames : public QObject
{
    Q_OBJECT

private slots:
    // The actual value is produced while this table is built, and names() only compares it with
    // the expected one.
    void names_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        // A period of letters, a space, digits, a slash and digits: the space becomes "_", the slash goes.
        QTest::newRow("tva period with space and slash") << FileNames::tva(QStringLiteral("Mars 2026/03"), QStringLiteral("M012345678901X"))
                                                         << QStringLiteral("TVA_Mars_202603_M012345678901X.pdf");
        // General cleaning keeps the hyphen while Cleaning::TaxViews in the next row removes it,
        // so the same period 2026-03 gives TVA_2026-03_P1.pdf against TVA_202603_P1.pdf.
        QTest::newRow("tva general keeps the hyphen") << FileNames::tva(QStringLiteral("2026-03"), QStringLiteral("P1"))
                                                      << QStringLiteral("TVA_2026-03_P1.pdf");
        QTest::newRow("tva tax views drop the hyphen") << FileNames::tva(QStringLiteral("2026-03"), QStringLiteral("P1"), Cleaning::TaxViews)
                                                       << QStringLiteral("TVA_202603_P1.pdf");
        // Each run of spaces and tabs becomes a single underscore and the edges are not trimmed.
        // The leading space gives the double underscore after TVA and the trailing one the double
        // underscore before NIU. The accented é is dropped, not replaced.
        QTest::newRow("tva runs of spaces and accents") << FileNames::tva(QStringLiteral(" Février \t 2026 "), QString())
                                                        << QStringLiteral("TVA__Fvrier_2026__NIU.pdf");
        QTest::newRow("tva without niu") << FileNames::tva(QStringLiteral("2026-03"), QString()) << QStringLiteral("TVA_2026-03_NIU.pdf");
        QTest::newRow("tva blank niu") << FileNames::tva(QStringLiteral("2026-03"), QStringLiteral("  ")) << QStringLiteral("TVA_2026-03_NIU.pdf");
        QTest::newRow("is") << FileNames::is(QStringLiteral("T1 2026"), QString()) << QStringLiteral("IS_T1_2026_NIU.pdf");
        QTest::newRow("igs") << FileNames::igs(2026, QStringLiteral("P0987")) << QStringLiteral("IGS_2026_P0987.pdf");
        QTest::newRow("igs without niu") << FileNames::igs(2026, QString()) << QStringLiteral("IGS_2026_NIU.pdf");
        // dsf is given 2026 yet the file names 2025: the name carries the year before the one
        // passed.
        QTest::newRow("dsf names the year reported on") << FileNames::dsf(2026, QStringLiteral("M0123")) << QStringLiteral("DSF_2025_M0123.pdf");
        QTest::newRow("bilan") << FileNames::bilan(2025) << QStringLiteral("Bilan_2025.pdf");
        // An empty framework falls back to CSRD.
        QTest::newRow("esg default framework") << FileNames::esgReport(QString(), 2025) << QStringLiteral("RapportESG_CSRD_2025.pdf");
        QTest::newRow("esg gri") << FileNames::esgReport(QStringLiteral("GRI"), 2025) << QStringLiteral("RapportESG_GRI_2025.pdf");
        QTest::newRow("dpef") << FileNames::dpef(2025) << QStringLiteral("DPEF_2025.pdf");
        // statements lowercases and joins with hyphens; in the next row the run " / " collapses to
        // one hyphen.
        QTest::newRow("statements tab") << FileNames::statements(QStringLiteral("Bilan SYSCOHADA"), 2025) << QStringLiteral("bilan-syscohada-2025.pdf");
        QTest::newRow("statements runs collapsed") << FileNames::statements(QStringLiteral("Profit / Loss"), 2025) << QStringLiteral("profit-loss-2025.pdf");
        QTest::newRow("suffix appended") << FileNames::withPdfSuffix(QStringLiteral("Bilan_2025")) << QStringLiteral("Bilan_2025.pdf");
        QTest::newRow("suffix once") << FileNames::withPdfSuffix(QStringLiteral("Bilan_2025.pdf")) << QStringLiteral("Bilan_2025.pdf");
        // The suffix check ignores case, so SCAN.PDF is left as it is instead of getting a second
        // suffix.
        QTest::newRow("suffix any case") << FileNames::withPdfSuffix(QStringLiteral("SCAN.PDF")) << QStringLiteral("SCAN.PDF");
    }

    void names()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void safe_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringLiteral("Facture FA-001.pdf") << QStringLiteral("Facture FA-001.pdf");
        QTest::newRow("parent folders") << QStringLiteral("../../.bashrc") << QStringLiteral("bashrc");
        QTest::newRow("windows path") << QStringLiteral("C:\\Users\\x\\reçu.pdf") << QStringLiteral("reçu.pdf");
        QTest::newRow("dots inside") << QStringLiteral("a..b.pdf") << QStringLiteral("a.b.pdf");
        QTest::newRow("reserved characters") << QStringLiteral("a<b>:c|d?*\".pdf") << QStringLiteral("abcd.pdf");
        QTest::newRow("control characters") << QStringLiteral("a\nb\u0001.pdf") << QStringLiteral("ab.pdf");
        QTest::newRow("only dots") << QStringLiteral("..") << QStringLiteral("document");
        QTest::newRow("empty") << QString() << QStringLiteral("document");
        // A trailing slash leaves an empty last component, which gives the fallback just as an
        // empty name does.
        QTest::newRow("trailing slash") << QStringLiteral("dossier/") << QStringLiteral("document");
    }

    void safe()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(FileNames::safe(name), expected);
    }
};

// Only a core application object is created, since nothing here draws.
QTEST_GUILESS_MAIN(TestFileNames)
#include "test_file_names.moc"
