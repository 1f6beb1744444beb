// veltora_output_bench [pages] [file]: lays out a ledger-like table of about `pages` A4 pages
// (200 by default) and reports the time to layout and to PDF bytes, the size and the peak memory.

#include "client/frame/output/pdf_amounts.h"
#include "client/frame/output/pdf_layout.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <sys/resource.h>

using namespace veltora::output;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int pages = args.size() > 1 ? args[1].toInt() : 200;
    const QString out = args.size() > 2 ? args[2] : QString();
    QTextStream console(stdout);

    const QDateTime generated(QDate(2026, 3, 12), QTime(9, 5, 7));
    const QString footer = PdfFooter::standard(QStringLiteral("Comptabilité"), QStringLiteral("Grand livre 2025"), generated);

    QElapsedTimer timer;
    timer.start();
    PdfLayout::Options options;
    options.margins = {18, 22, 18, 22};
    options.generated = generated;
    options.footer = [footer](int page, int total) { return PdfFooter::withPage(footer, page, total); };
    PdfLayout layout(options);
    PdfBand band;
    band.title = QStringLiteral("GRAND LIVRE — Exercice 2025");
    band.subtitles = {QStringLiteral("Société Étoile SARL · Douala · NIU M012345678901X")};
    layout.band(band);
    layout.space(6);

    PdfTable table;
    table.columns = {{QStringLiteral("Date"), 46},
                     {QStringLiteral("Jnl"), 26},
                     {QStringLiteral("Pièce"), 60},
                     {QStringLiteral("Libellé"), 0},
                     {QStringLiteral("Débit"), 70, PdfAlign::Right},
                     {QStringLiteral("Crédit"), 70, PdfAlign::Right},
                     {QStringLiteral("Solde"), 74, PdfAlign::Right}};
    table.style.alternateFill = PdfColor::hex(u"#F1F5F9");
    // About 55.85 rows fit on a page with these margins.
    const int rows = pages * 5585 / 100;
    qint64 balance = 0;
    for (int i = 0; i < rows; ++i) {
        const qint64 debit = (i % 3 == 0) ? qint64(1250000 + 137 * i) * 100 : 0;
        const qint64 credit = (i % 3 == 0) ? 0 : qint64(410000 + 59 * i) * 100;
        balance += debit - credit;
        PdfRow row;
        row.cells = {QStringLiteral("%1/03/2025").arg(i % 28 + 1, 2, 10, QChar(u'0')),
                     i % 2 ? QStringLiteral("VTE") : QStringLiteral("ACH"),
                     QStringLiteral("FA-2025-%1").arg(i + 1, 5, 10, QChar(u'0')),
                     QStringLiteral("Facture client n° %1 — prestation d’entretien").arg(i + 1),
                     PdfAmounts::statement(debit),
                     PdfAmounts::statement(credit),
                     PdfAmounts::statement(balance)};
        table.rows.append(row);
    }
    const qint64 built = timer.nsecsElapsed();
    layout.table(table);
    const qint64 laidOut = timer.nsecsElapsed();
    const QByteArray bytes = layout.finish();
    const qint64 finished = timer.nsecsElapsed();
    if (bytes.isEmpty()) {
        console << "échec : " << layout.error() << Qt::endl;
        return 1;
    }
    if (!out.isEmpty()) {
        QFile f(out);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    console << "rows " << rows << ", pages " << layout.document().pageCount() << Qt::endl;
    console << "input built   " << built / 1000000 << " ms" << Qt::endl;
    console << "layout        " << (laidOut - built) / 1000000 << " ms" << Qt::endl;
    console << "PDF bytes     " << (finished - laidOut) / 1000000 << " ms" << Qt::endl;
    console << "total         " << finished / 1000000 << " ms" << Qt::endl;
    console << "size          " << bytes.size() / 1024 << " KiB" << Qt::endl;
    console << "peak memory   " << usage.ru_maxrss / 1024 << " MiB (max resident set)" << Qt::endl;
    return 0;
}
