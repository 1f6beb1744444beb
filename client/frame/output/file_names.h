#pragma once

#include <QString>

namespace veltora::output {

// Names under which documents are offered for saving, and the cleaning rules behind them.
class FileNames
{
public:
    // The general producer keeps "-"; the tax views' own producer removes it too.
    enum class Cleaning { General, TaxViews };

    // Each run of white space becomes "_", then everything but ASCII letters, digits, "_"
    // (and "-" for the general producer) goes.
    static QString cleanPart(const QString &part, Cleaning cleaning = Cleaning::General);

    static QString tva(const QString &periode, const QString &niu, Cleaning cleaning = Cleaning::General);
    static QString is(const QString &periode, const QString &niu, Cleaning cleaning = Cleaning::General);
    static QString igs(int year, const QString &niu);
    // `filingYear` is the year the DSF is filed; the name carries the year it reports on.
    static QString dsf(int filingYear, const QString &niu);
    static QString bilan(int year);
    static QString esgReport(const QString &referentiel, int year);
    static QString dpef(int year);
    // Financial statements: the tab label lower-cased, every character outside a–z and 0–9 as
    // "-", runs of "-" collapsed, then "-{year}.pdf" ("Bilan SYSCOHADA" → bilan-syscohada-2025.pdf).
    static QString statements(const QString &tabLabel, int year);

    // ".pdf" appended unless the name already ends with it (any case).
    static QString withPdfSuffix(const QString &name);

    // A name safe to offer in a save dialog: no folder separators, no "..", no characters that
    // Windows refuses, no control characters, no leading dots; never empty.
    static QString safe(const QString &name, const QString &fallback = QStringLiteral("document"));
};

} // namespace veltora::output
