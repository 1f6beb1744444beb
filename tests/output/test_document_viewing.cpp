/*
 * Checks the document-viewing path: writeForViewing stores bytes under the opener's documents
 * folder with an extension taken from the MIME type, and ExternalOpener opens only files that
 * really sit in that folder. The opener's handler is swapped for a recorder so no outside program
 * is launched, and standard paths run in test mode so the folder wiped at start is a test one.
 */
#include "client/core/external_opener.h"
#include "client/frame/output/document_viewing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace veltora;

class TestDocumentViewing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Starting from an empty folder keeps earlier runs from affecting the results.
        QDir(core::ExternalOpener::documentsFolder()).removeRecursively();
    }

    void writesUnderItsOwnFolderWithTheTypesExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("file");
        QTest::newRow("pdf") << "facture.pdf" << "application/pdf" << "facture.pdf";
        // The extension follows the type, not the name: .exe becomes .png, a path is cut to its
        // last part, and parameters after ; are ignored.
        QTest::newRow("name lies about the type") << "photo.exe" << "image/png" << "photo.png";
        QTest::newRow("path in the name") << "../../etc/passwd" << "application/pdf" << "passwd.pdf";
        QTest::newRow("type with parameters") << "scan" << "image/jpeg; q=1" << "scan.jpg";
    }
    void writesUnderItsOwnFolderWithTheTypesExtension()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, file);
        const QString path = output::writeForViewing("%PDF-1.4 data", name, type);
        QVERIFY(!path.isEmpty());
        QCOMPARE(QFileInfo(path).absoluteDir().canonicalPath(), QFileInfo(core::ExternalOpener::documentsFolder()).canonicalFilePath());
        // Only the prefix is compared, so the writer may append to the base name.
        QVERIFY(QFileInfo(path).fileName().startsWith(QFileInfo(file).completeBaseName()));
        QCOMPARE(QFileInfo(path).suffix(), QFileInfo(file).suffix());
        // Neither group nor others may read the file.
        QCOMPARE(QFile(path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    }

    void refusesOtherTypesAndOtherPlaces()
    {
        // Types outside the allowed set give an empty path.
        QVERIFY(output::writeForViewing("#!/bin/sh", "script.sh", "text/x-shellscript").isEmpty());
        QVERIFY(output::writeForViewing("<html>", "page.html", "text/html").isEmpty());

        QList<QUrl> opened;
        core::ExternalOpener::setHandler([&](const QUrl &u) { opened << u; return true; });
        const QString ours = output::writeForViewing("%PDF", "releve.pdf", "application/pdf");
        QVERIFY(core::ExternalOpener::openLocalDocument(ours));
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened.first().isLocalFile());

        QTemporaryDir elsewhere;
        const QString outside = elsewhere.filePath("releve.pdf");
        QFile f(outside);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("%PDF");
        f.close();
        // Refused: a file outside the folder, a .. path that climbs out of it, and a link inside
        // it pointing outside; the recorder still holds only the first open.
        QVERIFY(!core::ExternalOpener::openLocalDocument(outside));
        QVERIFY(!core::ExternalOpener::openLocalDocument(core::ExternalOpener::documentsFolder() + "/../releve.pdf"));
        const QString link = core::ExternalOpener::documentsFolder() + "/lien.pdf";
        QVERIFY(QFile::link(outside, link));
        QVERIFY(!core::ExternalOpener::openLocalDocument(link));
        QCOMPARE(opened.size(), 1);
        // Resets the handler so later code does not reach the recorder, whose captured list is
        // about to go out of scope.
        core::ExternalOpener::setHandler({});
    }
};

QTEST_GUILESS_MAIN(TestDocumentViewing)
#include "test_document_viewing.moc"
