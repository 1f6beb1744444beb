// The posting engine alone, without HTTP: a throw-away database with the real migrations, one
// company and one open year, and `books::post` called directly for N generated lines in write
// transactions of about 200 lines each. Prints the cost per line (wall and processor time) and
// the database pages written per line, per slice of the run, so that the growth of the indexes
// shows. Run it under `valgrind --tool=callgrind` for a load-independent breakdown.
//   build/bin/veltora-posting-engine-bench [--lines N] [--lines-per-transaction K] [--data DIR]
// (--data keeps the database in DIR, for looking at query plans afterwards)
#include "bench/book_generator.h"
#include "service/accounting/books.h"
#include "service/service_app.h"
#include "service/storage/database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <sqlite3.h>

using namespace veltora;

namespace {

domain::PieceDraft draft(const bench::GeneratedPiece &g, const QString &yearId, qint64 i)
{
    domain::PieceDraft d;
    d.fiscalYearId = yearId;
    d.date = g.date;
    d.journal = QString::fromStdString(g.journal);
    d.reference = QStringLiteral("B-%1").arg(i);
    for (const auto &[account, debit, credit] : g.lines) {
        domain::PostingLine l;
        l.account = QString::fromStdString(account);
        l.label = QStringLiteral("Pièce %1").arg(i);
        l.debit = debit;
        l.credit = credit;
        d.lines.append(l);
    }
    return d;
}

double processSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

int pagesWritten(service::Connection &db)
{
    int current = 0, high = 0;
    sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_WRITE, &current, &high, 0);
    return current;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qint64 wanted = 100'000;
    int perTransaction = 200;
    QString dataDir;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--lines")
            wanted = std::max<qint64>(100, args[i + 1].toLongLong());
        if (args[i] == "--lines-per-transaction")
            perTransaction = std::max(1, args[i + 1].toInt());
        if (args[i] == "--data")
            dataDir = args[i + 1];
    }
    QTemporaryDir dir;
    service::ServiceConfig config;
    config.dataDir = dataDir.isEmpty() ? dir.path() : dataDir;
    service::ServiceApp service(config);
    auto lease = service.database().acquireWriter();
    service::Connection &db = *lease;
    const QString companyId = service::orderedId();
    const QString yearId = service::orderedId();
    db.execute("INSERT INTO companies (id, name, country) VALUES (?, 'Bench SA', 'CM')", {companyId});
    db.execute("INSERT INTO fiscal_years (id, company_id, year, start_date, end_date) VALUES (?, ?, 2026, '2026-01-01', '2026-12-31')",
               {yearId, companyId});

    const bench::Chart chart;
    QRandomGenerator rng(7);
    std::printf("posting engine bench: %lld lines, about %d lines per transaction\n", (long long)wanted, perTransaction);
    std::printf("%12s %12s %14s %14s %14s\n", "lines", "to lines", "wall us/line", "cpu us/line", "pages/line");
    const qint64 slice = std::max<qint64>(wanted / 10, 1);
    qint64 posted = 0, pieces = 0, sliceStart = 0;
    QElapsedTimer total;
    total.start();
    const double cpuStart = processSeconds();
    const int pagesStart = pagesWritten(db);
    QElapsedTimer wall;
    wall.start();
    double cpu = processSeconds();
    int pages = pagesWritten(db);
    while (posted < wanted) {
        service::Transaction tx(db);
        int inTx = 0;
        while (inTx < perTransaction && posted < wanted) {
            service::books::PostingRequest request;
            request.piece = draft(bench::generatePiece(chart, rng, 2026), yearId, pieces++);
            const service::books::PostedPiece p = service::books::post(db, companyId, request);
            inTx += int(p.lines.size());
            posted += p.lines.size();
        }
        tx.commit();
        if (posted - sliceStart >= slice || posted >= wanted) {
            const double n = double(posted - sliceStart);
            const double nowCpu = processSeconds();
            const int nowPages = pagesWritten(db);
            std::printf("%12lld %12lld %14.1f %14.1f %14.2f\n", (long long)sliceStart, (long long)posted, wall.nsecsElapsed() / 1e3 / n,
                        (nowCpu - cpu) * 1e6 / n, (nowPages - pages) / n);
            sliceStart = posted;
            wall.restart();
            cpu = nowCpu;
            pages = nowPages;
        }
    }
    std::printf("whole run: %lld lines in %.2f s = %.0f lines/s; %.1f us processor time and %.2f pages written per line\n",
                (long long)posted, total.nsecsElapsed() / 1e9, posted / (total.nsecsElapsed() / 1e9),
                (processSeconds() - cpuStart) * 1e6 / double(posted), double(pagesWritten(db) - pagesStart) / double(posted));
    return 0;
}
