#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace veltora::output {

// Small drawings that stand in for symbols the standard PDF fonts cannot show.
enum class PdfMark {
    None,
    Check,       // ✓ ✔
    CheckBox,    // ✅ ☑ (white check on a green square)
    Cross,       // ✗ ✘ ✕ ✖
    CrossBox,    // ❌ ❎ (white cross on a red square)
    Warning,     // ⚠
    Play,        // ▶ ►
    Dot,         // ● in the text colour
    RedDot,      // 🔴
    GreenDot,    // 🟢
    AmberDot,    // 🟡 🟠
    EmptyBox,    // ☐ □
    ArrowRight,  // →
    ArrowLeft,   // ←
    ArrowBoth,   // ↔
    ArrowUp,     // ↑
    ArrowDown,   // ↓
};

// A piece of text ready for the standard fonts: either WinAnsi bytes or one mark.
struct PdfRun
{
    QByteArray bytes; // Windows-1252
    PdfMark mark = PdfMark::None;
};

// Text for the standard PDF fonts, which only know Windows-1252 ("WinAnsi", which is not
// Latin-1: "€", "—", "’", "…" live in 0x80–0x9F). Everything else goes through one table:
// a drawn mark, a WinAnsi look-alike ("≥" → ">="), or nothing (pictographs). Never "?".
class WinAnsi
{
public:
    // The WinAnsi byte of `c`, or 0 when it has none.
    static char byteFor(char32_t c);

    // The mark drawn for `c`, if any.
    static PdfMark markFor(char32_t c);

    // Rewrites `text` so that every character is either WinAnsi or a mark character.
    // Pictographs disappear together with the space that followed them.
    static QString prepare(const QString &text);

    // Splits prepared (or raw) text into byte runs and marks.
    static QList<PdfRun> runs(const QString &text);

    // The Windows-1252 bytes of `text` with marks replaced by their plain-text stand-ins.
    static QByteArray encode(const QString &text);

    // What a mark reads as when it has to be plain text (file names, text extraction checks).
    static QString markText(PdfMark mark);

    // Decodes Windows-1252 bytes (for tests and for reading back).
    static QString decode(const QByteArray &bytes);
};

} // namespace veltora::output
