#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace veltora::kit {

// Looks the application stylesheet gives by property, so that no widget carries a sheet of its
// own (each one costs a parse and a style of its own while the window is built):
// "public" (the gradient behind the sign-in pages, painted from a cached pixmap rather than by
// the stylesheet, which would compute it pixel by pixel at every paint), "link" (a button shown as a link),
// "brandTile" (a light tile on the brand green), "switch" (the grey track of a two-way switch),
// "switchOn" / "switchOff" (its two buttons).
// Text on the brand green takes a text role (setTextRole): "brandProduct", "brandTag", "brandTitle",
// "brandLead", "brandStrong", "brandFigure", "brandSmall".
void setLook(QWidget *widget, const char *look);

// A label showing one of the kit's line icons (also lock, shield, message, check-circle, globe, zap)
// at `size` logical pixels: the stand-in for a colour emoji, whose bitmap glyphs cost a font load
// and a PNG decode each time text is measured.
QLabel *iconLabel(const QString &name, int size, const QColor &colour, QWidget *parent = nullptr);

} // namespace veltora::kit
