#pragma once

#include "client/frame/kit/rules/tone.h"

#include <QColor>
#include <QString>

class QApplication;
class QPushButton;
class QWidget;

namespace veltora::kit {

// Brand green (the page shell's theme colour) and its shades.
namespace brand {
inline constexpr QRgb c50 = 0xf0fdf4;
inline constexpr QRgb c100 = 0xdcfce7;
inline constexpr QRgb c200 = 0xbbf7d0;
inline constexpr QRgb c500 = 0x22c55e;
inline constexpr QRgb c600 = 0x16a34a; // the brand colour
inline constexpr QRgb c700 = 0x15803d;
inline constexpr QRgb c800 = 0x166534;
} // namespace brand

// Neutral greys, lightest first.
namespace grey {
inline constexpr QRgb c50 = 0xf9fafb;
inline constexpr QRgb c100 = 0xf3f4f6;
inline constexpr QRgb c200 = 0xe5e7eb;
inline constexpr QRgb c300 = 0xd1d5db;
inline constexpr QRgb c400 = 0x9ca3af;
inline constexpr QRgb c500 = 0x6b7280;
inline constexpr QRgb c600 = 0x4b5563;
inline constexpr QRgb c700 = 0x374151;
inline constexpr QRgb c800 = 0x1f2937;
inline constexpr QRgb c900 = 0x111827;
} // namespace grey

// Spacing scale in logical pixels.
namespace space {
inline constexpr int xs = 4;
inline constexpr int sm = 8;
inline constexpr int md = 12;
inline constexpr int lg = 16;
inline constexpr int xl = 24;
inline constexpr int xxl = 32;
} // namespace space

inline constexpr int kCardRadius = 12;
inline constexpr int kControlRadius = 8;

// The four colours of one tone: solid (edges, bars, dots), text on a light ground, light ground, border.
struct ToneColours
{
    QColor solid;
    QColor text;
    QColor background;
    QColor border;
};
ToneColours toneColours(Tone tone);

enum class ButtonKind { Primary, Secondary, Danger, Ghost };
// Buttons take their look from a property the application stylesheet reads.
void setButtonKind(QPushButton *button, ButtonKind kind);
QPushButton *makeButton(const QString &text, ButtonKind kind, QWidget *parent = nullptr);

// Text roles of the stylesheet: "title", "subtitle", "section", "label", "value", "muted", "hint", "error".
void setTextRole(QWidget *label, const char *role);

// Marks a frame as a white rounded card.
void makeCard(QWidget *frame);

// The one look of the application: fonts carried inside the program (Inter 400-700, system sans-serif
// when missing, colour emoji), Fusion with the Veltora palette, and the application stylesheet.
void applyStyle(QApplication &app);
QString styleSheet();
// Registers the kit's resources (fonts, icons); applyStyle and icon() call it, it may be called again.
void loadResources();
// True when the Inter font files were loaded from the program's resources.
bool interLoaded();

} // namespace veltora::kit
