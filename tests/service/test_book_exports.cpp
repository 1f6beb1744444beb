// The exports of a year's pieces over real HTTP. The plain-text journal is checked by an
// independent double-entry engine (the `ledger` program): a seeded book of a few thousand pieces
// over two years with a closing gives, account by account, the trial balance's figures to the
// cent. The French audit file: its columns, amounts, file name and refusals.
#include "tests/support/service_test.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <map>

using namespace veltora::testing;

namespace {

// Cents as the batch call reads them: a strict decimal text.
QString money(qint64 cents)
{
    // Formats cents as a decimal with two places: 123456 becomes "1234.56" and −5 becomes "-0.05".
    return QStringLiteral("%1%2.%3").arg(cents < 0 ? "-" : "").arg(qAbs(cents) / 100).arg(qAbs(cents) % 100, 2, 10, QLatin1Char('0'));
}

QJsonObject line(const QString &account, qint64 debit, qint64 credit, const QString &label)
{
    // Both sides are always sent, with the unused side as "0.00".
    return QJsonObject{{"compte", account}, {"libelle", label}, {"debit", money(debit)}, {"credit", money(credit)}};
}

// "-1234.56 XAF" → -123456; false when the text is not such an amount.
bool readAmount(QString text, qint64 *cents)
{
    text = text.trimmed();
    static const QRegularExpression re(QStringLiteral("^(-?)(\\d+)(?:\\.(\\d{1,2}))?(?: [A-Z]+)?$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    // Missing or one-digit decimals are padded on the right. For example, "-1234.5 XAF" becomes
    // 123400 + 50 = 123450, then is negated to −123450.
    const QString decimals = m.captured(3).leftJustified(2, QLatin1Char('0'));
    *cents = (m.captured(2).toLongLong() * 100 + decimals.toLongLong()) * (m.captured(1).isEmpty() ? 1 : -1);
    return true;
}

qint64 cents(const QJsonValue &v)
{
    // Rounding rather than truncating matters here: 0.29 × 100 is just under 29 as a double, and
    // qRound64 turns it into 29.
    return qRound64(v.toDouble() * 100);
}

} // namespace

// The base class provides m_service, m_network and call().
class TestBookExports : public ServiceTest
{
    Q_OBJECT

private:
    QString createYear(const TestAccount &who, int year)
    {
        return createFiscalYear(m_network, m_service.baseUrl(), who.accessToken, year);
    }
    // Only a 201 response counts as posted. Any other status is logged with the service's error
    // text.
    bool post(const TestAccount &who, const QString &year, const QDate &date, const QString &journal, const QString &reference,
              const QJsonArray &lines)
    {
        const HttpResult r = call(who, "POST", "/accounting/journal/batch",
                                  QJsonObject{{"fiscalYearId", year}, {"date", date.toString(Qt::ISODate)}, {"journal", journal},
                                              {"reference", reference}, {"lines", lines}});
        if (r.status != 201)
            qWarning() << "posting refused" << r.status << r.json.value("error").toString();
        return r.status == 201;
    }

    // A seeded book: sales and purchases with VAT, payroll-like pieces, payments and multi-line
    // adjustments over a few hundred accounts, with awkward labels and amounts to the cent.
    bool postBook(const TestAccount &who, const QString &year, int firstYear, int pieces, quint32 seed)
    {
        // A fixed seed gives the same book on every run.
        QRandomGenerator rng(seed);
        const QStringList labels{"Facture", "Règlement ; acompte", "Paie  du mois", "Frais\tdivers", "Avoir \"client\"", "Écart (arrondi)"};
        for (int i = 0; i < pieces; ++i) {
            const QDate date = QDate(firstYear, 1, 1).addDays(rng.bounded(365));
            const QString label = labels.at(rng.bounded(labels.size())) + QString::number(i);
            // Amounts range from 100 to 50,000,099 cents.
            const qint64 base = 100 + qint64(rng.bounded(50'000'000));
            const QString client = QStringLiteral("411%1").arg(rng.bounded(200), 3, 10, QLatin1Char('0'));
            const QString supplier = QStringLiteral("401%1").arg(rng.bounded(150), 3, 10, QLatin1Char('0'));
            QJsonArray lines;
            QString journal;
            switch (rng.bounded(5)) {
            case 0: { // sale with VAT 19.25 %
                // Rounds half up: a base of 1000 gives (1,925,000 + 5000) / 10000 = 193, where the
                // exact value would be 192.5.
                const qint64 vat = (base * 1925 + 5000) / 10000;
                lines = {line(client, base + vat, 0, label), line(QStringLiteral("70%1").arg(1 + rng.bounded(6)), 0, base, label),
                         line("443100", 0, vat, label)};
                journal = "VTE";
                break;
            }
            case 1: { // purchase with deductible VAT
                const qint64 vat = (base * 1925 + 5000) / 10000;
                lines = {line(QStringLiteral("60%1").arg(1 + rng.bounded(8)), base, 0, label), line("445200", vat, 0, label),
                         line(supplier, 0, base + vat, label)};
                journal = "ACH";
                break;
            }
            case 2: { // payroll: gross, employee and employer contributions, net to pay
                // The piece balances. Debits are base + employer; credits are (employee +
                // employer) + tax + (base − employee − tax), which is the same total.
                const qint64 employee = base * 42 / 1000, employer = base * 112 / 1000, tax = base / 10;
                lines = {line("661100", base, 0, label), line("664100", employer, 0, label), line("431000", 0, employee + employer, label),
                         line("447000", 0, tax, label), line("422000", 0, base - employee - tax, label)};
                journal = "PAY";
                break;
            }
            case 3: { // payment through bank or cash
                const bool in = rng.bounded(2) == 0;
                // Cash (571000) is used one time in three; otherwise one of three bank accounts.
                // The journal follows from the account.
                const QString treasury = rng.bounded(3) == 0 ? QStringLiteral("571000") : QStringLiteral("52%1").arg(1 + rng.bounded(3));
                lines = in ? QJsonArray{line(treasury, base, 0, label), line(client, 0, base, label)}
                           : QJsonArray{line(supplier, base, 0, label), line(treasury, 0, base, label)};
                journal = treasury.startsWith("57") ? "CAI" : "BNQ";
                break;
            }
            default: { // an adjustment over several accounts, split unevenly
                // Two to six debit lines are created. Each part but the last is at least 1 and at
                // most half of what remains, and the last takes the remainder, so the debits add
                // up to base.
                const int n = 2 + rng.bounded(5);
                qint64 rest = base;
                for (int k = 0; k < n; ++k) {
                    const qint64 part = k == n - 1 ? rest : 1 + qint64(rng.bounded(quint32(qMax<qint64>(1, rest / 2))));
                    rest -= part;
                    lines.append(line(QStringLiteral("6%1").arg(100 + rng.bounded(300)), part, 0, label));
                }
                lines.append(line(QStringLiteral("4%1").arg(700 + rng.bounded(99)), 0, base, label));
                journal = "OD";
            }
            }
            // Stops at the first refused piece.
            if (!post(who, year, date, journal, QStringLiteral("R-%1").arg(i), lines))
                return false;
        }
        return true;
    }

    // Every account's balance (debit − credit, in cents) as the trial balance gives it.
    std::map<QString, qint64> trialBalance(const TestAccount &who, const QString &year)
    {
        std::map<QString, qint64> out;
        const HttpResult r = call(who, "GET", "/accounting/balance-journal?fiscalYearId=" + year);
        for (const QJsonValue &row : r.json.value("data")["rows"].toArray())
            out[row["account"].toString()] = cents(row["soldeDebiteur"]) - cents(row["soldeCrediteur"]);
        return out;
    }

    // Every account's balance as the independent engine computes it from our export.
    std::map<QString, qint64> ledgerBalance(const QString &ledger, const QByteArray &exported, QString *error)
    {
        std::map<QString, qint64> out;
        // The temporary directory and the file stay in place until the function returns, after
        // ledger has finished.
        QTemporaryDir dir;
        QFile file(dir.filePath("year.ledger"));
        if (!file.open(QIODevice::WriteOnly) || file.write(exported) != exported.size()) {
            *error = "cannot write the export";
            return out;
        }
        file.close();
        QProcess p;
        // The report is flat, has no total, and includes accounts with a zero balance, one
        // "account<TAB>amount" line each.
        p.start(ledger, {"-f", file.fileName(), "bal", "--flat", "--no-total", "--empty", "--balance-format",
                         "%(account)\t%(quantity(scrub(display_total)))\n"});
        if (!p.waitForFinished(120'000) || p.exitCode() != 0) {
            *error = QString::fromUtf8(p.readAllStandardError());
            return out;
        }
        for (const QString &row : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
            const QStringList parts = row.split('\t');
            qint64 v = 0;
            if (parts.size() != 2 || !readAmount(parts[1], &v)) {
                *error = "unreadable balance line: " + row;
                return out;
            }
            // Amounts are added rather than assigned, so a repeated account name accumulates.
            out[parts[0].trimmed()] += v;
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    }

    void ledgerFormat()
    {
        const TestAccount a = m_service.createAccount();
        const QString y = createYear(a, 2025);
        QVERIFY(post(a, y, QDate(2025, 3, 5), "VTE", "F-1",
                     {line("411", 123456, 0, "Vente  ; comptoir\tà l'entrée"), line("701", 0, 103456, "Vente"), line("4431", 0, 20000, "TVA")}));
        const HttpResult r = call(a, "GET", "/accounting/export/ledger?fiscalYearId=" + y);
        QCOMPARE(r.status, 200);
        QVERIFY(r.header("Content-Type").startsWith("text/plain"));
        QVERIFY(r.header("Content-Disposition").contains("ecritures-2025.ledger"));
        const QString text = QString::fromUtf8(r.body);
        // The export pads account codes to nine digits, collapses whitespace in labels to single
        // spaces, writes credits as negatives, and numbers pieces as journal-year-sequence.
        QVERIFY2(text.contains("\n2025/03/05 (VTE-2025-000001) Vente ; comptoir à l'entrée\n"
                               "    411000000  1234.56 XAF\n"
                               "    701000000  -1034.56 XAF\n"
                               "    443100000  -200.00 XAF\n"),
                 qPrintable(text));

        // A missing year gives 400, and another account's year gives 404.
        QCOMPARE(call(a, "GET", "/accounting/export/ledger").status, 400);
        const TestAccount other = m_service.createAccount();
        QCOMPARE(call(other, "GET", "/accounting/export/ledger?fiscalYearId=" + y).status, 404);
    }

    // The independent cross-check: two years with a closing between them, every account equal.
    void crossCheckWithLedger()
    {
        const QString ledger = QStandardPaths::findExecutable("ledger");
        if (ledger.isEmpty())
            QSKIP("the ledger program is not installed (Debian package ledger): independent cross-check skipped");
        const TestAccount a = m_service.createAccount();
        const QString y1 = createYear(a, 2024);
        // 1500 pieces go into each year, each with its own seed.
        QVERIFY(postBook(a, y1, 2024, 1500, 20240101));
        const HttpResult closed = call(a, "POST", "/accounting/fiscal-years/" + y1 + "/close");
        QCOMPARE(closed.status, 200);
        const QString y2 = closed.json.value("data")["nextFiscalYear"]["id"].toString();
        QVERIFY(!y2.isEmpty());
        QVERIFY(postBook(a, y2, 2025, 1500, 20250101));

        for (const QString &year : {y1, y2}) {
            const HttpResult exported = call(a, "GET", "/accounting/export/ledger?fiscalYearId=" + year);
            QCOMPARE(exported.status, 200);
            QString error;
            const std::map<QString, qint64> theirs = ledgerBalance(ledger, exported.body, &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            const std::map<QString, qint64> ours = trialBalance(a, year);
            // Guards against a book too small to cover the spread of seeded accounts.
            QVERIFY(ours.size() > 300);
            int differences = 0;
            std::map<QString, qint64> all = ours;
            // Builds the union of account names, since only the keys are used below. An account
            // missing from one side counts as 0.
            all.insert(theirs.begin(), theirs.end());
            for (const auto &[account, unused] : all) {
                const qint64 mine = ours.count(account) ? ours.at(account) : 0;
                const qint64 other = theirs.count(account) ? theirs.at(account) : 0;
                if (mine != other) {
                    // Only the first five differences are printed, but all are counted.
                    if (++differences <= 5)
                        qWarning() << account << "trial balance" << mine << "ledger" << other;
                }
            }
            QCOMPARE(differences, 0);
        }
    }

    void fecFile()
    {
        AccountProfile french;
        french.companyName = "Dupont & Fils SAS";
        const TestAccount a = m_service.createAccount(french);
        const QString y = createYear(a, 2025);
        QVERIFY(post(a, y, QDate(2025, 2, 10), "VTE", "FA-7", {line("411DUP", 120050, 0, "Facture\t7"), line("706", 0, 100042, "Prestation"),
                                                               line("44571", 0, 20008, "TVA collectée")}));

        // Outside the French zone, then without a SIREN: refused in French.
        HttpResult r = call(a, "GET", "/accounting/fec?year=2025");
        QCOMPARE(r.status, 409);
        QCOMPARE(r.json["code"].toString(), QStringLiteral("FEC_FRANCE_ONLY"));
        QVERIFY(call(a, "PUT", "/settings/company", QJsonObject{{"accountingZone", "FRANCE"}}).status == 200);
        r = call(a, "GET", "/accounting/fec?year=2025");
        QCOMPARE(r.status, 409);
        QCOMPARE(r.json["code"].toString(), QStringLiteral("SIREN_REQUIRED"));
        QVERIFY(call(a, "PUT", "/settings/company", QJsonObject{{"siren", "732 829 320"}}).status == 200);
        // A year with no fiscal year gives 404, and a missing year parameter gives 400.
        QCOMPARE(call(a, "GET", "/accounting/fec?year=2031").status, 404);
        QCOMPARE(call(a, "GET", "/accounting/fec").status, 400);

        r = call(a, "GET", "/accounting/fec?year=2025");
        QCOMPARE(r.status, 200);
        // The file name is the SIREN without spaces, then "FEC", then the last day of the year.
        QVERIFY(r.header("Content-Disposition").contains("filename=\"732829320FEC20251231.txt\""));
        const QStringList rows = QString::fromUtf8(r.body).split("\r\n", Qt::SkipEmptyParts);
        // Rows end in CRLF: one header row plus the three lines of the single piece.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0], QStringLiteral("JournalCode\tJournalLib\tEcritureNum\tEcritureDate\tCompteNum\tCompteLib\tCompAuxNum\tCompAuxLib\t"
                                         "PieceRef\tPieceDate\tEcritureLib\tDebit\tCredit\tEcritureLet\tDateLet\tValidDate\tMontantdevise\tIdevise"));
        for (const QString &row : rows)
            QCOMPARE(row.split('\t').size(), 18);
        const QStringList first = rows[1].split('\t');
        QCOMPARE(first[0], QStringLiteral("VTE"));
        QCOMPARE(first[1], QStringLiteral("Ventes"));
        QCOMPARE(first[2], QStringLiteral("VTE-2025-000001"));
        QCOMPARE(first[3], QStringLiteral("20250210"));
        // The alphanumeric account "411DUP" is kept as typed, while "706" below is padded to nine
        // digits.
        QCOMPARE(first[4], QStringLiteral("411DUP"));
        QCOMPARE(first[8], QStringLiteral("FA-7"));
        QCOMPARE(first[9], QStringLiteral("20250210"));
        // The tab in the label becomes a space, so the columns stay aligned.
        QCOMPARE(first[10], QStringLiteral("Facture 7"));
        // Amounts use a decimal comma.
        QCOMPARE(first[11], QStringLiteral("1200,50"));
        QCOMPARE(first[12], QStringLiteral("0,00"));
        // The validation date has eight characters, the same form as the other dates.
        QCOMPARE(first[15].size(), 8);
        const QStringList second = rows[2].split('\t');
        QCOMPARE(second[4], QStringLiteral("706000000"));
        QCOMPARE(second[11], QStringLiteral("0,00"));
        QCOMPARE(second[12], QStringLiteral("1000,42"));
    }
};

QTEST_GUILESS_MAIN(TestBookExports)
#include "test_book_exports.moc"
