// veltora-tax-form-bench [runs] [file]: renders the monthly VAT return (header, identification,
// six collected and four deductible lines, liquidation, signature) as a PDF `runs` times (200 by
// default) and prints the first, median, 95th-percentile and slowest times and the file size.
#include "client/fiscal/documents/tva_pdf.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <algorithm>

using namespace veltora;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The first argument sets the run count and 200 is used when it is absent. A non-numeric
    // argument reads as 0, and any value below 1 is raised to 1, so "abc" gives a single run.
    const int runs = std::max(1, args.size() > 1 ? args[1].toInt() : 200);
    QTextStream out(stdout);

    fiscal::TaxIdentity who;
    who.niu = QStringLiteral("M012345678901A");
    who.rccm = QStringLiteral("RC/DLA/2024/B/1234");
    who.centerImpots = QStringLiteral("CDI Douala Wouri");
    who.codeActivite = QStringLiteral("6201Z");
    who.nom = QStringLiteral("Société Étoile SARL");
    who.adresse = QStringLiteral("12 rue de la Joie, Akwa");
    who.ville = QStringLiteral("Douala");
    domain::tax::VatForm form;
    form.bases = {12'500'000, 3'400'000, 0, 150'000, 2'000'000, 750'000};
    form.deductible = {1'250'000, 96'250, 0, 40'750};
    form.penalties = 25'000;
    const fiscal::TvaPdfData data =
        fiscal::tvaPdfData(QStringLiteral("Mars 2026"), who, form, QDateTime(QDate(2026, 4, 10), QTime(9, 30)));

    // ms holds each run's time in milliseconds, in run order until it is sorted. bytes keeps only
    // the last render, for the size report and the optional file.
    QList<double> ms;
    QByteArray bytes;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        // Only the render call is timed; the identity, the form and the PDF data are built once,
        // before the loop.
        bytes = fiscal::renderTvaPdf(data);
        // Nanoseconds divided by 1e6 give fractional milliseconds, for example 3,250,000 ns
        // becomes 3.25 ms.
        ms.append(t.nsecsElapsed() / 1e6);
        // An empty render stops the bench with exit code 1 before any timing line is printed.
        if (bytes.isEmpty()) {
            out << "render failed\n";
            return 1;
        }
    }
    // The first run's time is read before sorting, because sorting loses the run order.
    const double first = ms.first();
    std::sort(ms.begin(), ms.end());
    // The median is the element at index size/2, so 200 runs use index 100. The 95th percentile
    // uses min(size−1, size·95/100): 190 for 200 runs, 9 for 10 runs, and 0 for a single run.
    out << QStringLiteral("VAT return PDF, %1 runs: first %2 ms, median %3 ms, p95 %4 ms, max %5 ms, %6 bytes\n")
               .arg(runs)
               .arg(first, 0, 'f', 2)
               .arg(ms[ms.size() / 2], 0, 'f', 2)
               .arg(ms[std::min<int>(ms.size() - 1, ms.size() * 95 / 100)], 0, 'f', 2)
               .arg(ms.last(), 0, 'f', 2)
               .arg(bytes.size());
    // A second argument names a file that receives the last PDF. If the file cannot be opened,
    // nothing is written and the exit code is still 0.
    if (args.size() > 2) {
        QFile f(args[2]);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    return 0;
}
