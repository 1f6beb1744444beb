// Manual pieces over real HTTP: replacing and deleting them, the lone-line rule, pieces posted
// by other areas left to those areas, read-only years, and supporting documents limited to the
// company's own attachments.
#include "domain/accounting/posting.h"
#include "service/accounting/books.h"
#include "service/storage/database.h"
#include "tests/support/service_test.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QtTest>

using namespace veltora;
using namespace veltora::testing;

namespace {
// Builds one line as the journal endpoints read it, with amounts as JSON doubles in currency
// units, so any rounding to cents happens in the service; the refused 33.333 replacement below
// depends on that.
QJsonObject line(const QString &compte, double debit, double credit, const QString &libelle = QStringLiteral("Ligne"))
{
    return QJsonObject{{"compte", compte}, {"libelle", libelle}, {"debit", debit}, {"credit", credit}};
}
// The body has no fiscalYearId: post adds it, while PUT replacements send the body as built here.
QJsonObject piece(const QString &date, const QString &journal, const QJsonArray &lines, const QString &reference = {})
{
    QJsonObject o{{"date", date}, {"journal", journal}, {"lines", lines}};
    // An empty reference is left out of the body entirely, so a replacement built without one
    // comes back with a null reference, as the move to another journal checks.
    if (!reference.isEmpty())
        o.insert("reference", reference);
    return o;
}
} // namespace

// Each test creates its own accounts, so piece numbers such as OD-2026-000001 start again at
// 000001 and no test sees another test's lines.
class TestJournalService : public ServiceTest
{
    Q_OBJECT

private:
    QString createYear(const TestAccount &who, int year)
    {
        return createFiscalYear(m_network, m_service.baseUrl(), who.accessToken, year);
    }
    // Gives the created piece's data only on 201; any refusal gives an empty object, which is why
    // callers test isEmpty or read pieceId from the result.
    QJsonObject post(const TestAccount &who, const QString &yearId, QJsonObject body)
    {
        body.insert("fiscalYearId", yearId);
        const HttpResult r = call(who, "POST", "/accounting/journal/batch", body);
        return r.status == 201 ? r.json["data"].toObject() : QJsonObject{};
    }
    QJsonArray journal(const TestAccount &who, const QString &yearId)
    {
        // Gives every line of the year as one flat list, so its size counts lines, not pieces.
        return call(who, "GET", "/accounting/journal?fiscalYearId=" + yearId).json["data"].toObject()["entries"].toArray();
    }
    // A piece as another area posts it, through the same engine.
    QString postFromSource(const TestAccount &who, const QString &yearId, domain::PieceSource source, const QString &journalCode)
    {
        // Writes straight into the service's database file inside one transaction; only after
        // commit does the HTTP side see the piece.
        service::Connection db(m_service.databasePath());
        service::Transaction t(db);
        service::books::PostingRequest request;
        request.source = source;
        request.sourceId = QStringLiteral("doc-1");
        request.piece.fiscalYearId = yearId;
        request.piece.date = QDate(2026, 4, 2);
        request.piece.journal = journalCode;
        // Engine amounts are integer cents, so 11925 is 119.25 on each side and the piece
        // balances; the fixed sourceId does not clash because each data row has its own company.
        request.piece.lines = {{"411000000", "Facture", {}, 11925, 0}, {"701000000", "Vente", {}, 0, 11925}};
        const QString id = service::books::post(db, who.companyId, request).pieceId;
        t.commit();
        return id;
    }
    QString upload(const TestAccount &who)
    {
        // Sends one multipart part named "files" under the boundary "b".
        QByteArray pdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj <<>> endobj\ntrailer <<>>\n%%EOF\n";
        const QByteArray body = "--b\r\nContent-Disposition: form-data; name=\"files\"; filename=\"facture.pdf\"\r\n"
                                "Content-Type: application/pdf\r\n\r\n"
            + pdf + "\r\n--b--\r\n";
        const HttpResult up = httpCall(m_network, "POST", m_service.baseUrl() + "/attachments/upload", body,
                                       {{"Content-Type", "multipart/form-data; boundary=b"},
                                        {"Authorization", "Bearer " + who.accessToken.toLatin1()}});
        // Takes the id of the first attachment in the reply's data array; a refused upload gives
        // an empty string, which supportingDocuments checks.
        return up.json["data"].toArray().at(0).toObject()["id"].toString();
    }

private slots:
    void initTestCase()
    {
        // The service is started once for every slot, and a failed start stops the run with the
        // service's own error text.
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    }

    // Replace keeps the piece's id and number and the typed reference as sent; a refused
    // replacement (cents, year bounds) leaves the piece as it was; deleting removes every line.
    void replaceAndDeleteAPiece()
    {
        const TestAccount a = m_service.createAccount();
        const QString y = createYear(a, 2026);
        // The first piece of this fresh company in OD gets OD-2026-000001 and the reference FAC-1.
        const QJsonObject first = post(a, y, piece("2026-03-05", "OD", {line("601", 100, 0), line("401", 0, 100)}, "FAC-1"));
        const QString id = first["pieceId"].toString();
        QCOMPARE(first["pieceNumber"].toString(), QStringLiteral("OD-2026-000001"));
        // This second piece is never touched again, so its two lines give a fixed base for the
        // journal counts below.
        QVERIFY(!post(a, y, piece("2026-03-06", "OD", {line("601", 5, 0), line("521", 0, 5)})).isEmpty());

        // The replacement changes date, accounts, number of lines and reference at once, yet the
        // id and the OD number must stay.
        HttpResult r = call(a, "PUT", "/accounting/journal/piece/" + id,
                            piece("2026-03-07", "OD", {line("602", 60, 0, "Fournitures"), line("4452", 10, 0, "TVA"), line("401", 0, 70, "Fournisseur")}, "FAC-1b"));
        QCOMPARE(r.status, 200);
        QJsonObject p = r.json["data"].toObject();
        QCOMPARE(p["pieceId"].toString(), id);
        QCOMPARE(p["pieceNumber"].toString(), QStringLiteral("OD-2026-000001"));
        QCOMPARE(p["reference"].toString(), QStringLiteral("FAC-1b"));
        QCOMPARE(p["date"].toString(), QStringLiteral("2026-03-07"));
        QCOMPARE(p["lines"].toArray().size(), 3);
        QCOMPARE(journal(a, y).size(), 5); // 3 of the replaced piece + 2 of the other

        // Three lines of 33.333 against 99.999 are 99.99 against 100.00 in cents: refused, nothing changed.
        r = call(a, "PUT", "/accounting/journal/piece/" + id,
                 piece("2026-03-07", "OD", {line("601", 33.333, 0), line("601", 33.333, 0), line("601", 33.333, 0), line("401", 0, 99.999)}));
        QCOMPARE(r.status, 400);
        QCOMPARE(r.json["code"].toString(), QStringLiteral("UNBALANCED"));
        // The message gives both sums in cents with a point: the three rounded 33.33 debits make
        // 99.99, while the 99.999 credit rounds to 100.00.
        QCOMPARE(r.json["error"].toString(), QStringLiteral("Écriture déséquilibrée : débit 99.99 ≠ crédit 100.00."));
        // 2027-01-02 falls after the 2026 year, so the date check refuses it.
        r = call(a, "PUT", "/accounting/journal/piece/" + id, piece("2027-01-02", "OD", {line("601", 1, 0), line("401", 0, 1)}));
        QCOMPARE(r.json["code"].toString(), QStringLiteral("DATE_OUTSIDE_FISCAL_YEAR"));
        // The AN journal is refused for a manual replacement even when the lines balance.
        r = call(a, "PUT", "/accounting/journal/piece/" + id, piece("2026-03-07", "AN", {line("601", 1, 0), line("401", 0, 1)}));
        QCOMPARE(r.json["code"].toString(), QStringLiteral("AN_JOURNAL_FORBIDDEN"));
        // Still three lines of the replaced piece plus two of the other, so none of the three
        // refused replacements wrote anything.
        QCOMPARE(journal(a, y).size(), 5);

        // Moved to another journal, it takes that journal's next number.
        r = call(a, "PUT", "/accounting/journal/piece/" + id, piece("2026-03-07", "ac", {line("601", 1, 0), line("401", 0, 1)}));
        QCOMPARE(r.json["data"].toObject()["pieceNumber"].toString(), QStringLiteral("ACH-2026-000001"));
        // The body carried no reference, so FAC-1b is cleared to null rather than kept.
        QCOMPARE(r.json["data"].toObject()["reference"], QJsonValue(QJsonValue::Null));

        // Another company can neither see nor touch it.
        const TestAccount b = m_service.createAccount();
        // Company b gets the same 404 as for an unknown id, both for delete and replace.
        QCOMPARE(call(b, "DELETE", "/accounting/journal/piece/" + id).status, 404);
        QCOMPARE(call(b, "PUT", "/accounting/journal/piece/" + id, piece("2026-03-07", "OD", {line("601", 1, 0), line("401", 0, 1)})).status, 404);

        r = call(a, "DELETE", "/accounting/journal/piece/" + id);
        QCOMPARE(r.status, 200);
        // Two lines, because the last accepted replacement left the piece with two.
        QCOMPARE(r.json["data"].toObject()["deletedLines"].toInt(), 2);
        QCOMPARE(journal(a, y).size(), 2);
        // Once deleted, the same id is unknown.
        QCOMPARE(call(a, "DELETE", "/accounting/journal/piece/" + id).status, 404);
    }

    // One line of a piece cannot go alone; a line without a piece can.
    void deletingOneLine()
    {
        const TestAccount a = m_service.createAccount();
        const QString y = createYear(a, 2026);
        QVERIFY(!post(a, y, piece("2026-03-05", "OD", {line("601", 100, 0), line("401", 0, 100)})).isEmpty());
        // Takes the first journal line, which belongs to the only piece of this company.
        const QString lineId = journal(a, y).at(0)["id"].toString();
        // This goes through the line path, not the piece path, and is refused because the line
        // belongs to a piece.
        HttpResult r = call(a, "DELETE", "/accounting/journal/" + lineId);
        QCOMPARE(r.status, 409);
        QCOMPARE(r.json["code"].toString(), QStringLiteral("LINE_IN_PIECE"));
        QCOMPARE(journal(a, y).size(), 2);

        {
            // A line that came without a piece (imported data).
            service::Connection db(m_service.databasePath());
            // A NULL piece_id makes this a lone line; company_id and fiscal_year_id tie it to a's
            // year so that only a's journal lists it. The block ends the connection before the
            // next HTTP call.
            db.execute("INSERT INTO journal_lines (id, piece_id, company_id, fiscal_year_id, line_no, date, journal_code, account,"
                       " label, debit, credit) VALUES ('lone-1', NULL, ?, ?, 1, '2026-02-01', 'OD', '601000000', 'Seule', 500, 0)",
                       {a.companyId, y});
        }
        // The journal lists the lone line alongside the piece's two.
        QCOMPARE(journal(a, y).size(), 3);
        const TestAccount b = m_service.createAccount();
        // The lone line belongs to company a only, so b gets 404.
        QCOMPARE(call(b, "DELETE", "/accounting/journal/lone-1").status, 404);
        // Deleting by the line path is accepted here because there is no piece to keep whole.
        QCOMPARE(call(a, "DELETE", "/accounting/journal/lone-1").status, 200);
        QCOMPARE(journal(a, y).size(), 2);
    }

    // Pieces of other areas are theirs to undo, whatever their journal; a manual piece typed in
    // VTE is the user's.
    void onlyManualPiecesChange_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("journalCode");
        QTest::addColumn<int>("status");
        // Only the manual source may change; the journal code plays no part, since a purchase in
        // OD and a manual piece in VTE each get the answer of their source.
        QTest::newRow("manual VTE") << int(domain::PieceSource::Manual) << "VTE" << 200;
        QTest::newRow("invoice") << int(domain::PieceSource::Invoice) << "VTE" << 409;
        QTest::newRow("purchase in OD") << int(domain::PieceSource::Purchase) << "OD" << 409;
        QTest::newRow("payroll") << int(domain::PieceSource::Payroll) << "PAY" << 409;
    }
    void onlyManualPiecesChange()
    {
        QFETCH(int, source);
        QFETCH(QString, journalCode);
        QFETCH(int, status);
        const TestAccount a = m_service.createAccount();
        const QString y = createYear(a, 2026);
        // A new account per row means the posted piece is numbered with its journal code followed
        // by -2026-000001, which the refusal text must name.
        const QString id = postFromSource(a, y, domain::PieceSource(source), journalCode);
        HttpResult r = call(a, "PUT", "/accounting/journal/piece/" + id,
                            piece("2026-04-03", journalCode, {line("411", 200, 0), line("701", 0, 200)}));
        QCOMPARE(r.status, status);
        if (status == 409) {
            QCOMPARE(r.json["code"].toString(), QStringLiteral("PIECE_NOT_MANUAL"));
            QVERIFY2(r.json["error"].toString().contains(journalCode + "-2026-000001"), qPrintable(r.json["error"].toString()));
        }
        r = call(a, "DELETE", "/accounting/journal/piece/" + id);
        QCOMPARE(r.status, status);
        // The journal empties only when the delete was accepted; a refused piece keeps both its
        // lines.
        QCOMPARE(journal(a, y).isEmpty(), status == 200);
    }

    // Nothing changes in a closed or locked year: replace, delete, attach.
    void readOnlyYears_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("code");
        // "close" and "lock" choose the endpoint below, and the code is the answer every attempt
        // must give afterwards.
        QTest::newRow("closed") << "close" << "FISCAL_YEAR_CLOSED";
        QTest::newRow("locked") << "lock" << "FISCAL_YEAR_LOCKED";
    }
    void readOnlyYears()
    {
        QFETCH(QString, how);
        QFETCH(QString, code);
        const TestAccount a = m_service.createAccount();
        const QString y = createYear(a, 2026);
        const QString id = post(a, y, piece("2026-03-05", "OD", {line("601", 100, 0), line("401", 0, 100)}))["pieceId"].toString();
        // The attachment is uploaded while the year is still open, so the later attach attempt
        // fails on the year and not on the upload.
        const QString attachment = upload(a);
        // Closing uses POST and locking uses PUT; either must succeed before the attempts.
        QCOMPARE(how == "close" ? call(a, "POST", "/accounting/fiscal-years/" + y + "/close").status
                                : call(a, "PUT", "/accounting/fiscal-years/" + y + "/lock").status,
                 200);
        // All three attempts carry valid bodies, so the only thing that can refuse them is the
        // year's state. Each one must give 409 with the row's code.
        const QList<HttpResult> tries{
            call(a, "PUT", "/accounting/journal/piece/" + id, piece("2026-03-05", "OD", {line("601", 1, 0), line("401", 0, 1)})),
            call(a, "DELETE", "/accounting/journal/piece/" + id),
            call(a, "PUT", "/accounting/journal/piece/" + id + "/justificative",
                 {{"pieceUrl", "/api/attachments/" + attachment + "/file"}, {"pieceName", "facture.pdf"}}),
        };
        for (const HttpResult &r : tries) {
            QCOMPARE(r.status, 409);
            QCOMPARE(r.json["code"].toString(), code);
        }
        // Both original lines remain, and the first one has no document, so the refused attach
        // left nothing behind.
        QCOMPARE(journal(a, y).size(), 2);
        QVERIFY(journal(a, y).at(0)["pieceUrl"].isNull());
    }

    // A supporting document is set on every line of a piece at once and cleared with nulls. Only
    // the same company's attachment, named by the service's own file path, is accepted.
    void supportingDocuments()
    {
        const TestAccount a = m_service.createAccount();
        const TestAccount b = m_service.createAccount();
        const QString y = createYear(a, 2026);
        const QString id = post(a, y, piece("2026-03-05", "OD", {line("601", 100, 0), line("401", 0, 100)}))["pieceId"].toString();
        const QString mine = upload(a);
        const QString theirs = upload(b);
        // Both uploads must have worked; otherwise the refusals below would prove nothing.
        QVERIFY(!mine.isEmpty() && !theirs.isEmpty());
        const QString path = "/accounting/journal/piece/" + id + "/justificative";

        // Only an attachment of the same company, named by the service's own path.
        for (const QString &url : {"/api/attachments/" + theirs + "/file", QStringLiteral("https://exemple.test/x.pdf"),
                                   "/api/attachments/" + mine + "/download", "/api/attachments/../" + mine + "/file"}) {
            // The four URLs are b's attachment, an outside link, a's attachment with another
            // suffix, and a path with "..". Each is refused with INVALID_ATTACHMENT.
            const HttpResult r = call(a, "PUT", path, {{"pieceUrl", url}, {"pieceName", "x.pdf"}});
            QCOMPARE(r.status, 400);
            QCOMPARE(r.json["code"].toString(), QStringLiteral("INVALID_ATTACHMENT"));
        }
        // Company b gets 404 on a's piece even when it names its own attachment, so the piece is
        // not found before the URL is checked.
        QCOMPARE(call(b, "PUT", path, {{"pieceUrl", "/api/attachments/" + theirs + "/file"}}).status, 404);

        HttpResult r = call(a, "PUT", path, {{"pieceUrl", "/api/attachments/" + mine + "/file"}, {"pieceName", "Facture mars.pdf"}});
        QCOMPARE(r.status, 200);
        // Every line of the piece carries the same URL and the same name as sent.
        for (const QJsonValue &l : journal(a, y)) {
            QCOMPARE(l["pieceUrl"].toString(), "/api/attachments/" + mine + "/file");
            QCOMPARE(l["pieceName"].toString(), QStringLiteral("Facture mars.pdf"));
        }
        // Explicit nulls clear both fields on every line.
        r = call(a, "PUT", path, {{"pieceUrl", QJsonValue::Null}, {"pieceName", QJsonValue::Null}});
        QCOMPARE(r.status, 200);
        for (const QJsonValue &l : journal(a, y)) {
            QVERIFY(l["pieceUrl"].isNull());
            QVERIFY(l["pieceName"].isNull());
        }
    }
};

QTEST_MAIN(TestJournalService)
#include "test_journal_service.moc"
