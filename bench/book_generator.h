/*
 * Builds a fixed chart of about 700 account numbers in eight categories, then turns random draws
 * into journal pieces. Chart fills its lists once in its constructor. generatePiece takes that
 * chart and a caller-owned QRandomGenerator, so the same seed and call order give the same pieces.
 * It returns a date, a journal code and 2 to 6 lines whose debits and credits in cents always
 * balance.
 */
#pragma once

// The generated book of the books benchmarks: a busy company's ~700 accounts and pieces of 2 to
// 6 lines (sales and purchases with VAT, payments, payroll, expenses) on random days of a year.
#include <QDate>
#include <QRandomGenerator>
#include <QString>
#include <string>
#include <tuple>
#include <vector>

namespace veltora::bench {

struct Chart
{
    std::vector<std::string> clients, suppliers, purchases, sales, banks, cash, payroll, others;
    Chart()
    {
        // Zero-pads i to width digits after the prefix; num("411", 7, 3) gives "411007".
        auto num = [](const char *prefix, int i, int width) {
            return std::string(prefix) + QStringLiteral("%1").arg(i, width, 10, QLatin1Char('0')).toStdString();
        };
        for (int i = 0; i < 300; ++i)
            clients.push_back(num("411", i, 3));
        for (int i = 0; i < 200; ++i)
            suppliers.push_back(num("401", i, 3));
        for (int i = 0; i < 80; ++i)
            purchases.push_back(num("60", 10 + i, 2) + std::to_string(i % 10));
        for (int i = 0; i < 40; ++i)
            sales.push_back(num("70", 10 + i, 2));
        for (int i = 0; i < 6; ++i)
            banks.push_back(num("521", i, 1));
        for (int i = 0; i < 3; ++i)
            cash.push_back(num("571", i, 1));
        for (int i = 0; i < 25; ++i)
            payroll.push_back(num("66", 10 + i, 2));
        for (int i = 0; i < 40; ++i)
            others.push_back(num("62", 10 + i, 2));
    }
};

struct GeneratedPiece
{
    QDate date;
    std::string journal;
    // Each line fills one side and leaves the other at zero, apart from the one-cent payroll pair.
    std::vector<std::tuple<std::string, qint64, qint64>> lines; // account, debit, credit (cents)
};

inline GeneratedPiece generatePiece(const Chart &c, QRandomGenerator &rng, int year)
{
    // Draws a uniform index, so every category list it is given must be non-empty, as all of
    // Chart's are.
    auto pick = [&](const std::vector<std::string> &v) -> const std::string & { return v[rng.bounded(int(v.size()))]; };
    GeneratedPiece p;
    // Draws an offset of 0 to 364 days from 1 January.
    p.date = QDate(year, 1, 1).addDays(rng.bounded(365));
    const qint64 base = 500 + qint64(rng.bounded(20'000'000));
    // VAT at 19.25 %, rounded half up: base 10 000 gives (19 250 000 + 5 000) / 10 000 = 1 925.
    const qint64 vat = (base * 1925 + 5000) / 10000;
    // Six equally likely cases, with the default taking case 5; case 3 picks the cash journal one
    // time in three.
    switch (rng.bounded(6)) {
    case 0: // sale, sometimes over two products
        p.journal = "VTE";
        if (rng.bounded(2)) {
            // The second product takes base - half, so an odd base still sums exactly: 1 001 gives
            // 500 + 501.
            const qint64 half = base / 2;
            p.lines = {{pick(c.clients), base + vat, 0}, {pick(c.sales), 0, half}, {pick(c.sales), 0, base - half}, {"443100", 0, vat}};
        } else {
            p.lines = {{pick(c.clients), base + vat, 0}, {pick(c.sales), 0, base}, {"443100", 0, vat}};
        }
        break;
    case 1:
        p.journal = "ACH";
        p.lines = {{pick(c.purchases), base, 0}, {"445200", vat, 0}, {pick(c.suppliers), 0, base + vat}};
        break;
    case 2:
        p.journal = "BNQ";
        p.lines = {{pick(c.banks), base, 0}, {pick(c.clients), 0, base}};
        break;
    case 3:
        p.journal = rng.bounded(3) ? "BNQ" : "CAI";
        p.lines = {{pick(c.suppliers), base, 0}, {p.journal == "CAI" ? pick(c.cash) : pick(c.banks), 0, base}};
        break;
    case 4: { // payroll: gross, employer part, contributions, tax, net
        p.journal = "PAY";
        // With base 100 000: employee 4 200, employer 11 200, tax 10 000. Debits are 100 000 + 11
        // 200 + 1 and credits are 15 400 + 10 000 + 85 801, both 111 201.
        const qint64 employee = base * 42 / 1000, employer = base * 112 / 1000, tax = base / 10;
        p.lines = {{pick(c.payroll), base, 0}, {"664100", employer, 0}, {"431000", 0, employee + employer}, {"447000", 0, tax},
                   {"422000", 0, base - employee - tax + 1}, {"658000", 1, 0}};
        break;
    }
    default:
        p.journal = "OD";
        p.lines = {{pick(c.others), base, 0}, {"445200", vat, 0}, {pick(c.suppliers), 0, base + vat}};
    }
    return p;
}

} // namespace veltora::bench
