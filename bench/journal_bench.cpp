// A year of 100 000 journal lines: the service's reply, then what the client does once it
// arrives (reading the JSON, grouping once, arranging for each filter, showing and scrolling
// the list), each step timed alone.
//   QT_QPA_PLATFORM=offscreen VELTORA_SERVICE_BIN=build/bin/veltora-service build/bin/veltora-journal-bench [lines]
#include "client/accounting/rules/journal_rows.h"
#include "client/accounting/views/journal_model.h"
#include "client/accounting/views/journal_page.h"
#include "client/core/api_client.h"
#include "client/core/local_settings.h"
#include "client/core/raw_reply.h"
#include "client/core/session.h"
#include "client/frame/context/fiscal_year_context.h"
#include "service/accounting/books.h"
#include "service/storage/database.h"
#include "tests/support/http_call.h"
#include "tests/support/test_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>

using namespace veltora;

namespace {
// A GET waited for as long as the service takes (the test helper gives up after 30 s, which a
// loaded machine can exceed on these replies).
testing::HttpResult getAll(QNetworkAccessManager &network, const QString &url, const QString &token)
{
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    QNetworkReply *reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(600'000, &loop, &QEventLoop::quit);
    loop.exec();
    testing::HttpResult r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = reply->readAll();
    reply->deleteLater();
    return r;
}

double ms(QElapsedTimer &t)
{
    const double v = t.nsecsElapsed() / 1e6;
    t.restart();
    return v;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int wanted = argc > 1 ? std::max(4, atoi(argv[1])) : 100'000;
    testing::TestService service;
    if (!service.start()) {
        std::fprintf(stderr, "service: %s\n", qPrintable(service.errorString()));
        return 1;
    }
    QNetworkAccessManager network;
    const testing::TestAccount a = service.createAccount();
    const QString yearId = testing::jsonCall(network, "POST", service.baseUrl() + "/accounting/fiscal-years", a.accessToken,
                                             QJsonObject{{"year", 2026}})
                               .json["data"].toObject()["id"].toString();

    // Pieces of 4 lines through the one engine, in one transaction.
    QElapsedTimer t;
    t.start();
    {
        service::Connection db(service.databasePath());
        service::Transaction tx(db);
        const QStringList journals{"VTE", "ACH", "BNQ", "CAI", "OD", "PAY"};
        for (int i = 0; i * 4 < wanted; ++i) {
            service::books::PostingRequest r;
            r.piece.fiscalYearId = yearId;
            r.piece.date = QDate(2026, 1, 1).addDays(i % 365);
            r.piece.journal = journals.at(i % journals.size());
            r.piece.reference = QStringLiteral("REF-%1").arg(i);
            const qint64 amount = 1000 + (i % 977) * 137;
            const qint64 tva = amount / 5;
            r.piece.lines = {{"411000000", "Client", {}, amount, 0},
                             {"701000000", "Vente", {}, 0, amount - tva - 100},
                             {"443100000", "TVA collectée", {}, 0, tva},
                             {"707100000", "Frais de port", {}, 0, 100}};
            service::books::post(db, a.companyId, r);
        }
        tx.commit();
    }
    std::printf("seeding %d lines through the engine: %.0f ms\n", wanted, ms(t));

    const testing::HttpResult reply = getAll(network, service.baseUrl() + "/accounting/journal?fiscalYearId=" + yearId, a.accessToken);
    const double serve = ms(t);
    std::printf("GET /accounting/journal: HTTP %d, %.1f MB, %.0f ms (service and transfer)\n", reply.status, reply.body.size() / 1e6, serve);

    // Before: the API client built a document of the whole reply on the interface thread, then a
    // worker copied the lines out of it.
    {
        const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
        const double parse = ms(t);
        const QJsonArray entries = doc.object()["data"].toObject()["entries"].toArray();
        auto old = std::make_shared<const accounting::PreparedJournal>(accounting::journalLinesFromJson(entries));
        std::printf("before — document on the interface thread: %.0f ms; lines copied out + sorted + grouped (worker): %.0f ms\n", parse,
                    ms(t));
    }
    t.restart();

    // Now: the API client only reads the envelope's own members in place; a worker reads the
    // bytes as a stream straight into the lines, then sorts and groups them.
    const core::ApiReply raw = core::envelope::interpretRaw(reply.status, {}, reply.body);
    const double parse = ms(t);
    std::printf("now — envelope read in place (interface thread, in the API client): %.1f ms, ok %d\n", parse, int(raw.ok));
    QList<accounting::JournalLine> lines = accounting::journalLinesFromReply(raw.body);
    const double stream = ms(t);
    auto prepared = std::make_shared<const accounting::PreparedJournal>(std::move(lines));
    const double group = ms(t);
    std::printf("lines: %lld\n", (long long)prepared->lines().size());
    std::printf("now — stream read into lines (worker): %.0f ms; sorted + grouped (worker): %.0f ms, %d groups\n", stream, group,
                prepared->groupCount());

    // Each filter change on the interface thread.
    double worst = 0;
    auto arrange = [&](const char *name, const accounting::JournalFilter &f) {
        QElapsedTimer one;
        one.start();
        const accounting::ArrangedJournal arranged = accounting::arrangeJournal(*prepared, f);
        const double v = one.nsecsElapsed() / 1e6;
        worst = std::max(worst, v);
        std::printf("  arrange %-22s %7lld rows  %6.2f ms\n", name, (long long)arranged.rows.size(), v);
        return arranged;
    };
    std::printf("filters (interface thread):\n");
    accounting::ArrangedJournal all = arrange("all", {});
    arrange("journal VTE", {"VTE", {}, {}});
    arrange("March", {{}, "2026-03-01", "2026-03-31"});
    arrange("journal BNQ + quarter", {"BNQ", "2026-04-01", "2026-06-30"});

    // Showing the list: the model is reset and the view paints the rows on screen only.
    accounting::JournalModel model;
    QTableView view;
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(30);
    view.resize(1200, 700);
    view.setModel(&model);
    view.show();
    QApplication::processEvents();
    t.restart();
    model.setJournal(prepared, std::move(all));
    view.repaint();
    const double firstPaint = ms(t);
    std::printf("model reset + first paint (interface thread): %.1f ms\n", firstPaint);
    QList<double> scrolls;
    QScrollBar *bar = view.verticalScrollBar();
    for (int i = 1; i <= 50; ++i) {
        QElapsedTimer one;
        one.start();
        bar->setValue(bar->maximum() * i / 50);
        view.viewport()->repaint();
        scrolls.append(one.nsecsElapsed() / 1e6);
    }
    std::sort(scrolls.begin(), scrolls.end());
    std::printf("scroll step + repaint, 50 steps: p50 %.2f ms, max %.2f ms\n", scrolls.at(25), scrolls.last());
    std::printf("worst filter: %.2f ms\n", worst);
    std::printf("interface thread from reply to a scrollable list: envelope %.1f ms + first paint %.0f ms (reading and grouping on a worker)\n",
                parse, firstPaint);
    std::printf("reply to a scrollable list: %.0f ms\n", parse + stream + group + firstPaint);

    // VELTORA_BENCH_SHOW=seconds: the journal view itself on that year, left open to be looked at.
    const int show = qEnvironmentVariableIntValue("VELTORA_BENCH_SHOW");
    if (show > 0) {
        QTemporaryDir dir;
        core::LocalSettings store(dir.filePath(QStringLiteral("settings.ini")));
        core::ApiClient::install(service.baseUrl());
        core::Session session;
        session.setToken(a.accessToken);
        frame::FiscalYearContext years(&session, &store);
        QElapsedTimer wait;
        wait.start();
        while (years.loading() && wait.elapsed() < 20'000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        years.setSelectedYear(2026);
        accounting::JournalPage page(&years);
        page.resize(1400, 860);
        page.show();
        QTimer::singleShot(show * 1000, &app, &QApplication::quit);
        app.exec();
    }
    return 0;
}
