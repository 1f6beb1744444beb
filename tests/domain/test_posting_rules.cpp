// The rules a piece obeys before the books take it: strict amounts in cents, journal codes,
// piece numbers and the refusals, checked without a service.
#include "domain/accounting/posting.h"
#include "domain/money/strict_amount.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace veltora::domain;

class TestPostingRules : public QObject
{
    Q_OBJECT

private slots:
    // JSON numbers go through the money rule on the binary product, so 1.005 gives 100. Strings
    // are rounded from their decimal digits, half towards +∞, so "1.005" gives 101, "-0.125" gives
    // -12 and "-0.1251" gives -13. A string must be a plain decimal, with digits after any point.
    // Commas, spaces, padding, exponents, letters, an empty text and a trailing point are refused.
    // Null reads as 0, booleans are refused, and so are values as large as 1e300 or fourteen whole
    // digits.
    void strictCents_data()
    {
        QTest::addColumn<QString>("json");   // the value as JSON text
        QTest::addColumn<bool>("readable");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("integer") << "1250" << true << qint64(125000);
        QTest::newRow("number 1.005 as the money rule reads it") << "1.005" << true << qint64(100);
        QTest::newRow("number 0.125 half up") << "0.125" << true << qint64(13);
        QTest::newRow("text 1.005 from its digits") << "\"1.005\"" << true << qint64(101);
        QTest::newRow("text 0.125") << "\"0.125\"" << true << qint64(13);
        QTest::newRow("text -0.125 half up") << "\"-0.125\"" << true << qint64(-12);
        QTest::newRow("text -0.1251") << "\"-0.1251\"" << true << qint64(-13);
        QTest::newRow("text 99.994") << "\"99.994\"" << true << qint64(9999);
        QTest::newRow("text 99.995") << "\"99.995\"" << true << qint64(10000);
        QTest::newRow("text integer") << "\"100\"" << true << qint64(10000);
        QTest::newRow("text one decimal") << "\"12.5\"" << true << qint64(1250);
        QTest::newRow("null is 0") << "null" << true << qint64(0);
        QTest::newRow("comma refused") << "\"12,50\"" << false << qint64(0);
        QTest::newRow("grouping refused") << "\"1 000\"" << false << qint64(0);
        QTest::newRow("trailing letters refused") << "\"12abc\"" << false << qint64(0);
        QTest::newRow("exponent refused") << "\"1e3\"" << false << qint64(0);
        QTest::newRow("empty text refused") << "\"\"" << false << qint64(0);
        QTest::newRow("dot only refused") << "\"5.\"" << false << qint64(0);
        QTest::newRow("padded text refused") << "\" 5\"" << false << qint64(0);
        QTest::newRow("boolean refused") << "true" << false << qint64(0);
        QTest::newRow("huge number refused") << "1e300" << false << qint64(0);
        QTest::newRow("14 integer digits refused") << "\"12345678901234\"" << false << qint64(0);
    }
    void strictCents()
    {
        QFETCH(QString, json);
        QFETCH(bool, readable);
        QFETCH(qint64, cents);
        // QJsonDocument::fromJson only takes an array or an object at top level, so the scalar is
        // wrapped in an array and read back from index 0.
        const QJsonValue v = QJsonDocument::fromJson("[" + json.toUtf8() + "]").array().at(0);
        const auto read = readStrictCents(v);
        QCOMPARE(read.has_value(), readable);
        if (readable)
            QCOMPARE(*read, cents);
    }

    // Input is trimmed and upper-cased. Two-letter aliases and NDF map to the three-letter codes,
    // and any other code is kept in capitals.
    void journalCodes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::newRow("AC") << " ac " << "ACH";
        QTest::newRow("VT") << "VT" << "VTE";
        QTest::newRow("BQ") << "bq" << "BNQ";
        QTest::newRow("CA") << "CA" << "CAI";
        QTest::newRow("SA") << "SA" << "PAY";
        QTest::newRow("NDF") << "ndf" << "ACH";
        QTest::newRow("other kept") << "od" << "OD";
    }
    void journalCodes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QCOMPARE(canonicalJournalCode(typed), code);
    }

    // The sequence is padded to six digits, and a longer one is written in full rather than cut.
    void numbers()
    {
        QCOMPARE(pieceNumber("VTE", 2026, 42), QStringLiteral("VTE-2026-000042"));
        QCOMPARE(pieceNumber("OD", 2025, 1234567), QStringLiteral("OD-2025-1234567"));
    }

    // Each row is a well-formed body, so pieceFromJson reads it and any refusal comes from
    // checkPiece; an empty code means the piece is accepted. The AN journal is open only to
    // closing entries. Text amounts round half up to cents before the balance check: "100.005" is
    // 10 000.5 → 10 001 cents, matching "100.01", while 100.00 against 99.99 is one cent out.
    void refusals_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("code");
        const QString ok2 = R"([{"compte":"601","libelle":"a","debit":100},{"compte":"401","libelle":"b","credit":100}])";
        auto piece = [](const QString &journal, const QString &lines) {
            return QStringLiteral(R"({"date":"2026-03-05","journal":"%1","lines":%2})").arg(journal, lines);
        };
        const int manual = int(PieceSource::Manual), closing = int(PieceSource::Closing);
        QTest::newRow("balanced") << piece("OD", ok2) << manual << "";
        QTest::newRow("AN from a client") << piece("AN", ok2) << manual << "AN_JOURNAL_FORBIDDEN";
        QTest::newRow("AN from closing") << piece("AN", ok2) << closing << "";
        QTest::newRow("no journal") << piece(" ", ok2) << manual << "JOURNAL_REQUIRED";
        QTest::newRow("journal with a quote") << piece("O'D", ok2) << manual << "INVALID_JOURNAL";
        QTest::newRow("one line") << piece("OD", R"([{"compte":"601","debit":100}])") << manual << "TOO_FEW_LINES";
        QTest::newRow("unbalanced by a cent")
            << piece("OD", R"([{"compte":"601","debit":"100.00"},{"compte":"401","credit":"99.99"}])") << manual << "UNBALANCED";
        QTest::newRow("balanced after half-up rounding")
            << piece("OD", R"([{"compte":"601","debit":"100.005"},{"compte":"401","credit":"100.01"}])") << manual << "";
        QTest::newRow("both sides on a line")
            << piece("OD", R"([{"compte":"601","debit":50,"credit":50},{"compte":"401","debit":50,"credit":50}])") << manual
            << "LINE_BOTH_SIDES";
        QTest::newRow("line without amount")
            << piece("OD", R"([{"compte":"601","debit":100},{"compte":"401","credit":100},{"compte":"512"}])") << manual
            << "LINE_WITHOUT_AMOUNT";
        QTest::newRow("negative amounts")
            << piece("OD", R"([{"compte":"601","debit":-100},{"compte":"401","credit":-100}])") << manual << "NEGATIVE_AMOUNT";
    }
    // Any refusal must carry a readable message as well as its code.
    void refusals()
    {
        QFETCH(QString, body);
        QFETCH(int, source);
        QFETCH(QString, code);
        const DraftOrRefusal read = pieceFromJson(QJsonDocument::fromJson(body.toUtf8()).object());
        // Fails with the reading refusal's message if a body meant for checkPiece does not even
        // parse.
        QVERIFY2(read.draft, qPrintable(read.refusal ? read.refusal->message : QString()));
        const auto refusal = checkPiece(*read.draft, PieceSource(source));
        QCOMPARE(refusal ? refusal->code : QString(), code);
        if (refusal)
            QVERIFY(!refusal->message.isEmpty());
    }

    // These bodies are refused while being read, before any check runs: a date not in ISO form,
    // lines given as an object (reported as too few lines), a blank account, and a text amount
    // with a comma, which the strict reader refuses.
    void unreadableBodies_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("code");
        QTest::newRow("bad date") << R"({"date":"05/03/2026","journal":"OD","lines":[]})" << "INVALID_DATE";
        QTest::newRow("lines not a list") << R"({"date":"2026-03-05","journal":"OD","lines":{}})" << "TOO_FEW_LINES";
        QTest::newRow("empty account")
            << R"({"date":"2026-03-05","journal":"OD","lines":[{"compte":" ","debit":1},{"compte":"401","credit":1}]})" << "INVALID_ACCOUNT";
        QTest::newRow("amount with a comma")
            << R"({"date":"2026-03-05","journal":"OD","lines":[{"compte":"601","debit":"1,5"},{"compte":"401","credit":1.5}]})"
            << "INVALID_AMOUNT";
    }
    void unreadableBodies()
    {
        QFETCH(QString, body);
        QFETCH(QString, code);
        const DraftOrRefusal read = pieceFromJson(QJsonDocument::fromJson(body.toUtf8()).object());
        QVERIFY(!read.draft);
        QCOMPARE(read.refusal->code, code);
    }

    // A date-time keeps only its date, the journal alias becomes VTE, reference and labels are
    // trimmed, and account 4111 is padded with zeros to nine digits. The text "1250.50" and the
    // number 1250.5 both read as 125 050 cents.
    void readsTheBody()
    {
        const DraftOrRefusal read = pieceFromJson(QJsonDocument::fromJson(R"({"fiscalYearId":"fy1","date":"2026-03-05T10:00:00Z",
            "journal":"vt","reference":" FAC-1 ","lines":[{"compte":"4111","libelle":" Client ","intituleCompte":"Client A","debit":"1250.50"},
            {"compte":"701","libelle":"Vente","credit":1250.5}]})").object());
        QVERIFY(read.draft);
        const PieceDraft &p = *read.draft;
        QCOMPARE(p.fiscalYearId, QStringLiteral("fy1"));
        QCOMPARE(p.date, QDate(2026, 3, 5));
        QCOMPARE(p.journal, QStringLiteral("VTE"));
        QCOMPARE(p.reference, QStringLiteral("FAC-1"));
        QCOMPARE(p.lines.at(0).account, QStringLiteral("411100000"));
        QCOMPARE(p.lines.at(0).label, QStringLiteral("Client"));
        QCOMPARE(p.lines.at(0).accountTitle, QStringLiteral("Client A"));
        QCOMPARE(p.lines.at(0).debit, qint64(125050));
        QCOMPARE(p.lines.at(1).credit, qint64(125050));
    }
};

// These tests need no Qt application object, so none is created.
QTEST_APPLESS_MAIN(TestPostingRules)
#include "test_posting_rules.moc"
