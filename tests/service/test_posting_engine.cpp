// The posting engine's fast paths: the reply written as text carries every field exactly;
// what a batch remembers between its pieces (years, accounts) never carries a refusal over or
// files a piece in the wrong year; the reads that lost their own index answer as before.
#include "service/accounting/books.h"
#include "service/storage/database.h"
#include "tests/support/service_test.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QtTest>

using namespace veltora;
using namespace veltora::testing;

namespace {

// Builds one journal line in the request shape the batch endpoint reads, with amounts sent as
// decimal text. Short account numbers such as "606" are accepted; readsInOrder later finds that
// account as "606000000".
QJsonObject entryLine(const QString &compte, const QString &debit, const QString &credit, const QString &libelle = QStringLiteral("Ligne"))
{
    return QJsonObject{{"compte", compte}, {"libelle", libelle}, {"debit", debit}, {"credit", credit}};
}

// Builds a piece without a fiscalYearId, so the service has to choose the year from the date.
// readsInOrder adds the year itself when it wants one.
QJsonObject entryPiece(const QString &date, const QString &journal, const QJsonArray &lines)
{
    return QJsonObject{{"date", date}, {"journal", journal}, {"lines", lines}};
}

} // namespace

class TestPostingEngine : public ServiceTest
{
    Q_OBJECT

private:
    // Returns the id of the new year, which the tests compare with the fiscalYearId in each reply.
    QString createYear(const TestAccount &who, int year)
    {
        return createFiscalYear(m_network, m_service.baseUrl(), who.accessToken, year);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    }

    // Each row aims at one risk for the text writer: JSON escaping of quotes, backslashes and
    // control characters, and surrogate pairs beyond the BMP. An empty reference or sourceId must
    // come out as JSON null. The largest amount still has to come back to the exact cents after
    // passing through a double.
    void replyTextCarriesEveryField_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("sourceId");
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QStringList>("created");
        QTest::newRow("plain") << "Vente" << "FAC-1" << "" << qint64(125050) << QStringList{"411000000"};
        QTest::newRow("quotes, backslash, controls") << "Dit \"oui\" \\ non\t\n\x01" << "" << "inv-7" << qint64(1) << QStringList{};
        QTest::newRow("non-ASCII and beyond the BMP") << QString::fromUtf8("Réglé « X » — 😀") << "R/2026" << "" << qint64(10)
                                                      << QStringList{"701000000", "445200000"};
        QTest::newRow("large amount, empty label") << "" << "" << "" << qint64(99'999'999'999'999) << QStringList{};
    }
    // No service is involved: the piece is built in memory, written with appendPieceJson, and
    // parsed back with QJsonDocument. A writer that produced invalid JSON would fail at the parse
    // error check.
    void replyTextCarriesEveryField()
    {
        QFETCH(QString, label);
        QFETCH(QString, reference);
        QFETCH(QString, sourceId);
        QFETCH(qint64, cents);
        QFETCH(QStringList, created);
        service::books::PostedPiece p;
        p.pieceId = "p-1";
        p.pieceNumber = "VTE-2026-000042";
        p.fiscalYearId = "y-1";
        p.year = 2026;
        p.createdAccounts = created;
        p.date = "2026-03-05";
        p.journal = "VTE";
        p.reference = reference;
        p.source = "invoice";
        p.sourceId = sourceId;
        p.lineIds = {"l-1", "l-2"};
        p.lines = {{"411000000", label, {}, cents, 0}, {"701000000", label, {}, 0, cents}};

        // Read back field by field: what the text writer must get right is the escaping and the
        // amounts (the whole reply is also compared with the stored piece over HTTP elsewhere).
        const auto parse = [](bool withCreated, const service::books::PostedPiece &piece) {
            std::string text;
            service::books::appendPieceJson(text, piece, withCreated);
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
            return std::pair(doc.object(), error.error);
        };
        const auto [o, error] = parse(true, p);
        QCOMPARE(error, QJsonParseError::NoError);
        // QJsonObject::keys() is sorted, so comparing against a sorted list proves there is no
        // missing or extra field, not just that certain fields are present.
        QCOMPARE(o.keys(), (QStringList{"createdAccounts", "date", "fiscalYearId", "journal", "lines", "pieceId", "pieceNumber",
                                        "reference", "source", "sourceId", "year"}));
        QCOMPARE(o["createdAccounts"].toArray(), QJsonArray::fromStringList(created));
        // Empty text is written as null, never as "", for both reference and sourceId.
        QCOMPARE(o["reference"], reference.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(reference));
        QCOMPARE(o["sourceId"], sourceId.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(sourceId));
        QCOMPARE(o["pieceNumber"].toString(), p.pieceNumber);
        QCOMPARE(o["year"].toInt(), 2026);
        const QJsonArray lines = o["lines"].toArray();
        QCOMPARE(lines.size(), 2);
        const QJsonObject first = lines.at(0).toObject();
        // Each line repeats the piece's own data (number, journal, date, reference), and its
        // lettrage, pieceUrl and pieceName start as null.
        QCOMPARE(first.keys(), (QStringList{"account", "credit", "date", "debit", "id", "journalCode", "label", "lettrage", "pieceId",
                                            "pieceName", "pieceNumber", "pieceUrl", "reference", "source"}));
        QCOMPARE(first["label"].toString(), label);
        // Amounts come out in units rather than cents. For example, 125050 is written as 1250.5,
        // and qRound64(1250.5 * 100) gives back 125050.
        QCOMPARE(qRound64(first["debit"].toDouble() * 100), cents);
        QCOMPARE(first["credit"].toDouble(), 0.0);
        QCOMPARE(first["reference"], o["reference"]);
        QVERIFY(first["lettrage"].isNull() && first["pieceUrl"].isNull() && first["pieceName"].isNull());
        QCOMPARE(qRound64(lines.at(1).toObject()["credit"].toDouble() * 100), cents);
        QCOMPARE(lines.at(1).toObject()["id"].toString(), QStringLiteral("l-2"));

        // Without createdAccounts the object must equal the full one minus that single key, so the
        // flag changes nothing else in the reply.
        const auto [bare, bareError] = parse(false, p);
        QCOMPARE(bareError, QJsonParseError::NoError);
        QVERIFY(!bare.contains("createdAccounts"));
        QJsonObject withoutCreated = o;
        withoutCreated.remove("createdAccounts");
        QCOMPARE(bare, withoutCreated);
    }

    // Pieces without a year go to the year of their date, each one; a locked year refuses its
    // piece even after a piece of an open year went through, and the batch writes nothing.
    void batchYears()
    {
        // A fresh account per test, so its years and piece numbers start from nothing.
        const TestAccount a = m_service.createAccount();
        const QString y25 = createYear(a, 2025);
        const QString y26 = createYear(a, 2026);
        const QJsonArray lines{entryLine("601", "10.00", "0"), entryLine("4011", "0", "10.00")};
        // The dates fall in 2026, then 2025, then 2026 again, and two of them are the last day of
        // a year. Each piece has to be filed by its own date, not by the year the batch last used.
        const HttpResult mixed = call(a, "POST", "/accounting/journal/batch",
                                      QJsonObject{{"pieces", QJsonArray{entryPiece("2026-02-01", "OD", lines), entryPiece("2025-12-31", "OD", lines),
                                                                        entryPiece("2026-12-31", "OD", lines)}}});
        QCOMPARE(mixed.status, 201);
        const QJsonArray out = mixed.json["data"].toArray();
        QCOMPARE(out.size(), 3);
        QCOMPARE(out.at(0)["fiscalYearId"].toString(), y26);
        QCOMPARE(out.at(1)["fiscalYearId"].toString(), y25);
        QCOMPARE(out.at(2)["fiscalYearId"].toString(), y26);
        // Numbers run per journal and per year: the 2025 piece is the first of its year, and the
        // third piece is the second of 2026.
        QCOMPARE(out.at(1)["pieceNumber"].toString(), QStringLiteral("OD-2025-000001"));
        QCOMPARE(out.at(2)["pieceNumber"].toString(), QStringLiteral("OD-2026-000002"));
        // The accounts were created by the first piece only.
        QCOMPARE(out.at(0)["createdAccounts"].toArray().size(), 2);
        QCOMPARE(out.at(1)["createdAccounts"].toArray().size(), 0);

        QCOMPARE(call(a, "PUT", "/accounting/fiscal-years/" + y25 + "/lock").status, 200);
        // The 2026 piece comes first and is valid, so the refusal of the second piece must not be
        // lost behind an earlier success.
        const HttpResult refused = call(a, "POST", "/accounting/journal/batch",
                                        QJsonObject{{"pieces", QJsonArray{entryPiece("2026-03-01", "OD", lines), entryPiece("2025-06-30", "OD", lines)}}});
        QCOMPARE(refused.status, 409);
        QCOMPARE(refused.json["code"].toString(), QStringLiteral("FISCAL_YEAR_LOCKED"));
        // The message starts with the 1-based position of the refused piece in the batch.
        QVERIFY(refused.json["error"].toString().startsWith(QStringLiteral("Pièce n° 2 : ")));
        const HttpResult journal = call(a, "GET", "/accounting/journal?fiscalYearId=" + y26);
        // Only the two pieces of the first batch, two lines each, are in 2026. Nothing from the
        // refused batch was kept, including its valid first piece.
        QCOMPARE(journal.json["data"].toObject()["entries"].toArray().size(), 4);
    }

    // One account's ledger and the journal of a year in their order (date, journal, number,
    // line; a line without a piece first within its day and journal), the year's export in the
    // same order, and whether an account was ever used, across years.
    void readsInOrder()
    {
        const TestAccount a = m_service.createAccount();
        const QString y25 = createYear(a, 2025);
        const QString y26 = createYear(a, 2026);
        // Posts a single piece with an explicit year to the batch endpoint, which answers 201 for
        // it just as it does for a list.
        auto post = [&](const QString &year, const QString &date, const QString &journal, const QJsonArray &lines) {
            QJsonObject body = entryPiece(date, journal, lines);
            body.insert("fiscalYearId", year);
            QCOMPARE(call(a, "POST", "/accounting/journal/batch", body).status, 201);
        };
        // Sent out of order: the ledger gives date, then journal, then number, then line.
        post(y26, "2026-05-02", "VTE", {entryLine("411", "3.00", "0", "c"), entryLine("701", "0", "3.00")});
        post(y26, "2026-05-01", "VTE", {entryLine("411", "2.00", "0", "b1"), entryLine("411", "0.50", "0", "b2"), entryLine("701", "0", "2.50")});
        post(y26, "2026-05-01", "BNQ", {entryLine("521", "1.00", "0"), entryLine("411", "0", "1.00", "a")});
        post(y26, "2026-05-01", "VTE", {entryLine("411", "4.00", "0", "d"), entryLine("701", "0", "4.00")});
        post(y25, "2025-05-01", "OD", {entryLine("606", "1.00", "0"), entryLine("4011", "0", "1.00")});
        // The sheet for account 411 holds only that account's lines, ordered by date, journal,
        // number and line.
        const QJsonObject sheet =
            call(a, "GET", "/accounting/lettrage-compte?fiscalYearId=" + y26 + "&compte=411").json["data"].toObject();
        QStringList labels;
        for (const QJsonValue &l : sheet["lignes"].toArray())
            labels << l["label"].toString();
        QCOMPARE(labels, (QStringList{"a", "b1", "b2", "d", "c"}));
        // Debits 3.00 + 2.00 + 0.50 + 4.00 = 9.50, minus the 1.00 credit of line "a", gives 8.5.
        QCOMPARE(sheet["solde"].toDouble(), 8.5);

        {
            // A line that came without a piece (imported data).
            service::Connection db(m_service.databasePath());
            // Written straight into the table with piece_id NULL, on the same day and journal as
            // pieces 2 and 3, to show where a line without a piece sorts.
            db.execute("INSERT INTO journal_lines (id, piece_id, company_id, fiscal_year_id, line_no, date, journal_code, account,"
                       " label, debit, credit) VALUES ('lone-order', NULL, ?, ?, 1, '2026-05-01', 'VTE', '601000000', 'seule', 500, 0)",
                       {a.companyId, y26});
        }
        labels.clear();
        for (const QJsonValue &l : call(a, "GET", "/accounting/journal?fiscalYearId=" + y26).json["data"].toObject()["entries"].toArray())
            labels << l["label"].toString();
        // May 1: BNQ's two lines, then the lone VTE line ahead of VTE-2 (b1, b2, 701) and VTE-3
        // (d, 701); May 2: VTE-1 (c, 701).
        QCOMPARE(labels, (QStringList{"Ligne", "a", "seule", "b1", "b2", "Ligne", "d", "Ligne", "c", "Ligne"}));
        const QString exported = QString::fromUtf8(call(a, "GET", "/accounting/export/ledger?fiscalYearId=" + y26).body);
        QStringList transactions;
        // MultilineOption lets ^ match at each line, so every transaction header starting with a
        // 2026 date yields the text in its parentheses.
        static const QRegularExpression header(QStringLiteral("^2026/\\S+ \\(([^)]+)\\)"), QRegularExpression::MultilineOption);
        for (auto it = header.globalMatch(exported); it.hasNext();)
            transactions << it.next().captured(1);
        // The lone line has no number, so its header shows only its journal, in the same place it
        // takes in the journal listing.
        QCOMPARE(transactions, (QStringList{"BNQ-2026-000001", "VTE", "VTE-2026-000002", "VTE-2026-000003", "VTE-2026-000001"}));

        // 606 moved only in 2025: still not deletable; a never used account is.
        QJsonArray list = call(a, "GET", "/accounting/comptes").json["data"].toArray();
        auto idOf = [&](const QString &numero) {
            for (const QJsonValue &v : list)
                if (v["numero"].toString() == numero)
                    return v["id"].toString();
            return QString();
        };
        // The year-filtered reads do not hide 606's 2025 line, so deletion is still refused.
        const HttpResult used = call(a, "DELETE", "/accounting/comptes/" + idOf("606000000"));
        QCOMPARE(used.status, 409);
        QCOMPARE(used.json["code"].toString(), QStringLiteral("ACCOUNT_HAS_ENTRIES"));
        // 607 is created but never posted to, so its deletion goes through.
        const QString fresh =
            call(a, "POST", "/accounting/comptes", QJsonObject{{"numero", "607"}, {"intitule", "Achats neufs"}}).json["data"].toObject()["id"].toString();
        QCOMPARE(call(a, "DELETE", "/accounting/comptes/" + fresh).status, 200);
    }
};

QTEST_MAIN(TestPostingEngine)
#include "test_posting_engine.moc"
