#include "service/auth/auth_cli.h"
#include "service/demo/demo_company.h"
#include "service/service_app.h"
#include "service/storage/database.h"
#include "service/storage/outbox.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <malloc.h>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>

using namespace veltora::service;

extern char **environ;

namespace {

QStringList environment()
{
    QStringList env;
    for (char **e = environ; e && *e; ++e)
        env.append(QString::fromLocal8Bit(*e));
    return env;
}

int printOutbox(const ServiceConfig &config)
{
    if (!QFileInfo::exists(config.databasePath())) {
        std::fprintf(stderr, "veltora-service: no database in %s\n", qPrintable(config.dataDir));
        return 1;
    }
    Connection c(config.databasePath(), true);
    for (const QJsonObject &message : outbox::list(c)) {
        const QByteArray line = QJsonDocument(message).toJson(QJsonDocument::Compact);
        std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}

int serve(const ServiceConfig &config)
{
    // Signals are taken by one thread with sigwait, so they are blocked before any other starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    // Database, journal and key files are for this user only.
    ::umask(077);

    std::unique_ptr<ServiceApp> app;
    try {
        app = std::make_unique<ServiceApp>(config);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "veltora-service: %s\n", e.what());
        return 1;
    }
    const int port = app->bind();
    if (port <= 0) {
        std::fprintf(stderr, "veltora-service: cannot listen on %s:%d\n", qPrintable(config.host), config.port);
        return 1;
    }
    std::printf("listening on http://%s:%d\n", qPrintable(config.host), port);
    std::fflush(stdout);

    std::atomic<bool> served{false};
    std::thread watcher([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        if (served)
            return;
        // stop() is ignored until the server loop runs.
        while (!served && !app->isRunning())
            std::this_thread::yield();
        app->stop();
    });
    const bool ok = app->serve();
    served = true;
    pthread_kill(watcher.native_handle(), SIGTERM);
    watcher.join();
    app->close();
    app.reset();
    return ok ? 0 : 1;
}

// approve, suspend, create-admin, set-mfa: on the data folder, with its schema brought up to date.
int accountCommand(const QStringList &args)
{
    const QStringList env = environment();
    const AuthCommand command = parseAuthCommand(args, env);
    if (!command.error.isEmpty()) {
        std::fprintf(stderr, "veltora-service: %s\n%s", qPrintable(command.error), qPrintable(authUsage()));
        return 2;
    }
    ::umask(077);
    ServiceConfig config;
    config.dataDir = command.dataDir;
    ServiceApp app(config);
    int code = 0;
    {
        auto c = app.database().acquire();
        code = runAuthCommand(command, *c, env, stdin, stdout, stderr);
    }
    app.close();
    return code;
}

} // namespace

int main(int argc, char *argv[])
{
    // Request threads take turns at the writer connection, so memory one thread allocates is often
    // freed by another; with an arena per thread it stays scattered and the resident size grows
    // (measured: +45 MB over 60 000 posted lines). Two arenas keep it down at no measured cost.
    mallopt(M_ARENA_MAX, 2);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    if (!args.isEmpty() && isAuthCommand(args.first())) {
        try {
            return accountCommand(args);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "veltora-service: %s\n", e.what());
            return 1;
        }
    }
    if (!args.isEmpty() && demo::isDemoCommand(args.first())) {
        ::umask(077);
        try {
            return demo::runDemoCommand(args, environment(), stdin, stdout, stderr);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "veltora-service: %s\n", e.what());
            return 1;
        }
    }
    const CommandLine cl = parseCommandLine(args, environment());
    if (cl.command == CommandLine::Command::Help) {
        std::printf("%s%s%s", qPrintable(usage()), qPrintable(authUsage()), qPrintable(demo::demoUsage()));
        return 0;
    }
    if (!cl.error.isEmpty()) {
        std::fprintf(stderr, "veltora-service: %s\n%s", qPrintable(cl.error), qPrintable(usage()));
        return 2;
    }
    try {
        if (cl.command == CommandLine::Command::Outbox)
            return printOutbox(cl.config);
        return serve(cl.config);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "veltora-service: %s\n", e.what());
        return 1;
    }
}
