// Big books: a throw-away service with one company and one year of N journal lines (1 000 000 by
// default) posted through POST /accounting/journal/batch by 1, then by 8 concurrent clients with
// one piece per request, then by 8 clients sending K pieces per request (the multi-piece body,
// reported apart); the request bodies are written before each timed phase, and the clients' own
// processor time is printed beside the service's. Then the year's reads (one account's ledger
// included) timed over several runs with the service's peak resident memory, side by side with an
// independent engine (`ledger -f FILE bal`) on the same book exported as plain text.
//   VELTORA_SERVICE_BIN=build/bin/veltora-service build/bin/veltora-books-bench [--lines N] [--runs R]
//       [--pieces-per-request K]   (default 50; 0 leaves the multi-piece phase out)
//       [--ledger-view-lines L]    (default 200 000; the client's ledger view, through veltora-ledger-bench
//                                   beside this program, offscreen; 0 leaves it out)
#include "bench/book_generator.h"
#include "service/auth/session.h"
#include "service/storage/database.h"
#include "tests/support/test_service.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace veltora;

namespace {

// A minimal blocking HTTP/1.1 client on one kept-alive socket: the benchmark's clients must not
// share a pool or wait on an event loop, so that 8 of them really post side by side.
class Http
{
public:
    Http(int port, std::string token)
        : m_port(port)
        , m_token(std::move(token))
    {
    }
    ~Http() { closeSocket(); }

    // Returns the status; `body` receives the reply body (chunked transfer decoded).
    int call(const char *method, const std::string &path, const std::string &json, std::string *body)
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (m_fd < 0 && !connectSocket())
                return -1;
            std::string req = std::string(method) + " /api" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + m_token
                + "\r\n";
            if (!json.empty())
                req += "Content-Type: application/json\r\nContent-Length: " + std::to_string(json.size()) + "\r\n";
            req += "\r\n";
            req += json;
            if (!sendAll(req)) {
                closeSocket();
                continue;
            }
            const int status = readReply(body);
            if (status > 0)
                return status;
            closeSocket();
        }
        return -1;
    }

private:
    bool connectSocket()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(m_port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            closeSocket();
            return false;
        }
        const int on = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        m_buffer.clear();
        return true;
    }
    void closeSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    bool sendAll(const std::string &data)
    {
        std::size_t sent = 0;
        while (sent < data.size()) {
            const ssize_t n = ::send(m_fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += std::size_t(n);
        }
        return true;
    }
    bool fill()
    {
        char chunk[1 << 16];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        m_buffer.append(chunk, std::size_t(n));
        return true;
    }
    bool readLine(std::string *line)
    {
        std::size_t end;
        while ((end = m_buffer.find("\r\n", m_pos)) == std::string::npos)
            if (!fill())
                return false;
        *line = m_buffer.substr(m_pos, end - m_pos);
        m_pos = end + 2;
        return true;
    }
    bool readBytes(std::size_t n, std::string *out)
    {
        while (m_buffer.size() - m_pos < n)
            if (!fill())
                return false;
        if (out)
            out->append(m_buffer, m_pos, n);
        m_pos += n;
        compact();
        return true;
    }
    void compact()
    {
        if (m_pos > (1u << 20)) {
            m_buffer.erase(0, m_pos);
            m_pos = 0;
        }
    }
    int readReply(std::string *body)
    {
        std::string line;
        if (!readLine(&line) || line.size() < 12)
            return -1;
        const int status = std::atoi(line.c_str() + 9);
        std::size_t length = 0;
        bool chunked = false;
        while (readLine(&line) && !line.empty()) {
            std::string lower = line;
            std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
            if (lower.rfind("content-length:", 0) == 0)
                length = std::stoul(lower.substr(15));
            if (lower.rfind("transfer-encoding:", 0) == 0 && lower.find("chunked") != std::string::npos)
                chunked = true;
        }
        if (body)
            body->clear();
        if (!chunked)
            return readBytes(length, body) ? status : -1;
        for (;;) {
            if (!readLine(&line))
                return -1;
            const std::size_t size = std::stoul(line, nullptr, 16);
            if (size == 0) {
                readLine(&line);
                break;
            }
            if (!readBytes(size, body) || !readLine(&line))
                return -1;
        }
        compact();
        return status;
    }

    int m_port;
    std::string m_token;
    int m_fd = -1;
    std::string m_buffer;
    std::size_t m_pos = 0;
};

std::string amount(qint64 cents)
{
    return std::to_string(cents / 100) + "." + (cents % 100 < 10 ? "0" : "") + std::to_string(cents % 100);
}

struct Piece
{
    std::string json;
    int lines = 0;
};

// A generated piece as the API reads it.
Piece makePiece(const bench::Chart &c, QRandomGenerator &rng, const std::string &yearId, int year, int i)
{
    const bench::GeneratedPiece g = bench::generatePiece(c, rng, year);
    Piece p;
    p.lines = int(g.lines.size());
    p.json = "{\"fiscalYearId\":\"" + yearId + "\",\"date\":\"" + g.date.toString(Qt::ISODate).toStdString() + "\",\"journal\":\""
        + g.journal + "\",\"reference\":\"B-" + std::to_string(i) + "\",\"lines\":[";
    for (std::size_t k = 0; k < g.lines.size(); ++k) {
        const auto &[account, debit, credit] = g.lines[k];
        p.json += (k ? ",{" : "{") + std::string("\"compte\":\"") + account + "\",\"libelle\":\"Pièce " + std::to_string(i)
            + "\",\"debit\":\"" + amount(debit) + "\",\"credit\":\"" + amount(credit) + "\"}";
    }
    p.json += "]}";
    return p;
}

qint64 statusKb(qint64 pid, const char *field)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(strlen(field))).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Processor time (user + system) the process has used so far, in seconds: unlike wall time it
// hardly depends on what else the machine runs.
double cpuSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // Fields after the command name (which may hold spaces): state is field 3, utime 14, stime 15.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// Bytes the process has sent to storage so far (database, write-ahead log and checkpoints alike).
qint64 storageWriteBytes(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/io").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("write_bytes:"))
            return line.mid(12).trimmed().toLongLong();
    return -1;
}

// Resets the peak so the next read of VmHWM is the peak of what follows.
void resetPeak(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Processor time of this process (the benchmark's own clients) so far, in seconds.
double ownCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double seconds(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e9;
}

struct Timed
{
    double best = 0;
    double median = 0;
    qint64 bytes = 0;
    qint64 peakKb = 0;
    int status = 0;
};

// The client's general-ledger view is measured by its own program (it needs the widgets); its
// figures are read back here to complete the table.
std::string ledgerViewRow(qint64 lines)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/veltora-ledger-bench");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, {QString::number(lines)});
    if (!p.waitForFinished(30 * 60 * 1000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        return QStringLiteral("| client ledger view, %1 lines | first paint <= 1 s after the reply, <= 250 MB, scrolling never blocks |"
                              " not measured (%2 did not finish) | - |\n")
            .arg(lines)
            .arg(program)
            .toStdString();
    }
    const QString out = QString::fromUtf8(p.readAll());
    auto number = [&](const char *pattern) {
        const QRegularExpressionMatch m = QRegularExpression(QString::fromLatin1(pattern)).match(out);
        return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
    };
    const double paintMs = number("reply to first paint: (\\d+) ms");
    const double stallMs = number("longest interface stall meanwhile: (\\d+) ms");
    const double peakKb = number("after first paint: VmHWM: (\\d+) kB");
    const double endKb = number("at the end: VmHWM: (\\d+) kB");
    const double scrollMax = number("scroll step \\+ repaint, 60 steps: p50 [0-9.]+ ms, max ([0-9.]+) ms");
    const double peakMb = std::max(peakKb, endKb) / 1024.0;
    // A scroll step is one repaint of the visible rows: "never blocks" read as every step under 50 ms.
    const bool ok = paintMs >= 0 && paintMs <= 1000 && peakMb > 0 && peakMb <= 250 && scrollMax >= 0 && scrollMax < 50;
    char row[512];
    std::snprintf(row, sizeof row,
                  "| client ledger view, %lld lines | first paint <= 1 s after the reply, <= 250 MB, scrolling never blocks |"
                  " first paint %.0f ms after the reply (longest stall %.0f ms), peak %.0f MB, slowest scroll step %.1f ms | %s |\n",
                  (long long)lines, paintMs, stallMs, peakMb, scrollMax, ok ? "met" : "NOT met");
    return row;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is known
    qint64 wanted = 1'000'000;
    int runs = 3;
    int perRequest = 50;
    qint64 viewLines = 200'000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--lines")
            wanted = std::max<qint64>(100, args[i + 1].toLongLong());
        if (args[i] == "--runs")
            runs = std::max(1, args[i + 1].toInt());
        if (args[i] == "--pieces-per-request")
            perRequest = std::max(0, args[i + 1].toInt());
        if (args[i] == "--ledger-view-lines")
            viewLines = std::max<qint64>(0, args[i + 1].toLongLong());
    }
    testing::TestService service;
    if (!service.start()) {
        std::fprintf(stderr, "service: %s\n", qPrintable(service.errorString()));
        return 1;
    }
    const qint64 pid = service.processId();
    const testing::TestAccount account = service.createAccount();
    std::string token;
    {
        // A token that outlives the whole run.
        service::Connection db(service.databasePath());
        const auto claims = service::sessionClaims(db, account.userId, QDateTime::currentSecsSinceEpoch(), 24 * 3600);
        token = service.mintToken(*claims).toStdString();
    }
    Http admin(service.port(), token);
    std::string body;
    admin.call("POST", "/accounting/fiscal-years", "{\"year\":2026}", &body);
    const std::string yearId = QJsonDocument::fromJson(QByteArray::fromStdString(body))["data"]["id"].toString().toStdString();
    if (yearId.empty()) {
        std::fprintf(stderr, "no fiscal year: %s\n", body.c_str());
        return 1;
    }
    std::printf("books bench: %lld lines, %d runs per read, machine load %.2f at start\n", (long long)wanted, runs,
                [] { double l[1]; return getloadavg(l, 1) == 1 ? l[0] : -1.0; }());

    // Posting: a tenth of the lines by one client, then 8 clients side by side, one piece per
    // request; the rest by 8 clients sending `perRequest` pieces per request.
    const bench::Chart chart;
    // What one line cost the service in each phase, to say why a rate falls short.
    struct PhaseCost
    {
        double cpuUs = 0;
        double storageKb = -1;
    };
    std::vector<PhaseCost> costs;
    auto post = [&](int clients, qint64 lines, quint32 seed, qint64 firstPiece, int piecesPerRequest) {
        // The bodies are written before the clock starts, so that the clients spend their time
        // sending and waiting, not on the processors the service needs.
        struct Request
        {
            std::string json;
            int lines = 0;
        };
        std::vector<Request> requests;
        qint64 pieces = firstPiece;
        {
            QRandomGenerator rng(seed);
            qint64 planned = 0;
            while (planned < lines) {
                Request r;
                if (piecesPerRequest <= 1) {
                    Piece p = makePiece(chart, rng, yearId, 2026, int(pieces++));
                    r.json = std::move(p.json);
                    r.lines = p.lines;
                } else {
                    r.json = "{\"fiscalYearId\":\"" + yearId + "\",\"pieces\":[";
                    for (int j = 0; j < piecesPerRequest; ++j) {
                        const Piece p = makePiece(chart, rng, yearId, 2026, int(pieces++));
                        r.json += (j ? "," : "") + p.json;
                        r.lines += p.lines;
                    }
                    r.json += "]}";
                }
                planned += r.lines;
                requests.push_back(std::move(r));
            }
        }
        std::atomic<qint64> posted{0};
        std::atomic<std::size_t> nextRequest{0};
        std::atomic<int> failures{0};
        const double cpuBefore = cpuSeconds(pid);
        const qint64 writtenBefore = storageWriteBytes(pid);
        const double ownBefore = ownCpuSeconds();
        QElapsedTimer t;
        t.start();
        std::vector<std::thread> threads;
        for (int k = 0; k < clients; ++k)
            threads.emplace_back([&] {
                Http http(service.port(), token);
                std::string reply;
                for (std::size_t i = nextRequest++; i < requests.size(); i = nextRequest++) {
                    int status = 0;
                    // A refused request is sent again (a few times), so every line is posted.
                    for (int attempt = 0; attempt < 3 && (status = http.call("POST", "/accounting/journal/batch", requests[i].json, &reply)) != 201;
                         ++attempt) {
                        if (++failures <= 3)
                            std::fprintf(stderr, "post: %d %s\n", status, reply.substr(0, 200).c_str());
                    }
                    if (status == 201)
                        posted += requests[i].lines;
                    if (failures > 100)
                        return;
                }
            });
        for (std::thread &th : threads)
            th.join();
        const double s = seconds(t);
        const double cpu = cpuSeconds(pid) - cpuBefore;
        const double own = ownCpuSeconds() - ownBefore;
        const qint64 writtenAfter = storageWriteBytes(pid);
        PhaseCost cost;
        cost.cpuUs = posted > 0 ? cpu * 1e6 / double(posted) : 0.0;
        if (writtenBefore >= 0 && writtenAfter >= 0 && posted > 0)
            cost.storageKb = double(writtenAfter - writtenBefore) / 1024.0 / double(posted);
        costs.push_back(cost);
        std::printf("posting, %d client(s), %d piece(s) per request: %lld lines in %.1f s = %.0f lines/s%s; service processor time"
                    " %.2f s = %.1f us per line; clients' %.1f us per line; machine load %.2f\n",
                    clients, std::max(1, piecesPerRequest), (long long)posted.load(), s, posted / s, failures ? " (with failures)" : "", cpu,
                    posted > 0 ? cpu * 1e6 / double(posted) : 0.0, posted > 0 ? own * 1e6 / double(posted) : 0.0,
                    [] { double l[1]; return getloadavg(l, 1) == 1 ? l[0] : -1.0; }());
        return std::pair<double, qint64>(posted / s, pieces);
    };
    const qint64 singleLines = perRequest > 1 ? wanted / 2 : wanted;
    const auto [oneRate, afterOne] = post(1, singleLines / 5, 1, 0, 1);
    const auto [eightRate, afterEight] = post(8, singleLines - singleLines / 5, 100, afterOne, 1);
    double multiRate = 0;
    if (perRequest > 1)
        multiRate = post(8, wanted - singleLines, 200, afterEight, perRequest).first;
    std::printf("service resident memory after posting: %lld MB (peak %lld MB)\n", statusKb(pid, "VmRSS:") / 1024,
                statusKb(pid, "VmHWM:") / 1024);

    // Reads: each over several runs, the service's peak resident memory while answering.
    auto timeRead = [&](const char *name, const std::string &path) {
        Timed out;
        std::vector<double> times;
        Http http(service.port(), token);
        for (int r = 0; r < runs; ++r) {
            resetPeak(pid);
            QElapsedTimer t;
            t.start();
            out.status = http.call("GET", path, {}, &body);
            times.push_back(seconds(t));
            out.bytes = qint64(body.size());
            out.peakKb = std::max(out.peakKb, statusKb(pid, "VmHWM:"));
        }
        std::sort(times.begin(), times.end());
        out.best = times.front();
        out.median = times[times.size() / 2];
        std::printf("GET %-34s HTTP %d  %8.1f MB  best %7.3f s  median %7.3f s  service peak %4lld MB\n", name, out.status,
                    out.bytes / 1e6, out.best, out.median, out.peakKb / 1024);
        return out;
    };
    const std::string q = "?fiscalYearId=" + yearId;
    const Timed balance = timeRead("/accounting/balance-journal", "/accounting/balance-journal" + q);
    const Timed ledgerRead = timeRead("/accounting/grand-livre-journal", "/accounting/grand-livre-journal" + q);
    const Timed journal = timeRead("/accounting/journal", "/accounting/journal" + q);
    const Timed statements = timeRead("/accounting/financial-statements", "/accounting/financial-statements" + q);
    // One account's lines: a customer's (a few hundred lines) and the VAT account (a line in six).
    timeRead("/accounting/lettrage-compte 411007", "/accounting/lettrage-compte" + q + "&compte=411007");
    timeRead("/accounting/lettrage-compte 443100", "/accounting/lettrage-compte" + q + "&compte=443100");
    const Timed exported = timeRead("/accounting/export/ledger", "/accounting/export/ledger" + q);

    // The independent engine on the same book.
    double ledgerBal = 0;
    const QString ledger = QStandardPaths::findExecutable("ledger");
    if (!ledger.isEmpty()) {
        QTemporaryDir dir;
        const QString file = dir.filePath("year.ledger");
        Http http(service.port(), token);
        http.call("GET", "/accounting/export/ledger" + q, {}, &body);
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(body.data(), qint64(body.size()));
        f.close();
        std::vector<double> times;
        for (int r = 0; r < runs; ++r) {
            QProcess p;
            QElapsedTimer t;
            t.start();
            p.start(ledger, {"-f", file, "bal"});
            p.waitForFinished(-1);
            times.push_back(seconds(t));
            if (p.exitCode() != 0)
                std::fprintf(stderr, "ledger: %s\n", p.readAllStandardError().constData());
        }
        std::sort(times.begin(), times.end());
        ledgerBal = times[times.size() / 2];
        std::printf("ledger -f FILE bal (%.1f MB): best %.3f s  median %.3f s\n", body.size() / 1e6, times.front(), ledgerBal);
    } else {
        std::printf("ledger is not installed (Debian package ledger): no side-by-side figures\n");
    }
    auto ratio = [&](const Timed &t) { return ledgerBal > 0 ? t.median / ledgerBal : -1.0; };
    std::printf("\nratios to ledger bal (median): balance %.3f, grand livre %.3f, journal %.3f, statements %.3f, export %.3f\n",
                ratio(balance), ratio(ledgerRead), ratio(journal), ratio(statements), ratio(exported));

    const std::string viewRow = viewLines > 0 ? ledgerViewRow(viewLines) : std::string();
    auto verdict = [](bool ok) { return ok ? "met" : "NOT met"; };
    std::printf("\n| work | goal | measured | |\n|---|---|---|---|\n");
    std::printf("| posting through the API, 8 clients, one piece per request | >= 20 000 lines/s | %.0f lines/s (1 client: %.0f) | %s |\n",
                eightRate, oneRate, verdict(eightRate >= 20000));
    if (perRequest > 1)
        std::printf("| posting through the API, 8 clients, %d pieces per request | >= 20 000 lines/s | %.0f lines/s | %s |\n", perRequest,
                    multiRate, verdict(multiRate >= 20000));
    if (ledgerBal > 0) {
        std::printf("| trial balance of the %lld-line year | <= 0.1 x ledger bal | %.3f s = %.3f x (ledger bal %.2f s) | %s |\n",
                    (long long)wanted, balance.median, ratio(balance), ledgerBal, verdict(ratio(balance) <= 0.1));
        std::printf("| financial statements of that year | <= 0.2 x ledger bal | %.3f s = %.3f x | %s |\n", statements.median,
                    ratio(statements), verdict(ratio(statements) <= 0.2));
    } else {
        std::printf("| trial balance | <= 0.1 x ledger bal | %.3f s (no ledger) | - |\n", balance.median);
        std::printf("| financial statements | <= 0.2 x ledger bal | %.3f s (no ledger) | - |\n", statements.median);
    }
    std::printf("| general ledger of that year, streamed | service memory <= 200 MB while answering | peak %lld MB, %.3f s, %.0f MB reply | %s |\n",
                ledgerRead.peakKb / 1024, ledgerRead.median, ledgerRead.bytes / 1e6, verdict(ledgerRead.peakKb <= 200 * 1024));
    std::fputs(viewRow.c_str(), stdout);
    // A missed posting goal is said in figures: what one line cost the service.
    for (std::size_t i = 1; i < costs.size(); ++i) {
        const double rate = i == 1 ? eightRate : multiRate;
        if (rate >= 20000 || costs[i].cpuUs <= 0)
            continue;
        std::printf("why posting (%s) falls short: writes are committed one transaction at a time, and the rate reached means"
                    " %.0f us of wall time per line (20 000 lines/s needs <= 50 us); the service used %.0f us of processor time per"
                    " line in all",
                    i == 1 ? "one piece per request" : "several pieces per request", 1e6 / rate, costs[i].cpuUs);
        if (costs[i].storageKb >= 0)
            std::printf(", and wrote %.1f KB to storage per line", costs[i].storageKb);
        std::printf("\n");
    }
    std::printf("(journal: peak %lld MB while answering; machine load %.2f at the end)\n", journal.peakKb / 1024,
                [] { double l[1]; return getloadavg(l, 1) == 1 ? l[0] : -1.0; }());
    service.stop();
    return 0;
}
