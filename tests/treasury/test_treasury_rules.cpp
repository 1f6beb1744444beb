// Money places and their accounts, and the reading of bank statements: amounts, dates, CSV
// layouts, the laid-out text of a PDF, duplicates and confidence.
#include "domain/treasury/duplicates.h"
#include "domain/treasury/money_places.h"
#include "domain/treasury/statement_readers.h"
#include "domain/treasury/treasury_texts.h"
#include "tests/treasury/expected_statement.h"

#include <QtTest>

using namespace veltora::domain::treasury;
namespace fixture = veltora::testing::treasury_fixture;

// Qt Test pairs each slot with the slot of the same name ending in _data; every newRow runs the
// test slot once, with QFETCH reading that row's columns.
class TestTreasuryRules : public QObject
{
    Q_OBJECT

private slots:
    void placeAccounts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("used");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("journal");
        // A known name gets its own account even when nothing is used yet: here 521200, not the
        // first free 521100.
        QTest::newRow("known bank") << int(PlaceKind::Banque) << "UBA Cameroun — Compte épargne" << QStringList{} << "521200" << "BQ";
        QTest::newRow("unknown bank: first free 521x") << int(PlaceKind::Banque) << "Afriland — Compte courant"
                                                       << QStringList{"521100"} << "521200" << "BQ";
        // A known name whose account is already in use still gets a free number, 521200 here.
        QTest::newRow("known bank, its account taken") << int(PlaceKind::Banque) << "BICEC — Compte courant entreprise"
                                                       << QStringList{"521100"} << "521200" << "BQ";
        QTest::newRow("main register") << int(PlaceKind::Caisse) << "Caisse principale" << QStringList{} << "571000" << "CAI";
        // Cash registers follow the same scheme on 571x00: with 571000 and 571100 used, the next
        // is 571200.
        QTest::newRow("unknown register") << int(PlaceKind::Caisse) << "Caisse Garoua" << QStringList{"571000", "571100"} << "571200"
                                          << "CAI";
        // A mobile-money wallet goes to 517200 and the OD journal.
        QTest::newRow("wallet") << int(PlaceKind::MobileMoney) << "Orange Money" << QStringList{} << "517200" << "OD";
        // Once 521100 to 521900 are all used, numbers are taken between them: 521101 is used too,
        // so the answer is 521102.
        QTest::newRow("hundreds full: numbers in between") << int(PlaceKind::Banque) << "X"
                                                           << QStringList{"521100", "521200", "521300", "521400", "521500",
                                                                          "521600", "521700", "521800", "521900", "521101"}
                                                           << "521102" << "BQ";
        // The kind decides the range: a cash place's name asked for as a bank still gets a bank
        // account, 521100.
        QTest::newRow("a cash name is no bank") << int(PlaceKind::Banque) << "Caisse principale" << QStringList{} << "521100" << "BQ";
    }
    void placeAccounts()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QStringList, used);
        QFETCH(QString, account);
        QFETCH(QString, journal);
        // The used accounts become a set, so their order and any repeats in a row do not matter.
        const PlaceBooks books = booksForNewPlace(PlaceKind(kind), name, QSet<QString>(used.cbegin(), used.cend()));
        QCOMPARE(books.account, account);
        QCOMPARE(books.journalCode, journal);
        // Every row, known name or not, must also give an account title.
        QVERIFY(!books.accountTitle.isEmpty());
    }

    void knownTitlesAndReference()
    {
        QCOMPARE(knownPlace(QStringLiteral("MTN Mobile Money"))->accountTitle, QStringLiteral("Disponibilités MTN Mobile Money"));
        QCOMPARE(knownPlace(QStringLiteral("Petite caisse"))->journalTitle, QStringLiteral("Journal de Caisse"));
        // knownPlace gives a null result for a name it does not know, so the tests above
        // dereference it only for known names.
        QVERIFY(!knownPlace(QStringLiteral("Banque inconnue")));
        // The reference is the journal code, the four-digit year, then the date again as two-digit
        // year, month and day.
        QCOMPARE(journalRef(QStringLiteral("BQ"), QDate(2026, 4, 25)), QStringLiteral("BQ-2026-260425"));
        QCOMPARE(*kindFromKey(u"mobile_money"), PlaceKind::MobileMoney);
        QCOMPARE(serviceKindKey(PlaceKind::MobileMoney), QStringLiteral("mobile_money"));
        // A place that names no currency is shown in francs CFA.
        QCOMPARE(placeMoney(125000, QString()), placeMoney(125000, QStringLiteral("XAF")));
        // Only a missing currency falls back to francs CFA; a named currency such as EUR is
        // formatted differently.
        QVERIFY(placeMoney(125000, QStringLiteral("EUR")) != placeMoney(125000, QString()));
    }

    void amounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<qint64>("cents"); // -1: no amount
        // Amounts are in hundredths: "1 250 000" is 1 250 000,00, so 125000000.
        QTest::newRow("grouped spaces") << "1 250 000" << "," << qint64(125000000);
        QTest::newRow("decimal comma") << "15 000,50" << "," << qint64(1500050);
        // With ',' as the mark, the dots are grouping: 1 250 000,5 is 1 250 000,50, so 125000050;
        // one decimal digit means tenths.
        QTest::newRow("dots and comma") << "1.250.000,5" << "," << qint64(125000050);
        QTest::newRow("point decimals") << "1,250,000.75" << "." << qint64(125000075);
        // Narrow and regular no-break spaces group digits like plain spaces.
        QTest::newRow("no-break spaces") << QString::fromUtf8("3\u202F200\u00A0000") << "," << qint64(320000000);
        QTest::newRow("minus") << "-3 200,00" << "," << qint64(-320000);
        // Parentheses and a trailing minus both mean a negative amount: 500 gives −50000.
        QTest::newRow("parentheses") << "(500)" << "," << qint64(-50000);
        QTest::newRow("trailing minus") << "500-" << "," << qint64(-50000);
        // A currency suffix after the number is ignored.
        QTest::newRow("currency") << "12 500 F CFA" << "," << qint64(1250000);
        // With '.' as the mark, three digits after a comma are read as grouping: 1,250 is 1 250,
        // so 125000.
        QTest::newRow("three digits after the mark are grouping") << "1,250" << "." << qint64(125000);
        // −1 means no amount at all: plain words, a reference with digits in it, or two decimal
        // parts are all rejected.
        QTest::newRow("text") << "FRAIS" << "," << qint64(-1);
        QTest::newRow("reference number with letters") << "CHQ 0001234" << "," << qint64(-1);
        QTest::newRow("two decimal parts") << "1,50,5" << "," << qint64(-1);
    }
    void amounts()
    {
        QFETCH(QString, text);
        QFETCH(QString, mark);
        QFETCH(qint64, cents);
        const auto v = parseStatementAmount(text, mark.at(0));
        // value_or(-1) makes a missing result fail the comparison instead of dereferencing an
        // empty optional.
        if (cents == -1)
            QVERIFY(!v);
        else
            QCOMPARE(v.value_or(-1), cents);
    }

    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("defaultYear");
        QTest::addColumn<QDate>("date");
        // A default year of 0 means no year is known.
        QTest::newRow("french") << "25/04/2026" << 0 << QDate(2026, 4, 25);
        // A two-digit year such as 26 is read as 2026.
        QTest::newRow("dashes, short year") << "25-04-26" << 0 << QDate(2026, 4, 25);
        QTest::newRow("dots") << "5.4.2026" << 0 << QDate(2026, 4, 5);
        QTest::newRow("iso") << "2026-04-25" << 0 << QDate(2026, 4, 25);
        // The time part of an ISO stamp is dropped.
        QTest::newRow("iso stamp") << "2026-04-25T10:00:00Z" << 0 << QDate(2026, 4, 25);
        QTest::newRow("compact") << "20260425" << 0 << QDate(2026, 4, 25);
        QTest::newRow("day and month, year known") << "25/04" << 2026 << QDate(2026, 4, 25);
        // A day and month alone give an invalid date unless a year is supplied.
        QTest::newRow("day and month, year unknown") << "25/04" << 0 << QDate();
        // An impossible day gives an invalid date instead of rolling over into the next month.
        QTest::newRow("no such day") << "31/04/2026" << 0 << QDate();
    }
    void dates()
    {
        QFETCH(QString, text);
        QFETCH(int, defaultYear);
        QFETCH(QDate, date);
        QCOMPARE(parseStatementDate(text, defaultYear), date);
    }

    void csvFixture()
    {
        // Besides the movements, the CSV fixture gives the statement's header facts, the running
        // balance of each line and its confidence.
        const Statement s = readCsvStatement(fixture::bytes(QStringLiteral("releve_bicec_avril.csv")));
        QCOMPARE(fixture::movements(s.lines), fixture::expected());
        // value_or(0) turns a missing balance into a failed comparison.
        QCOMPARE(s.openingBalance.value_or(0), fixture::kOpening);
        QCOMPARE(s.closingBalance.value_or(0), fixture::kClosing);
        QCOMPARE(s.bankName, QStringLiteral("BICEC"));
        QCOMPARE(s.accountNumber, QStringLiteral("10001 00150 12345678901 27"));
        QCOMPARE(s.periodStart, QDate(2026, 4, 1));
        QCOMPARE(s.currency, QStringLiteral("XAF"));
        // The third line's balance, 10 184 999,50, is 1018499950 in hundredths.
        QCOMPARE(s.lines.at(2).balance.value_or(0), qint64(1018499950));
        // A file read in full whose balances add up scores the maximum of 100.
        QCOMPARE(s.confidence, 100);
    }

    // Other exports of the same movements: the separator, decimal mark, dates and columns found.
    void csvLayouts_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QStringList>("movements");
        // The comma inside quotes stays in the label; amounts use point decimals and one signed
        // column.
        QTest::newRow("comma, point decimals, iso dates, signed amount, quoted commas")
            << QByteArray("Date,Description,Amount,Balance\n"
                          "2026-04-02,\"VIR RECU, CLI-0042\",8400000.00,13400000.00\n"
                          "2026-04-10,FRAIS,-15000.50,13384999.50\n")
            << QStringList{"2026-04-02|VIR RECU, CLI-0042|840000000", "2026-04-10|FRAIS|-1500050"};
        // A debit column that already carries a minus stays a single negative, and an empty credit
        // cell means no credit.
        QTest::newRow("tabs, short years, debit column negative")
            << QByteArray("Date\tLibellé\tDébit\tCrédit\n05-04-26\tLOYER\t-3 200 000\t\n28-04-26\tVERSEMENT\t\t1 000 000\n")
            << QStringList{"2026-04-05|LOYER|-320000000", "2026-04-28|VERSEMENT|100000000"};
        // With no heading row the roles come from the content: debit in the third field, credit in
        // the fourth, balance in the fifth.
        QTest::newRow("no heading: columns guessed")
            << QByteArray("02/04/2026;VIR RECU CLI-0042;;8 400 000,00;13 400 000,00\n"
                          "05/04/2026;PRLV LOYER;3 200 000,00;;10 200 000,00\n")
            << QStringList{"2026-04-02|VIR RECU CLI-0042|840000000", "2026-04-05|PRLV LOYER|-320000000"};
        // Bytes that are not valid UTF-8 are read as Latin-1, so the label comes out accented as
        // in the expected list.
        QTest::newRow("latin-1 export") << QByteArray("Date;Libell\xe9;Montant\n02/04/2026;D\xe9p\xf4t esp\xe8" "ces;1000\n")
                                        << QStringList{QString::fromUtf8("2026-04-02|Dépôt espèces|100000")};
        // A row whose amount is a word is dropped, not read as zero.
        QTest::newRow("a row that cannot be read is not invented")
            << QByteArray("Date;Libellé;Montant\n02/04/2026;A;1000\n03/04/2026;B;douze\n") << QStringList{"2026-04-02|A|100000"};
    }
    void csvLayouts()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QStringList, movements);
        QCOMPARE(fixture::movements(readCsvStatement(csv).lines), movements);
    }

    // The text poppler gives for a laid-out statement: columns kept apart by spaces, a value
    // date, the year only in the period, one amount per line under its heading.
    void pdfText()
    {
        // Rows carry only day and month, so the year must come from the period line; the amount's
        // column is told by its horizontal position under the headings.
        const QString text = QStringLiteral(
            "BICEC — Relevé de compte\n"
            "N° de compte : 10001 00150 12345678901 27\n"
            "Période du 01/04/2026 au 30/04/2026\n"
            "Solde initial                                                   5 000 000,00\n"
            "Date    Valeur   Libellé                          Débit           Crédit            Solde\n"
            "02/04   02/04    VIR RECU CLI-0042 SOCAPALM                 8 400 000,00    13 400 000,00\n"
            "05/04   06/04    PRLV LOYER BUREAUX AVRIL   3 200 000,00                    10 200 000,00\n"
            "10/04   10/04    FRAIS TENUE DE COMPTE         15 000,50                    10 184 999,50\n"
            "15/04   16/04    CHQ 0001234 FOURNISSEUR      250 000,00                     9 934 999,50\n"
            "28/04   28/04    VERSEMENT ESPECES AGENCE                   1 000 000,00    10 934 999,50\n"
            "Solde final                                                    10 934 999,50\n");
        const Statement s = readStatementText(text);
        QCOMPARE(fixture::movements(s.lines), fixture::expected());
        QCOMPARE(s.closingBalance.value_or(0), fixture::kClosing);
        // 75 is the lowest score shown as a reliable extraction, as confidenceBanners checks.
        QVERIFY(s.confidence >= 75);

        // Without headings the running balance tells a debit from a credit.
        QString bare = text;
        // Without the heading line, a rise in balance marks a credit: 5 000 000 to 13 400 000 is
        // +8 400 000, and 13 400 000 to 10 200 000 is a debit of 3 200 000.
        bare.remove(QRegularExpression(QStringLiteral("Date    Valeur[^\n]*\n")));
        QCOMPARE(fixture::movements(readStatementText(bare).lines), fixture::expected());
    }

    void confidence_data()
    {
        QTest::addColumn<bool>("balancesAgree");
        QTest::addColumn<int>("unread");
        QTest::addColumn<int>("atLeast");
        QTest::addColumn<int>("below");
        // Each row asks for a score in [atLeast, below): 101 leaves the top open, up to 100.
        QTest::newRow("all read, balances agree") << true << 0 << 75 << 101;
        QTest::newRow("balances disagree") << false << 0 << 40 << 75;
        QTest::newRow("two thirds unread, balances disagree") << false << 10 << 0 << 40;
    }
    void confidence()
    {
        QFETCH(bool, balancesAgree);
        QFETCH(int, unread);
        QFETCH(int, atLeast);
        QFETCH(int, below);
        Statement s = readCsvStatement(fixture::bytes(QStringLiteral("releve_bicec_avril.csv")));
        // Adding 100 hundredths to the closing balance breaks opening plus movements equals
        // closing.
        if (!balancesAgree)
            s.closingBalance = *s.closingBalance + 100;
        // 10 unread rows beside the 5 read lines make two thirds of the rows unread.
        s.unreadRows = unread;
        const int c = statementConfidence(s);
        QVERIFY2(c >= atLeast && c < below, qPrintable(QString::number(c)));
        // A statement with nothing read scores 0.
        QCOMPARE(statementConfidence(Statement{}), 0);
    }

    void duplicates_data()
    {
        QTest::addColumn<QStringList>("incoming"); // date|label|cents|bankId
        QTest::addColumn<QList<bool>>("recorded");
        // Case, accents and doubled spaces in the wording do not stop a match on the same date and
        // amount.
        QTest::newRow("same date, amount, wording") << QStringList{"2026-04-02|vir  reçu|1000|"} << QList<bool>{true};
        QTest::newRow("other amount") << QStringList{"2026-04-02|VIR RECU|1001|"} << QList<bool>{false};
        // A shared bank id counts as recorded even when date, amount and wording all differ.
        QTest::newRow("same bank id, other wording") << QStringList{"2026-04-09|AUTRE|7|FIT-1"} << QList<bool>{true};
        // Each recorded movement answers for one incoming line only: of two equal fees against one
        // recorded, the second is new.
        QTest::newRow("two equal fees: one recorded, one new") << QStringList{"2026-04-03|FRAIS|-500|", "2026-04-03|FRAIS|-500|"}
                                                               << QList<bool>{true, false};
    }
    void duplicates()
    {
        QFETCH(QStringList, incoming);
        QFETCH(QList<bool>, recorded);
        const QList<RecordedMovement> existing{{QDate(2026, 4, 2), 1000, QStringLiteral("VIR RECU"), QString()},
                                               {QDate(2026, 4, 3), -500, QStringLiteral("FRAIS"), QString()},
                                               {QDate(2026, 4, 1), 3, QStringLiteral("X"), QStringLiteral("FIT-1")}};
        QList<StatementLine> lines;
        for (const QString &row : incoming) {
            // A trailing '|' still yields a fourth, empty field, so f.at(3) exists and the bank id
            // is empty.
            const QStringList f = row.split(u'|');
            StatementLine l;
            l.date = QDate::fromString(f.at(0), Qt::ISODate);
            l.label = f.at(1);
            const qint64 v = f.at(2).toLongLong();
            (v < 0 ? l.debit : l.credit) = qAbs(v);
            l.bankId = f.at(3);
            lines << l;
        }
        QCOMPARE(alreadyRecorded(existing, lines), recorded);
    }

    void viewTexts()
    {
        // Only 1 takes the singular; 0 is plural.
        QCOMPARE(movementCount(1, 1, false), QStringLiteral("1 mouvement"));
        QCOMPARE(movementCount(0, 0, false), QStringLiteral("0 mouvements"));
        // With the filter flag set, the text is shown / total instead of a count.
        QCOMPARE(movementCount(2, 5, true), QStringLiteral("2 / 5"));
        QCOMPARE(periodCount(1), QStringLiteral("Total période : 1 opération"));
        QCOMPARE(periodCount(2), QStringLiteral("Total période : 2 opérations"));
        // An ISO start date is shown day/month/year, and a missing end as a dash.
        QCOMPARE(emptyPeriodText(QStringLiteral("2026-04-01"), QString()), QStringLiteral("Aucune opération entre 01/04/2026 et —"));
        // The end of the period is included, and an empty start leaves the period open at its
        // beginning.
        QVERIFY(inPeriod(QStringLiteral("2026-04-30"), QStringLiteral("2026-04-01"), QStringLiteral("2026-04-30")));
        QVERIFY(!inPeriod(QStringLiteral("2026-05-01"), QString(), QStringLiteral("2026-04-30")));
        QCOMPARE(importButtonText(1), QStringLiteral("✓ Importer 1 transaction"));
        QCOMPARE(importedNotice(3, 0), QStringLiteral("✅ 3 opérations importées depuis le relevé"));
        QCOMPARE(importedNotice(1, 0), QStringLiteral("✅ 1 opération importée depuis le relevé"));
        // Each kind of place has its own set of view texts.
        QCOMPARE(accountViewTexts(PlaceKind::Banque).outColumn, QStringLiteral("Débit"));
        QCOMPARE(accountViewTexts(PlaceKind::Caisse).inType, QStringLiteral("Entrée (recette)"));
        QCOMPARE(accountViewTexts(PlaceKind::MobileMoney).createTitle, QStringLiteral("Nouveau portefeuille"));
    }

    void confidenceBanners_data()
    {
        QTest::addColumn<int>("confidence");
        QTest::addColumn<QString>("text");
        // The rows sit on both sides of each threshold: 75 and above is reliable, 40 to 74
        // partial, below 40 uncertain.
        QTest::newRow("75") << 75 << "Extraction fiable";
        QTest::newRow("74") << 74 << "Extraction partielle — vérifiez";
        QTest::newRow("40") << 40 << "Extraction partielle — vérifiez";
        QTest::newRow("39") << 39 << "Extraction incertaine";
    }
    void confidenceBanners()
    {
        QFETCH(int, confidence);
        QFETCH(QString, text);
        QCOMPARE(confidenceBanner(confidence).text, text);
    }

    void statementFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("accepted");
        // The extension is matched regardless of case.
        QTest::newRow("QFX upper case") << "RELEVE.QFX" << "application/vnd.intu.qfx" << true;
        // A generic binary type is accepted whatever the file is called, and text/csv needs no
        // extension.
        QTest::newRow("octet-stream") << "releve" << "application/octet-stream" << true;
        QTest::newRow("csv by type") << "export" << "text/csv" << true;
        // Spreadsheets and images are refused.
        QTest::newRow("xlsx") << "releve.xlsx" << "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet" << false;
        QTest::newRow("png") << "scan.png" << "image/png" << false;
    }
    void statementFiles()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(bool, accepted);
        QCOMPARE(acceptedStatementFile(name, type), accepted);
    }

    void importFailures()
    {
        const QString scan = QStringLiteral("PDF image non supporté — exportez votre relevé en PDF texte ou CSV depuis votre espace bancaire en ligne.");
        // A 422 error and a scan message both become the advice to export a text PDF or CSV.
        QCOMPARE(importFailureText(QStringLiteral("Erreur 422")), scan);
        QCOMPARE(importFailureText(QStringLiteral("PDF scanné sans texte")), scan);
        // An empty error is taken as a connection failure; any other message is shown after the
        // failure prefix.
        QCOMPARE(importFailureText(QString()), QStringLiteral("Analyse échouée : Erreur de connexion"));
        QCOMPARE(importFailureText(QStringLiteral("Fichier OFX illisible.")), QStringLiteral("Analyse échouée : Fichier OFX illisible."));
    }

    // F CFA and euros are never added together.
    void currencyTotals()
    {
        // The entry with no currency counts as XAF: 500 + 7 = 507. The euros add to 1000 + 1 =
        // 1001 over 2 entries, and XAF comes first although EUR is met first.
        const QList<CurrencyTotal> t = totalsByCurrency({{QStringLiteral("EUR"), 1000}, {QStringLiteral("XAF"), 500}, {QString(), 7},
                                                          {QStringLiteral("EUR"), 1}});
        QCOMPARE(t.size(), 2);
        QCOMPARE(t.at(0).currency, QStringLiteral("XAF"));
        QCOMPARE(t.at(0).cents, qint64(507));
        QCOMPARE(t.at(1).cents, qint64(1001));
        QCOMPARE(t.at(1).count, 2);
    }
};

// A core application without widgets is enough here; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestTreasuryRules)
#include "test_treasury_rules.moc"
