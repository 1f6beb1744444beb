#pragma once

#include "client/frame/output/pdf_layout.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

// The tax administration's form frame on paper: the header block, the named styles every return
// PDF uses, and the page furniture (watermark, page numbers). Widget-free.
namespace veltora::fiscal {

// Where returns are filed; the toolbar link and the closing lines name it.
inline constexpr const char *kTaxPortalUrl = "https://www.impots.cm";
inline constexpr const char *kTaxPortalHost = "www.impots.cm";

struct TaxFormHeader
{
    QString formRef;
    QString title;
    QString subtitle;     // optional
    QString centerImpots; // optional
    QString niu;          // optional
    QString dgeRef;       // no form fills it: its blank line always prints
};

namespace taxpdf {

output::PdfColor green();      // #006633
output::PdfColor lightGreen(); // #E8F5E9
output::PdfColor paleGreen();  // #F1F8E9
output::PdfColor midGreen();   // #C8E6C9
output::PdfColor yellow();     // #FFF9C4

// A4, Helvetica 8 pt, 20 pt margins; every page carries the watermark line (6 pt grey, centred
// 25 pt above the bottom) and "{page} / {pages}" (6 pt, 12 pt above the bottom, 20 pt from the right).
output::PdfLayout::Options pageOptions(const QString &title, const QString &watermark, const QDateTime &generated);

// "0" for zero, else French grouping and " F CFA" (whole francs).
QString amount(qint64 francs);
// "—" for a missing value.
QString orDash(const QString &value);

void header(output::PdfLayout &layout, const TaxFormHeader &header);
// Green bar, white bold 8 pt, 6 pt above.
void sectionHeader(output::PdfLayout &layout, const QString &text);
// Label cell 140 pt on light green, value cell flexible; missing values "—".
void identification(output::PdfLayout &layout, const QList<QPair<QString, QString>> &rows);

// A table of form lines: 1 pt black border, 0.5 pt black rules. `columns` after the reference
// column (22 pt, centred, grey) — the label column flexible, amount/base columns 90 pt right.
enum class Column { Label, Amount };
output::PdfTable formTable(const QList<QPair<QString, Column>> &columns, bool withHeader = true);
enum class RowKind { Line, Section, Subtotal, Result, ResultLarge, Warning };
output::PdfRow formRow(RowKind kind, const QString &ref, const QStringList &cells, bool alternate = false);

// Yellow with an orange rule, 6 pt brown text; the green one, light green with a green rule, bold green.
void notice(output::PdfLayout &layout, const QString &text);
void greenNotice(output::PdfLayout &layout, const QString &text);
// Boxed, 10 pt above: the attestation, then 20 pt lower the place and date on the left and a
// 120 × 40 pt signature box on the right.
void signatureBlock(output::PdfLayout &layout, const QString &attestation, const QString &placeAndDate, const QString &boxLabel);

} // namespace taxpdf
} // namespace veltora::fiscal
