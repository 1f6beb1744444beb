#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// French number texts: digit grouping for the screen and for documents, and reading numbers.
namespace veltora::domain {

// Where a grouped number goes. Screens use the narrow no-break space (U+202F) that French
// typography and the platform's locale data use; PDFs (WinAnsi fonts, which lack U+202F) and QR
// texts use a plain space.
enum class Medium { Screen, Document };

inline constexpr QChar kScreenGroupSeparator = QChar(0x202F);
inline constexpr QChar kDocumentGroupSeparator = QChar(u' ');

QChar groupSeparator(Medium medium);

// "1 250 000", "-4 500"; groups of three, from 1 000 on.
QString groupDigits(qint64 value, Medium medium = Medium::Screen);

// A number as French readers write it: grouped, decimal comma, at most `maxDecimals` places
// (halves away from zero) and no trailing zeros: 1234.5678 → "1 234,568", 2.50 → "2,5".
QString frenchNumber(double value, int maxDecimals = 3, Medium medium = Medium::Screen);

// Exactly `decimals` places: frenchFixed(19.25, 1) → "19,3", frenchFixed(3, 2) → "3,00".
QString frenchFixed(double value, int decimals, Medium medium = Medium::Screen);

// The leading decimal number of a text, as values read from files and the service are read:
// leading white space skipped, then an optional sign, digits, a point, digits and an exponent,
// as far as they go ("12,50" → 12, "3.5 kg" → 3.5, "Infinity" → ∞). Nothing numeric → none.
std::optional<double> parseLeadingNumber(QStringView text);

// A number typed by a French user: spaces (any kind) ignored, a decimal comma or point, an
// optional sign, nothing else ("1 250,5" → 1250.5, "12.5" → 12.5, "12,5,0" / "12a" / "" → none).
std::optional<double> parseUserNumber(QStringView text);

} // namespace veltora::domain
