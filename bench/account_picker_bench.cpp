// Time from a keystroke to the picker's list: filtering a merged list of 5 000 accounts
// (company accounts plus the reference chart) for a run of typed queries.
//   build/bin/veltora-account-picker-bench [rounds]
#include "client/accounting/rules/account_suggestions.h"
#include "domain/accounting/reference_chart.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

using namespace veltora;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 200;

    QList<accounting::AccountRef> chart;
    for (const domain::ChartEntry &e : domain::ReferenceChart::forZone(domain::AccountingZone::Ohada).entries())
        chart.append({e.numero, e.intitule});
    QList<accounting::AccountRef> own;
    for (int i = 0; own.size() + chart.size() < 5000; ++i)
        own.append({QStringLiteral("411%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("Client numéro %1 SARL").arg(i)});

    QElapsedTimer build;
    build.start();
    const accounting::AccountSuggestions list(own, chart);
    const double buildMs = build.nsecsElapsed() / 1e6;

    // What a user types, one keystroke at a time, with the worst case (no match: full scan).
    const QStringList queries = {"4", "41", "411", "4110", "41100", "c", "cl", "cli", "client 49", "zzzz", "fournisseurs", ""};
    QList<double> samples;
    for (int r = 0; r < rounds; ++r)
        for (const QString &q : queries) {
            QElapsedTimer t;
            t.start();
            const auto shown = list.filter(q);
            const auto offer = list.creationOffer(q);
            samples.append(t.nsecsElapsed() / 1e6);
            Q_UNUSED(shown);
            Q_UNUSED(offer);
        }
    std::sort(samples.begin(), samples.end());
    auto pct = [&](double p) { return samples.at(std::min<qsizetype>(samples.size() - 1, qsizetype(p * samples.size()))); };
    std::printf("accounts: %lld (chart %lld + company %lld)\n", (long long)list.all().size(), (long long)chart.size(), (long long)own.size());
    std::printf("build merged list: %.2f ms\n", buildMs);
    std::printf("keystroke → list (filter + creation offer), %lld samples: p50 %.3f ms, p99 %.3f ms, max %.3f ms\n",
                (long long)samples.size(), pct(0.5), pct(0.99), samples.last());
    return 0;
}
