// Requests per second and latency through the client against a local veltora-service:
// GET /health and an authenticated read (GET /auth/session), with 1 and 32 calls in flight.
//   build/bin/veltora-api-bench [requests-per-case]
#include "client/core/api_client.h"
#include "client/core/token_holder.h"
#include "tests/support/test_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <algorithm>
#include <cstdio>

using namespace veltora;

namespace {

// Results of one case: throughput is total divided by wall seconds, percentiles are in
// milliseconds, and failures count replies that are not ok.
struct Figures
{
    double perSecond = 0;
    double p50Ms = 0;
    double p99Ms = 0;
    int failures = 0;
};

// Keeps inFlight requests outstanding, since each reply starts a new one until total have started.
// The local event loop runs until the last reply arrives.
Figures run(core::ApiClient &client, const QString &path, int inFlight, int total)
{
    QList<qint64> latencies;
    latencies.reserve(total);
    int started = 0;
    int finished = 0;
    int failures = 0;
    QEventLoop loop;
    QElapsedTimer wall;
    // A std::function lets the reply callback call launch again; its by-reference captures need
    // run's frame, which lasts until loop.exec returns.
    std::function<void()> launch = [&] {
        // A timer per request lives on the heap, because it must outlive launch and is deleted in
        // its own callback.
        QElapsedTimer *timer = new QElapsedTimer;
        timer->start();
        ++started;
        client.get(path, nullptr, [&, timer](const core::ApiReply &reply) {
            latencies.append(timer->nsecsElapsed());
            delete timer;
            failures += reply.ok ? 0 : 1;
            if (++finished == total)
                loop.quit();
            else if (started < total)
                launch();
        });
    };
    wall.start();
    for (int i = 0; i < inFlight && started < total; ++i)
        launch();
    loop.exec();
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    std::sort(latencies.begin(), latencies.end());
    // Takes index floor(q·n), capped at n-1: for n = 3000 and q = 0.99 that is index 2970.
    const auto at = [&](double q) { return double(latencies.at(qMin(latencies.size() - 1, qsizetype(q * latencies.size())))) / 1e6; };
    return {total / seconds, at(0.50), at(0.99), failures};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int total = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3000;
    // Falls back to a service binary next to this program when the variable is unset or empty.
    if (qEnvironmentVariableIsEmpty("VELTORA_SERVICE_BIN"))
        qputenv("VELTORA_SERVICE_BIN", (QCoreApplication::applicationDirPath() + "/veltora-service").toLocal8Bit());

    testing::TestService service;
    if (!service.start()) {
        std::fprintf(stderr, "cannot start the service: %s\n", qPrintable(service.errorString()));
        return 1;
    }
    const testing::TestAccount account = service.createAccount();
    // Set before any request so the authenticated read carries the account's token, and cleared
    // again before exit.
    core::TokenHolder::instance().set(account.accessToken);
    core::ApiClient client(service.baseUrl());

    std::printf("%-16s %9s %10s %9s %9s %8s\n", "read", "in flight", "req/s", "p50 ms", "p99 ms", "failed");
    for (const QString path : {"/health", "/auth/session"}) {
        for (int inFlight : {1, 32}) {
            // Up to 200 requests that open connections and fill caches; their figures are thrown
            // away.
            run(client, path, inFlight, qMin(200, total));   // warm-up: connections, caches
            const Figures f = run(client, path, inFlight, total);
            std::printf("%-16s %9d %10.0f %9.2f %9.2f %8d\n", qPrintable(path), inFlight, f.perSecond, f.p50Ms,
                        f.p99Ms, f.failures);
        }
    }
    core::TokenHolder::instance().clear();
    // The exit code reports whether the service stopped with status 0.
    return service.stop() == 0 ? 0 : 1;
}
