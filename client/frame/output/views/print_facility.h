#pragma once

#include <QString>

class QPrinter;
class QWidget;

namespace veltora::output {

// Prints the document area of a view (invoice, order, delivery note, payslip) through the
// system print dialog, with a preview first. A4 portrait, margins 14 mm top and bottom and
// 12 mm left and right, colours printed as they are on screen, on white.
// Widgets carrying the property kNoPrint are left out; widgets carrying kKeepTogether are never
// split by a page break (unless taller than a page).
class PrintFacility
{
public:
    static constexpr const char *kNoPrint = "veltoraNoPrint";
    static constexpr const char *kKeepTogether = "veltoraKeepTogether";

    static void markNoPrint(QWidget *widget, bool noPrint = true);
    static void markKeepTogether(QWidget *widget, bool keep = true);

    // Opens the preview, from which the user reaches the system print dialog. `title` names the
    // print job ("Document" when empty).
    static void print(QWidget *documentArea, const QString &title = QString(), QWidget *parent = nullptr);

    // Sets a printer up as documents are printed: A4 portrait, the margins above, colour.
    static void setUp(QPrinter &printer, const QString &title);
    // Renders the area on the printer, page by page; returns the number of pages.
    static int render(QWidget *documentArea, QPrinter &printer);
};

} // namespace veltora::output
