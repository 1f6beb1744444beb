/*
 * Builds a payslip as a one-page PDF by hand. payslipPdf walks a y cursor down the page and has a
 * Page append text, rules and grey bands as raw content-stream operators. assemble then wraps that
 * stream in fixed catalog, page and font objects and adds a byte-offset cross-reference table.
 * Amounts go through money or moneyOrDash, and right-aligned text uses the width estimates of
 * textWidth.
 */
#include "domain/payroll/payslip_pdf.h"

#include "domain/money/french_number.h"
#include "domain/money/rounding.h"

#include <QList>

namespace veltora::domain::payroll {

// Appends the CAC as an employee-only line with its base set to the IRPP and zero employer rate
// and amount. The employee total rises by the CAC and the net falls by the same amount. Calling it
// twice on one payslip counts the CAC twice.
void addCacLine(Payslip &p)
{
    const qint64 cac = cacCents(p.irppCents);
    p.lines.append({QStringLiteral("CAC — Centimes additionnels communaux"), p.irppCents, kCacRate, cac, 0, 0});
    p.totalSalariale += cac;
    p.netToPay -= cac;
}

QString contractLabel(const QString &type)
{
    if (type == u"FULL_TIME")
        return QStringLiteral("CDI – Temps plein");
    if (type == u"PART_TIME")
        return QStringLiteral("CDI – Temps partiel");
    if (type == u"CONTRACT")
        return QStringLiteral("CDD");
    if (type == u"INTERN")
        return QStringLiteral("Stage");
    return type;
}

namespace {

// Text as a PDF string in WinAnsi (the standard fonts' encoding), brackets escaped.
QByteArray pdfString(const QString &text)
{
    // Any character outside the mapped punctuation and outside 0x20–0xFF becomes '?'. Each UTF-16
    // unit gives one byte, so a character outside the basic plane becomes two '?'.
    QByteArray out("(");
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        char c = '?';
        if (u == 0x2014) c = char(0x97);
        else if (u == 0x2013) c = char(0x96);
        else if (u == 0x2026) c = char(0x85);
        else if (u == 0x2019) c = char(0x92);
        else if (u == 0x20AC) c = char(0x80);
        else if (u == 0x2212) c = '-';
        else if (u == 0x202F || u == 0x00A0) c = ' ';
        else if (u == 0x2713) c = '*';
        else if (u >= 0x20 && u <= 0xFF) c = char(u);
        // An unescaped bracket or backslash would end the string literal early or start an escape
        // in the content stream.
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + ')';
}

// Helvetica widths (1/1000 em) of the characters amounts and rates use; others count as 556.
double textWidth(const QString &text, double size)
{
    // Adds each character's width in thousandths of an em, then scales by the font size. For "1
    // 000" at size 9 that is 4 × 556 + 278 = 2502, about 22.5 points. Unlisted letters count as a
    // digit, so this is an estimate.
    double w = 0;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        int cw = 556;
        if (u == ' ' || u == 0x202F || u == 0xA0 || u == '.' || u == ',') cw = 278;
        else if (u == '%') cw = 889;
        else if (u == '-' || u == 0x2212) cw = 333;
        else if (u == '+') cw = 584;
        else if (u == 'F') cw = 611;
        else if (u == 'C') cw = 722;
        else if (u == 'A') cw = 667;
        else if (u == 0x2014) cw = 1000;
        w += cw;
    }
    return w * size / 1000.0;
}

// Coordinates are in points from the bottom-left corner, so a larger y is higher on the page. F1
// and F2 must match the font names that assemble declares.
class Page
{
public:
    void text(double x, double y, const QString &s, double size = 9, bool bold = false)
    {
        m_ops += QByteArray("BT /") + (bold ? "F2 " : "F1 ") + QByteArray::number(size) + " Tf " + num(x) + ' '
                 + num(y) + " Td " + pdfString(s) + " Tj ET\n";
    }
    // Right-aligns by starting the text its estimated width to the left of x. Bold text is
    // reckoned 5 % wider than the regular widths.
    void right(double x, double y, const QString &s, double size = 9, bool bold = false)
    {
        text(x - textWidth(s, size * (bold ? 1.05 : 1.0)), y, s, size, bold);
    }
    void rule(double x1, double y, double x2, double width = 0.5)
    {
        m_ops += num(width) + " w " + num(x1) + ' ' + num(y) + " m " + num(x2) + ' ' + num(y) + " l S\n";
    }
    // Resets the fill to black after the rectangle so later text is not drawn grey.
    void band(double x, double y, double w, double h, double grey)
    {
        m_ops += num(grey) + " g " + num(x) + ' ' + num(y) + ' ' + num(w) + ' ' + num(h) + " re f 0 g\n";
    }
    QByteArray ops() const { return m_ops; }

private:
    static QByteArray num(double v) { return QByteArray::number(v, 'f', 2); }
    QByteArray m_ops;
};

// An object's number is its list position plus one. The order must therefore match the fixed
// references such as 2 0 R for the pages and 6 0 R for the contents.
QByteArray assemble(const QByteArray &content)
{
    QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R /F2 5 0 R >> >> "
        "/Contents 6 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    QByteArray pdf("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    // Each object's byte offset is recorded before the object is written. The xref count is one
    // more than the objects because of the free entry 0, and offsets are padded to ten digits for
    // the table's fixed-width lines. startxref gives the table's own offset.
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype off : offsets)
        pdf += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

QString money(qint64 cents)
{
    return groupDigits(centsToUnitsHalfAwayFromZero(cents), Medium::Document) + QStringLiteral(" FCFA");
}

// The test is on the rounded units, so an amount that rounds to zero also shows a dash.
QString moneyOrDash(qint64 cents)
{
    return centsToUnitsHalfAwayFromZero(cents) == 0 ? QStringLiteral("—") : money(cents);
}

} // namespace

QByteArray payslipPdf(const PayslipDocument &doc)
{
    const Payslip &p = doc.payslip;
    Page pg;
    // The cursor starts near the top of the 842-point page and only moves down. All content goes
    // on this single page.
    const double left = 40, rightEdge = 555;
    double y = 800;
    const QString company = doc.companyName.trimmed().isEmpty() ? QStringLiteral("Votre Entreprise") : doc.companyName;
    pg.text(left, y, company, 12, true);
    pg.right(rightEdge, y, doc.employeeName, 11, true);
    y -= 16;
    pg.text(left, y, QStringLiteral("Bulletin de paie"), 10);
    pg.right(rightEdge, y, doc.email, 9);
    y -= 14;
    pg.text(left, y, QStringLiteral("Période : ") + doc.period, 9);
    pg.right(rightEdge, y, doc.contractLabel, 9);
    y -= 10;
    pg.rule(left, y, rightEdge, 1);

    y -= 26;
    pg.band(left, y - 6, rightEdge - left, 20, 0.92);
    pg.text(left + 6, y, QStringLiteral("Salaire brut mensuel"), 10, true);
    pg.right(rightEdge - 6, y, money(p.grossCents), 10, true);

    // The line table: label, base, employee rate and amount, employer rate and amount.
    const double cBase = 300, cSalRate = 345, cSal = 420, cEmpRate = 470, cEmp = rightEdge - 4;
    y -= 30;
    pg.text(left + 4, y, QStringLiteral("Libellé"), 8, true);
    pg.right(cBase, y, QStringLiteral("Base"), 8, true);
    pg.right(cSalRate, y, QStringLiteral("Taux sal."), 8, true);
    pg.right(cSal, y, QStringLiteral("Montant sal."), 8, true);
    pg.right(cEmpRate, y, QStringLiteral("Taux pat."), 8, true);
    pg.right(cEmp, y, QStringLiteral("Montant pat."), 8, true);
    y -= 5;
    pg.rule(left, y, rightEdge);
    for (const PayslipLine &line : p.lines) {
        y -= 15;
        // Labels are cut to 48 characters before the Base column.
        pg.text(left + 4, y, line.label.left(48), 8);
        pg.right(cBase, y, moneyOrDash(line.baseCents), 8);
        pg.right(cSalRate, y, rateText(line.salRate), 8);
        const QString sal = employeeAmount(line.salCents);
        // employeeAmount may return a bare dash, and only a real amount gets the currency suffix.
        pg.right(cSal, y, sal == u"—" ? sal : sal + QStringLiteral(" FCFA"), 8);
        pg.right(cEmpRate, y, rateText(line.empRate), 8);
        pg.right(cEmp, y, moneyOrDash(line.empCents), 8);
        pg.rule(left, y - 5, rightEdge, 0.2);
    }
    y -= 17;
    pg.text(left + 4, y, QStringLiteral("Total cotisations"), 8, true);
    pg.right(cSal, y, employeeAmount(p.totalSalariale) + QStringLiteral(" FCFA"), 8, true);
    pg.right(cEmp, y, money(p.totalPatronale), 8, true);
    y -= 6;
    pg.rule(left, y, rightEdge, 1);

    // The summary box.
    y -= 26;
    // Each row lowers y by its font size plus 7 points, so the 12-point net row moves the cursor
    // 19 points.
    const auto row = [&](const QString &label, const QString &value, double size = 9, bool bold = false) {
        pg.text(left + 200, y, label, size, bold);
        pg.right(rightEdge - 6, y, value, size, bold);
        y -= size + 7;
    };
    row(QStringLiteral("Brut — cotisations CNPS salariales"), money(p.netBeforeTax));
    row(QStringLiteral("− Abattement forfaitaire frais professionnels (30%)"), money(p.csgDeductible));
    row(QStringLiteral("Base IRPP mensuelle"), money(p.netImposable));
    y -= 4;
    // Drawn before the net row, from y − 6 and 22 points high, so the band sits behind that row's
    // text.
    pg.band(left + 194, y - 6, rightEdge - left - 194, 22, 0.88);
    row(QStringLiteral("Net à payer"), money(p.netToPay), 12, true);
    y -= 2;
    row(QStringLiteral("Coût total employeur (brut + charges patronales)"), money(p.totalCost), 8);

    y -= 20;
    pg.rule(left, y, rightEdge, 0.3);
    y -= 12;
    pg.text(left, y,
            QStringLiteral("Calcul basé sur les taux CNPS 2026 — Plafond mensuel 750 000 FCFA. IRPP barème progressif "
                           "Cameroun avec abattement forfaitaire 30%."),
            7);
    if (doc.indicative) {
        y -= 10;
        pg.text(left, y, QStringLiteral("Ce bulletin est indicatif."), 7);
    }
    return assemble(pg.ops());
}

} // namespace veltora::domain::payroll
