// The journal view and its entry dialog against a throw-away service: a piece typed with the
// account picker and the keyboard, the three status lines, the service's cents refusal shown
// with every line kept, a piece corrected, documented and deleted, the provisional opening
// balances of the open previous year, and the closed year read-only.
#include "client/accounting/views/account_picker.h"
#include "client/accounting/views/journal_entry_dialog.h"
#include "client/accounting/views/journal_model.h"
#include "client/accounting/views/journal_page.h"
#include "client/core/api_client.h"
#include "client/core/local_settings.h"
#include "client/core/query_cache.h"
#include "client/core/session.h"
#include "client/core/token_holder.h"
#include "client/frame/context/fiscal_year_context.h"
#include "client/frame/kit/confirm_dialog.h"
#include "client/frame/kit/message_box.h"
#include "domain/calendar/clock.h"
#include "tests/support/http_call.h"
#include "tests/support/test_service.h"

#include <QComboBox>
#include <QFrame>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace veltora;
using namespace veltora::testing;
using accounting::JournalModel;

namespace {
// Unlike a substring check, the visible label must equal the text exactly.
bool shows(QWidget *in, const QString &text)
{
    for (const QLabel *l : in->findChildren<QLabel *>())
        if (l->isVisible() && l->text() == text)
            return true;
    return false;
}
QString cell(const JournalModel *m, int row, int column, int role = Qt::DisplayRole)
{
    return m->data(m->index(row, column), role).toString();
}
QJsonObject line(const QString &compte, double debit, double credit, const QString &libelle)
{
    return QJsonObject{{"compte", compte}, {"libelle", libelle}, {"debit", debit}, {"credit", credit}};
}
} // namespace

class TestJournalPage : public QObject
{
    Q_OBJECT

private:
    // The service, the account, the years and the context are shared by all slots, which run in
    // order and depend on the pieces the previous ones left.
    TestService m_service;
    QNetworkAccessManager m_network;
    TestAccount m_account;
    QTemporaryDir m_dir;
    std::unique_ptr<core::LocalSettings> m_store;
    // A fixed date of 10 March 2026, the date the new-entry dialog is expected to propose.
    std::unique_ptr<domain::FixedClock> m_clock;
    std::unique_ptr<core::Session> m_session;
    // Not parented to any widget; cleanupTestCase resets it before the token and the client are
    // removed.
    std::unique_ptr<frame::FiscalYearContext> m_years;
    QString m_y2025, m_y2026;

    HttpResult call(const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        return jsonCall(m_network, method, m_service.baseUrl() + path, m_account.accessToken, body);
    }
    // Reads the stored lines straight from the service, bypassing the client's cache.
    QJsonArray journal(const QString &yearId)
    {
        return call("GET", "/accounting/journal?fiscalYearId=" + yearId).json["data"].toObject()["entries"].toArray();
    }
    // Types into a line's picker and takes the first suggestion with Enter.
    static void pickAccount(accounting::JournalEntryDialog *dialog, int row, const QString &typed)
    {
        accounting::AccountPicker *picker = dialog->picker(row);
        QTRY_VERIFY(!picker->loading() && !picker->suggestions().isEmpty());
        picker->lineEdit()->setFocus();
        QTest::keyClicks(picker->lineEdit(), typed);
        QTRY_VERIFY(picker->popup()->isVisible());
        QVERIFY(picker->list()->count() > 0);
        QTest::keyClick(picker->lineEdit(), Qt::Key_Return);
        QVERIFY(!picker->popup()->isVisible());
    }
    // Returns null while the dialog is hidden, so a QTRY on it waits for the dialog to close.
    accounting::JournalEntryDialog *dialogOf(accounting::JournalPage &page)
    {
        auto *d = page.findChild<accounting::JournalEntryDialog *>();
        return d && d->isVisible() ? d : nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        m_account = m_service.createAccount();
        m_store = std::make_unique<core::LocalSettings>(m_dir.filePath("settings.ini"));
        m_clock = std::make_unique<domain::FixedClock>(QDate(2026, 3, 10));
        core::ApiClient::install(m_service.baseUrl());
        m_session = std::make_unique<core::Session>();
        m_session->setToken(m_account.accessToken);
        m_y2025 = call("POST", "/accounting/fiscal-years", {{"year", 2025}}).json["data"].toObject()["id"].toString();
        m_y2026 = call("POST", "/accounting/fiscal-years", {{"year", 2026}}).json["data"].toObject()["id"].toString();
        // The previous year, still open: its balance accounts show as provisional openings.
        QCOMPARE(call("POST", "/accounting/journal/batch",
                      {{"fiscalYearId", m_y2025}, {"date", "2025-06-01"}, {"journal", "VTE"},
                       {"lines", QJsonArray{line("411", 1192.5, 0, "Hôtel Akwa"), line("701", 0, 1000, "Ventes"), line("4431", 0, 192.5, "TVA")}}})
                     .status,
                 201);
        // The year context is made once for all slots, after the 2025 piece exists.
        m_years = std::make_unique<frame::FiscalYearContext>(m_session.get(), m_store.get());
        QTRY_VERIFY(!m_years->loading());
        // 2026 is the year every page opens on; 2025 stays open, which makes its balances
        // provisional openings.
        m_years->setSelectedYear(2026);
    }

    void cleanupTestCase()
    {
        // The context goes first, while the client it was built on is still installed.
        m_years.reset();
        core::TokenHolder::instance().clear();
        core::ApiClient::uninstall();
    }

    void typeASaveWithTheKeyboard()
    {
        accounting::JournalPage page(m_years.get());
        page.resize(1300, 800);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_VERIFY(!page.isLoading());
        // The 2026 journal starts empty, so the only row is the totals row.
        QCOMPARE(page.model()->rowCount(), 1); // "TOTAUX" alone
        QVERIFY(page.newEntryButton()->isVisible());

        // Provisional openings: classes 1–5 of 2025, never 701.
        QTRY_VERIFY(page.provisionalBlock()->isVisible());
        QVERIFY(page.provisionalBlock()->findChildren<QLabel *>().first()->text() == u"À-nouveaux provisoires — exercice 2025 non clôturé");
        QTableWidget *prov = page.provisionalTable();
        QStringList accounts;
        for (int r = 0; r < prov->rowCount(); ++r)
            accounts.append(prov->item(r, 1)->text());
        // 411 and 4431 appear in nine-digit form and 701 is left out; the third row has no account
        // because it is the total.
        QCOMPARE(accounts, (QStringList{"411000000", "443100000", ""}));
        QCOMPARE(prov->item(2, 2)->text(), QStringLiteral("TOTAL PROVISOIRE"));

        QTest::mouseClick(page.newEntryButton(), Qt::LeftButton);
        accounting::JournalEntryDialog *dialog = dialogOf(page);
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->draft().date, QDate(2026, 3, 10));
        // A new entry defaults to the VTE journal, and that code is what gets stored.
        QCOMPARE(dialog->draft().journal, QStringLiteral("VTE"));
        QCOMPARE(dialog->statusText(), QStringLiteral("○ Saisissez les montants (au moins 2 lignes, débit = crédit obligatoires)"));
        QVERIFY(!dialog->primaryButton()->isEnabled());
        // With only the two required lines, the first line cannot be removed.
        QVERIFY(!dialog->removeButton(0)->isVisible());

        // Line 1: the picker fills the account and, the label being blank, the label.
        pickAccount(dialog, 0, "6011");
        // The picker keeps the four-digit code; the service stores it as 601100000.
        QCOMPARE(dialog->picker(0)->value(), QStringLiteral("6011"));
        QVERIFY(!dialog->labelEdit(0)->text().isEmpty());
        // Tab moves from the picker to the label, and then to the debit.
        QTest::keyClick(dialog->picker(0)->lineEdit(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog->labelEdit(0));
        QTest::keyClicks(dialog->labelEdit(0), " mars");
        QTest::keyClick(dialog->labelEdit(0), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog->debitEdit(0));
        QTest::keyClicks(dialog->debitEdit(0), "100");
        pickAccount(dialog, 1, "401");
        dialog->labelEdit(1)->setText("Fournisseur");
        dialog->creditEdit(1)->setFocus();
        // 99.9995 is only 0.0005 short of 100 and counts as balanced; after the backspace, 99.999
        // leaves a gap of 0.001 and is reported.
        QTest::keyClicks(dialog->creditEdit(1), "99.9995");
        QCOMPARE(dialog->statusText(), QStringLiteral("✓ Écriture équilibrée — Débit = Crédit = 100,00"));
        QVERIFY(dialog->primaryButton()->isEnabled());
        QTest::keyClick(dialog->creditEdit(1), Qt::Key_Backspace);
        QCOMPARE(dialog->statusText(), QStringLiteral("⚠ Déséquilibre : débit 100,00 / crédit 99,999 — écart 0,001"));
        QVERIFY(!dialog->primaryButton()->isEnabled());

        // Enter in the last amount adds a line; "×" comes with the third line and removes it.
        QTest::keyClick(dialog->creditEdit(1), Qt::Key_Return);
        QCOMPARE(dialog->lineCount(), 3);
        QCOMPARE(QApplication::focusWidget(), dialog->picker(2)->lineEdit());
        QVERIFY(dialog->removeButton(2)->isVisible());
        QTest::mouseClick(dialog->removeButton(2), Qt::LeftButton);
        QCOMPARE(dialog->lineCount(), 2);

        dialog->creditEdit(1)->setText("100");
        // Ctrl+Return saves and closes the dialog.
        QTest::keyClick(dialog->creditEdit(1), Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(!dialogOf(page));
        // Two lines plus the totals row.
        QTRY_COMPARE(page.model()->rowCount(), 3);
        QCOMPARE(cell(page.model(), 2, JournalModel::Label), QStringLiteral("TOTAUX"));
        QVERIFY(shows(&page, "Exercice 2026 — 2 lignes"));

        const QJsonArray stored = journal(m_y2026);
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[0]["account"].toString(), QStringLiteral("601100000"));
        QCOMPARE(stored[0]["debit"].toDouble(), 100.0);
        QCOMPARE(stored[1]["credit"].toDouble(), 100.0);
        QCOMPARE(stored[0]["journalCode"].toString(), QStringLiteral("VTE"));
    }

    // 3 × 33.333 against 99.999 passes the typed rule but is 99.99 against 100.00 in cents.
    void serviceRefusalKeepsEverything()
    {
        accounting::JournalPage page(m_years.get());
        page.resize(1300, 800);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_VERIFY(!page.isLoading());
        accounting::JournalEntryDialog *dialog = page.openNewEntry(QStringLiteral("OD"));
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        dialog->addLine();
        dialog->addLine();
        for (int i = 0; i < 3; ++i) {
            dialog->picker(i)->setValue("601");
            dialog->labelEdit(i)->setText(QStringLiteral("Part %1").arg(i + 1));
            // Three lines of 33.333 total 99.999, equal to the credit as typed; in cents each
            // becomes 33.33, giving 99.99, while 99.999 rounds to 100.00.
            dialog->debitEdit(i)->setText("33.333");
        }
        dialog->picker(3)->setValue("401");
        dialog->labelEdit(3)->setText("Fournisseur");
        dialog->creditEdit(3)->setText("99.999");
        QVERIFY(dialog->primaryButton()->isEnabled());
        QTest::mouseClick(dialog->primaryButton(), Qt::LeftButton);
        auto *message = dialog->findChild<kit::InlineMessage *>();
        QTRY_VERIFY(message->hasMessage());
        // The service's message uses decimal points, unlike the dialog's own status text.
        QVERIFY2(message->text().contains("Écriture déséquilibrée : débit 99.99 ≠ crédit 100.00."), qPrintable(message->text()));
        QVERIFY(message->isVisible());
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->lineCount(), 4);
        QCOMPARE(dialog->debitEdit(2)->text(), QStringLiteral("33.333"));
        QCOMPARE(dialog->creditEdit(3)->text(), QStringLiteral("99.999"));
        QCOMPARE(dialog->primaryButton()->text(), QStringLiteral("Enregistrer l'écriture"));
        // Nothing was stored: only the two lines from the previous slot remain.
        QCOMPARE(journal(m_y2026).size(), 2);

        // The AN journal chosen with "Autre…" is refused before anything is sent.
        dialog->journalChoice()->setCurrentIndex(dialog->journalChoice()->findData(accounting::kOtherJournal));
        QVERIFY(dialog->customJournalEdit()->isVisible());
        // The custom journal code is upper-cased as it is typed.
        QTest::keyClicks(dialog->customJournalEdit(), "an");
        QCOMPARE(dialog->customJournalEdit()->text(), QStringLiteral("AN"));
        QVERIFY(dialog->journalBanner()->text().startsWith("Journal AN — Toutes les lignes"));
        // The amounts now total 100.000 on each side, so only the AN rule can refuse the piece.
        dialog->debitEdit(2)->setText("33.334");
        dialog->creditEdit(3)->setText("100");
        QTest::mouseClick(dialog->primaryButton(), Qt::LeftButton);
        QCOMPARE(message->text().contains("Le journal AN (À-nouveaux) est généré automatiquement à la clôture — saisie manuelle interdite."), true);
        dialog->reject();
    }

    void correctDocumentAndDelete()
    {
        accounting::JournalPage page(m_years.get());
        page.resize(1300, 800);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Waits for the two lines saved in the first slot, plus the totals row.
        QTRY_COMPARE(page.model()->rowCount(), 3);
        JournalModel *m = page.model();
        QCOMPARE(cell(m, 0, JournalModel::Edit), QStringLiteral("✎"));
        // Only the first row of a piece carries the edit marker.
        QCOMPARE(cell(m, 1, JournalModel::Edit), QString());
        const QString pieceId = journal(m_y2026).at(0)["pieceId"].toString();

        accounting::JournalEntryDialog *dialog = page.openEdit(0);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Modifier l'écriture"));
        QCOMPARE(dialog->primaryButton()->text(), QStringLiteral("Enregistrer les modifications"));
        // The stored 100.0 is shown as "100", and an empty credit stays blank.
        QCOMPARE(dialog->debitEdit(0)->text(), QStringLiteral("100"));
        QCOMPARE(dialog->creditEdit(0)->text(), QString());
        dialog->labelEdit(1)->setText("Fournisseur corrigé");
        dialog->creditEdit(1)->setText("100.00");
        QTest::mouseClick(dialog->primaryButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialogOf(page));
        QTRY_VERIFY(journal(m_y2026).at(1)["label"].toString() == u"Fournisseur corrigé");
        // The correction keeps the piece's id, so the piece is updated in place.
        QCOMPARE(journal(m_y2026).at(1)["pieceId"].toString(), pieceId);

        // A supporting document, uploaded then attached to every line of the piece.
        const QString pdf = m_dir.filePath("facture.pdf");
        {
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4\n1 0 obj <<>> endobj\ntrailer <<>>\n%%EOF\n");
        }
        QTRY_COMPARE(m->rowCount(), 3);
        // The attachment is checked on row 0 and on the piece's second stored line, since it goes
        // to every line of the piece.
        page.attachFile(0, pdf);
        QTRY_COMPARE(cell(m, 0, JournalModel::Document, Qt::ToolTipRole), QStringLiteral("Voir la pièce justificative : facture.pdf"));
        QCOMPARE(cell(m, 0, JournalModel::DocumentRemove), QStringLiteral("×"));
        QVERIFY(journal(m_y2026).at(1)["pieceUrl"].toString().startsWith("/api/attachments/"));

        page.askDelete(0);
        auto *confirm = page.findChild<kit::ConfirmDialog *>();
        QVERIFY(confirm);
        QVERIFY(QTest::qWaitForWindowExposed(confirm));
        // The confirmation counts the piece's lines, here 2.
        QCOMPARE(confirm->message(), QStringLiteral("Cette écriture comporte 2 lignes qui seront toutes supprimées.\nCette action est irréversible."));
        QTest::mouseClick(confirm->primaryButton(), Qt::LeftButton);
        QTRY_COMPARE(m->rowCount(), 1);
        // Deleting the piece removes both of its stored lines.
        QCOMPARE(journal(m_y2026).size(), 0);
    }

    void closedYearIsReadOnly()
    {
        // A small OD piece of 5, so the closed 2026 journal has something to show.
        QCOMPARE(call("POST", "/accounting/journal/batch",
                      {{"fiscalYearId", m_y2026}, {"date", "2026-02-01"}, {"journal", "OD"},
                       {"lines", QJsonArray{line("601", 5, 0, "a"), line("401", 0, 5, "b")}}})
                     .status,
                 201);
        // Years close in order.
        QCOMPARE(call("POST", "/accounting/fiscal-years/" + m_y2025 + "/close").status, 200);
        QCOMPARE(call("POST", "/accounting/fiscal-years/" + m_y2026 + "/close").status, 200);
        // Written behind the client's back: its cached journal is stale.
        core::ApiClient::current()->cache().invalidate(QJsonArray{"journal"});
        m_years->reload();
        accounting::JournalPage page(m_years.get());
        page.resize(1300, 800);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_VERIFY(page.closedBanner()->isVisible());
        QCOMPARE(page.closedBanner()->text(),
                 QStringLiteral("🔒 Exercice 2026 clôturé — consultation seule. Aucune écriture ne peut être saisie ou modifiée."));
        QVERIFY(!page.newEntryButton()->isVisible());
        QVERIFY(!page.addJournalButton()->isVisible());
        // The OD piece, the opening piece carried from 2025 (411, 4431, 131) and "TOTAUX".
        QTRY_COMPARE(page.model()->rowCount(), 6);
        QCOMPARE(cell(page.model(), 0, JournalModel::Edit), QString());
        QCOMPARE(cell(page.model(), 0, JournalModel::Delete), QString());
        QCOMPARE(cell(page.model(), 0, JournalModel::Document), QString());
        // In a closed year openNewEntry returns null.
        QVERIFY(!page.openNewEntry());

        // The journal filter: by canonical code, "TOTAUX" over what is kept.
        QComboBox *filter = page.journalFilter();
        QCOMPARE(filter->itemText(0), QStringLiteral("Tous les journaux"));
        // The VTE piece was deleted in the previous slot, so only the totals row remains, with "—"
        // as its debit.
        filter->setCurrentIndex(filter->findData("VTE"));
        QCOMPARE(page.model()->rowCount(), 1);
        QCOMPARE(cell(page.model(), 0, JournalModel::Label), QStringLiteral("TOTAUX"));
        QCOMPARE(cell(page.model(), 0, JournalModel::Debit), QStringLiteral("—"));
        filter->setCurrentIndex(filter->findData("OD"));
        // Filtering takes effect at once: the two OD lines plus the totals row.
        QCOMPARE(page.model()->rowCount(), 3);
    }
};

// The slots must run in declaration order, since each one builds on the journal the previous one
// left.
QTEST_MAIN(TestJournalPage)
#include "test_journal_page.moc"
