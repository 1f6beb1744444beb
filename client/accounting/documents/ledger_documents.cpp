/*
 * Renders three accounting PDFs (general ledger, trial balance and aged balance) through
 * PdfLayout. Each public function builds a layout from options(), which sets orientation, margins
 * and the per-page footer, draws the shared header(), appends its tables and calls finish(). An
 * empty result copies layout.error() into error when a pointer is given. fromCompany fills the
 * header's company block from a company JSON object and a country code. rowHeight estimates table
 * rows so that each ledger account's block is moved whole to a new page when it fits on one page.
 */
#include "client/accounting/documents/ledger_documents.h"

#include "client/frame/output/pdf_layout.h"
#include "domain/calendar/french_date.h"
#include "domain/money/money.h"

namespace veltora::accounting {

using namespace veltora::output;

namespace {
const PdfColor kNavy = PdfColor::hex(u"#1F3A5F");
const PdfColor kGrey = PdfColor::hex(u"#64748B");
const PdfColor kShade = PdfColor::hex(u"#E2E8F0");
const PdfColor kHeading = PdfColor::hex(u"#EEF2FF");
// rowHeight's estimate assumes 7.5-point text with kPadY above and below each row.
constexpr double kFont = 7.5;
constexpr double kPadY = 2.2;

QString amount(qint64 cents)
{
    // A zero amount gives an empty cell rather than a printed zero, so an unused debit or credit
    // column stays blank.
    return cents == 0 ? QString() : domain::formatDocumentAmount(cents);
}
QString signedAmount(qint64 cents)
{
    // Prints the magnitude, even for zero, followed by a space and side(cents), so no minus sign
    // appears in the figure.
    return domain::formatDocumentAmount(std::abs(cents)) + u' ' + side(cents);
}

QString regulatory(const LedgerDocumentHeader &h, bool ledger)
{
    // pcg selects the French chart mention. Otherwise the SYSCOHADA mention is used, with the
    // uniform-act suffix added only when ledger is true.
    if (h.pcg)
        return QStringLiteral("Établi conformément au Plan Comptable Général (PCG) — Règlement ANC n° 2014-03");
    return QStringLiteral("Établi conformément au Système Comptable OHADA — SYSCOHADA révisé") +
           (ledger ? QStringLiteral(" (Acte uniforme relatif au droit comptable)") : QString());
}

PdfLayout::Options options(const LedgerDocumentHeader &h, PdfOrientation orientation, const QString &title, bool ledger,
                           const QString &pageFooter = {})
{
    PdfLayout::Options o;
    o.orientation = orientation;
    o.margins = PdfMargins{24, 24, 40, 24};
    o.title = title;
    // The generation stamp is h.today at midnight, so it follows the header's date rather than the
    // clock.
    o.generated = QDateTime(h.today, QTime(0, 0));
    const QString first = regulatory(h, ledger);
    const QString second = QStringLiteral("Édité le %1 — %2").arg(domain::frenchDate(h.today), h.company.isEmpty() ? QStringLiteral("—") : h.company);
    // The strings are captured by value because the lambda is stored in the returned options and
    // called later, once per page. With an empty pageFooter the footer reads "mention · edition";
    // otherwise it reads "mention · pageFooter — edition".
    o.footer = [first, second, pageFooter](int page, int total) {
        // One footer line: the regulatory mention, then the edition.
        QString text = first + QStringLiteral("   ·   ") + (pageFooter.isEmpty() ? second : pageFooter + QStringLiteral(" — ") + second);
        return PdfFooter::withPage(text, page, total);
    };
    return o;
}

void header(PdfLayout &layout, const LedgerDocumentHeader &h, const QString &title, const QStringList &extra = {})
{
    // For example, the title "Grand livre" with pcg set gives "GRAND LIVRE (Plan Comptable
    // Général)".
    const QString fullTitle = title.toUpper() + (h.pcg ? QStringLiteral(" (Plan Comptable Général)") : QStringLiteral(" (SYSCOHADA révisé)"));
    // The left column holds the company name, details and ids. The right column holds the title,
    // the period, any extra lines, the fiscal years and the edition date. A rule follows, then the
    // read-only warning when it applies.
    layout.sideBySide(
        [&](PdfLayout &l) {
            l.paragraph(h.company.isEmpty() ? QStringLiteral("—") : h.company, PdfTextStyle{PdfFont::Bold, 12, kNavy});
            if (!h.details.isEmpty())
                l.paragraph(h.details, PdfTextStyle{PdfFont::Regular, 7.5, kGrey});
            for (const QString &id : h.ids)
                l.paragraph(id, PdfTextStyle{PdfFont::Regular, 7.5, kGrey});
        },
        [&](PdfLayout &l) {
            l.paragraph(fullTitle, PdfTextStyle{PdfFont::Bold, 11, kNavy}, PdfAlign::Right);
            l.paragraph(QStringLiteral("Période : %1 au %2").arg(domain::frenchDate(h.from), domain::frenchDate(h.to)),
                        PdfTextStyle{PdfFont::Regular, 8, PdfColor::black()}, PdfAlign::Right);
            for (const QString &line : extra)
                l.paragraph(line, PdfTextStyle{PdfFont::Regular, 8, PdfColor::black()}, PdfAlign::Right);
            l.paragraph(QStringLiteral("Exercice(s) : %1").arg(h.years), PdfTextStyle{PdfFont::Regular, 8, PdfColor::black()}, PdfAlign::Right);
            l.paragraph(QStringLiteral("Édité le %1").arg(domain::frenchDate(h.today)), PdfTextStyle{PdfFont::Regular, 8, kGrey}, PdfAlign::Right);
        });
    layout.rule(kNavy, 1, 6);
    if (h.readOnly)
        layout.paragraph(QStringLiteral("⚠ Période(s) clôturée(s) — document en consultation uniquement"),
                         PdfTextStyle{PdfFont::Bold, 8, PdfColor::hex(u"#B45309")});
}

double rowHeight(const PdfLayout &layout, const QString &text, double width)
{
    // The text is wrapped to the column width minus 6 at kFont, and empty text still counts as one
    // line. The height is lines × lineHeight + 2·kPadY + 0.5, so a label on 3 lines gives
    // 3·lineHeight(7.5) + 4.9.
    const int lines = std::max<qsizetype>(1, layout.wrap(text, width - 6, PdfFont::Regular, kFont).size());
    return lines * PdfLayout::lineHeight(kFont) + 2 * kPadY + 0.5;
}

PdfCell right(const QString &text)
{
    PdfCell c(text);
    c.align = PdfAlign::Right;
    return c;
}
} // namespace

// Country codes are compared in upper case. FR, BE, CH and LU get a SIRET line, falling back to
// siren and then a dash, plus a VAT line when a VAT number exists. Any other country gets one NUI
// / RCCM line built from vatNumber. Only FR sets pcg, so BE, CH and LU get SIRET ids but the
// SYSCOHADA mention. from, to, years and readOnly keep their defaults for the caller to fill.
LedgerDocumentHeader LedgerDocumentHeader::fromCompany(const QJsonObject &company, const QString &country)
{
    LedgerDocumentHeader h;
    // Each value is trimmed; a missing key yields an empty string.
    auto text = [&](const char *key) { return company.value(QLatin1String(key)).toString().trimmed(); };
    h.company = text("name");
    QStringList details;
    // Only non-empty fields are joined, so missing parts leave no doubled separators.
    for (const char *key : {"legalForm", "address", "city"})
        if (!text(key).isEmpty())
            details.append(text(key));
    h.details = details.join(QStringLiteral(" · "));
    const QString c = country.toUpper();
    const bool european = c == u"FR" || c == u"BE" || c == u"CH" || c == u"LU";
    if (european) {
        const QString siret = !text("siret").isEmpty() ? text("siret") : !text("siren").isEmpty() ? text("siren") : QStringLiteral("—");
        h.ids.append(QStringLiteral("SIRET : %1").arg(siret));
        if (!text("vatNumber").isEmpty())
            h.ids.append(QStringLiteral("N° TVA : %1").arg(text("vatNumber")));
    } else {
        h.ids.append(QStringLiteral("NUI / RCCM : %1").arg(text("vatNumber").isEmpty() ? QStringLiteral("—") : text("vatNumber")));
    }
    h.pcg = c == u"FR";
    h.today = QDate::currentDate();
    return h;
}

QByteArray ledgerPdf(const LedgerDocumentHeader &h, const QString &title, const QList<LedgerAccount> &accounts, bool partial, QString *error)
{
    // ledger=true adds the uniform-act suffix to the footer mention when the chart is not PCG.
    PdfLayout layout(options(h, PdfOrientation::Landscape, title, true));
    header(layout, h, title);
    if (partial)
        layout.box(PdfBox{QString(), {QStringLiteral("📋 Mode d'édition : uniquement les écritures non lettrées des comptes de tiers (impayés / créances et dettes ouvertes)")},
                          {}, {PdfFont::Regular, 7.5, PdfColor::hex(u"#1E40AF")}, PdfColor::hex(u"#DBEAFE"), std::nullopt});
    layout.space(4);
    const QString du = domain::frenchDate(h.from);
    for (const LedgerAccount &a : accounts) {
        const bool party = isPartyAccount(a.account);
        PdfTable table;
        // Libellé has width 0, and labelWidth treats it as taking the rest of the page. Fixed
        // columns sum to 428 for an ordinary account and 462 for a party account, which adds the
        // 34-wide Lettre column.
        table.columns = {{QStringLiteral("Date"), 52}, {QStringLiteral("Journal"), 40}, {QStringLiteral("Pièce"), 80}};
        if (party)
            table.columns.append({QStringLiteral("Lettre"), 34, PdfAlign::Center});
        table.columns.append({QStringLiteral("Libellé"), 0});
        table.columns.append({QStringLiteral("Débit"), 82, PdfAlign::Right});
        table.columns.append({QStringLiteral("Crédit"), 82, PdfAlign::Right});
        table.columns.append({QStringLiteral("Solde cumulé"), 92, PdfAlign::Right});
        double fixed = 0;
        for (const PdfColumn &c : table.columns)
            fixed += c.width;
        const double labelWidth = layout.width() - fixed;
        // blanks is the number of columns before Libellé, so the opening and total rows place
        // their text under Libellé. It is 4 when the Lettre column is present, 3 otherwise.
        const int blanks = party ? 4 : 3;
        // Height of the block, to keep it on one page.
        double height = 18 + rowHeight(layout, QStringLiteral("Libellé"), labelWidth);
        auto blankCells = [&] { QList<PdfCell> cells; for (int i = 0; i < blanks; ++i) cells.append(PdfCell()); return cells; };
        if (a.showsOpening) {
            PdfRow r;
            r.cells = blankCells();
            // Debit and credit stay empty; the signed opening balance goes under Solde cumulé.
            r.cells << PdfCell(QStringLiteral("Solde au %1").arg(du)) << PdfCell() << PdfCell() << right(signedAmount(a.opening));
            r.font = PdfFont::Oblique;
            table.rows.append(r);
            height += rowHeight(layout, QString(), labelWidth);
        }
        for (const LedgerLine &l : a.lines) {
            PdfRow r;
            r.cells << PdfCell(domain::frenchDate(l.date)) << PdfCell(l.journalCode) << PdfCell(l.reference.isEmpty() ? QStringLiteral("—") : l.reference);
            if (party)
                r.cells << PdfCell(l.lettrage);
            r.cells << PdfCell(l.label) << right(amount(l.debit)) << right(amount(l.credit)) << right(signedAmount(l.running));
            // Lettered lines are shaded only in full mode.
            if (!partial && !l.lettrage.isEmpty())
                r.fill = kShade;
            table.rows.append(r);
            // Only the label is measured, since the estimate treats Libellé as the single wrapping
            // column.
            height += rowHeight(layout, l.label, labelWidth);
        }
        PdfRow total;
        total.cells = blankCells();
        total.cells << PdfCell(QStringLiteral("Totaux — %1").arg(a.account)) << right(domain::formatDocumentAmount(a.totalDebit()))
                    << right(domain::formatDocumentAmount(a.totalCredit())) << right(signedAmount(a.balance()));
        total.font = PdfFont::Bold;
        total.ruleAbove = 0.8;
        table.rows.append(total);
        // The extra 8 matches the space added after the table.
        height += rowHeight(layout, QString(), labelWidth) + 8;
        // An account never runs across pages unless it is taller than a page on its own.
        if (height <= layout.bottom() - layout.top())
            layout.ensureSpace(height);
        QString heading = QStringLiteral("%1 — %2").arg(a.account, a.label);
        if (partial && party)
            heading += QStringLiteral("   ·   Non lettrées uniquement");
        layout.sectionBar(heading, kHeading, kNavy, 8.5);
        layout.table(table);
        layout.space(8);
    }
    const QByteArray bytes = layout.finish();
    if (bytes.isEmpty() && error)
        *error = layout.error();
    return bytes;
}

QByteArray balancePdf(const LedgerDocumentHeader &h, const QString &title, const QList<BalanceRow> &rows, int yearCount, bool generalTab,
                      QString *error)
{
    PdfLayout layout(options(h, PdfOrientation::Portrait, title, false));
    header(layout, h, title);
    // The note appears only when more than one fiscal year is covered.
    if (yearCount > 1)
        layout.paragraph(QStringLiteral("ℹ La balance couvre %1 exercices (%2) — les mouvements sont cumulés par compte.").arg(yearCount).arg(h.years),
                         PdfTextStyle{PdfFont::Oblique, 7.5, kGrey});
    layout.space(4);
    PdfTable table;
    // The table has seven columns, and Intitulé takes the remaining width.
    table.columns = {{QStringLiteral("N° Compte"), 58}, {QStringLiteral("Intitulé"), 0},
                     {QStringLiteral("Solde au %1").arg(domain::frenchDate(h.from)), 78, PdfAlign::Right},
                     {QStringLiteral("Débit"), 70, PdfAlign::Right}, {QStringLiteral("Crédit"), 70, PdfAlign::Right},
                     {QStringLiteral("Débiteur D"), 70, PdfAlign::Right}, {QStringLiteral("Créditeur C"), 70, PdfAlign::Right}};
    PdfRow groups;
    PdfCell movements(QStringLiteral("Mouvements de la période"));
    movements.span = 2;
    movements.align = PdfAlign::Center;
    PdfCell soldes(QStringLiteral("Soldes"));
    soldes.span = 2;
    soldes.align = PdfAlign::Center;
    // Three empty cells plus two cells spanning 2 columns each cover all seven columns, placing
    // the group titles over the debit/credit and debtor/creditor pairs.
    groups.cells << PdfCell() << PdfCell() << PdfCell() << movements << soldes;
    groups.font = PdfFont::Bold;
    groups.fill = kHeading;
    table.rows.append(groups);
    for (const BalanceRow &r : rows) {
        PdfRow row;
        // The opening is net debit minus credit and prints blank when it is zero.
        const qint64 opening = r.openingDebit - r.openingCredit;
        row.cells << PdfCell(r.account) << PdfCell(r.label) << right(opening == 0 ? QString() : signedAmount(opening)) << right(amount(r.debit))
                  << right(amount(r.credit)) << right(amount(r.balanceDebit)) << right(amount(r.balanceCredit));
        table.rows.append(row);
    }
    const BalanceRow t = balanceTotal(rows);
    PdfRow total;
    PdfCell label(QStringLiteral("TOTAL GÉNÉRAL"));
    label.span = 2;
    // The label spans account and title, then one empty cell sits under the opening column. Totals
    // use formatDocumentAmount directly, so zero totals still print.
    total.cells << label << PdfCell() << right(domain::formatDocumentAmount(t.debit)) << right(domain::formatDocumentAmount(t.credit))
                << right(domain::formatDocumentAmount(t.balanceDebit)) << right(domain::formatDocumentAmount(t.balanceCredit));
    total.font = PdfFont::Bold;
    total.ruleAbove = 1;
    total.fill = kShade;
    table.rows.append(total);
    layout.table(table);
    // The Σ figure always shows the debit total. When the balance does not hold, the gap |debit −
    // credit| follows; for example, 1,000.00 against 999.50 gives 0.50.
    if (generalTab) {
        layout.space(8);
        const bool ok = isBalanced(rows);
        QString line = ok ? QStringLiteral("✓ Balance ÉQUILIBRÉE") : QStringLiteral("✗ Balance DÉSÉQUILIBRÉE");
        line += QStringLiteral("   Σ Débit = Σ Crédit = %1").arg(domain::formatDocumentAmount(t.debit));
        if (!ok)
            line += QStringLiteral("   Écart : %1").arg(domain::formatDocumentAmount(std::abs(t.debit - t.credit)));
        layout.paragraph(line, PdfTextStyle{PdfFont::Bold, 9, ok ? PdfColor::hex(u"#15803D") : PdfColor::hex(u"#B91C1C")});
    }
    const QByteArray bytes = layout.finish();
    if (bytes.isEmpty() && error)
        *error = layout.error();
    return bytes;
}

QByteArray ageingPdf(const LedgerDocumentHeader &h, const QString &title, const QList<AgeingRow> &rows, QString *error)
{
    // The footer also carries "Balance âgée — title" before the edition part.
    PdfLayout layout(options(h, PdfOrientation::Landscape, title, false, QStringLiteral("Balance âgée — %1").arg(title)));
    header(layout, h, title, {QStringLiteral("Ancienneté au : %1").arg(domain::frenchDate(h.to))});
    layout.paragraph(QStringLiteral("Seules les écritures non lettrées des comptes de tiers sont prises en compte ; l'ancienneté court de la date de "
                                    "l'écriture au %1.").arg(domain::frenchDate(h.to)),
                     PdfTextStyle{PdfFont::Oblique, 7.5, kGrey});
    layout.space(4);
    PdfTable table;
    table.columns = {{QStringLiteral("Compte"), 62}, {QStringLiteral("Intitulé"), 0}};
    // One right-aligned column is added per bucket, BucketCount in all, each labelled by
    // bucketLabel.
    for (int b = 0; b < BucketCount; ++b)
        table.columns.append({bucketLabel(b), 84, PdfAlign::Right});
    table.columns.append({QStringLiteral("Total ouvert"), 92, PdfAlign::Right});
    // Signs are dropped, and magnitudes of one cent or less print as a dash. For example, −1 shows
    // "—" and −250 shows the figure for 2.50.
    auto figure = [](qint64 cents) { return std::abs(cents) <= 1 ? QStringLiteral("—") : domain::formatDocumentAmount(std::abs(cents)); };
    // Column sums add absolute values, so debit-side and credit-side balances accumulate rather
    // than cancel. grand sums each row's |total|, not the bucket sums.
    std::array<qint64, BucketCount> sums{};
    qint64 grand = 0;
    for (const AgeingRow &r : rows) {
        PdfRow row;
        row.cells << PdfCell(r.account) << PdfCell(r.label);
        for (int b = 0; b < BucketCount; ++b) {
            row.cells << right(figure(r.buckets[b]));
            sums[b] += std::abs(r.buckets[b]);
        }
        row.cells << right(figure(r.total));
        grand += std::abs(r.total);
        table.rows.append(row);
    }
    PdfRow total;
    PdfCell label(QStringLiteral("TOTAL GÉNÉRAL (%1 comptes)").arg(rows.size()));
    label.span = 2;
    total.cells << label;
    for (int b = 0; b < BucketCount; ++b)
        total.cells << right(figure(sums[b]));
    total.cells << right(figure(grand));
    total.font = PdfFont::Bold;
    total.ruleAbove = 1;
    total.fill = kShade;
    table.rows.append(total);
    layout.table(table);
    const QByteArray bytes = layout.finish();
    if (bytes.isEmpty() && error)
        *error = layout.error();
    return bytes;
}

QString ledgerFileName(const QString &kind, const QDate &from, const QDate &to)
{
    // Dates use the form yyyyMMdd. For example, kind "grand-livre" for 2026-01-01 to 2026-03-31
    // gives grand-livre-20260101-20260331.pdf; an invalid date formats as empty.
    return QStringLiteral("%1-%2-%3.pdf").arg(kind, from.toString(QStringLiteral("yyyyMMdd")), to.toString(QStringLiteral("yyyyMMdd")));
}

} // namespace veltora::accounting
