/*
 * Produces the texts around the indicative payslip. These are the editor's preset labels and its
 * reading of typed amounts and gross overrides, the mail subject, message and HTML body, the
 * printable HTML page and the transfer label. The HTML builders escape each value with esc and
 * build the table rows first, so the outer templates receive them already escaped. companyOf and
 * fullName give every text the same company fallback and name spacing.
 */
#include "domain/payroll/payslip_texts.h"

#include "domain/money/money.h"
#include "domain/payroll/payslip_pdf.h"

namespace veltora::domain::payroll {

namespace {
QString esc(const QString &text)
{
    // toHtmlEscaped leaves apostrophes as they are, so they are also turned into a numeric entity.
    return text.toHtmlEscaped().replace(u'\'', QStringLiteral("&#39;"));
}
QString companyOf(const PayslipPeople &p)
{
    return p.company.trimmed().isEmpty() ? QStringLiteral("Votre Entreprise") : p.company.trimmed();
}
QString fullName(const PayslipPeople &p)
{
    // Trimming drops the joining space when either name part is empty.
    return (p.firstName + u' ' + p.lastName).trimmed();
}
} // namespace

QStringList presetLabels(ItemType type)
{
    QStringList labels = type == ItemType::Prime
                             ? QStringList{QStringLiteral("Prime de rendement"), QStringLiteral("Prime d'ancienneté"),
                                           QStringLiteral("Prime exceptionnelle"), QStringLiteral("Indemnité de transport"),
                                           QStringLiteral("Indemnité de logement"), QStringLiteral("Heures supplémentaires"),
                                           QStringLiteral("Rappel de salaire")}
                             : QStringList{QStringLiteral("Acompte sur salaire"), QStringLiteral("Retenue disciplinaire"),
                                           QStringLiteral("Remboursement prêt"), QStringLiteral("Absence non justifiée")};
    // The free-label entry comes last for both types. kOtherLabel is UTF-8 text and is read as
    // such.
    labels << QString::fromUtf8(kOtherLabel);
    return labels;
}

std::optional<qint64> itemAmount(const QString &typed)
{
    QString t = typed;
    // Ordinary, narrow no-break and no-break spaces are stripped first, so a grouped entry such as
    // "1 500" reads as one number. Zero or negative amounts give none, as unreadable ones do.
    t.remove(u' ').remove(QChar(0x202F)).remove(QChar(0xA0));
    const auto cents = parseUserAmount(t);
    if (!cents || *cents <= 0)
        return std::nullopt;
    return cents;
}

QString itemLabel(const QString &preset, const QString &freeLabel)
{
    // Compared with the same conversion of kOtherLabel that presetLabels uses, so choosing that
    // entry selects the free label. A blank free label gives an empty string.
    return (preset == QString::fromUtf8(kOtherLabel) ? freeLabel : preset).trimmed();
}

// Blank text and unreadable text both keep the register's gross. A readable negative value is
// clamped to 0.
qint64 grossInUse(qint64 registerGrossCents, const QString &overrideText)
{
    if (overrideText.trimmed().isEmpty())
        return registerGrossCents;
    const auto cents = parseUserAmount(overrideText);
    return cents ? qMax<qint64>(0, *cents) : registerGrossCents;
}

QString mailSubject(const PayslipPeople &p)
{
    return QStringLiteral("Bulletin de paie — %1 — %2").arg(p.period, fullName(p));
}

QString mailMessage(const PayslipPeople &p)
{
    // Greets by first name only and signs with the company or its fallback.
    return QStringLiteral("Bonjour %1,\n\nVeuillez trouver ci-joint votre bulletin de paie pour la période %2.\n\nCordialement,\n%3")
        .arg(p.firstName, p.period, companyOf(p));
}

QString mailHtml(const PayslipPeople &p, const QString &message, const Payslip &s)
{
    // Escaping comes before line breaks become <br>, so the tags themselves are not escaped. CRLF
    // is folded first so it yields one break rather than two, then lone CR.
    QString body = esc(message);
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n').replace(u'\n', QStringLiteral("<br>"));
    const auto row = [](const QString &k, const QString &v, bool strong = false) {
        return QStringLiteral("<tr><td style=\"padding:6px 0;color:#555\">%1</td><td style=\"padding:6px 0;text-align:right;%3\">%2</td></tr>")
            .arg(esc(k), esc(v), strong ? QStringLiteral("font-weight:bold;color:#0a7a3f") : QString());
    };
    // All placeholders are filled by one multi-argument arg call, so placeholder-like text inside
    // a value is left alone. The body goes in unescaped because it was escaped above.
    return QStringLiteral("<div style=\"font-family:Arial,sans-serif;max-width:600px\">"
                          "<div style=\"background:#1f2937;color:#fff;padding:16px\"><div style=\"font-size:16px;font-weight:bold\">%1 — Bulletin de paie</div>"
                          "<div style=\"font-size:12px;opacity:.8\">%2</div></div>"
                          "<div style=\"padding:16px\"><p>%3</p>"
                          "<table style=\"width:100%;border:1px solid #e5e7eb;padding:8px\">%4%5%6%7</table>"
                          "<p style=\"font-size:11px;color:#777\">Ce bulletin est indicatif. Calcul CNPS 2026 + IRPP barème progressif Cameroun.</p>"
                          "</div></div>")
        .arg(esc(companyOf(p)), esc(p.period), body, row(QStringLiteral("Employé"), fullName(p)),
             row(QStringLiteral("Période"), p.period), row(QStringLiteral("Brut"), fcfa(s.grossCents)),
             row(QStringLiteral("Net à payer"), fcfa(s.netToPay), true));
}

QString printHtml(const PayslipPeople &p, const Payslip &s)
{
    QString rows;
    for (const PayslipLine &l : s.lines) {
        const QString sal = employeeAmount(l.salCents);
        // Positive employee amounts are coloured red, and zero or negative ones green.
        const QString colour = l.salCents > 0 ? QStringLiteral("#c0392b") : QStringLiteral("#1e8449");
        rows += QStringLiteral("<tr><td>%1</td><td align=\"right\">%2</td><td align=\"right\">%3</td>"
                               "<td align=\"right\" style=\"color:%4\">%5</td><td align=\"right\">%6</td><td align=\"right\">%7</td></tr>")
                    .arg(esc(l.label), esc(l.baseCents == 0 ? QStringLiteral("—") : fcfa(l.baseCents)), esc(rateText(l.salRate)),
                         colour, esc(sal == u"—" ? sal : sal + QStringLiteral(" FCFA")), esc(rateText(l.empRate)),
                         esc(lineAmount(l.empCents)));
    }
    // One substitution pass: a value never meets another value's placeholder.
    const QString summary =
        QStringLiteral("<table width=\"100%\" style=\"margin-top:12px\">"
                       "<tr><td>Brut — cotisations CNPS salariales</td><td align=\"right\">%1</td></tr>"
                       "<tr><td>− Abattement forfaitaire frais professionnels (30%)</td><td align=\"right\">%2</td></tr>"
                       "<tr><td>Base IRPP mensuelle</td><td align=\"right\">%3</td></tr>"
                       "<tr style=\"background:#e8f5e9\"><td><b>Net à payer</b></td><td align=\"right\"><b>%4</b></td></tr>"
                       "<tr><td><small>Coût total employeur</small></td><td align=\"right\"><small>%5</small></td></tr></table>")
            .arg(esc(fcfa(s.netBeforeTax)), esc(fcfa(s.csgDeductible)), esc(fcfa(s.netImposable)), esc(fcfa(s.netToPay)),
                 esc(fcfa(s.totalCost)));
    // %1 and %2 each appear twice and get the same value. rows and summary go in unescaped because
    // their cells were escaped when built. The email and contract are escaped separately so the
    // <br> joining them survives.
    return QStringLiteral(
               "<html><head><title>Bulletin de paie — %1 — %2</title></head>"
               "<body style=\"font-family:Arial;font-size:11px;margin:24px\">"
               "<table width=\"100%\"><tr><td><b>%3</b><br>Bulletin de paie<br>Période : %2</td>"
               "<td align=\"right\"><b>%1</b><br>%4</td></tr></table><hr>"
               "<p style=\"background:#eef2f7;padding:6px\"><b>Salaire brut mensuel</b> : %5</p>"
               "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"4\"><tr style=\"background:#f3f4f6\"><th align=\"left\">Libellé</th>"
               "<th align=\"right\">Base</th><th align=\"right\">Taux sal.</th><th align=\"right\">Montant sal.</th>"
               "<th align=\"right\">Taux pat.</th><th align=\"right\">Montant pat.</th></tr>%6"
               "<tr><td><b>Total cotisations</b></td><td></td><td></td><td align=\"right\"><b>%7 FCFA</b></td><td></td>"
               "<td align=\"right\"><b>%8</b></td></tr></table>%9"
               "<p style=\"font-size:9px;color:#777\">Calcul basé sur les taux CNPS 2026 — Plafond mensuel 750 000 FCFA. "
               "IRPP barème progressif Cameroun avec abattement forfaitaire 30%. Ce bulletin est indicatif.</p></body></html>")
        .arg(esc(fullName(p)), esc(p.period), esc(companyOf(p)), esc(p.email) + QStringLiteral("<br>") + esc(contractLabel(p.employmentType)),
             esc(fcfa(s.grossCents)), rows, esc(employeeAmount(s.totalSalariale)), esc(fcfa(s.totalPatronale)), summary);
}

QString transferLabel(const PayslipPeople &p, const QString &monthKey)
{
    // The month key is inserted as given.
    return QStringLiteral("Virement salaire — %1 — %2").arg(fullName(p), monthKey);
}

} // namespace veltora::domain::payroll
