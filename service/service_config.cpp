/*
 * Turns the process arguments and environment into a CommandLine. Environment variables give the
 * defaults and command-line options override them. A bad value is reported in `error` instead of
 * thrown, and the argument loop stops at the first one. databasePath() places the database file
 * inside the data folder, and usage() gives the matching help text.
 */
#include "service/service_config.h"

#include <QDir>
#include <QHash>
#include <type_traits>

namespace veltora::service {

QString ServiceConfig::databasePath() const
{
    return QDir(dataDir).filePath(QStringLiteral("veltora.db"));
}

QString usage()
{
    return QStringLiteral(
        "usage: veltora-service [--data DIR] [--port N] [--auto-approve] [--signing-key-file FILE]\n"
        "                       [--max-json-bytes N] [--max-upload-bytes N]\n"
        "       veltora-service outbox [--data DIR]\n"
        "Environment defaults: VELTORA_DATA_DIR, VELTORA_PORT, VELTORA_AUTO_APPROVE, VELTORA_SIGNING_KEY_FILE.\n");
}

CommandLine parseCommandLine(const QStringList &args, const QStringList &env)
{
    CommandLine cl;
    // Only entries with a name before '=' count, so "=x" and entries without '=' are skipped. A
    // later duplicate name replaces an earlier one.
    QHash<QString, QString> vars;
    for (const QString &e : env) {
        const qsizetype eq = e.indexOf(QLatin1Char('='));
        if (eq > 0)
            vars.insert(e.left(eq), e.mid(eq + 1));
    }
    ServiceConfig &c = cl.config;
    c.dataDir = vars.value(QStringLiteral("VELTORA_DATA_DIR"));
    const QString autoApprove = vars.value(QStringLiteral("VELTORA_AUTO_APPROVE"));
    // Only exactly "1" or "true" turn it on; "TRUE" or "yes" leave it off.
    c.autoApprove = autoApprove == QLatin1String("1") || autoApprove == QLatin1String("true");
    c.signingKeyFile = vars.value(QStringLiteral("VELTORA_SIGNING_KEY_FILE"));

    // On a non-number or an out-of-range value, records the error and returns the minimum, so the
    // field still gets a legal value. For example, VELTORA_HTTP_THREADS=0 gives 1 thread and an
    // error.
    const auto number = [&cl](const QString &text, const QString &option, qint64 min, qint64 max) -> qint64 {
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        if (!ok || n < min || n > max) {
            cl.error = QStringLiteral("invalid value for %1: %2").arg(option, text);
            return min;
        }
        return n;
    };
    // Casts the checked number to the field's own type (int or size_t). The field keeps its
    // default when the variable is absent.
    const auto setting = [&](const char *name, auto &field, qint64 min, qint64 max) {
        const QString key = QLatin1String(name);
        if (vars.contains(key))
            field = std::remove_reference_t<decltype(field)>(number(vars.value(key), key, min, max));
    };
    setting("VELTORA_HTTP_THREADS", c.threads, 1, 256);
    setting("VELTORA_CHECKPOINT_PAGES", c.checkpointPages, 16, 1 << 22);
    setting("VELTORA_HEADER_TIMEOUT_MS", c.headerTimeoutMs, 100, 3'600'000);
    setting("VELTORA_BODY_GRACE_MS", c.bodyGraceMs, 100, 3'600'000);
    setting("VELTORA_BODY_MIN_RATE", c.bodyMinBytesPerSec, 1, 1 << 30);
    setting("VELTORA_MAX_HEADER_BYTES", c.maxHeaderBytes, 4096, 1 << 24);
    setting("VELTORA_MAX_HEADERS", c.maxHeaderCount, 8, 100'000);
    setting("VELTORA_MAX_CONNECTIONS", c.maxConnections, 16, 1'000'000);
    setting("VELTORA_LISTEN_BACKLOG", c.listenBacklog, 16, 65'535);
    setting("VELTORA_MAIL_PER_HOUR", c.mailsPerHour, 1, 1'000'000);
    if (vars.contains(QStringLiteral("VELTORA_PORT")))
        c.port = int(number(vars.value(QStringLiteral("VELTORA_PORT")), QStringLiteral("VELTORA_PORT"), 0, 65535));

    // "outbox" is recognised only as the first argument; anywhere else it is an unknown argument.
    int i = 0;
    if (!args.isEmpty() && args.first() == QLatin1String("outbox")) {
        cl.command = CommandLine::Command::Outbox;
        i = 1;
    }
    // An error already left by the environment stops the loop before its first pass, so no option
    // is read at all.
    for (; i < args.size() && cl.error.isEmpty(); ++i) {
        const QString &a = args.at(i);
        // Takes the following argument as the value and moves i past it. With no argument left, it
        // records an error and returns an empty string; the loop condition then ends the loop.
        const auto next = [&]() -> QString {
            if (i + 1 >= args.size()) {
                cl.error = QStringLiteral("%1 needs a value").arg(a);
                return {};
            }
            return args.at(++i);
        };
        // --help does not stop parsing, so a later bad argument still sets an error.
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            cl.command = CommandLine::Command::Help;
        else if (a == QLatin1String("--data"))
            c.dataDir = next();
        else if (a == QLatin1String("--port"))
            c.port = int(number(next(), a, 0, 65535));
        else if (a == QLatin1String("--auto-approve"))
            c.autoApprove = true;
        else if (a == QLatin1String("--signing-key-file"))
            c.signingKeyFile = next();
        else if (a == QLatin1String("--max-json-bytes"))
            c.maxJsonBytes = std::size_t(number(next(), a, 1024, qint64(1) << 32));
        else if (a == QLatin1String("--max-upload-bytes"))
            c.maxUploadBytes = std::size_t(number(next(), a, 1024, qint64(1) << 34));
        else
            cl.error = QStringLiteral("unknown argument: %1").arg(a);
    }
    // Help needs no data folder, but every other command does once both sources have been read.
    if (cl.error.isEmpty() && cl.command != CommandLine::Command::Help && c.dataDir.isEmpty())
        cl.error = QStringLiteral("no data folder: pass --data DIR or set VELTORA_DATA_DIR");
    return cl;
}

} // namespace veltora::service
