/*
 * Checks the country tables and the profiles built from them. The tables must keep exact row
 * counts, and every code they use must appear in the names table. The names, currencies and time
 * zones must be in strictly ascending code order, and each VAT row must list its standard rate
 * first. countryProfile trims and upper-cases its input, treats a blank input as France, and gives
 * a code missing from a table USD, en-US, IFRS, a single 0 rate and UTC. The remaining tests cover
 * OHADA membership, flags built from a code's letters, and the French-sorted country list.
 */
#include "domain/country/country_data.h"
#include "domain/country/country_profile.h"

#include <QSet>
#include <QTest>

using namespace veltora::domain;

class TestCountryProfile : public QObject
{
    Q_OBJECT

private slots:
    void tablesHaveEveryRow()
    {
        // The exact counts make any row added to or dropped from a table fail the test.
        QCOMPARE(country_data::currencies().size(), size_t(174));
        QCOMPARE(country_data::vatRates().size(), size_t(83));
        QCOMPARE(country_data::timeZones().size(), size_t(171));
        QCOMPARE(country_data::names().size(), size_t(191));
        QCOMPARE(country_data::ohadaMembers().size(), size_t(17));
    }

    void tablesAreConsistent()
    {
        // Names must be in strictly ascending code order, which also rules out duplicates. The set
        // built here is the list of known codes that the other tables are checked against.
        QSet<QString> named;
        QString previous;
        for (const auto &row : country_data::names()) {
            QVERIFY2(row.code.toString() > previous, qPrintable(row.code.toString()));
            previous = row.code.toString();
            named.insert(previous);
        }
        // Each table is checked for unknown codes and repeated codes. The order is checked only
        // when asked: the VAT table need not be sorted.
        auto checkCodes = [&](auto rows, bool sorted) {
            QSet<QString> seen;
            QString last;
            for (const auto &row : rows) {
                const QString code = row.code.toString();
                QVERIFY2(named.contains(code), qPrintable(code));
                QVERIFY2(!seen.contains(code), qPrintable(code));
                if (sorted)
                    QVERIFY2(code > last, qPrintable(code));
                seen.insert(code);
                last = code;
            }
        };
        checkCodes(country_data::currencies(), true);
        checkCodes(country_data::timeZones(), true);
        checkCodes(country_data::vatRates(), false);

        for (const auto &row : country_data::vatRates()) {
            // Each VAT row holds one to four rates, and every reduced rate must be strictly below
            // the standard rate in rates[0].
            QVERIFY(row.count >= 1 && row.count <= 4);
            for (int i = 1; i < row.count; ++i) // standard rate first
                QVERIFY2(row.rates[i] < row.rates[0], qPrintable(row.code.toString()));
        }
        // every currency of the table has a French name
        for (const auto &row : country_data::currencies())
            QVERIFY2(currencyName(row.currencyCode) != row.currencyCode, qPrintable(row.currencyCode.toString()));
    }

    // Input is trimmed and upper-cased, and a blank input means France. The locale joins a
    // language to the code, for example pt-GW and en-IE. KN has only a name, so it falls back to
    // USD, en-US, IFRS, rate 0 and UTC. BS has a currency of its own but still gets UTC and a
    // single 0 rate. A completely unknown code uses itself as its name.
    void profile_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("currencyCode");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QString>("norms");
        QTest::addColumn<QList<double>>("vat");
        QTest::addColumn<QString>("timezone");

        // All four OHADA rows share these plan and norms labels.
        const QString syscohada = QStringLiteral("SYSCOHADA Révisé 2017");
        const QString ohadaNorms = QStringLiteral("OHADA (Acte Uniforme)");
        QTest::newRow("cm lower case") << "cm" << "CM" << "Cameroun" << "XAF" << "F CFA" << "franc CFA (BEAC)" << "fr-CM"
                                       << "OHADA" << syscohada << ohadaNorms << QList<double>{19.25} << "Africa/Douala";
        QTest::newRow("senegal") << " SN " << "SN" << "Sénégal" << "XOF" << "F CFA" << "franc CFA (BCEAO)" << "fr-SN"
                                 << "OHADA" << syscohada << ohadaNorms << QList<double>{18} << "Africa/Dakar";
        QTest::newRow("guinea-bissau, Portuguese locale") << "GW" << "GW" << "Guinée-Bissau" << "XOF" << "F CFA"
                                                          << "franc CFA (BCEAO)" << "pt-GW" << "OHADA" << syscohada
                                                          << ohadaNorms << QList<double>{17} << "Africa/Bissau";
        QTest::newRow("drc") << "CD" << "CD" << "RD Congo" << "CDF" << "FC" << "franc congolais" << "fr-CD" << "OHADA"
                             << syscohada << ohadaNorms << QList<double>{16} << "Africa/Kinshasa";
        QTest::newRow("france") << "FR" << "FR" << "France" << "EUR" << "€" << "euro" << "fr-FR" << "FRANCE" << "PCG"
                                << "Françaises (ANC/CRC)" << QList<double>{20, 10, 5.5, 2.1} << "Europe/Paris";
        QTest::newRow("blank is France") << "  " << "FR" << "France" << "EUR" << "€" << "euro" << "fr-FR" << "FRANCE"
                                         << "PCG" << "Françaises (ANC/CRC)" << QList<double>{20, 10, 5.5, 2.1}
                                         << "Europe/Paris";
        QTest::newRow("ireland, four rates") << "ie" << "IE" << "Irlande" << "EUR" << "€" << "euro" << "en-IE" << "IFRS"
                                             << "IFRS" << "IFRS (IASB)" << QList<double>{23, 13.5, 9, 4.8} << "Europe/Dublin";
        QTest::newRow("morocco, IFRS in Africa") << "MA" << "MA" << "Maroc" << "MAD" << "DH" << "dirham marocain" << "fr-MA"
                                                 << "IFRS" << "IFRS" << "IFRS (IASB)" << QList<double>{20, 14, 10, 7}
                                                 << "Africa/Casablanca";
        QTest::newRow("KN named only") << "KN" << "KN" << "Saint-Christophe" << "USD" << "$" << "dollar des États-Unis"
                                       << "en-US" << "IFRS" << "IFRS" << "IFRS (IASB)" << QList<double>{0} << "UTC";
        QTest::newRow("BS without time zone") << "BS" << "BS" << "Bahamas" << "BSD" << "$" << "dollar bahaméen" << "en-BS"
                                              << "IFRS" << "IFRS" << "IFRS (IASB)" << QList<double>{0} << "UTC";
        QTest::newRow("unknown code") << "xq" << "XQ" << "XQ" << "USD" << "$" << "dollar des États-Unis" << "en-US"
                                      << "IFRS" << "IFRS" << "IFRS (IASB)" << QList<double>{0} << "UTC";
    }

    // QTEST compares a value with the column of that name without a QFETCH. accountingZoneKey
    // turns the zone value into the key used in the rows.
    void profile()
    {
        QFETCH(QString, input);
        const CountryProfile p = countryProfile(input);
        QTEST(p.code, "code");
        QTEST(p.name, "name");
        QTEST(p.currencyCode, "currencyCode");
        QTEST(p.currencySymbol, "symbol");
        QTEST(p.currency, "currency");
        QTEST(p.locale, "locale");
        QTEST(accountingZoneKey(p.accountingZone), "zone");
        QTEST(p.accountingPlan, "plan");
        QTEST(p.accountingNorms, "norms");
        QTEST(p.vatRates, "vat");
        QTEST(p.timezone, "timezone");
        QCOMPARE(p.flag, flagOf(p.code));
    }

    // Each member must resolve to the Ohada zone and have a real name, an Africa/ or Indian/ time
    // zone and a positive standard rate. The lower-case "km" shows that membership ignores case.
    void everyOhadaMemberIsFullyDescribed()
    {
        for (QStringView code : country_data::ohadaMembers()) {
            const CountryProfile p = countryProfile(code);
            QVERIFY2(p.accountingZone == AccountingZone::Ohada, qPrintable(p.code));
            QVERIFY2(p.name != p.code, qPrintable(p.code));
            QVERIFY2(p.timezone.startsWith(u"Africa/") || p.timezone.startsWith(u"Indian/"), qPrintable(p.code));
            QVERIFY2(p.standardVatRate() > 0, qPrintable(p.code));
        }
        QVERIFY(!isOhadaMember(u"FR"));
        QVERIFY(!isOhadaMember(u"MA"));
        QVERIFY(isOhadaMember(u"km"));
    }

    // Each letter of the code becomes a regional indicator symbol. Lower case is accepted, and an
    // unknown code such as zz still gets its pair. A code that is not two letters gives an empty
    // string.
    void flags()
    {
        QCOMPARE(flagOf(u"CM"), QString::fromUtf8("\U0001F1E8\U0001F1F2"));
        QCOMPARE(flagOf(u"fr"), QString::fromUtf8("\U0001F1EB\U0001F1F7"));
        QCOMPARE(countryProfile(u"zz").flag, QString::fromUtf8("\U0001F1FF\U0001F1FF"));
        QCOMPARE(flagOf(u"1?"), QString());
    }

    // The list holds all 191 named countries in French order. Accented initials sort with the
    // plain letter, so the É names sit among the E names right after Dominique, and "Îles"
    // compares as "iles", which comes before "inde".
    void countryListIsFrenchSorted()
    {
        const auto &list = countryList();
        QCOMPARE(list.size(), 191);
        QStringList names;
        for (const auto &entry : list) {
            names << entry.name;
            QCOMPARE(entry.flag, flagOf(entry.code));
        }
        // accented initials sort with their letter, not after Z
        const QStringList eSection = QString::fromUtf8("Égypte|Émirats arabes unis|Équateur|Érythrée|Espagne|Estonie|"
                                                       "Eswatini|États-Unis|Éthiopie").split(u'|');
        const qsizetype first = names.indexOf(eSection.first());
        QCOMPARE(names.mid(first, eSection.size()), eSection);
        QCOMPARE(names.at(first - 1), QStringLiteral("Dominique"));
        QCOMPARE(names.at(names.indexOf(QString::fromUtf8("Îles Salomon")) + 1), QStringLiteral("Inde"));
        QCOMPARE(names.first(), QStringLiteral("Afghanistan"));
        QCOMPARE(names.last(), QStringLiteral("Zimbabwe"));
    }
};

QTEST_GUILESS_MAIN(TestCountryProfile)
#include "test_country_profile.moc"
