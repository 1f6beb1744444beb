// /settings/company and /settings/agences over real HTTP: the company-profile fields read and
// written (null kept apart from 0), validation, agencies' life cycle, and isolation between
// companies.
#include "service/storage/database.h"
#include "tests/support/service_test.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QUuid>
#include <QtTest>

using namespace veltora;
using namespace veltora::testing;

namespace {
// An account profile that differs from the defaults only in its company name.
AccountProfile named(const QString &companyName)
{
    AccountProfile wanted;
    wanted.companyName = companyName;
    return wanted;
}

// A personal account with no company attached. It is used to check that the company settings
// routes answer 403.
AccountProfile personalProfile()
{
    AccountProfile wanted;
    wanted.accountType = QStringLiteral("PERSONAL");
    wanted.withCompany = false;
    return wanted;
}
} // namespace

// Uses m_service and call() inherited from ServiceTest. All slots share the one service started in
// initTestCase, and each creates its own accounts.
class TestSettingsService : public ServiceTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    }

    // A new company reads back its registration values (country, zone, plan), and every other
    // profile field is present as null.
    void companyRecord()
    {
        const TestAccount a = m_service.createAccount(named("Ndiaye & Fils SARL"));
        const HttpResult r = call(a, "GET", "/settings/company");
        QCOMPARE(r.status, 200);
        const QJsonObject c = r.json.value("data").toObject();
        QCOMPARE(c["id"].toString(), a.companyId);
        QCOMPARE(c["name"].toString(), QStringLiteral("Ndiaye & Fils SARL"));
        QCOMPARE(c["country"].toString(), QStringLiteral("CM"));
        QCOMPARE(c["accountingZone"].toString(), QStringLiteral("OHADA"));
        QCOMPARE(c["accountingPlan"].toString(), QStringLiteral("SYSCOHADA Révisé 2017"));
        for (const char *field : {"legalForm", "siren", "siret", "naf", "vatNumber", "capital", "address", "postalCode", "city",
                                  "phone", "contactEmail", "website", "primaryColor", "secondaryColor", "font",
                                  "invoiceMentions", "paymentTerms", "lateInterestRate", "discountRate", "locale", "timezone",
                                  "accountNumberLength"}) {
            // Requiring both contains() and isNull() means a field that is left out also fails,
            // not just one with a value. The field name is printed on failure.
            QVERIFY2(c.contains(field) && c[field].isNull(), field);
        }
    }

    void updateCompany()
    {
        const TestAccount a = m_service.createAccount();
        // The name is padded with spaces to check trimming. discountRate is an explicit null.
        // country and companyId are sent but must not change the stored record.
        const QJsonObject body{{"name", "  Kamga Industries  "}, {"legalForm", "SARL"}, {"siren", "RC/DLA/2024/B/1234"},
                               {"capital", 1000000}, {"paymentTerms", 30}, {"lateInterestRate", 3.5}, {"discountRate", QJsonValue::Null},
                               {"primaryColor", "#1a3a2a"}, {"font", "Georgia"}, {"invoiceMentions", "Payable à 30 jours."},
                               {"accountNumberLength", 6}, {"country", "FR"}, {"companyId", "autre"}};
        const HttpResult r = call(a, "PUT", "/settings/company", body);
        QCOMPARE(r.status, 200);
        const QJsonObject c = r.json.value("data").toObject();
        QCOMPARE(c["name"].toString(), QStringLiteral("Kamga Industries"));
        QCOMPARE(c["legalForm"].toString(), QStringLiteral("SARL"));
        QCOMPARE(c["capital"].toDouble(), 1000000.0);
        QCOMPARE(c["paymentTerms"].toInt(), 30);
        QCOMPARE(c["lateInterestRate"].toDouble(), 3.5);
        QVERIFY(c["discountRate"].isNull());
        QCOMPARE(c["accountNumberLength"].toInt(), 6);
        QCOMPARE(c["country"].toString(), QStringLiteral("CM")); // fixed at registration
        // The companyId "autre" in the body is ignored, and the record keeps its own id.
        QCOMPARE(c["id"].toString(), a.companyId);

        // Only what is sent changes; an empty capital becomes null, not 0.
        const HttpResult partial = call(a, "PUT", "/settings/company", {{"capital", ""}, {"accountingZone", "IFRS"}});
        QCOMPARE(partial.status, 200);
        QVERIFY(partial.json.value("data")["capital"].isNull());
        QCOMPARE(partial.json.value("data")["font"].toString(), QStringLiteral("Georgia"));
        QCOMPARE(partial.json.value("data")["accountingPlan"].toString(), QStringLiteral("IFRS"));
        // A fresh GET confirms that paymentTerms from the first PUT (30) survived the partial
        // update.
        QCOMPARE(call(a, "GET", "/settings/company").json.value("data")["paymentTerms"].toInt(), 30);
    }

    // Ten values the validator must refuse. These include an account-number length of 2 or 10, a
    // whole-day field given 30.5, and a rate of 150.
    void refusesBadValues_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("negative capital") << "capital" << QJsonValue(-5);
        QTest::newRow("colour") << "primaryColor" << QJsonValue("vert");
        QTest::newRow("font") << "font" << QJsonValue("Comic Sans MS");
        QTest::newRow("legal form") << "legalForm" << QJsonValue("LLC");
        QTest::newRow("length 2") << "accountNumberLength" << QJsonValue(2);
        QTest::newRow("length 10") << "accountNumberLength" << QJsonValue(10);
        QTest::newRow("days with decimals") << "paymentTerms" << QJsonValue(30.5);
        QTest::newRow("zone") << "accountingZone" << QJsonValue("US-GAAP");
        QTest::newRow("empty name") << "name" << QJsonValue("  ");
        QTest::newRow("rate") << "lateInterestRate" << QJsonValue(150);
    }
    void refusesBadValues()
    {
        QFETCH(QString, field);
        QFETCH(QJsonValue, value);
        const TestAccount a = m_service.createAccount();
        // A valid siren travels with the bad field. siren still being null afterwards shows that
        // the whole request is refused, and no field is applied.
        const HttpResult r = call(a, "PUT", "/settings/company", {{"siren", "RC/1"}, {field, value}});
        QCOMPARE(r.status, 400);
        QCOMPARE(r.json.value("code").toString(), QStringLiteral("VALIDATION_ERROR"));
        QVERIFY(!r.json.value("error").toString().isEmpty());
        QVERIFY(call(a, "GET", "/settings/company").json.value("data")["siren"].isNull()); // nothing kept
    }

    // Walks an agency from creation to deletion. It checks code normalisation, required fields,
    // the single head office and the rule that an agency with members cannot be deleted.
    void agencies()
    {
        const TestAccount a = m_service.createAccount();
        QCOMPARE(call(a, "GET", "/settings/agences").json.value("data").toArray().size(), 0);

        // The code "dla " must be stored trimmed and upper-cased as "DLA". The name is trimmed
        // too, and an empty adresse becomes null.
        const HttpResult created = call(a, "POST", "/settings/agences",
                                        {{"code", "dla "}, {"nom", " Agence Douala "}, {"ville", "Douala"}, {"adresse", ""}});
        QCOMPARE(created.status, 201);
        const QJsonObject dla = created.json.value("data").toObject();
        QCOMPARE(dla["code"].toString(), QStringLiteral("DLA"));
        QCOMPARE(dla["nom"].toString(), QStringLiteral("Agence Douala"));
        QVERIFY(dla["adresse"].isNull());
        QVERIFY(dla["isActive"].toBool());
        QVERIFY(!dla["isSiege"].toBool());
        QCOMPARE(dla["_count"]["members"].toInt(), 0);
        QVERIFY(!dla["createdAt"].toString().isEmpty());

        // "DLA" collides with the stored code, which was created as "dla " and normalised.
        QCOMPARE(call(a, "POST", "/settings/agences", {{"code", "DLA"}, {"nom", "Autre"}}).json.value("code").toString(),
                 QStringLiteral("AGENCE_CODE_EXISTS"));
        QCOMPARE(call(a, "POST", "/settings/agences", {{"nom", "Sans code"}}).json.value("error").toString(), QStringLiteral("Le code est requis"));
        QCOMPARE(call(a, "POST", "/settings/agences", {{"code", "X"}}).json.value("error").toString(), QStringLiteral("Le nom est requis"));

        // One head office at a time; the list shows it first.
        const QString sie = call(a, "POST", "/settings/agences", {{"code", "SIE"}, {"nom", "Siège"}, {"isSiege", true}}).json.value("data")["id"].toString();
        const QString yde = call(a, "POST", "/settings/agences", {{"code", "YDE"}, {"nom", "Yaoundé"}}).json.value("data")["id"].toString();
        QCOMPARE(call(a, "PUT", "/settings/agences/" + yde, {{"isSiege", true}, {"isActive", false}}).status, 200);
        const QJsonArray list = call(a, "GET", "/settings/agences").json.value("data").toArray();
        QCOMPARE(list.size(), 3);
        // YDE comes first in the list because it is now head office, even though it was just made
        // inactive.
        QCOMPARE(list[0]["id"].toString(), yde);
        QVERIFY(!list[0]["isActive"].toBool());
        int heads = 0;
        for (const QJsonValue &v : list)
            heads += v["isSiege"].toBool() ? 1 : 0;
        QCOMPARE(heads, 1);
        // Renaming SIE's code to "dla" normalises to the existing DLA code, so it conflicts with
        // 409.
        QCOMPARE(call(a, "PUT", "/settings/agences/" + sie, {{"code", "dla"}}).status, 409);
        // A PUT carrying only telephone leaves the other fields as they were, so the name is still
        // "Siège".
        QCOMPARE(call(a, "PUT", "/settings/agences/" + sie, {{"telephone", "+237 6 99"}}).json.value("data")["nom"].toString(),
                 QStringLiteral("Siège"));

        // Members attached: the agency stays.
        {
            service::Connection db(m_service.databasePath());
            // Links a member straight in the database, because these tests use no HTTP route to do
            // so.
            db.execute("INSERT INTO agence_members (agence_id, user_id) VALUES (?, ?)", {sie, a.userId});
        }
        const HttpResult busy = call(a, "DELETE", "/settings/agences/" + sie);
        QCOMPARE(busy.status, 409);
        QCOMPARE(busy.json.value("code").toString(), QStringLiteral("AGENCE_HAS_MEMBERS"));
        QCOMPARE(call(a, "DELETE", "/settings/agences/" + dla["id"].toString()).status, 200);
        QCOMPARE(call(a, "GET", "/settings/agences").json.value("data").toArray().size(), 2);
        // An id that belongs to no agency of this company answers 404.
        QCOMPARE(call(a, "DELETE", "/settings/agences/agence-siege").status, 404);
    }

    // Checks that one company's profile and agencies are hidden from another company and cannot be
    // changed by it. A personal account gets 403 on both routes.
    void companiesAreApart()
    {
        const TestAccount a = m_service.createAccount(named("Alpha"));
        const TestAccount b = m_service.createAccount(named("Beta"));
        QCOMPARE(call(a, "PUT", "/settings/company", {{"city", "Douala"}}).status, 200);
        QVERIFY(call(b, "GET", "/settings/company").json.value("data")["city"].isNull());
        QCOMPARE(call(b, "GET", "/settings/company").json.value("data")["name"].toString(), QStringLiteral("Beta"));

        const QString id = call(a, "POST", "/settings/agences", {{"code", "A1"}, {"nom", "Alpha 1"}}).json.value("data")["id"].toString();
        // The same code A1 is accepted for company b, so uniqueness is checked within one company
        // only.
        QCOMPARE(call(b, "POST", "/settings/agences", {{"code", "A1"}, {"nom", "Beta 1"}}).status, 201); // codes are per company
        QCOMPARE(call(b, "GET", "/settings/agences").json.value("data").toArray().size(), 1);
        // b's PUT and DELETE on a's agency answer 404, not 403, so the agency's existence is not
        // revealed.
        QCOMPARE(call(b, "PUT", "/settings/agences/" + id, {{"nom", "Volée"}}).status, 404);
        QCOMPARE(call(b, "DELETE", "/settings/agences/" + id).status, 404);
        // a's agency still has its own name after b's attempts.
        QCOMPARE(call(a, "GET", "/settings/agences").json.value("data")[0]["nom"].toString(), QStringLiteral("Alpha 1"));

        const TestAccount personal = m_service.createAccount(personalProfile());
        QCOMPARE(call(personal, "GET", "/settings/company").status, 403);
        QCOMPARE(call(personal, "GET", "/settings/agences").status, 403);
    }
};

QTEST_MAIN(TestSettingsService)
#include "test_settings_service.moc"
