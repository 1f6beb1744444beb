// The general-ledger view on an account range holding 200 000 lines: a throw-away service, the
// lines posted through POST /accounting/journal/batch, then the page opened on the client
// accounts (411…). Prints the time from the reply's arrival to the first paint of the list, the
// longest stall of the interface thread meanwhile, scrolling and tab switches, and the client's
// resident memory (VmRSS, VmHWM).
//   QT_QPA_PLATFORM=offscreen VELTORA_SERVICE_BIN=build/bin/veltora-service build/bin/veltora-ledger-bench [lines]
#include "client/accounting/views/grand_livre_page.h"
#include "client/accounting/views/ledger_range_bar.h"
#include "client/core/api_client.h"
#if __has_include("client/core/raw_reply.h")
#include "client/core/raw_reply.h"
#endif
#include "client/core/session.h"
#include "tests/support/http_call.h"
#include "tests/support/test_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <memory>

using namespace veltora;

namespace {
// Collects the VmRSS and VmHWM lines of /proc/self/status, whitespace collapsed and joined with ",
// ", so the log can compare resident and peak memory at each stage; where that file cannot be
// read, the result is an empty string.
QString memory()
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    QStringList out;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS") || line.startsWith("VmHWM"))
            out << QString::fromLatin1(line.simplified());
    return out.join(QStringLiteral(", "));
}

// A GET waited for as long as the service takes (the test helper gives up after 30 s, which a
// loaded machine can exceed on these replies).
testing::HttpResult getAll(QNetworkAccessManager &network, const QString &url, const QString &token)
{
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    QNetworkReply *reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The ten-minute timer is only an upper bound; if it fires before the reply finishes, the
    // reply is read unfinished, so the status may be 0 and the body partial.
    QTimer::singleShot(600'000, &loop, &QEventLoop::quit);
    loop.exec();
    testing::HttpResult r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = reply->readAll();
    // deleteLater is called only after the body has been copied out, and the reply object goes
    // once control returns to an event loop.
    reply->deleteLater();
    return r;
}

// Paints of the list's viewport once the page has loaded.
class PaintWatch : public QObject
{
public:
    // Left empty until main sets it after the page exists; while empty, paints pass by unrecorded.
    std::function<void()> onPaint;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && onPaint)
            onPaint();
        // Returning false lets every paint reach the viewport, so watching does not change what is
        // drawn.
        return false;
    }
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // At least 100 lines, whatever the argument; a non-numeric argument gives 0 from atoi and so
    // 100.
    const int wanted = argc > 1 ? std::max(100, atoi(argv[1])) : 200'000;
    testing::TestService service;
    if (!service.start()) {
        std::fprintf(stderr, "service: %s\n", qPrintable(service.errorString()));
        return 1;
    }
    QNetworkAccessManager network;
    const testing::TestAccount a = service.createAccount();
    const QString yearId = testing::jsonCall(network, "POST", service.baseUrl() + "/accounting/fiscal-years", a.accessToken,
                                             QJsonObject{{"year", 2026}})
                               .json["data"]
                               .toObject()["id"]
                               .toString();

    // Pieces of 19 client lines (300 client accounts) and one sale, six requests in flight.
    constexpr int kPerPiece = 19;
    // Rounded-up division, e.g. 200 000 / 19 gives 10 527 pieces, which is 200 013 client lines, a
    // little over the request.
    const int pieces = (wanted + kPerPiece - 1) / kPerPiece;
    qint64 expectedDebit = 0;
    int next = 0, done = 0, failed = 0;
    QElapsedTimer t;
    t.start();
    QEventLoop posting;
    // Posts the next piece, if any is left; each finished reply calls it again, so the six first
    // calls keep six requests in flight until next reaches pieces.
    std::function<void()> send = [&] {
        if (next >= pieces)
            return;
        const int i = next++;
        QJsonArray lines;
        qint64 total = 0;
        for (int k = 0; k < kPerPiece; ++k) {
            // Cents from 1000 up to 9 000 999; e.g. i = 0, k = 1 gives 105 729. The account
            // spreads lines over 300 numbers, 411100000 to 411100299.
            const qint64 cents = 1000 + (qint64(i) * 7919 + k * 104729) % 9'000'000;
            total += cents;
            lines.append(QJsonObject{{"compte", QStringLiteral("411%1").arg(100000 + (i * kPerPiece + k) % 300)},
                                     {"libelle", QStringLiteral("Facture %1-%2").arg(i).arg(k)},
                                     {"debit", double(cents) / 100.0},
                                     {"credit", 0}});
        }
        // The sum of every client debit posted, later checked to the cent against what the page
        // shows.
        expectedDebit += total;
        // One credit line equal to the piece's debits balances it; amounts go out as decimal
        // units, cents divided by 100.
        lines.append(QJsonObject{{"compte", "701100"}, {"libelle", "Ventes"}, {"debit", 0}, {"credit", double(total) / 100.0}});
        QNetworkRequest request(QUrl(service.baseUrl() + "/accounting/journal/batch"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("Authorization", "Bearer " + a.accessToken.toLatin1());
        const QJsonObject body{{"fiscalYearId", yearId},
                               {"date", QDate(2026, 1, 1).addDays(i % 365).toString(Qt::ISODate)},
                               {"journal", "VTE"},
                               {"reference", QStringLiteral("FA-%1").arg(i)},
                               {"lines", lines}};
        QNetworkReply *reply = network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        // Every finished reply, refused or not, counts toward done, so a refusal never stalls the
        // loop; only a status other than 201 is counted as refused.
        QObject::connect(reply, &QNetworkReply::finished, &posting, [&, reply] {
            reply->deleteLater();
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 201)
                ++failed;
            if (++done == pieces)
                posting.quit();
            else
                send();
        });
    };
    // With fewer pieces than six, the extra calls return at once.
    for (int c = 0; c < 6; ++c)
        send();
    posting.exec();
    const double postMs = t.nsecsElapsed() / 1e6;
    std::printf("posted %d pieces, %d lines (%d on 411…) through POST /accounting/journal/batch: %.1f s, %.0f lines/s, %d refused\n",
                pieces, pieces * (kPerPiece + 1), pieces * kPerPiece, postMs / 1000, pieces * (kPerPiece + 1) / (postMs / 1000), failed);
    std::printf("before opening the view: %s\n", qPrintable(memory()));

    // Installed before the page is built and before current() is used below.
    core::ApiClient::install(service.baseUrl());
    core::Session session;
    session.setToken(a.accessToken);

    // From the ledger's reply to the first paint of a filled list; a 5 ms ticker measures how
    // long the interface thread goes without answering meanwhile.
    QElapsedTimer clock;
    clock.start();
    qint64 replyAt = -1, paintAt = -1, loadedAt = -1, lastTick = -1, worstStall = 0, stallBeforePaint = 0;
    qint64 replyBytes = 0;
    // Every reply of the client's network manager passes here; only the ledger's one sets replyAt,
    // and lastTick restarts there so stalls count from the reply. Without a Content-Length header,
    // replyBytes stays 0 and its size line is skipped.
    QObject::connect(core::ApiClient::current()->network(), &QNetworkAccessManager::finished, &app, [&](QNetworkReply *r) {
        if (r->url().path().endsWith(QLatin1String("/grand-livre-journal"))) {
            replyAt = clock.elapsed();
            replyBytes = r->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            lastTick = replyAt;
        }
    });
    QTimer ticker;
    ticker.setInterval(5);
    // Between the reply and the whole year being loaded, any gap between ticks beyond the 5 ms
    // interval is time the event loop was blocked; ticks at 100 ms and 340 ms make a 240 ms stall.
    QObject::connect(&ticker, &QTimer::timeout, &app, [&] {
        const qint64 now = clock.elapsed();
        if (replyAt >= 0 && loadedAt < 0)
            worstStall = std::max(worstStall, now - lastTick);
        lastTick = now;
    });
    ticker.start();

    accounting::GrandLivrePage page(QStringLiteral("411"));
    page.resize(1440, 900);
    PaintWatch watch;
    // A large year is shown as it is read: the first paint of a list with rows counts, whole or not.
    watch.onPaint = [&] {
        // Only the first paint after the reply counts, and only with at least one row and the
        // table visible.
        if (paintAt < 0 && replyAt >= 0 && page.table()->model()->rowCount() > 0 && page.table()->isVisible()) {
            paintAt = clock.elapsed();
            // The gap up to this paint is included, since the paint may end a stall no tick has
            // closed yet.
            stallBeforePaint = std::max(worstStall, paintAt - lastTick);
        }
    };
    page.table()->viewport()->installEventFilter(&watch);
    page.show();
    QElapsedTimer wait;
    wait.start();
    // Waits up to ten minutes, each pass handling events for at most 50 ms.
    while (paintAt < 0 && wait.elapsed() < 600'000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (paintAt < 0) {
        std::fprintf(stderr, "the list was never painted\n");
        return 1;
    }
    const qint64 firstRows = page.table()->model()->rowCount();
    // Then the rest of the year, the interface still measured.
    while (loadedAt < 0 && wait.elapsed() < 600'000) {
        // Polled between event batches; the last gap before loading completes is added to the
        // worst stall.
        if (page.loaded()) {
            loadedAt = clock.elapsed();
            worstStall = std::max(worstStall, loadedAt - lastTick);
            break;
        }
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    // Sums the lines and debits of every account the page shows; the 701100 sales lines are
    // outside the 411 range, so the total should equal expectedDebit.
    qint64 shown = 0, shownDebit = 0;
    for (const accounting::LedgerAccount &acc : page.displayed()) {
        shown += acc.lines.size();
        shownDebit += acc.totalDebit();
    }
    if (replyBytes > 0)
        std::printf("ledger reply: %.1f MB\n", replyBytes / 1e6);
    std::printf("accounts shown: %lld, lines shown: %lld, table rows: %d\n", (long long)page.displayed().size(), (long long)shown,
                page.table()->model()->rowCount());
    std::printf("debit of the shown lines: %lld cents, posted: %lld cents — %s\n", (long long)shownDebit, (long long)expectedDebit,
                shownDebit == expectedDebit ? "exact" : "DIFFERENT");
    // The row count printed is the one at first paint, which may be part of the year.
    std::printf("reply to first paint: %lld ms, %lld rows then (longest interface stall meanwhile: %lld ms)\n", (long long)(paintAt - replyAt),
                (long long)firstRows, (long long)stallBeforePaint);
    std::printf("reply to the whole year shown: %lld ms (longest interface stall from the reply: %lld ms)\n", (long long)(loadedAt - replyAt),
                (long long)worstStall);
    std::printf("after first paint: %s\n", qPrintable(memory()));

    // Scrolling: page steps through the whole list, each repainted.
    QList<double> steps;
    QScrollBar *bar = page.table()->verticalScrollBar();
    for (int i = 1; i <= 60; ++i) {
        QElapsedTimer one;
        one.start();
        // The product is taken in 64 bits, since a tall list's scroll maximum times up to 60 could
        // exceed an int.
        bar->setValue(int(qint64(bar->maximum()) * i / 60));
        page.table()->viewport()->repaint();
        steps.append(one.nsecsElapsed() / 1e6);
    }
    std::sort(steps.begin(), steps.end());
    // With 60 sorted steps, index 30 is the upper of the two middle values, printed as p50.
    std::printf("scroll step + repaint, 60 steps: p50 %.2f ms, max %.2f ms\n", steps.at(30), steps.last());

    // Two tab switches, each rebuilding the list.
    for (int tab : {1, 0}) {
        QElapsedTimer one;
        one.start();
        // Switches to the second tab and back; each switch is timed through a forced repaint of
        // the viewport.
        page.tabs()->setCurrentIndex(tab);
        page.table()->viewport()->repaint();
        std::printf("tab \"%s\": %.1f ms, %d rows\n", qPrintable(page.tabs()->tabText(tab)), one.nsecsElapsed() / 1e6,
                    page.table()->model()->rowCount());
    }
    std::printf("at the end: %s\n", qPrintable(memory()));
    // Flushed before the comparison below, so the results so far are written out even if it takes
    // long.
    std::fflush(stdout);

#if __has_include("client/core/raw_reply.h")
    // Each step alone on the same reply: the document path the view used before, then the stream.
    {
        // The same ledger fetched directly, outside the page, so each step below is timed alone on
        // identical bytes.
        const testing::HttpResult r = getAll(network, service.baseUrl() + "/accounting/grand-livre-journal?fiscalYearId=" + yearId, a.accessToken);
        domain::FiscalYear y;
        y.id = yearId;
        y.year = 2026;
        // Divided by at least 1, so a run showing no lines does not divide by zero.
        std::printf("ledger reply: %.1f MB (%.0f bytes a line)\n", r.body.size() / 1e6, double(r.body.size()) / std::max<qint64>(1, shown));
        QElapsedTimer one;
        one.start();
        const QJsonDocument doc = QJsonDocument::fromJson(r.body);
        const double parse = one.nsecsElapsed() / 1e6;
        one.restart();
        // The document path: the parsed data object handed to mergeLedger.
        const QList<accounting::LedgerAccount> before = accounting::mergeLedger({accounting::YearReply{y, doc.object()["data"].toObject()}});
        std::printf("before — document (interface thread): %.0f ms; accounts read out of it: %.0f ms\n", parse, one.nsecsElapsed() / 1e6);
        one.restart();
        // Only the envelope is read here, with the status and an empty second argument.
        const core::ApiReply raw = core::envelope::interpretRaw(r.status, {}, r.body);
        std::printf("now — envelope read in place (interface thread): %.1f ms\n", one.nsecsElapsed() / 1e6);
        one.restart();
        // The stream path: an empty object and the raw body instead, so mergeLedger reads the
        // bytes itself.
        const QList<accounting::LedgerAccount> now = accounting::mergeLedger({accounting::YearReply{y, {}, raw.body}});
        std::printf("now — stream read into accounts, sorted, balances run (worker): %.0f ms, %lld accounts\n", one.nsecsElapsed() / 1e6,
                    (long long)now.size());
    }
#endif
    std::fflush(stdout);

    // VELTORA_BENCH_SHOW=seconds: the page is left open to be looked at.
    if (const int show = qEnvironmentVariableIntValue("VELTORA_BENCH_SHOW"); show > 0) {
        // Keeps the page on screen for the given number of seconds, then quits the event loop.
        QTimer::singleShot(show * 1000, &app, &QApplication::quit);
        app.exec();
    }
    return 0;
}
