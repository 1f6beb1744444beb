/*
 * Turns Unicode text into single-byte Windows-1252 text for the standard PDF fonts. prepare()
 * keeps characters that have a byte or a PdfMark and replaces those found in the substitution
 * table. It drops control characters and pictographs, and reduces other accented letters to their
 * base letter. runs() then splits the result into byte runs and standalone marks, and encode()
 * flattens them, writing each mark as its markText fallback. decode() maps bytes back to
 * characters.
 */
#include "client/frame/output/win_ansi.h"

#include <QHash>

namespace veltora::output {

namespace {

// 0x80–0x9F of Windows-1252; 0 marks the five holes.
constexpr char16_t kHighRange[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// The one substitution table for characters the standard fonts lack.
const QHash<char32_t, QString> &substitutions()
{
    // The table is built once, on the first call. A value may be empty, which drops the character,
    // or longer than one character, as with '⇔' becoming "<=>".
    static const QHash<char32_t, QString> table = {
        {U'≥', QStringLiteral(">=")},
        {U'≤', QStringLiteral("<=")},
        {U'≠', QStringLiteral("<>")},
        {U'≈', QStringLiteral("~")},
        {U'∼', QStringLiteral("~")},
        {U'−', QStringLiteral("-")},
        {U'‐', QStringLiteral("-")},
        {U'‑', QStringLiteral("-")},
        {U'‒', QStringLiteral("–")},
        {U'―', QStringLiteral("—")},
        {U'′', QStringLiteral("'")},
        {U'″', QStringLiteral("\"")},
        {U'⁄', QStringLiteral("/")},
        {U'∕', QStringLiteral("/")},
        {U'⇒', QStringLiteral("=>")},
        {U'⇐', QStringLiteral("<=")},
        {U'⇔', QStringLiteral("<=>")},
        {U'∑', QStringLiteral("Somme")},
        {U'Σ', QStringLiteral("Somme")},
        {U'Δ', QStringLiteral("Var.")},
        {U'∞', QStringLiteral("infini")},
        {U'★', QStringLiteral("*")},
        {U'☆', QStringLiteral("*")},
        {U'✱', QStringLiteral("*")},
        {U'■', QStringLiteral("\u2022")},
        {U'▪', QStringLiteral("\u2022")},
        {U'◆', QStringLiteral("\u2022")},
        {U'◦', QStringLiteral("o")},
        {U'○', QStringLiteral("o")},
        {U'ł', QStringLiteral("l")},
        {U'Ł', QStringLiteral("L")},
        {U'đ', QStringLiteral("d")},
        {U'Đ', QStringLiteral("D")},
        {U'ı', QStringLiteral("i")},
        // Spaces: the thin and figure spaces used for digit grouping become the non-breaking space.
        {U'\u202F', QStringLiteral("\u00A0")},
        {U'\u2007', QStringLiteral("\u00A0")},
        {U'\u2002', QStringLiteral(" ")},
        {U'\u2003', QStringLiteral(" ")},
        {U'\u2004', QStringLiteral(" ")},
        {U'\u2005', QStringLiteral(" ")},
        {U'\u2006', QStringLiteral(" ")},
        {U'\u2008', QStringLiteral(" ")},
        {U'\u2009', QStringLiteral(" ")},
        {U'\u200A', QStringLiteral(" ")},
        {U'\t', QStringLiteral(" ")},
        // Invisible joiners and selectors that come with emoji.
        {U'\u200B', QString()},
        {U'\u200C', QString()},
        {U'\u200D', QString()},
        {U'\u2060', QString()},
        {U'\uFEFF', QString()},
        {U'\uFE0E', QString()},
        {U'\uFE0F', QString()},
        {U'\u20E3', QString()},
    };
    return table;
}

const QHash<char32_t, PdfMark> &marks()
{
    // Marks are looked up before the substitutions and the pictograph ranges, so these characters
    // survive prepare even though several of them lie inside those ranges.
    static const QHash<char32_t, PdfMark> table = {
        {U'✓', PdfMark::Check},      {U'✔', PdfMark::Check},      {U'✅', PdfMark::CheckBox},
        {U'☑', PdfMark::CheckBox},   {U'✗', PdfMark::Cross},      {U'✘', PdfMark::Cross},
        {U'✕', PdfMark::Cross},      {U'✖', PdfMark::Cross},      {U'❌', PdfMark::CrossBox},
        {U'❎', PdfMark::CrossBox},   {U'⚠', PdfMark::Warning},    {U'▶', PdfMark::Play},
        {U'►', PdfMark::Play},       {U'●', PdfMark::Dot},        {U'🔴', PdfMark::RedDot},
        {U'🟢', PdfMark::GreenDot},  {U'🟡', PdfMark::AmberDot},  {U'🟠', PdfMark::AmberDot},
        {U'☐', PdfMark::EmptyBox},   {U'□', PdfMark::EmptyBox},   {U'→', PdfMark::ArrowRight},
        {U'➡', PdfMark::ArrowRight}, {U'←', PdfMark::ArrowLeft},  {U'⬅', PdfMark::ArrowLeft},
        {U'↔', PdfMark::ArrowBoth},  {U'↑', PdfMark::ArrowUp},    {U'⬆', PdfMark::ArrowUp},
        {U'↓', PdfMark::ArrowDown},  {U'⬇', PdfMark::ArrowDown},
    };
    return table;
}

// Pictographs and symbol blocks the standard fonts cannot draw; they are left out.
bool isPictograph(char32_t c)
{
    // Only characters with no byte, no mark and no substitution, and that are not control
    // characters, reach this test.
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2B00 && c <= 0x2BFF)
        || (c >= 0x2300 && c <= 0x23FF) || (c >= 0x2190 && c <= 0x21FF) || (c >= 0x25A0 && c <= 0x25FF)
        || (c >= 0xE0000 && c <= 0xE007F) || c == 0x2139 || c == 0x3030 || c == 0x303D || c == 0x3297
        || c == 0x3299;
}

// It treats the non-breaking space, which the thin and figure spaces become, like an ordinary
// space when deciding whether a gap already exists.
bool isSpace(QChar c) { return c == u' ' || c == u'\u00A0'; }

void appendCodePoint(QString &out, char32_t c)
{
    out.append(QString::fromUcs4(&c, 1));
}

// Latin letters with accents outside Windows-1252 fall back to their base letter.
QString decomposed(char32_t c)
{
    // Compatibility decomposition splits an accented letter into its base letter and combining
    // marks. For example, U+0105 gives 'a' and U+0328; U+0328 has no byte and no substitution, so
    // only "a" is kept.
    const QString nfkd = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
    QString out;
    for (const char32_t d : nfkd.toUcs4()) {
        // A character that does not decompose comes back unchanged and is dropped entirely.
        if (d == c)
            return {};
        if (WinAnsi::byteFor(d) != 0) {
            appendCodePoint(out, d);
            continue;
        }
        const auto sub = substitutions().constFind(d);
        if (sub != substitutions().cend())
            out += *sub;
    }
    return out;
}

} // namespace

char WinAnsi::byteFor(char32_t c)
{
    // Printable ASCII and 0xA0–0xFF keep their code as the byte. Control characters, newline and
    // tab included, give 0.
    if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    // Any other character is looked up among the 32 slots of 0x80–0x9F. Zero slots are skipped, so
    // no character maps to a hole.
    for (int i = 0; i < 32; ++i) {
        if (kHighRange[i] != 0 && kHighRange[i] == c)
            return char(0x80 + i);
    }
    return 0;
}

PdfMark WinAnsi::markFor(char32_t c)
{
    return marks().value(c, PdfMark::None);
}

QString WinAnsi::prepare(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool droppedPictograph = false;
    for (const char32_t c : text.toUcs4()) {
        if (c == U'\n') {
            out.append(QChar(u'\n'));
            droppedPictograph = false;
            continue;
        }
        // A byte or a mark is checked before the substitutions, so marked arrows and ticks are
        // kept as marks rather than dropped as pictographs.
        if (byteFor(c) != 0 || markFor(c) != PdfMark::None) {
            // A space right after a left-out pictograph would leave a gap at the start of a label.
            if (droppedPictograph && c == U' ' && (out.isEmpty() || isSpace(out.back()) || out.back() == u'\n'))
                continue;
            droppedPictograph = false;
            appendCodePoint(out, c);
            continue;
        }
        const auto sub = substitutions().constFind(c);
        if (sub != substitutions().cend()) {
            out += *sub;
            continue;
        }
        // This test comes after the substitutions, so a tab, which has an entry there, becomes a
        // space instead of being dropped like other control characters.
        if (c < 0x20 || (c >= 0x7F && c < 0xA0))
            continue;
        if (isPictograph(c)) {
            // For example, U+1F4C4 followed by " Facture" at the start of a label gives "Facture":
            // the pictograph is dropped and the space after it is skipped.
            droppedPictograph = true;
            continue;
        }
        // Whatever is left goes through decomposition, which yields empty text when nothing usable
        // remains.
        out += decomposed(c);
    }
    return out;
}

QList<PdfRun> WinAnsi::runs(const QString &text)
{
    QList<PdfRun> result;
    const QString prepared = prepare(text);
    QByteArray current;
    for (const char32_t c : prepared.toUcs4()) {
        const PdfMark mark = markFor(c);
        // Each mark gets a run of its own with empty bytes, and the byte run before it is closed
        // first. For example, "OK ✓ fini" gives "OK ", Check and " fini".
        if (mark != PdfMark::None) {
            if (!current.isEmpty()) {
                result.append({current, PdfMark::None});
                current.clear();
            }
            result.append({QByteArray(), mark});
            continue;
        }
        // Newlines, which prepare keeps, are written as spaces in the byte runs.
        const char b = c == U'\n' ? ' ' : byteFor(c);
        if (b != 0)
            current.append(b);
    }
    if (!current.isEmpty())
        result.append({current, PdfMark::None});
    return result;
}

QString WinAnsi::markText(PdfMark mark)
{
    switch (mark) {
    case PdfMark::None: return {};
    case PdfMark::Check:
    case PdfMark::CheckBox: return QStringLiteral("v");
    case PdfMark::Cross:
    case PdfMark::CrossBox: return QStringLiteral("x");
    case PdfMark::Warning: return QStringLiteral("!");
    case PdfMark::Play: return QStringLiteral(">");
    case PdfMark::Dot:
    case PdfMark::RedDot:
    case PdfMark::GreenDot:
    case PdfMark::AmberDot: return QStringLiteral("\u2022");
    case PdfMark::EmptyBox: return QStringLiteral("[ ]");
    case PdfMark::ArrowRight: return QStringLiteral("->");
    case PdfMark::ArrowLeft: return QStringLiteral("<-");
    case PdfMark::ArrowBoth: return QStringLiteral("<->");
    case PdfMark::ArrowUp: return QStringLiteral("^");
    case PdfMark::ArrowDown: return QStringLiteral("v");
    }
    return {};
}

QByteArray WinAnsi::encode(const QString &text)
{
    QByteArray out;
    // Each mark becomes its markText fallback, one byte per character through byteFor.
    for (const PdfRun &run : runs(text)) {
        if (run.mark == PdfMark::None)
            out += run.bytes;
        else
            for (const QChar ch : markText(run.mark))
                out.append(byteFor(ch.unicode()));
    }
    return out;
}

QString WinAnsi::decode(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        // Bytes 0x80–0x9F go through the table, with holes read as spaces. Every other byte is
        // taken as the code point of the same value, so 0x41 gives 'A'.
        if (u >= 0x80 && u < 0xA0)
            out.append(QChar(kHighRange[u - 0x80] ? kHighRange[u - 0x80] : u' '));
        else
            out.append(QChar(u));
    }
    return out;
}

} // namespace veltora::output
