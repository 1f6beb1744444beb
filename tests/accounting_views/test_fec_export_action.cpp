// "Exporter le FEC" in the journal against a throw-away service: offered to a FRANCE company
// only, it saves the service's file under the service's name; a refusal shows the service's text.
#include "client/accounting/views/fec_export_action.h"
#include "client/accounting/views/journal_page.h"
#include "client/core/api_client.h"
#include "client/core/local_settings.h"
#include "client/core/session.h"
#include "client/core/token_holder.h"
#include "client/frame/context/company_context.h"
#include "client/frame/context/fiscal_year_context.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/output/views/save_facility.h"
#include "tests/support/http_call.h"
#include "tests/support/test_service.h"

#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace veltora;
using namespace veltora::testing;

class TestFecExportAction : public QObject
{
    Q_OBJECT

private:
    // Each slot makes its own account, so the zone and SIREN set in one slot do not reach the
    // other.
    TestService m_service;
    QNetworkAccessManager m_network;
    QTemporaryDir m_dir;
    std::unique_ptr<core::LocalSettings> m_store;

    // Requests are sent with the given account's token, since each slot works with a different
    // account.
    HttpResult call(const TestAccount &a, const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        return jsonCall(m_network, method, m_service.baseUrl() + path, a.accessToken, body);
    }

    // The journal inside a company frame of its own (the holders the view looks for).
    struct Frame
    {
        QWidget window;
        // The frame owns its session; the contexts and the page are parented to the window and are
        // deleted with it.
        std::unique_ptr<core::Session> session;
        frame::FiscalYearContext *years = nullptr;
        frame::CompanyContext *company = nullptr;
        accounting::JournalPage *page = nullptr;
        accounting::FecExportAction *action = nullptr;
    };
    // The contexts are built first and awaited, the year is selected, and only then is the journal
    // page created on top of that selection.
    void open(Frame &f, const TestAccount &a)
    {
        f.session = std::make_unique<core::Session>();
        f.session->setToken(a.accessToken);
        f.years = new frame::FiscalYearContext(f.session.get(), m_store.get(), nullptr, &f.window);
        f.company = new frame::CompanyContext(f.session.get(), nullptr, &f.window);
        // The page is built only once both the years and the company have loaded.
        QTRY_VERIFY(!f.years->loading() && f.company->loaded());
        f.years->setSelectedYear(2025);
        f.page = new accounting::JournalPage(f.years, &f.window);
        f.window.resize(1300, 800);
        // The page has no layout in the window, so it is resized on its own as well.
        f.page->resize(1300, 800);
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QTRY_VERIFY(!f.page->isLoading());
        // The action is looked up among the page's children; the slot fails if the page did not
        // create one.
        f.action = f.page->findChild<accounting::FecExportAction *>();
        QVERIFY(f.action);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        m_store = std::make_unique<core::LocalSettings>(m_dir.filePath("settings.ini"));
        core::ApiClient::install(m_service.baseUrl());
    }

    void cleanupTestCase()
    {
        // Clears the shared token holder and removes the installed client once every slot has run.
        core::TokenHolder::instance().clear();
        core::ApiClient::uninstall();
    }

    void franceCompanySavesTheFile()
    {
        const TestAccount a = m_service.createAccount();
        // Only a FRANCE company is offered the export.
        QCOMPARE(call(a, "PUT", "/settings/company", {{"accountingZone", "FRANCE"}}).status, 200);
        const QString y = call(a, "POST", "/accounting/fiscal-years", {{"year", 2025}}).json["data"].toObject()["id"].toString();
        // One purchase piece of 250.4 on both sides, the line the saved file is later checked for.
        QCOMPARE(call(a, "POST", "/accounting/journal/batch",
                      {{"fiscalYearId", y}, {"date", "2025-04-02"}, {"journal", "ACH"},
                       {"lines", QJsonArray{QJsonObject{{"compte", "607"}, {"libelle", "Achat"}, {"debit", 250.4}, {"credit", 0}},
                                            QJsonObject{{"compte", "401"}, {"libelle", "Achat"}, {"debit", 0}, {"credit", 250.4}}}}})
                     .status,
                 201);
        Frame f;
        open(f, a);
        QTRY_VERIFY(f.action->button()->isVisible());
        QCOMPARE(f.action->button()->text(), QStringLiteral("Exporter le FEC"));

        // Without a SIREN the service refuses, and the page says why.
        QString offered;
        // Replaces the save dialog: it records the suggested name and returns a fixed path in the
        // temporary directory.
        output::SaveFacility::setChooser([&](QWidget *, const QString &suggested) {
            offered = suggested;
            return m_dir.filePath("saved.txt");
        });
        QTest::mouseClick(f.action->button(), Qt::LeftButton);
        QTRY_VERIFY(f.page->errorMessage()->isVisible());
        // The refusal comes back before any file is asked for, so the chooser was never called.
        QVERIFY(offered.isEmpty());

        QCOMPARE(call(a, "PUT", "/settings/company", {{"siren", "732829320"}}).status, 200);
        QTest::mouseClick(f.action->button(), Qt::LeftButton);
        QTRY_VERIFY(QFile::exists(m_dir.filePath("saved.txt")));
        // The suggested name is the SIREN, then "FEC", then the year's end date 20251231, then
        // ".txt".
        QVERIFY2(offered.endsWith("732829320FEC20251231.txt"), qPrintable(offered));
        QFile saved(m_dir.filePath("saved.txt"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The file holds tab-separated rows, with the header on the first row.
        const QList<QByteArray> rows = saved.readAll().split('\n');
        QVERIFY(rows[0].startsWith("JournalCode\tJournalLib\tEcritureNum"));
        // 250.4 is written with a decimal comma and two places, as 250,40, next to a zero credit
        // of 0,00.
        QVERIFY(rows[1].contains("\t250,40\t0,00\t"));
        // Restores the default chooser, so later saves use the real dialog again.
        output::SaveFacility::setChooser({});
    }

    void otherZonesAreNotOffered()
    {
        const TestAccount a = m_service.createAccount();
        QCOMPARE(call(a, "PUT", "/settings/company", {{"accountingZone", "OHADA"}}).status, 200);
        // Only a 2025 year has to exist, so that open can select it; the reply is not checked.
        call(a, "POST", "/accounting/fiscal-years", {{"year", 2025}});
        Frame f;
        open(f, a);
        // The company has loaded, so the button is hidden because of the zone and not because the
        // company is missing.
        QVERIFY(f.company->company().has_value());
        QVERIFY(!f.action->button()->isVisible());
    }
};

QTEST_MAIN(TestFecExportAction)
#include "test_fec_export_action.moc"
