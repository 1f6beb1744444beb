// Attachments through the client's API module against a real local service: the company of
// the token decides everything; files are kept under the data folder with random names.
#include "client/core/api_client.h"
#include "client/core/token_holder.h"
#include "client/frame/output/attachments_api.h"
#include "client/frame/output/file_names.h"
#include "tests/support/test_service.h"

#include <QDir>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

using namespace veltora;
using namespace veltora::output;
using namespace veltora::testing;

namespace {

// Starts with the eight-byte PNG signature followed by 200 filler bytes, so it begins like a real
// image while staying small.
const QByteArray kPdf("%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n");
const QByteArray kPng = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(200, 'x');

// Runs the event loop until `done` was called (30 s at most).
template<typename Start>
void await(Start start)
{
    QEventLoop loop;
    bool finished = false;
    // `start` receives the completion callback; if it calls it before returning, `finished` is
    // already true and the loop is never entered, since a quit issued before exec() would not stop
    // it.
    start([&] {
        finished = true;
        loop.quit();
    });
    if (!finished) {
        // The timer caps the wait; on timeout the caller's result keeps its -1 default, so the
        // comparison that follows fails instead of the test hanging.
        QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// Collects what one callback delivered: the attachments, and a status that stays -1 if the
// callback never ran, otherwise 0 on success or the status carried by the ApiError.
struct ListResult
{
    QList<Attachment> items;
    int status = -1; // 0 ok
};

} // namespace

class TestAttachments : public QObject
{
    Q_OBJECT

private:
    TestService m_service;
    TestAccount m_a, m_b;
    std::unique_ptr<core::ApiClient> m_client;
    // Default-built here and replaced in initTestCase once the client exists, because it is built
    // from the client's pointer.
    AttachmentsApi m_api;

    ListResult list(const QString &invoiceId)
    {
        ListResult out;
        await([&](auto done) {
            m_api.listForInvoice(invoiceId, this, [&, done](const QList<Attachment> &items, const core::ApiError *e) {
                out.items = items;
                // A null error means success and maps to 0; otherwise the error's status is kept
                // so tests can compare against 404, 413 or 415.
                out.status = e ? e->status : 0;
                done();
            });
        });
        return out;
    }

    ListResult upload(const QList<UploadFile> &files, const QString &invoiceId, QList<core::UploadProgress> *progress = nullptr)
    {
        ListResult out;
        await([&](auto done) {
            m_api.upload(
                files, invoiceId, QString(), this,
                [&, done](const QList<Attachment> &items, const core::ApiError *e) {
                    out.items = items;
                    out.status = e ? e->status : 0;
                    done();
                },
                [progress](const core::UploadProgress &p) {
                    if (progress)
                        progress->append(p);
                });
        });
        return out;
    }

    // Both values of `download` are expected to return the exact bytes uploaded, as the first test
    // checks with the PDF and the PNG.
    QPair<QByteArray, int> fetch(const QString &id, bool download)
    {
        QPair<QByteArray, int> out{{}, -1};
        await([&](auto done) {
            m_api.fetch(id, download, this, [&, done](const QByteArray &bytes, const core::ApiError *e) {
                out = {bytes, e ? e->status : 0};
                done();
            });
        });
        return out;
    }

    int remove(const QString &id)
    {
        int status = -1;
        await([&](auto done) {
            m_api.remove(id, this, [&, done](const core::ApiError *e) {
                status = e ? e->status : 0;
                done();
            });
        });
        return status;
    }

    // Replaces the token in the shared TokenHolder; every request after this call is made as that
    // account until the next call.
    void as(const TestAccount &account) { core::TokenHolder::instance().set(account.accessToken); }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        // Two accounts whose profiles differ by company name; the check below makes sure they land
        // in separate companies, which the isolation test depends on.
        m_a = m_service.createAccount({});
        AccountProfile other;
        other.companyName = QStringLiteral("Autre Société SA");
        m_b = m_service.createAccount(other);
        QVERIFY(m_a.companyId != m_b.companyId);
        // The client is heap-held so its address stays fixed for m_api, which keeps the raw
        // pointer.
        m_client = std::make_unique<core::ApiClient>(m_service.baseUrl());
        m_api = AttachmentsApi(m_client.get());
    }

    // Clears the process-wide token so it does not outlive this test case.
    void cleanupTestCase() { core::TokenHolder::instance().clear(); }

    void uploadListReadDelete()
    {
        as(m_a);
        QList<core::UploadProgress> progress;
        // The first name carries a relative path and accented letters, so the check below shows
        // only the last segment is kept, accents intact.
        const ListResult up = upload({{QStringLiteral("../../Reçu fournisseur.pdf"), kPdf, QStringLiteral("application/pdf")},
                                      {QStringLiteral("photo.png"), kPng, QStringLiteral("image/png")}},
                                     QStringLiteral("inv-1"), &progress);
        QCOMPARE(up.status, 0);
        QCOMPARE(up.items.size(), 2);
        // In the order sent; the name kept has no path.
        QCOMPARE(up.items[0].fileName, QStringLiteral("Reçu fournisseur.pdf"));
        QCOMPARE(up.items[0].mimeType, QStringLiteral("application/pdf"));
        QCOMPARE(up.items[0].size, kPdf.size());
        QCOMPARE(up.items[1].fileName, QStringLiteral("photo.png"));
        QVERIFY(!progress.isEmpty());
        // At least one progress report must arrive, and the last one must reach 100.
        QCOMPARE(progress.last().percent, 100);

        const ListResult listed = list(QStringLiteral("inv-1"));
        QCOMPARE(listed.status, 0);
        QCOMPARE(listed.items.size(), 2);
        // Listing is per invoice: another invoice id sees none of these files.
        QCOMPARE(list(QStringLiteral("inv-2")).items.size(), 0);

        const auto file = fetch(up.items[0].id, false);
        QCOMPARE(file.second, 0);
        QCOMPARE(file.first, kPdf);
        QCOMPARE(fetch(up.items[1].id, true).first, kPng);

        // Stored under the data folder with random names, never the name sent.
        const QDir folder(m_service.dataDir() + QStringLiteral("/attachments"));
        // Files sit in a folder named by company id; the count of 2 holds because this slot runs
        // first and QtTest runs slots in declaration order.
        const QStringList stored = QDir(folder.filePath(m_a.companyId)).entryList(QDir::Files);
        QCOMPARE(stored.size(), 2);
        for (const QString &name : stored)
            QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}\\.(pdf|png)$")).match(name).hasMatch(), qPrintable(name));

        QCOMPARE(remove(up.items[0].id), 0);
        QCOMPARE(list(QStringLiteral("inv-1")).items.size(), 1);
        // Removing deletes both the record and the stored file, and a later fetch of the same id
        // gets 404.
        QCOMPARE(QDir(folder.filePath(m_a.companyId)).entryList(QDir::Files).size(), 1);
        QCOMPARE(fetch(up.items[0].id, false).second, 404);
    }

    // Another company's token sees nothing, reads nothing and deletes nothing.
    void otherCompanyCannotReach()
    {
        as(m_a);
        const ListResult up = upload({{QStringLiteral("contrat.pdf"), kPdf, QStringLiteral("application/pdf")}}, QStringLiteral("inv-9"));
        QCOMPARE(up.status, 0);
        const QString id = up.items.first().id;

        as(m_b);
        // Every route answers 404 for the other company, the same status a deleted id gets, so it
        // cannot tell the attachment exists.
        QCOMPARE(list(QStringLiteral("inv-9")).items.size(), 0);
        QCOMPARE(fetch(id, false).second, 404);
        QCOMPARE(fetch(id, true).second, 404);
        QCOMPARE(remove(id), 404);

        as(m_a);
        // Account A's data is untouched by B's attempts.
        QCOMPARE(list(QStringLiteral("inv-9")).items.size(), 1);
        QCOMPARE(fetch(id, false).first, kPdf);
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");
        // A shell script named .pdf and declared as application/pdf must still get 415, so the
        // refusal has to come from the bytes themselves.
        QTest::newRow("not a document") << QByteArray("#!/bin/sh\nrm -rf /\n") << QStringLiteral("facture.pdf") << 415;
        // 5 header bytes plus 10 × 1024 × 1024 = 10,485,765 bytes in all, just over 10 MiB,
        // expected to give 413.
        QTest::newRow("too large") << (QByteArray("%PDF-") + QByteArray(10 * 1024 * 1024, 'a')) << QStringLiteral("gros.pdf") << 413;
    }

    void refusals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(int, status);
        as(m_a);
        // Counting before and after shows a refused upload leaves no record behind, whatever
        // earlier rows stored.
        const int before = list(QStringLiteral("inv-r")).items.size();
        QCOMPARE(upload({{name, bytes, QStringLiteral("application/pdf")}}, QStringLiteral("inv-r")).status, status);
        QCOMPARE(list(QStringLiteral("inv-r")).items.size(), before);
    }

    void paths()
    {
        QCOMPARE(AttachmentsApi::fileUrl(QStringLiteral("a1")), QStringLiteral("/api/attachments/a1/file"));
        QCOMPARE(AttachmentsApi::downloadUrl(QStringLiteral("a1")), QStringLiteral("/api/attachments/a1/download"));
        // clientPath drops the leading /api; a URL to another host or a path containing .. gives
        // an empty string.
        QCOMPARE(AttachmentsApi::clientPath(QStringLiteral("/api/attachments/a1/file")), QStringLiteral("/attachments/a1/file"));
        QCOMPARE(AttachmentsApi::clientPath(QStringLiteral("https://ailleurs.example/api/x")), QString());
        QCOMPARE(AttachmentsApi::clientPath(QStringLiteral("/api/../auth/x")), QString());
        const QList<core::FormPart> form = AttachmentsApi::uploadForm(
            {{QStringLiteral("a.pdf"), kPdf}, {QStringLiteral("b.pdf"), kPdf}}, QStringLiteral("i"), QStringLiteral("e"));
        // Two file parts, each named files and in the order given, then invoiceId and expenseId:
        // four parts.
        QCOMPARE(form.size(), 4);
        QCOMPARE(form[0].name, QStringLiteral("files"));
        QCOMPARE(form[1].fileName, QStringLiteral("b.pdf"));
        QCOMPARE(form[2].name, QStringLiteral("invoiceId"));
        QCOMPARE(form[3].name, QStringLiteral("expenseId"));
    }
};

QTEST_MAIN(TestAttachments)
#include "test_attachments.moc"
