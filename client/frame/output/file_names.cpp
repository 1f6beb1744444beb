/*
 * Builds the names under which documents are offered for saving. Each tax document has its own
 * pattern of prefix, cleaned period and NIU. The financial statements use a hyphenated form of the
 * tab label. Names that come from outside are passed to the shared domain cleaner.
 */
#include "client/frame/output/file_names.h"

#include "domain/files/file_name.h"

#include <QRegularExpression>

namespace veltora::output {

namespace {

QString niuOrDefault(const QString &niu)
{
    const QString trimmed = niu.trimmed();
    // A blank NIU becomes the word "NIU", so tva(), is() and igs() never leave an empty slot.
    return trimmed.isEmpty() ? QStringLiteral("NIU") : trimmed;
}

bool isAsciiLetterOrDigit(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

} // namespace

QString FileNames::cleanPart(const QString &part, Cleaning cleaning)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString spaced = part;
    // Spaces are replaced before filtering, so they survive as "_" while everything else outside
    // the set is dropped.
    spaced.replace(spaces, QStringLiteral("_"));
    QString out;
    out.reserve(spaced.size());
    for (const QChar c : std::as_const(spaced)) {
        // Non-ASCII letters are dropped too: "Février 2025" gives "Fvrier_2025".
        if (isAsciiLetterOrDigit(c) || c == u'_' || (c == u'-' && cleaning == Cleaning::General))
            out.append(c);
    }
    return out;
}

QString FileNames::tva(const QString &periode, const QString &niu, Cleaning cleaning)
{
    // The NIU is trimmed but not cleaned, so its characters reach the name as they are.
    return QStringLiteral("TVA_") + cleanPart(periode, cleaning) + u'_' + niuOrDefault(niu) + QStringLiteral(".pdf");
}

QString FileNames::is(const QString &periode, const QString &niu, Cleaning cleaning)
{
    return QStringLiteral("IS_") + cleanPart(periode, cleaning) + u'_' + niuOrDefault(niu) + QStringLiteral(".pdf");
}

QString FileNames::igs(int year, const QString &niu)
{
    return QStringLiteral("IGS_%1_").arg(year) + niuOrDefault(niu) + QStringLiteral(".pdf");
}

QString FileNames::dsf(int filingYear, const QString &niu)
{
    // A filing year of 2025 gives "DSF_2024_…". Here a blank NIU is not replaced, which gives
    // "DSF_2024_.pdf".
    return QStringLiteral("DSF_%1_").arg(filingYear - 1) + niu.trimmed() + QStringLiteral(".pdf");
}

QString FileNames::bilan(int year)
{
    return QStringLiteral("Bilan_%1.pdf").arg(year);
}

QString FileNames::esgReport(const QString &referentiel, int year)
{
    // A blank framework name falls back to "CSRD".
    const QString ref = referentiel.trimmed().isEmpty() ? QStringLiteral("CSRD") : referentiel.trimmed();
    return QStringLiteral("RapportESG_") + ref + QStringLiteral("_%1.pdf").arg(year);
}

QString FileNames::dpef(int year)
{
    return QStringLiteral("DPEF_%1.pdf").arg(year);
}

QString FileNames::statements(const QString &tabLabel, int year)
{
    QString out;
    for (const QChar c : tabLabel.toLower()) {
        // Accented letters count as outside a–z, so "État" becomes "-tat".
        const bool keep = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        if (keep)
            out.append(c);
        else if (!out.endsWith(u'-'))
            out.append(u'-');
    }
    return out + QStringLiteral("-%1.pdf").arg(year);
}

QString FileNames::withPdfSuffix(const QString &name)
{
    // "Rapport.PDF" comes back unchanged; "Rapport" gains ".pdf".
    if (name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return name;
    return name + QStringLiteral(".pdf");
}

QString FileNames::safe(const QString &name, const QString &fallback)
{
    return domain::safeFileName(name, fallback);
}

} // namespace veltora::output
