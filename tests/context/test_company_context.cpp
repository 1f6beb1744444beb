// The company context: country, currency and VAT derived with the same fallback at start and on
// refresh; only the company's own agencies; the kit's money format;
// and the holder against a real service.
#include "client/core/api_client.h"
#include "client/core/session.h"
#include "client/core/token_holder.h"
#include "client/frame/company_context_state.h"
#include "client/frame/context/company_context.h"
#include "client/frame/context/context_api.h"
#include "client/frame/kit/rules/decimal_text.h"
#include "service/storage/database.h"
#include "tests/support/api_wait.h"
#include "tests/support/http_call.h"
#include "tests/support/test_service.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

using namespace veltora;
using namespace veltora::frame;
using namespace veltora::testing;

namespace {
// Builds a company record: a null country leaves the key out, while an empty one is inserted as
// "".
QJsonObject companyIn(const QString &country)
{
    QJsonObject o{{"id", "c1"}, {"name", "Ndiaye SARL"}};
    if (!country.isNull())
        o.insert("country", country);
    return o;
}
} // namespace

class TestCompanyContext : public QObject
{
    Q_OBJECT

private:
    TestService m_service;

    // Waits up to 20 s for the context to report loaded.
    bool waitLoaded(CompanyContext &context)
    {
        return QTest::qWaitFor([&] { return context.loaded(); }, 20'000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    }

    // After every test the token, the API client and the money formatter are reset, so one
    // company's currency cannot carry over into the next test.
    void cleanup()
    {
        core::TokenHolder::instance().clear();
        core::ApiClient::uninstall();
        kit::decimal::setMoneyFormatter({});
    }

    void derivation_data()
    {
        QTest::addColumn<QString>("companyCountry"); // null: no company record
        QTest::addColumn<QString>("userCountry");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("vat");
        QTest::newRow("CM company") << "CM" << "FR" << "CM" << "XAF" << 19.25;
        QTest::newRow("FR company") << "FR" << "CM" << "FR" << "EUR" << 20.0;
        QTest::newRow("company without country keeps the user's") << "" << "SN" << "SN" << "XOF" << 18.0;
        QTest::newRow("no company record: the user's") << QString() << "GA" << "GA" << "XAF" << 18.0;
        // The rows show the order: company country first, then the user's, then CM when both are
        // empty; codes are upper-cased.
        QTest::newRow("nothing: CM") << "" << "" << "CM" << "XAF" << 19.25;
        QTest::newRow("lower case code") << "fr" << "" << "FR" << "EUR" << 20.0;
    }
    void derivation()
    {
        QFETCH(QString, companyCountry);
        QFETCH(QString, userCountry);
        QFETCH(QString, country);
        QFETCH(QString, currency);
        QFETCH(double, vat);
        CompanyContextState start(userCountry);
        // A null companyCountry gives no company record at all, and the agencies come as an empty
        // array.
        start.finishStart(companyCountry.isNull() ? std::nullopt : std::optional(companyIn(companyCountry)), QJsonArray{});
        QCOMPARE(start.country(), country);
        QCOMPARE(start.currencyCode(), currency);
        QCOMPARE(start.vatRate(), vat);
        QVERIFY(start.loaded());

        // A refresh falls back exactly as the start did.
        CompanyContextState refreshed(userCountry);
        // Both reads fail at start; the company is then given through refreshCompany, and the
        // country and currency must come out as they did at start.
        refreshed.finishStart(std::nullopt, std::nullopt);
        if (!companyCountry.isNull())
            refreshed.refreshCompany(companyIn(companyCountry));
        QCOMPARE(refreshed.country(), country);
        QCOMPARE(refreshed.currencyCode(), currency);
    }

    void beforeLoadFollowsTheUser()
    {
        // Before finishStart, currency and VAT are derived from the user's country alone.
        const CompanyContextState s(QStringLiteral("FR"));
        QVERIFY(!s.loaded());
        QCOMPARE(s.currencyCode(), QStringLiteral("EUR"));
        QCOMPARE(s.vatRate(), 20.0);
        QVERIFY(s.agences().isEmpty()); // nothing is known yet
    }

    // Only the company's own agencies are ever shown: none for a company that has none, and a
    // failed read keeps what was there.
    void onlyTheCompanysOwnAgencies()
    {
        CompanyContextState failed(QStringLiteral("CM"));
        // nullopt agencies stand for a failed read.
        failed.finishStart(std::nullopt, std::nullopt);
        QVERIFY(failed.agences().isEmpty());

        CompanyContextState empty(QStringLiteral("CM"));
        empty.finishStart(std::nullopt, QJsonArray{});
        QVERIFY(empty.agences().isEmpty());

        CompanyContextState real(QStringLiteral("CM"));
        real.finishStart(std::nullopt, QJsonArray{QJsonObject{{"id", "a1"}, {"nom", "Garoua"}}});
        // A failed refresh keeps the one agency; an empty array then replaces it with none.
        real.refreshAgences(std::nullopt);
        QCOMPARE(real.agences().size(), 1);
        QCOMPARE(real.agences()[0]["nom"].toString(), QStringLiteral("Garoua"));
        real.refreshAgences(QJsonArray{});
        QVERIFY(real.agences().isEmpty());
    }

    void moneyFormat()
    {
        // Worked: the amount is in hundredths, so 125000040 is 1 250 000.40, shown with no
        // decimals for CM; for FR, 123456 shows as 1 234,56.
        QCOMPARE(companyCurrency("CM").format(125000040), QString::fromUtf8("1\u202F250\u202F000\u00A0FCFA"));
        const CompanyCurrency fr = companyCurrency("FR");
        QCOMPARE(fr.currencySymbol, QStringLiteral("€"));
        QVERIFY(fr.format(123456).contains(QStringLiteral("234,56")));
    }

    void holderAgainstTheService()
    {
        const TestAccount account = m_service.createAccount();
        core::ApiClient::install(m_service.baseUrl());
        core::Session session;
        session.setToken(account.accessToken);

        // A company that has no agencies yet: none shown, and the company's CM money format.
        {
            CompanyContext context(&session);
            QVERIFY(!context.loaded());
            QVERIFY(waitLoaded(context));
            QVERIFY(context.company().has_value());
            QCOMPARE(context.company()->value("name").toString(), QStringLiteral("Société Test SARL"));
            QCOMPARE(context.currencyCode(), QStringLiteral("XAF"));
            QCOMPARE(context.vatRate(), 19.25);
            QVERIFY(context.agences().isEmpty());
            // While this context exists, the kit's formatMoney writes the company's currency.
            QCOMPARE(kit::decimal::formatMoney(125000040), QString::fromUtf8("1\u202F250\u202F000\u00A0FCFA"));
        }
        // The frame closed: the kit no longer writes this company's currency.
        QCOMPARE(kit::decimal::formatMoney(125000040), kit::decimal::format(125000040, 2));

        // The company moves to France and gets one agency: a refresh re-derives everything.
        CompanyContext context(&session);
        QVERIFY(waitLoaded(context));
        {
            // The country is changed directly in the service's database, without going through the
            // API.
            service::Connection db(m_service.databasePath());
            db.execute("UPDATE companies SET country = 'FR' WHERE id = ?", {account.companyId});
        }
        const core::ApiReply created = awaitReply([&](core::ReplyCallback done) {
            core::CallArgs args;
            args.body = QJsonObject{{"code", "dla"}, {"nom", "Douala"}};
            // The agency is created with the lower-case code "dla"; the refresh reads it back as
            // "DLA".
            api::kCreateAgence.send(args, &context, done);
        });
        QVERIFY(created.ok);
        QSignalSpy changed(&context, &CompanyContext::changed);
        context.refreshCompany();
        context.refreshAgences();
        // Each of the two refreshes emits changed once, so the test waits for two signals.
        QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 2, 20'000);
        QCOMPARE(context.country(), QStringLiteral("FR"));
        QCOMPARE(context.currencyCode(), QStringLiteral("EUR"));
        QCOMPARE(context.vatRate(), 20.0);
        QCOMPARE(context.agences().size(), 1);
        QCOMPARE(context.agences()[0]["code"].toString(), QStringLiteral("DLA"));
        QVERIFY(kit::decimal::formatMoney(123456).contains(QStringLiteral("€")));
    }

    void holderWhenTheServiceFails()
    {
        // Nobody listens there: the context falls back to the user's country and shows no agency.
        core::ApiClient::install(QStringLiteral("http://127.0.0.1:9/api"));
        core::Session session;
        QJsonObject claims{{"sub", "u1"}, {"accountType", "COMPANY"}, {"companyId", "c1"}, {"country", "FR"}};
        // A token of three dot-separated parts whose middle part is the claims as unpadded
        // base64url JSON; the first and last parts are arbitrary text.
        session.setToken("h." + QString::fromLatin1(QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(
                                    QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) + ".s");
        CompanyContext context(&session);
        QVERIFY(waitLoaded(context));
        // The company read failed, so there is no record, and the country comes from the token's
        // claims.
        QVERIFY(!context.company());
        QCOMPARE(context.country(), QStringLiteral("FR"));
        QCOMPARE(context.currencyCode(), QStringLiteral("EUR"));
        QVERIFY(context.agences().isEmpty());
    }
};

QTEST_MAIN(TestCompanyContext)
#include "test_company_context.moc"
