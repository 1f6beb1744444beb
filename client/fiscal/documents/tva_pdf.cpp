/*
 * Turns a VAT form and the taxpayer's identity into a flat data record, then renders that record
 * as a monthly VAT return PDF. tvaPdfData runs the domain liquidation once and copies its totals,
 * so rendering does no arithmetic. renderTvaPdf lays out, in this order, a header, the
 * identification, the collected and deductible tables, a liquidation table and a signature block,
 * using the shared tax-form helpers. Rendering returns the finished bytes, or an empty result
 * together with the layout's error when finishing fails.
 */
#include "client/fiscal/documents/tva_pdf.h"

#include "client/fiscal/form_frame/tax_pdf.h"
#include "domain/calendar/french_date.h"

namespace veltora::fiscal {

using namespace output;
using taxpdf::Column;
using taxpdf::RowKind;

TvaPdfData tvaPdfData(const QString &periode, const TaxIdentity &who, const domain::tax::VatForm &form, const QDateTime &generated)
{
    namespace tax = domain::tax;
    const tax::VatLiquidation l = tax::liquidate(form);
    TvaPdfData d;
    d.periode = periode;
    d.niu = who.niu;
    d.centerImpots = who.centerImpots;
    d.rccm = who.rccm;
    d.codeActivite = who.codeActivite;
    d.raisonSociale = who.nom;
    d.adresse = who.fullAddress();
    // Collected lines are numbered from 1; each pairs the form's base with the VAT that liquidate
    // computed for that line and a per-line exemption flag.
    for (int i = 0; i < tax::kCollectedLines; ++i)
        d.collecteeRows.append({i + 1, tax::collectedLabel(i), form.bases[i], l.lineVat[i], tax::collectedExempt(i)});
    for (int i = 0; i < tax::kDeductibleLines; ++i)
        d.deductibleRows.append({i + 7, tax::deductibleLabel(i), form.deductible[i]});
    d.totalCollectee = l.totalCollected;
    d.totalDeductible = l.totalDeductible;
    d.tvaNette = l.net;
    d.penalites = l.penalties;
    d.totalAPayer = l.toPay;
    d.creditReporter = l.credit;
    d.generated = generated;
    return d;
}

QByteArray renderTvaPdf(const TvaPdfData &d, QString *error)
{
    // The watermark names the tax portal host and the generation time, formatted as a French date
    // and time.
    const QString watermark = QStringLiteral("Préparé via Veltora — Dépôt officiel obligatoire sur %1 (Harmony 2 DGI) — Généré le %2")
                                  .arg(QString::fromLatin1(kTaxPortalHost), domain::frenchDateTime(d.generated));
    PdfLayout layout(taxpdf::pageOptions(QStringLiteral("TVA %1").arg(d.periode), watermark, d.generated));

    taxpdf::header(layout, {QStringLiteral("I/TVA-IR"), QStringLiteral("DECLARATION MENSUELLE DE LA TAXE SUR LA VALEUR AJOUTEE (TVA)"),
                            QStringLiteral("Période : %1  |  Taux applicable : 19,25%  |  Échéance : 15 du mois suivant").arg(d.periode),
                            d.centerImpots, d.niu, QString()});

    taxpdf::sectionHeader(layout, QStringLiteral("SECTION A — IDENTIFICATION DU CONTRIBUABLE"));
    taxpdf::identification(layout, {{QStringLiteral("Raison sociale / Nom"), d.raisonSociale},
                                    {QStringLiteral("N° Identifiant Unique (NIU)"), d.niu},
                                    {QStringLiteral("RCCM"), d.rccm},
                                    {QStringLiteral("Adresse"), d.adresse},
                                    {QStringLiteral("Code d'activité"), d.codeActivite.isEmpty() ? QStringLiteral("7020Z") : d.codeActivite},
                                    {QStringLiteral("Régime d'imposition"), QStringLiteral("Réel Normal")},
                                    {QStringLiteral("PERIODE DE DECLARATION"), d.periode.toUpper()}});

    taxpdf::sectionHeader(layout, QStringLiteral("SECTION B — CHIFFRE D'AFFAIRES TAXABLES ET TVA COLLECTEE"));
    PdfTable collected = taxpdf::formTable({{QStringLiteral("LIBELLÉ"), Column::Label},
                                            {QStringLiteral("BASE HT (F CFA)"), Column::Amount},
                                            {QStringLiteral("TVA 19,25%"), Column::Amount}});
    // i counts the printed rows, so the last formRow argument is true on rows 1, 3, 5 and so on,
    // alternating from the first row.
    int i = 0;
    // Exempt lines show a dash in the VAT column instead of an amount, while their base is still
    // printed.
    for (const TvaPdfData::Collected &c : d.collecteeRows)
        collected.rows.append(taxpdf::formRow(RowKind::Line, QString::number(c.ref),
                                              {c.label, taxpdf::amount(c.baseHT), c.exempt ? QStringLiteral("—") : taxpdf::amount(c.tva)},
                                              i++ % 2 == 1));
    collected.rows.append(taxpdf::formRow(RowKind::Subtotal, QString(), {QStringLiteral("TOTAL TVA BRUTE COLLECTÉE (A)"), QString(),
                                                                         taxpdf::amount(d.totalCollectee)}));
    layout.table(collected);

    taxpdf::sectionHeader(layout, QStringLiteral("SECTION C — TVA DEDUCTIBLE"));
    PdfTable deductible = taxpdf::formTable({{QStringLiteral("LIBELLÉ"), Column::Label}, {QStringLiteral("MONTANT TVA (F CFA)"), Column::Amount}});
    // The counter is reset so that the deductible table alternates from its own first row.
    i = 0;
    for (const TvaPdfData::Deductible &r : d.deductibleRows)
        deductible.rows.append(taxpdf::formRow(RowKind::Line, QString::number(r.ref), {r.label, taxpdf::amount(r.amount)}, i++ % 2 == 1));
    deductible.rows.append(taxpdf::formRow(RowKind::Subtotal, QString(), {QStringLiteral("TOTAL TVA DÉDUCTIBLE (B)"), taxpdf::amount(d.totalDeductible)}));
    layout.table(deductible);

    taxpdf::notice(layout, QStringLiteral("⚠ Non déductibles (art. 149 CGI) : logement, hôtel, restaurant, location véhicule tourisme "
                                          "(sauf professionnels du secteur)."));

    taxpdf::sectionHeader(layout, QStringLiteral("SECTION D — LIQUIDATION DE LA TVA"));
    PdfTable liquidation = taxpdf::formTable({{QString(), Column::Label}, {QString(), Column::Amount}}, false);
    liquidation.rows.append(taxpdf::formRow(RowKind::Line, QString(), {QStringLiteral("TVA brute collectée (A)"), taxpdf::amount(d.totalCollectee)}));
    // Deductible VAT is shown in parentheses as the amount subtracted from the collected total.
    liquidation.rows.append(taxpdf::formRow(RowKind::Line, QString(),
                                            {QStringLiteral("TVA déductible (B)"), QStringLiteral("(%1)").arg(taxpdf::amount(d.totalDeductible))}, true));
    // The net row is tagged 11, penalties 12 and any credit 13; the credit row sits between them
    // in print order.
    liquidation.rows.append(taxpdf::formRow(RowKind::Result, QStringLiteral("11"), {QStringLiteral("TVA NETTE (A — B)"), taxpdf::amount(d.tvaNette)}));
    // The credit row appears only for a positive credit; a zero or negative credit prints nothing
    // here.
    if (d.creditReporter > 0)
        liquidation.rows.append(taxpdf::formRow(RowKind::Warning, QStringLiteral("13"),
                                                {QStringLiteral("CRÉDIT DE TVA À REPORTER"), taxpdf::amount(d.creditReporter)}));
    liquidation.rows.append(taxpdf::formRow(RowKind::Line, QStringLiteral("12"), {QStringLiteral("Pénalités de retard"), taxpdf::amount(d.penalites)}));
    liquidation.rows.append(taxpdf::formRow(RowKind::ResultLarge, QString(), {QStringLiteral("TOTAL À PAYER"), taxpdf::amount(d.totalAPayer)}));
    layout.table(liquidation);

    taxpdf::signatureBlock(layout,
                           QStringLiteral("Je soussigné(e) _________________________________ certifie l'exactitude des informations "
                                          "portées dans la présente déclaration."),
                           QStringLiteral("Fait à Douala, le _______________"), QStringLiteral("Signature et cachet"));
    // finish returns the PDF bytes; an empty result is treated as a failure.
    QByteArray bytes = layout.finish();
    // A null error pointer is allowed, and the failure then shows only as empty bytes.
    if (bytes.isEmpty() && error)
        *error = layout.error();
    return bytes;
}

} // namespace veltora::fiscal
