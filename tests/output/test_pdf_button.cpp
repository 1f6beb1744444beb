/*
 * Tests PdfButton, which hands a completion callback to its action and stays disabled, with a
 * running label, until that callback is called. It also tests the PdfDownload and SaveFacility
 * path the button drives. PdfDownload::action takes a factory for a render function and a name
 * supplier. A render that returns empty bytes ends in failed without asking for a place. A
 * successful render asks the chooser installed with SaveFacility::setChooser and writes the file
 * there. The chooser is process-wide, so cleanup() resets it after each test.
 */
#include "client/frame/output/views/pdf_button.h"
#include "client/frame/output/views/pdf_download.h"
#include "client/frame/output/views/save_facility.h"
#include "client/frame/output/pdf_layout.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace veltora::output;

class TestPdfButton : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function; without it, a chooser capturing one test's locals would
    // outlive them.
    void cleanup() { SaveFacility::setChooser({}); }

    void runningStateAndFailure()
    {
        PdfButton button;
        QCOMPARE(button.text(), QStringLiteral("Télécharger PDF"));
        // Keeps the callback so the test can answer later, the way an asynchronous action would.
        PdfButton::Done pending;
        int calls = 0;
        button.setAction([&](const PdfButton::Done &done) {
            ++calls;
            pending = done;
        });
        QSignalSpy failed(&button, &PdfButton::failed);
        button.click();
        QCOMPARE(button.text(), QStringLiteral("Génération…"));
        QVERIFY(!button.isEnabled());
        QVERIFY(!button.icon().isNull());
        button.click(); // disabled: nothing more starts
        QCOMPARE(calls, 1);
        // A non-empty text means failure: it restores the label and enabled state and emits failed
        // carrying that text.
        pending(QStringLiteral("La génération du PDF a échoué."));
        QCOMPARE(button.text(), QStringLiteral("Télécharger PDF"));
        QVERIFY(button.isEnabled());
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("La génération du PDF a échoué."));
        pending(QStringLiteral("again")); // a second answer is ignored
        QCOMPARE(failed.count(), 1);
    }

    void customLabel()
    {
        PdfButton button(QStringLiteral("🖨 PDF DGI"));
        QSignalSpy ok(&button, &PdfButton::succeeded);
        // An empty string signals success, and the custom label given to the constructor is shown
        // again afterwards.
        button.setAction([](const PdfButton::Done &done) { done(QString()); });
        button.click();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(button.text(), QStringLiteral("🖨 PDF DGI"));
    }

    // The whole path: rendered off the interface thread, offered under the cleaned name, saved.
    void downloadSavesUnderTheName()
    {
        QTemporaryDir dir;
        QString suggested;
        // The chooser receives the suggested path and returns where to save; here it keeps only
        // the file name, inside the temporary folder.
        SaveFacility::setChooser([&](QWidget *, const QString &s) {
            suggested = s;
            return dir.filePath(QFileInfo(s).fileName());
        });
        PdfButton button;
        button.setAction(PdfDownload::action(
            &button,
            [] {
                // The render function built by the factory, run off the interface thread; it lays
                // out one paragraph and returns the PDF bytes.
                return [](QString *) {
                    PdfLayout layout(PdfLayout::Options{});
                    layout.paragraph(QStringLiteral("Déclaration de TVA — mars 2026"));
                    return layout.finish();
                };
            },
            [] { return QStringLiteral("TVA_2026-03_NIU"); }));
        QSignalSpy ok(&button, &PdfButton::succeeded);
        button.click();
        // wait runs the event loop so the background render can finish and report back, with 20 s
        // as the limit.
        QVERIFY(ok.wait(20000));
        QVERIFY(suggested.endsWith(QStringLiteral("/TVA_2026-03_NIU.pdf")));
        QFile file(dir.filePath(QStringLiteral("TVA_2026-03_NIU.pdf")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("%PDF-"));
    }

    void renderFailureReachesTheView()
    {
        bool asked = false;
        SaveFacility::setChooser([&](QWidget *, const QString &) {
            asked = true;
            return QString();
        });
        PdfButton button;
        button.setAction(PdfDownload::action(
            &button, [] { return [](QString *) { return QByteArray(); }; }, [] { return QStringLiteral("x.pdf"); }));
        QSignalSpy failed(&button, &PdfButton::failed);
        button.click();
        QVERIFY(failed.wait(20000));
        QCOMPARE(failed.first().first().toString(), QStringLiteral("La génération du PDF a échoué."));
        // An empty render result never reaches the chooser.
        QVERIFY(!asked);
    }

    void offeredNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("offered");
        QTest::newRow("suffix added") << QStringLiteral("DPEF_2025") << QStringLiteral("DPEF_2025.pdf");
        QTest::newRow("suffix kept") << QStringLiteral("DPEF_2025.pdf") << QStringLiteral("DPEF_2025.pdf");
        // The slash is treated as a path separator, so only the part after it is offered.
        QTest::newRow("niu with a slash") << QStringLiteral("DSF_2025_M01/23.pdf") << QStringLiteral("23.pdf");
    }

    void offeredNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, offered);
        QCOMPARE(SaveFacility::offeredName(name), offered);
    }
};

// A full application is needed because the button is a widget.
QTEST_MAIN(TestPdfButton)
#include "test_pdf_button.moc"
