// The entry dialog's rules without a dialog: the balance rule, the status line, the save
// checks in their order, the body sent, the default date and journal, and a piece reopened.
#include "client/accounting/rules/journal_entry.h"
#include "client/accounting/rules/journal_rows.h"

#include <QJsonArray>
#include <QtTest>

using namespace veltora;
using namespace veltora::accounting;

// Registers the type so that QList<EntryLine> can serve as a QTest data column.
Q_DECLARE_METATYPE(QList<veltora::accounting::EntryLine>)

namespace {
// Builds a line with amounts as typed text and no account label.
EntryLine l(const QString &compte, const QString &libelle, const QString &debit, const QString &credit)
{
    return EntryLine{compte, libelle, debit, credit, {}};
}
// Every draft is dated 2026-03-05, inside year2026.
EntryDraft draft(const QString &journal, const QList<EntryLine> &lines)
{
    EntryDraft d;
    d.date = QDate(2026, 3, 5);
    d.journal = journal;
    d.lines = lines;
    return d;
}
// An open fiscal year covering calendar 2026, bounds included.
domain::FiscalYear year2026()
{
    domain::FiscalYear y;
    y.id = "fy";
    y.year = 2026;
    y.startDate = "2026-01-01";
    y.endDate = "2026-12-31";
    y.status = domain::FiscalYearStatus::Open;
    return y;
}
} // namespace

class TestJournalEntry : public QObject
{
    Q_OBJECT

private slots:
    void balance_data()
    {
        QTest::addColumn<QString>("debit");
        QTest::addColumn<QString>("credit");
        QTest::addColumn<bool>("balanced");
        QTest::addColumn<QString>("status");
        QTest::newRow("100 / 100") << "100" << "100" << true << "✓ Écriture équilibrée — Débit = Crédit = 100,00";
        // 100 − 99.9995 = 0.0005, under the 0.001 tolerance, so the entry is balanced.
        QTest::newRow("100 / 99.9995 within 0.001") << "100" << "99.9995" << true << "✓ Écriture équilibrée — Débit = Crédit = 100,00";
        // A gap of exactly 0.001 is not below the tolerance. The status line shows the credit with
        // its three typed decimals.
        QTest::newRow("100 / 99.999 is not below 0.001") << "100" << "99.999" << false
                                                         << "⚠ Déséquilibre : débit 100,00 / crédit 99,999 — écart 0,001";
        QTest::newRow("nothing typed") << "" << "" << false << "Saisissez les montants (au moins 2 lignes, débit = crédit obligatoires)";
        // Zero amounts count as nothing typed, not as a balanced entry.
        QTest::newRow("0 and 0") << "0" << "0" << false << "Saisissez les montants (au moins 2 lignes, débit = crédit obligatoires)";
        // A side with no amount is shown as "—".
        QTest::newRow("credit only") << "" << "50" << false << "⚠ Déséquilibre : débit — / crédit 50,00 — écart 50,00";
        // "1 250,5" parses as 1250.50. The total is shown with a narrow no-break space (U+202F) as
        // the thousands separator.
        QTest::newRow("French typing") << "1 250,5" << "1250.50" << true << QString("✓ Écriture équilibrée — Débit = Crédit = 1") + QChar(0x202F) + "250,50";
    }
    void balance()
    {
        QFETCH(QString, debit);
        QFETCH(QString, credit);
        QFETCH(bool, balanced);
        QFETCH(QString, status);
        const EntryTotals t = entryTotals({l("601", "a", debit, ""), l("401", "b", "", credit)});
        QCOMPARE(t.balanced(), balanced);
        QCOMPARE(entryStatusText(t), status);
    }

    // The first failing check is the one shown, in this order.
    void saveChecks_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<QList<EntryLine>>("lines");
        QTest::addColumn<QString>("error");
        const QList<EntryLine> ok{l("601", "Achat", "100", ""), l("401", "Fournisseur", "", "100")};
        // A closed year is reported first, even with no lines at all.
        QTest::newRow("closed year before all") << true << "AN" << "" << QList<EntryLine>{}
                                                << "L'exercice 2026 est clôturé. Aucune écriture ne peut être saisie.";
        QTest::newRow("AN from the list") << false << "AN" << "" << ok
                                          << "Le journal AN (À-nouveaux) est généré automatiquement à la clôture — saisie manuelle interdite.";
        // A custom code is trimmed and compared without regard to case, so " an " is refused like
        // AN picked from the list.
        QTest::newRow("AN typed with Autre") << false << "AUTRE" << " an " << ok
                                             << "Le journal AN (À-nouveaux) est généré automatiquement à la clôture — saisie manuelle interdite.";
        QTest::newRow("empty custom code") << false << "AUTRE" << "  " << QList<EntryLine>{} << "Veuillez saisir un code journal.";
        QTest::newRow("one line") << false << "OD" << "" << QList<EntryLine>{l("601", "x", "1", "")} << "Au moins 2 lignes sont requises.";
        // The line is named by its label when it has one, otherwise by "?".
        QTest::newRow("no account, label shown") << false << "OD" << "" << QList<EntryLine>{l("", "Loyer", "1", ""), l("", "", "", "")}
                                                 << "Ligne \"Loyer\" : numéro de compte manquant.";
        QTest::newRow("no account, no label") << false << "OD" << "" << QList<EntryLine>{l(" ", " ", "", ""), ok[1]}
                                              << "Ligne \"?\" : numéro de compte manquant.";
        QTest::newRow("no label") << false << "OD" << "" << QList<EntryLine>{l("601", "", "1", ""), ok[1]} << "Ligne compte 601 : libellé manquant.";
        // "0" counts as no amount.
        QTest::newRow("no amount") << false << "OD" << "" << QList<EntryLine>{ok[0], l("401", "F", "0", "")} << "Ligne 401 : débit ou crédit requis.";
        // Amounts on both sides of one line are refused even when the totals balance.
        QTest::newRow("both sides though balanced") << false << "OD" << ""
                                                    << QList<EntryLine>{l("601", "a", "50", "50"), l("401", "b", "50", "50")}
                                                    << "Ligne 601 : saisissez débit OU crédit, pas les deux.";
        // This message rounds to two decimals with a point, so 100 against 99.999 reads "100.00 ≠
        // 100.00".
        QTest::newRow("unbalanced, two decimals and a point") << false << "OD" << ""
                                                              << QList<EntryLine>{l("601", "a", "100", ""), l("401", "b", "", "99.999")}
                                                              << "Écriture déséquilibrée : débit 100.00 ≠ crédit 100.00.";
        QTest::newRow("unbalanced plainly") << false << "OD" << "" << QList<EntryLine>{l("601", "a", "1250,5", ""), l("401", "b", "", "1000")}
                                            << "Écriture déséquilibrée : débit 1250.50 ≠ crédit 1000.00.";
        QTest::newRow("fine") << false << "OD" << "" << ok << "";
    }
    void saveChecks()
    {
        QFETCH(bool, closed);
        QFETCH(QString, journal);
        QFETCH(QString, custom);
        QFETCH(QList<EntryLine>, lines);
        QFETCH(QString, error);
        EntryDraft d = draft(journal, lines);
        d.customJournal = custom;
        // entrySaveError returns nullopt when every check passes; value_or maps that to "".
        QCOMPARE(entrySaveError(d, closed, 2026).value_or(QString()), error);
    }

    void body()
    {
        // Accounts are trimmed and normalised: " 6011 " → 601100000 and "cli dupont" → CLIDUPONT.
        // "1 00,00" parses as 100.
        EntryDraft d = draft(kOtherJournal, {l(" 6011 ", " Marchandises ", "99.9995", ""), l("cli dupont", "Client", "", "1 00,00"), l("401", "F", "", "")});
        // Under the "other" journal choice, the custom code is trimmed and uppercased into
        // "journal".
        d.customJournal = " sal ";
        d.reference = "  FAC-2026-001 ";
        d.lines[1].intituleCompte = "Client Dupont";
        const QJsonObject b = entryBody(d);
        QCOMPARE(b["date"].toString(), QStringLiteral("2026-03-05"));
        QCOMPARE(b["journal"].toString(), QStringLiteral("SAL"));
        QCOMPARE(b["reference"].toString(), QStringLiteral("FAC-2026-001"));
        const QJsonArray lines = b["lines"].toArray();
        QCOMPARE(lines[0]["compte"].toString(), QStringLiteral("601100000"));
        QCOMPARE(lines[0]["libelle"].toString(), QStringLiteral("Marchandises"));
        // Rounded to the cent from the typed digits, as the books will keep it.
        QCOMPARE(lines[0]["debit"].toDouble(), 100.0);
        QCOMPARE(lines[0]["credit"].toDouble(), 0.0);
        // intituleCompte is sent only when the line has one.
        QVERIFY(!lines[0].toObject().contains("intituleCompte"));
        QCOMPARE(lines[1]["compte"].toString(), QStringLiteral("CLIDUPONT"));
        QCOMPARE(lines[1]["credit"].toDouble(), 100.0);
        QCOMPARE(lines[1]["intituleCompte"].toString(), QStringLiteral("Client Dupont"));
        QCOMPARE(lines[2]["debit"].toDouble(), 0.0);

        d.reference = "   ";
        d.journal = "OD";
        // A blank reference leaves the key out entirely. A listed journal is sent as picked.
        QVERIFY(!entryBody(d).contains("reference"));
        QCOMPARE(entryBody(d)["journal"].toString(), QStringLiteral("OD"));
    }

    void newEntryDefaults_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("requested");   // "-" for none
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("custom");
        const QStringList defaults{"VTE", "ACH", "BNQ", "CAI", "OD", "PAY", "AN"};
        QTest::newRow("today inside") << QDate(2026, 5, 9) << defaults << "-" << QDate(2026, 5, 9) << "VTE" << "";
        // A today outside the year, whether after or before it, falls back to the year's first
        // day.
        QTest::newRow("today after the year") << QDate(2027, 2, 1) << defaults << "-" << QDate(2026, 1, 1) << "VTE" << "";
        QTest::newRow("today before the year") << QDate(2025, 12, 31) << defaults << "-" << QDate(2026, 1, 1) << "VTE" << "";
        QTest::newRow("last day inside") << QDate(2026, 12, 31) << defaults << "-" << QDate(2026, 12, 31) << "VTE" << "";
        QTest::newRow("requested and offered") << QDate(2026, 5, 9) << defaults << "BNQ" << QDate(2026, 5, 9) << "BNQ" << "";
        // A requested code that is not offered becomes AUTRE with the code as the custom journal.
        // An empty request gives AUTRE with an empty code.
        QTest::newRow("requested, not offered") << QDate(2026, 5, 9) << defaults << "SAL" << QDate(2026, 5, 9) << "AUTRE" << "SAL";
        QTest::newRow("the journal +: empty code") << QDate(2026, 5, 9) << defaults << "" << QDate(2026, 5, 9) << "AUTRE" << "";
        // With no request, the first offered journal is chosen.
        QTest::newRow("first offered") << QDate(2026, 5, 9) << QStringList{"OD", "BNQ"} << "-" << QDate(2026, 5, 9) << "OD" << "";
    }
    void newEntryDefaults()
    {
        QFETCH(QDate, today);
        QFETCH(QStringList, offered);
        QFETCH(QString, requested);
        QFETCH(QDate, date);
        QFETCH(QString, journal);
        QFETCH(QString, custom);
        QList<domain::Journal> journals;
        for (const QString &c : offered)
            journals.append({c, c});
        const EntryDraft d = newEntry(today, year2026(), journals, requested == "-" ? std::nullopt : std::optional<QString>(requested));
        QCOMPARE(d.date, date);
        QCOMPARE(d.journal, journal);
        QCOMPARE(d.customJournal, custom);
        // A new draft always starts with two lines and no reference.
        QCOMPARE(d.lines.size(), 2);
        QVERIFY(d.reference.isEmpty());
    }

    void reopenedPiece()
    {
        // Amounts are in cents: 125050 is reopened as "1250.50", and a zero side as an empty
        // string.
        JournalLine a{"1", "2026-03-07T00:00:00Z", "BQ", "BNQ", "REL-3", "p1", "BNQ-2026-000001", {}, {}, "manual", "521000000", "Relevé", 125050, 0};
        JournalLine b = a;
        b.account = "411000000";
        b.label = "Client";
        b.debit = 0;
        b.credit = 125050;
        const EntryDraft d = entryFromLines({a, b}, domain::defaultJournals());
        // The date is read from the line's timestamp, dropping the time.
        QCOMPARE(d.date, QDate(2026, 3, 7));
        QCOMPARE(d.journal, QStringLiteral("BNQ"));
        QCOMPARE(d.reference, QStringLiteral("REL-3"));
        QCOMPARE(d.lines.size(), 2);
        QCOMPARE(d.lines[0].debit, QStringLiteral("1250.50"));
        QCOMPARE(d.lines[0].credit, QString());
        QCOMPARE(d.lines[1].credit, QStringLiteral("1250.50"));
        // A journal that is not in the offered list is reopened as a custom code.
        QCOMPARE(entryFromLines({a}, {{"OD", "OD"}}).customJournal, QStringLiteral("BNQ"));
        // The hint gives the year's bounds as dd/MM/yyyy.
        QCOMPARE(entryDateHint(year2026()), QStringLiteral("Doit être dans l'exercice 2026 : 01/01/2026 → 31/12/2026"));
    }
};

// Unlike the other test files, this one creates a full application object.
QTEST_MAIN(TestJournalEntry)
#include "test_journal_entry.moc"
