/*
 * Builds the fixture statement as PDF bytes in memory, for the reader tests. statementPdf draws
 * every string as text at fixed coordinates: the left columns start at x 40, 90 and 140, and the
 * amounts are right-aligned by subtracting their measured width, so a text extractor sees them in
 * column order under their headings. scannedPdf places a blank white PNG on a page, giving a PDF
 * with no text at all.
 */
#pragma once

#include "client/frame/output/pdf_document.h"

#include <QByteArray>
#include <QImage>
#include <QBuffer>
#include <QStringList>

// The April statement as a bank's PDF with a text layer, drawn with the document output: headings,
// right-aligned amounts under "Débit", "Crédit" and "Solde". And a scan: the same page as an image.
namespace veltora::testing::treasury_fixture {

inline QByteArray statementPdf()
{
    using namespace veltora::output;
    PdfDocument pdf;
    pdf.setTitle(QStringLiteral("Relevé de compte"));
    pdf.addPage();
    // Both helpers draw at size 9, and right() measures at that same size and font, so the
    // measured width is the drawn width.
    const auto put = [&pdf](double x, double y, const QString &t, PdfFont f = PdfFont::Regular) { pdf.text(x, y, t, f, 9); };
    // Example: a string 50 points wide with xRight 550 starts at 500, so every amount in a column
    // ends at the same x.
    const auto right = [&pdf](double xRight, double y, const QString &t) {
        pdf.text(xRight - pdf.textWidth(t, PdfFont::Regular, 9), y, t, PdfFont::Regular, 9);
    };
    put(40, 50, QStringLiteral("BICEC — Relevé de compte"), PdfFont::Bold);
    put(40, 66, QStringLiteral("N° de compte : 10001 00150 12345678901 27"));
    put(40, 80, QStringLiteral("Titulaire : SOCIETE TEST SARL"));
    put(40, 94, QStringLiteral("Période du 01/04/2026 au 30/04/2026"));
    put(40, 108, QStringLiteral("Solde initial"));
    right(550, 108, QStringLiteral("5 000 000,00"));
    const double y0 = 136;
    put(40, y0, QStringLiteral("Date"), PdfFont::Bold);
    put(90, y0, QStringLiteral("Valeur"), PdfFont::Bold);
    put(140, y0, QStringLiteral("Libellé"), PdfFont::Bold);
    right(390, y0, QStringLiteral("Débit"));
    right(470, y0, QStringLiteral("Crédit"));
    right(550, y0, QStringLiteral("Solde"));
    struct Row
    {
        const char *date, *value, *label, *debit, *credit, *balance;
    };
    // Each balance is the previous one plus the credit minus the debit: 5 000 000 + 8 400 000 = 13
    // 400 000, then 13 400 000 − 3 200 000 = 10 200 000, and so on down to the final balance.
    const Row rows[] = {
        {"02/04/2026", "02/04", "VIR RECU CLI-0042 SOCAPALM", "", "8 400 000,00", "13 400 000,00"},
        {"05/04/2026", "06/04", "PRLV LOYER BUREAUX AVRIL", "3 200 000,00", "", "10 200 000,00"},
        {"10/04/2026", "10/04", "FRAIS TENUE DE COMPTE", "15 000,50", "", "10 184 999,50"},
        {"15/04/2026", "16/04", "CHQ 0001234 FOURNISSEUR", "250 000,00", "", "9 934 999,50"},
        {"28/04/2026", "28/04", "VERSEMENT ESPECES AGENCE", "", "1 000 000,00", "10 934 999,50"},
    };
    // The first row sits 16 points below the headings, each next row 14 lower, and the final
    // balance 10 below the last row.
    double y = y0 + 16;
    for (const Row &r : rows) {
        put(40, y, QString::fromUtf8(r.date));
        put(90, y, QString::fromUtf8(r.value));
        put(140, y, QString::fromUtf8(r.label));
        right(390, y, QString::fromUtf8(r.debit));
        right(470, y, QString::fromUtf8(r.credit));
        right(550, y, QString::fromUtf8(r.balance));
        y += 14;
    }
    put(40, y + 10, QStringLiteral("Solde final"));
    right(550, y + 10, QStringLiteral("10 934 999,50"));
    return pdf.toBytes();
}

inline QByteArray scannedPdf()
{
    using namespace veltora::output;
    // A 200×100 white image stretched into a 400×200 rectangle: the page carries pixels only.
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    PdfDocument pdf;
    pdf.addPage();
    pdf.pngImage(png, QRectF(40, 40, 400, 200));
    return pdf.toBytes();
}

} // namespace veltora::testing::treasury_fixture
