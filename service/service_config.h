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
    int threads = 16;             // VELTORA_HTTP_THREADS: threads that read requests and run handlers
    int checkpointPages = 32000;  // VELTORA_CHECKPOINT_PAGES: WAL pages that start a background checkpoint (bound: twice as many)

    // Limits of the HTTP side: a slow or idle client costs a socket, never a thread.
    int headerTimeoutMs = 10'000;         // VELTORA_HEADER_TIMEOUT_MS: request line and headers, whole
    int bodyGraceMs = 10'000;             // VELTORA_BODY_GRACE_MS: a body may be slow this long…
    int bodyMinBytesPerSec = 4096;        // VELTORA_BODY_MIN_RATE: …then must keep this average rate
    std::size_t maxHeaderBytes = 64u << 10; // VELTORA_MAX_HEADER_BYTES: request line and headers
    int maxHeaderCount = 100;             // VELTORA_MAX_HEADERS
    int maxConnections = 4000;            // VELTORA_MAX_CONNECTIONS: open sockets at once
    int listenBacklog = 4096;
    int mailsPerHour = 200;               // VELTORA_MAIL_PER_HOUR: documents a company may mail out in an hour             // VELTORA_LISTEN_BACKLOG (capped by the kernel's somaxconn)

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
