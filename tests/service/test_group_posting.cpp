// Journal posts from many clients of two companies at once, so that they share commits: what a
// reply acknowledges is stored, what it refuses leaves nothing (piece, line, account, number),
// numbers stay gapless per journal and each company sees its own pieces only.
#include "domain/accounting/posting.h"
#include "tests/support/http_call.h"
#include "tests/support/test_service.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QtTest>

using namespace veltora;
using namespace veltora::testing;

namespace group_posting_test {

QJsonObject entry(const QString &account, int debit, int credit)
{
    return QJsonObject{{"compte", account}, {"libelle", "Ligne"}, {"debit", QString::number(debit)}, {"credit", QString::number(credit)}};
}

// A balanced piece whose first account is new (named after who sent it), so that an account
// created by a refused body can be looked for.
QJsonObject draft(const QString &journal, const QString &newAccount, const QString &date = QStringLiteral("2026-05-10"))
{
    return QJsonObject{{"date", date}, {"journal", journal}, {"lines", QJsonArray{entry(newAccount, 10, 0), entry("701", 0, 10)}}};
}

struct Sent
{
    QByteArray body;
    bool refused = false;
    QString code;                  // of the refusal
    QStringList refusedAccounts;   // created by none: their piece or body is refused
};

} // namespace group_posting_test

using namespace group_posting_test;

class TestGroupPosting : public QObject
{
    Q_OBJECT

private:
    TestService m_service;
    QNetworkAccessManager m_network;

    HttpResult get(const TestAccount &who, const QString &path)
    {
        return jsonCall(m_network, "GET", m_service.baseUrl() + path, who.accessToken);
    }

    // The body a client sends in a round: one piece, three pieces, or a refused one of each kind.
    static Sent body(const QString &yearId, int client, int round)
    {
        const QString tag = QStringLiteral("%1%2").arg(client).arg(round, 2, 10, QLatin1Char('0'));
        const QString journal = round % 2 ? QStringLiteral("VTE") : QStringLiteral("ACH");
        Sent s;
        QJsonObject json;
        switch (round % 5) {
        case 0:
        case 3:
            json = draft(journal, "411A" + tag);
            json.insert("fiscalYearId", yearId);
            break;
        case 1:
            json = QJsonObject{{"fiscalYearId", yearId},
                               {"pieces", QJsonArray{draft("VTE", "411B" + tag), draft("ACH", "411C" + tag), draft(journal, "411D" + tag)}}};
            break;
        case 2:
            // Refused at its second piece, once the first has taken a number and made an account.
            json = QJsonObject{{"fiscalYearId", yearId},
                               {"pieces", QJsonArray{draft("VTE", "401R" + tag), draft("ACH", "401S" + tag, "2027-02-01")}}};
            s.refused = true;
            s.code = QStringLiteral("DATE_OUTSIDE_FISCAL_YEAR");
            s.refusedAccounts = QStringList{"401R" + tag, "401S" + tag};
            break;
        case 4: {
            QJsonObject unbalanced = draft(journal, "401T" + tag);
            unbalanced.insert("lines", QJsonArray{entry("401T" + tag, 10, 0), entry("701", 0, 9)});
            unbalanced.insert("fiscalYearId", yearId);
            json = unbalanced;
            s.refused = true;
            s.code = QStringLiteral("UNBALANCED");
            s.refusedAccounts = QStringList{"401T" + tag};
            break;
        }
        }
        s.body = QJsonDocument(json).toJson(QJsonDocument::Compact);
        return s;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    }

    void concurrentClientsOfTwoCompanies()
    {
        const QList<TestAccount> companies{m_service.createAccount(), m_service.createAccount()};
        QStringList years;
        for (const TestAccount &a : companies)
            years << jsonCall(m_network, "POST", m_service.baseUrl() + "/accounting/fiscal-years", a.accessToken, QJsonObject{{"year", 2026}})
                         .json["data"]
                         .toObject()["id"]
                         .toString();
        constexpr int clients = 8, rounds = 20;
        struct Company
        {
            QSet<QString> acknowledgedPieces;
            QSet<QString> createdAccounts;
            QStringList refusedAccounts;
            int duplicateCreations = 0;
        };
        std::vector<Company> seen(2);
        QStringList unexpected;
        std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
        std::vector<int> round(clients, 0);
        int running = clients;
        QEventLoop loop;
        std::function<void(int)> next = [&](int client) {
            const int company = client % 2;
            const Sent sent = body(years.at(company), client, round[client]);
            QNetworkRequest req(QUrl(m_service.baseUrl() + "/accounting/journal/batch"));
            req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            req.setRawHeader("Authorization", "Bearer " + companies.at(company).accessToken.toUtf8());
            QNetworkReply *reply = managers[std::size_t(client)]->post(req, sent.body);
            connect(reply, &QNetworkReply::finished, this, [&, client, company, reply, sent] {
                reply->deleteLater();
                const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                const QJsonObject json = QJsonDocument::fromJson(reply->readAll()).object();
                Company &c = seen[std::size_t(company)];
                if (status != (sent.refused ? 400 : 201) || json["success"].toBool() == sent.refused) {
                    unexpected << QStringLiteral("%1 for %2").arg(status).arg(QString::fromUtf8(sent.body));
                } else if (sent.refused) {
                    c.refusedAccounts << sent.refusedAccounts;
                    // Its own refusal, in French, naming the piece of a multi-piece body.
                    if (json["code"].toString() != sent.code
                        || json["error"].toString().startsWith(QStringLiteral("Pièce n° 2 : ")) != sent.body.contains("pieces"))
                        unexpected << json["error"].toString();
                } else {
                    const QJsonValue data = json["data"];
                    const QJsonArray pieces = data.isArray() ? data.toArray() : QJsonArray{data};
                    for (const QJsonValue &p : pieces) {
                        c.acknowledgedPieces.insert(p["pieceId"].toString());
                        for (const QJsonValue &a : p["createdAccounts"].toArray()) {
                            if (c.createdAccounts.contains(a.toString()))
                                ++c.duplicateCreations;
                            c.createdAccounts.insert(a.toString());
                        }
                    }
                }
                if (++round[client] < rounds)
                    next(client);
                else if (--running == 0)
                    loop.quit();
            });
        };
        for (int i = 0; i < clients; ++i) {
            managers.push_back(std::make_unique<QNetworkAccessManager>());
            next(i);
        }
        loop.exec();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join('\n')));

        for (int k = 0; k < 2; ++k) {
            const Company &c = seen[std::size_t(k)];
            QVERIFY(!c.acknowledgedPieces.isEmpty());
            QCOMPARE(c.duplicateCreations, 0);   // 701 is created once, by whichever came first

            // Exactly the acknowledged pieces, each with its two lines: none refused, none of the other company.
            const QJsonArray lines = get(companies.at(k), "/accounting/journal?fiscalYearId=" + years.at(k)).json["data"].toObject()["entries"].toArray();
            QHash<QString, int> linesPerPiece;
            QHash<QString, QSet<QString>> numbers;   // per journal
            for (const QJsonValue &l : lines) {
                ++linesPerPiece[l["pieceId"].toString()];
                numbers[l["journalCode"].toString()].insert(l["pieceNumber"].toString());
            }
            QCOMPARE(QSet<QString>(linesPerPiece.keyBegin(), linesPerPiece.keyEnd()), c.acknowledgedPieces);
            for (int n : linesPerPiece)
                QCOMPARE(n, 2);
            // Gapless: 1..N in each journal, whatever was rolled back between them.
            for (auto it = numbers.cbegin(); it != numbers.cend(); ++it)
                for (int n = 1; n <= it.value().size(); ++n)
                    QVERIFY2(it.value().contains(domain::pieceNumber(it.key(), 2026, n)), qPrintable(it.key() + QString::number(n)));

            QSet<QString> accounts;
            for (const QJsonValue &a : get(companies.at(k), "/accounting/comptes").json["data"].toArray())
                accounts.insert(a["numero"].toString());
            QCOMPARE(accounts, c.createdAccounts);
            for (const QString &refused : c.refusedAccounts)
                QVERIFY2(!accounts.contains(refused), qPrintable(refused));
        }
    }
};

QTEST_MAIN(TestGroupPosting)
#include "test_group_posting.moc"
