#pragma once

#include <QString>

// Texts people type, as they are kept and compared: single-line identifiers and names (codes,
// names, e-mail addresses, file names) and multi-line texts (notes, messages).
namespace veltora::domain::typed_text {

enum class Kind {
    SingleLine,   // no control, zero-width or direction-override character
    MultiLine,    // line breaks and tabs kept; no other control or direction override
};

// The French reason a text is refused, empty when it is acceptable. Emoji sequences (with
// their joiners and variation selectors) are accepted in both kinds.
QString problem(const QString &text, Kind kind);

// The form kept and compared: Unicode NFC, trimmed for single lines. Codes (short identifiers
// such as agency codes) are folded further (NFKC) so that a full-width "Ｎ1" is the same code as "N1".
QString normalized(const QString &text, Kind kind);
QString normalizedCode(const QString &text);

} // namespace veltora::domain::typed_text
