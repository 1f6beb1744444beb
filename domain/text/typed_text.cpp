/*
 * Checks and normalizes typed text. problem() walks the code points once and answers the reason
 * for the first character it refuses. normalized() and normalizedCode() give the form that is
 * stored. The check and the normal forms are independent of each other: callers validate with
 * problem() and keep what normalized() returns.
 */
#include "domain/text/typed_text.h"

#include <QList>

namespace veltora::domain::typed_text {

namespace {

bool isDirectionControl(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool isZeroWidth(char32_t c)
{
    return c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060 || c == 0xFEFF || c == 0x180E;
}

// A joiner or selector inside an emoji sequence (👩‍💻, ❤️) belongs to what was typed.
bool isEmojiPart(char32_t previous, char32_t c)
{
    // The selector counts as an emoji before a joiner, so a heart followed by its variation
    // selector and a joiner passes as a whole: at the joiner, previous is 0xFE0F.
    const bool emojiBefore = previous >= 0x1F000 || (previous >= 0x2600 && previous <= 0x27BF) || previous == 0xFE0F
        || (previous >= 0x1F3FB && previous <= 0x1F3FF);
    return emojiBefore && (c == 0x200D || c == 0xFE0F);
}

} // namespace

QString problem(const QString &text, Kind kind)
{
    // Zero at the start, so a joiner or selector that opens the text is never an emoji part.
    char32_t previous = 0;
    for (const char32_t c : text.toUcs4()) {
        const bool lineBreak = c == u'\n' || c == u'\r' || c == u'\t';
        const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
        if (control && !(kind == Kind::MultiLine && lineBreak))
            return kind == Kind::SingleLine ? QStringLiteral("caractère de contrôle ou retour à la ligne non autorisé.")
                                            : QStringLiteral("caractère de contrôle non autorisé.");
        if (isDirectionControl(c))
            return QStringLiteral("caractère de changement de sens d'écriture non autorisé.");
        if (kind == Kind::SingleLine && isZeroWidth(c) && !isEmojiPart(previous, c))
            return QStringLiteral("caractère invisible non autorisé.");
        previous = c;
    }
    return {};
}

QString normalized(const QString &text, Kind kind)
{
    const QString nfc = text.normalized(QString::NormalizationForm_C);
    return kind == Kind::SingleLine ? nfc.trimmed() : nfc;
}

QString normalizedCode(const QString &text)
{
    return text.normalized(QString::NormalizationForm_KC).trimmed();
}

} // namespace veltora::domain::typed_text
