// Start-up time: the program to its first painted login window, against an empty Qt Widgets
// window of the same size, run in turn (A B A B…) so that a drifting machine hits both alike.
// Prints each side's median whole-process and in-process times and the medians of the ratios.
//
//   veltora-start-bench [RUNS]     (needs a display, e.g. under xvfb-run)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
struct Run
{
    double wallMs = 0;
    double frameMs = 0;
};

Run runOnce(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    p.waitForFinished(30000);
    Run r;
    r.wallMs = double(t.nsecsElapsed()) / 1e6;
    const QByteArray out = p.readAllStandardOutput();
    const int at = out.indexOf("first-frame-ms ");
    if (at >= 0)
        r.frameMs = out.mid(at + 15).trimmed().split('\n').first().toDouble();
    return r;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 11;
    const QString dir = QCoreApplication::applicationDirPath();
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELTORA_EXIT_AFTER_FIRST_FRAME", "1");
    // A fresh settings folder: the login window, not a restored session.
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    const QStringList veltoraArgs{"--server", "http://127.0.0.1:9/api", "/auth/login"};
    std::vector<double> wallA, wallB, frameA, frameB, ratio, frameRatio;
    runOnce(dir + "/veltora", veltoraArgs, env); // warm-up
    runOnce(dir + "/veltora-empty-window", {}, env);
    for (int i = 0; i < runs; ++i) {
        const Run a = runOnce(dir + "/veltora", veltoraArgs, env);
        const Run b = runOnce(dir + "/veltora-empty-window", {}, env);
        wallA.push_back(a.wallMs);
        wallB.push_back(b.wallMs);
        frameA.push_back(a.frameMs);
        frameB.push_back(b.frameMs);
        if (b.wallMs > 0)
            ratio.push_back(a.wallMs / b.wallMs);
        if (b.frameMs > 0)
            frameRatio.push_back(a.frameMs / b.frameMs);
    }
    std::printf("runs %d (paired)\n", runs);
    std::printf("login window : first frame %.1f ms in process, %.1f ms whole process (median)\n", median(frameA), median(wallA));
    std::printf("empty window : first frame %.1f ms in process, %.1f ms whole process (median)\n", median(frameB), median(wallB));
    std::printf("ratio (in process, median of pairs): %.2f\n", median(frameRatio));
    std::printf("ratio (whole process, median of pairs): %.2f\n", median(ratio));
    return 0;
}
