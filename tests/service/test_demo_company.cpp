// `veltora-service demo` over a throw-away data folder: the demo company's books reconcile
// (pieces, trial balance, balance sheet, VAT per month, payroll pieces, stock, treasury), and a
// second run keeps, recreates or asks as told.
#include "tests/support/auth_fixtures.h"
#include "tests/support/http_call.h"
#include "tests/support/test_service.h"

#include <QDate>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QtTest>

using namespace veltora::testing;

namespace {

// Scales a JSON amount by 100 and rounds to the nearest integer, so sums of amounts compare
// exactly rather than as doubles; for example 1234.56 becomes 123456, and a value that is not a
// number reads as 0.
qint64 cents(const QJsonValue &v)
{
    return qRound64(v.toDouble() * 100);
}

// Sign-in details that the `demo` command prints on its standard output.
struct Demo
{
    QString email, password;
};

// Reads the `email: ` and `password: ` lines from the command output. MultilineOption lets ^ and $
// match at each line, and \S+ stops at the first whitespace. A line that is absent leaves its
// field empty.
Demo parse(const QByteArray &out)
{
    const QString text = QString::fromUtf8(out);
    const auto email = QRegularExpression(QStringLiteral("^email: (\\S+)$"), QRegularExpression::MultilineOption).match(text);
    const auto password = QRegularExpression(QStringLiteral("^password: (\\S+)$"), QRegularExpression::MultilineOption).match(text);
    return {email.captured(1), password.captured(1)};
}

} // namespace

// The slots share one running service, one network manager and the token of the last sign-in.
// QtTest runs slots in declaration order, so secondRun finds the demo company that booksReconcile
// created and expects it to already hold invoices.
class TestDemoCompany : public QObject
{
    Q_OBJECT

private:
    TestService m_service;
    QNetworkAccessManager m_network;
    // Bearer token sent with every call. Each signIn overwrites it, and a failed sign-in leaves it
    // empty.
    QString m_token;

    // Joins the service base URL with the path and sends the current token.
    HttpResult call(const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        return jsonCall(m_network, method, m_service.baseUrl() + path, m_token, body);
    }
    // Returns the response's `data` member. On a non-200 status it logs the path and the first 300
    // bytes of the body, then still returns whatever `data` holds, so the failing comparison that
    // follows comes with that context.
    QJsonValue data(const QString &path)
    {
        const HttpResult r = call("GET", path);
        if (r.status != 200)
            qWarning() << path << r.body.left(300);
        return r.json.value(QStringLiteral("data"));
    }
    // The token is stored before the status is checked, so a refused login clears the previous
    // session. The function returns true only on status 200 with a non-empty token.
    bool signIn(const Demo &demo)
    {
        const HttpResult r = call("POST", "/auth/login", {{"email", demo.email}, {"password", demo.password}});
        m_token = r.json.value("data").toObject().value("accessToken").toString();
        return r.status == 200 && !m_token.isEmpty();
    }
    // Collects every item by requesting pages of 500 until the count reaches `total` or a page
    // comes back empty. A total of 1200 takes offsets 0, 500 and 1000. The empty-page test ends
    // the loop if `total` claims more items than the service ever returns.
    QList<QJsonObject> paged(const QString &path)
    {
        QList<QJsonObject> all;
        for (int offset = 0;; offset += 500) {
            const QJsonObject page = data(path + QStringLiteral("?limit=500&offset=%1").arg(offset)).toObject();
            for (const QJsonValue &v : page.value("items").toArray())
                all.append(v.toObject());
            if (all.size() >= page.value("total").toInt() || page.value("items").toArray().isEmpty())
                return all;
        }
    }
    // Takes the first listed fiscal year. The demo is expected to have exactly one, which
    // secondRun checks after a recreate.
    QString fiscalYearId() { return data("/accounting/fiscal-years").toArray().first().toObject().value("id").toString(); }

private slots:
    void initTestCase()
    {
        useFastPasswordHashing();
        // If start fails, the service's own error text becomes the failure message.
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    }

    void booksReconcile()
    {
        // Creates the demo with no flags. Standard error becomes the failure message if the
        // command exits with a non-zero code.
        const CommandResult made = runServiceCommand(m_service, {"demo"});
        QVERIFY2(made.exitCode == 0, made.err.constData());
        const Demo demo = parse(made.out);
        QCOMPARE(demo.email, QStringLiteral("demo@demo-equipements.test"));
        QVERIFY(demo.password.size() >= 12);
        QVERIFY(signIn(demo));
        // The session must belong to the demo company, not to some other account.
        QCOMPARE(data("/auth/session").toObject().value("companyName").toString(), QStringLiteral("Démo Équipements SARL"));
        QCOMPARE(data("/auth/session").toObject().value("country").toString(), QStringLiteral("CM"));

        const QDate today = QDate::currentDate();
        const QString year = fiscalYearId();
        const QJsonObject journal = data("/accounting/journal?fiscalYearId=" + year).toObject();
        // The demo's fiscal year is the current calendar year, and the checks below depend on it.
        QCOMPARE(journal.value("year").toInt(), today.year());

        // Every piece balanced; VAT of the sales and purchase pieces per month; pieces by id.
        QHash<QString, qint64> balance;
        // Journal lines grouped by piece id. The payroll checks later look up a run's pieces here.
        QHash<QString, QList<QJsonObject>> pieces;
        // VAT per month in cents: collected from sales pieces and deductible from purchase pieces.
        QMap<int, qint64> collected, deductible;
        QSet<QString> journals;
        for (const QJsonValue &v : journal.value("entries").toArray()) {
            const QJsonObject l = v.toObject();
            const QString piece = l.value("pieceId").toString();
            // Debits count positive and credits negative, so a balanced piece nets to 0.
            balance[piece] += cents(l.value("debit")) - cents(l.value("credit"));
            pieces[piece].append(l);
            journals.insert(l.value("journalCode").toString());
            // A date that does not parse gives an invalid QDate whose month is 0, and the VAT loop
            // below never reads month 0.
            const int month = QDate::fromString(l.value("date").toString(), Qt::ISODate).month();
            const QString account = l.value("account").toString();
            // Collected VAT sits on the credit side of 443 accounts, so credit minus debit is
            // positive.
            if (l.value("journalCode").toString() == "VTE" && account.startsWith("443"))
                collected[month] += cents(l.value("credit")) - cents(l.value("debit"));
            // Deductible VAT sits on the debit side of 445 accounts, so debit minus credit is
            // positive.
            if (l.value("journalCode").toString() == "ACH" && account.startsWith("445"))
                deductible[month] += cents(l.value("debit")) - cents(l.value("credit"));
        }
        // The key of any unbalanced piece is printed on failure.
        for (auto it = balance.cbegin(); it != balance.cend(); ++it)
            QVERIFY2(it.value() == 0, qPrintable(it.key()));
        // The demo's year runs up to today: in its first weeks there is less to see.
        const bool monthsBehind = today > QDate(today.year(), 2, 10);
        // After that date the demo must show more than 50 pieces and use all five journals.
        if (monthsBehind) {
            QVERIFY(pieces.size() > 50);
            for (const char *code : {"VTE", "ACH", "PAY", "BNQ", "CAI"})
                QVERIFY2(journals.contains(code), code);
        }

        const QJsonObject trial = data("/accounting/balance-journal?fiscalYearId=" + year).toObject();
        // The trial balance must report itself balanced, and its debit and credit totals must
        // match to the cent.
        QVERIFY(trial.value("equilibre").toBool());
        QCOMPARE(cents(trial.value("totals").toObject().value("totalDebit")), cents(trial.value("totals").toObject().value("totalCredit")));
        // No account twice under two spellings (a place's "521100" and the books' "521100000").
        for (const QJsonValue &v : trial.value("rows").toArray()) {
            const QString account = v.toObject().value("account").toString();
            // Every account in the trial balance must be written with 9 characters.
            QVERIFY2(account.size() == 9, qPrintable(account));
        }

        const QJsonObject statements = data("/accounting/financial-statements?fiscalYearId=" + year).toObject();
        const QJsonObject bilan = statements.value("bilan").toObject();
        // Total assets in the current-year `n` column must be positive and equal total
        // liabilities.
        const qint64 actif = cents(bilan.value("actif").toObject().value("totalActif").toObject().value("n"));
        QVERIFY(actif > 0);
        QCOMPARE(actif, cents(bilan.value("passif").toObject().value("totalPassif").toObject().value("n")));

        // The VAT return of each month reads what the sales and purchase pieces hold.
        for (int m = 1; m <= today.month(); ++m) {
            // The loop covers each month from January to the current one. Months with no VAT lines
            // compare against the map's default of 0.
            const QJsonObject vat = data(QStringLiteral("/fiscal/tva?year=%1&month=%2").arg(today.year()).arg(m)).toObject();
            QCOMPARE(cents(vat.value("tvaCollecteeComptable")), collected.value(m));
            // The return's book figures must match the sums computed from the journal above.
            QCOMPARE(cents(vat.value("tvaDeductibleComptable")), deductible.value(m));
            qint64 rows = 0;
            for (const QJsonValue &r : vat.value("collectee").toArray())
                rows += cents(r.toObject().value("tva"));
            // The collected rows of the return must add up to the same total.
            QCOMPARE(rows, collected.value(m));
        }
        // Once past early February, January must carry both collected and deductible VAT.
        if (monthsBehind)
            QVERIFY(collected.value(1) > 0 && deductible.value(1) > 0);

        // Each run posted and paid; its PAY piece is the sum of its payslips.
        const QJsonArray runs = data("/payroll").toArray();
        QVERIFY(!runs.isEmpty());
        for (const QJsonValue &v : runs) {
            const QJsonObject run = data("/payroll/" + v.toObject().value("id").toString()).toObject();
            // Every run must have reached PAID, so both its posting piece and its payment piece
            // exist.
            QCOMPARE(run.value("status").toString(), QStringLiteral("PAID"));
            // `cnps` adds the employee and employer shares, `employer` holds the employer share
            // alone, and `state` adds irpp and cac.
            qint64 gross = 0, net = 0, cnps = 0, employer = 0, state = 0;
            for (const QJsonValue &s : run.value("payslips").toArray()) {
                const QJsonObject slip = s.toObject();
                gross += cents(slip.value("grossSalary"));
                net += cents(slip.value("netToPay"));
                cnps += cents(slip.value("cnpsSal")) + cents(slip.value("cnpsEmp"));
                employer += cents(slip.value("cnpsEmp"));
                state += cents(slip.value("irpp")) + cents(slip.value("cac"));
            }
            // The run's piece is summed by three-digit account prefix, as debit minus credit.
            // Liability accounts therefore come out negative: a net pay of 500 000 credited to 422
            // reads −500 000.
            QHash<QString, qint64> posted;
            for (const QJsonObject &l : pieces.value(run.value("pieceId").toString()))
                posted[l.value("account").toString().left(3)] += cents(l.value("debit")) - cents(l.value("credit"));
            // Gross salary and employer contributions are charges on the debit side.
            // Contributions, taxes and net pay are credits, hence the negated sums.
            QCOMPARE(posted.value("661"), gross);
            QCOMPARE(posted.value("664"), employer);
            QCOMPARE(posted.value("431"), -cnps);
            QCOMPARE(posted.value("447"), -state);
            QCOMPARE(posted.value("422"), -net);
            qint64 paid = 0;
            // Only the debits on 422 in the payment piece count: they settle the net pay.
            for (const QJsonObject &l : pieces.value(run.value("paymentPieceId").toString()))
                if (l.value("account").toString().startsWith("422"))
                    paid += cents(l.value("debit"));
            QCOMPARE(paid, net);
        }

        // The stock of each article is the sum of its movements.
        QHash<QString, qint64> moved;
        for (const QJsonObject &m : paged("/stock-movements"))
            moved[m.value("articleId").toString()] += qRound64(m.value("quantite").toDouble() * 1000);
        const QList<QJsonObject> articles = paged("/stocks/articles");
        // At least ten articles are expected.
        QVERIFY(articles.size() >= 10);
        for (const QJsonObject &a : articles)
            QCOMPARE(qRound64(a.value("stockActuel").toDouble() * 1000), moved.value(a.value("id").toString()));

        // Each money place's balance is its account's balance in the books.
        QHash<QString, qint64> books;
        for (const QJsonValue &v : trial.value("rows").toArray()) {
            const QJsonObject r = v.toObject();
            // Each account's signed balance in cents: debit balance minus credit balance.
            books[r.value("account").toString()] = cents(r.value("soldeDebiteur")) - cents(r.value("soldeCrediteur"));
        }
        const QJsonArray places = data("/treasury/accounts").toObject().value("items").toArray();
        QVERIFY(places.size() >= 10);
        for (const QJsonValue &v : places) {
            const QJsonObject p = v.toObject();
            // Treasury accounts may be shorter than 9 digits. Padding on the right with zeros
            // turns "521100" into "521100000", the form the trial balance uses.
            const QString account = p.value("accountTresorerie").toString().leftJustified(9, QLatin1Char('0'));
            // An account missing from the trial balance reads 0. The place's name is printed on
            // failure.
            QVERIFY2(cents(p.value("solde")) == books.value(account), qPrintable(p.value("name").toString()));
        }

        // The store's and the staff's records are there.
        QVERIFY(data("/clients").toArray().size() >= 7);
        // Each of these lists must report a `total` of at least 3.
        for (const char *path : {"/suppliers", "/sales-orders", "/delivery-notes", "/goods-receipts", "/recurring-sales"})
            QVERIFY2(data(path).toObject().value("total").toInt() >= 3, path);
        // The demo has exactly eight employees.
        QCOMPARE(data("/employees").toObject().value("total").toInt(), 8);
        QVERIFY(data("/leaves").toObject().value("total").toInt() >= 8);
        QVERIFY(data("/reviews").toObject().value("total").toInt() >= 4);
    }

    // Run again: kept with a new password (--keep, or "n" to the question), or recreated
    // (--force) without doubling anything.
    void secondRun()
    {
        // Reads only the invoice `total`, fetching a one-item page.
        const auto invoices = [this] { return data("/invoices?limit=1").toObject().value("total").toInt(); };
        // With --keep the company stays and the command prints a new password.
        const CommandResult kept = runServiceCommand(m_service, {"demo", "--keep"});
        QVERIFY2(kept.exitCode == 0, kept.err.constData());
        const Demo first = parse(kept.out);
        QVERIFY(signIn(first));
        // The company id is kept to tell a kept company from a recreated one.
        const QString company = data("/auth/session").toObject().value("companyId").toString();
        const int count = invoices();
        QVERIFY(count > 0);

        // Without a flag the command asks a question on standard input. Answering "n" keeps the
        // company, as --keep does.
        const CommandResult declined = runServiceCommand(m_service, {"demo"}, "n\n");
        QVERIFY2(declined.exitCode == 0, declined.err.constData());
        // The failed sign-in also clears the token, so the next line signs in again with the new
        // password.
        QVERIFY(!signIn(first));   // the password changed
        QVERIFY(signIn(parse(declined.out)));
        QCOMPARE(data("/auth/session").toObject().value("companyId").toString(), company);
        QCOMPARE(invoices(), count);

        // --force must build a new company with the same invoice count and a single fiscal year,
        // without adding a second copy.
        const CommandResult recreated = runServiceCommand(m_service, {"demo", "--force"});
        QVERIFY2(recreated.exitCode == 0, recreated.err.constData());
        QVERIFY(signIn(parse(recreated.out)));
        QVERIFY(data("/auth/session").toObject().value("companyId").toString() != company);
        QCOMPARE(invoices(), count);
        QCOMPARE(data("/accounting/fiscal-years").toArray().size(), 1);
    }
};

// The moc include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestDemoCompany)
#include "test_demo_company.moc"
