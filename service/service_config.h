#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>

namespace veltora::service {

// Everything the service is started with: command-line options over environment defaults.
struct ServiceConfig
{
    QString dataDir;              // --data, VELTORA_DATA_DIR
    int port = 0;                 // --port, VELTORA_PORT; 0 picks a free port
    QString host = QStringLiteral("127.0.0.1"); // loopback only
    bool autoApprove = false;     // --auto-approve, VELTORA_AUTO_APPROVE=1: new accounts need no operator approval
    QString signingKeyFile;       // --signing-key-file, VELTORA_SIGNING_KEY_FILE (default: <data>/signing.key)
    std::size_t maxJsonBytes = 2u << 20;    // --max-json-bytes
    std::size_t maxUploadBytes = 25u << 20; // --max-upload-bytes
    qint64 accessTtlSecs = 15 * 60;
    qint64 refreshTtlSecs = 30 * 24 * 3600;
    int threads = 16;

    QString databasePath() const;
};

struct CommandLine
{
    enum class Command { Serve, Outbox, Help };
    Command command = Command::Serve;
    ServiceConfig config;
    QString error;   // set when the arguments are unusable
};

// `args` without the program name. `env` gives the defaults (VELTORA_DATA_DIR, VELTORA_PORT…).
CommandLine parseCommandLine(const QStringList &args, const QStringList &env);
QString usage();

} // namespace veltora::service
