/*
 * Reads JSON text in one forward pass without building a tree. The caller asks for each value in
 * order, and m_pos advances over the bytes as each answer is given. beginObject/nextMember and
 * beginArray/nextElement push and pop container marks on m_stack up to kMaxDepth; the marks record
 * whether a comma is due. Any malformed byte calls fail, which sets m_error; from then on peek
 * reports Invalid, reads return empty values, and atEnd is false. Strings without escapes come
 * back as views into the input, so the input must outlive them.
 */
#include "domain/text/json_stream_reader.h"

#include <algorithm>

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#include <emmintrin.h>
// The 16-byte scanners are built only where both the SSE2 intrinsics and __builtin_ctz are
// available.
#define VELTORA_JSON_SSE2 1
#endif

namespace veltora::domain {

namespace {
// Container marks on the stack: upper case while empty, lower case once it holds a value.
constexpr char kObjectEmpty = 'O', kObjectUsed = 'o', kArrayEmpty = 'A', kArrayUsed = 'a';

bool isBlank(char c)
{
    // Only these four bytes count as blanks between tokens.
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // −1 marks a non-hex byte, which makes hex4 reject the escape.
    return -1;
}

// Scanners over the large replies: sixteen bytes a step where the processor allows, the rest
// byte by byte. Each answers the first byte of interest at or after `p`, or `end`.

// In a string: a quote, a backslash or a control character ends a plain run.
inline const char *stringStop(const char *p, const char *end)
{
#ifdef VELTORA_JSON_SSE2
    const __m128i quote = _mm_set1_epi8('"'), slash = _mm_set1_epi8('\\'), control = _mm_set1_epi8(0x1f);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        // min(v, 0x1f) equals v exactly when the unsigned byte is at most 0x1f. So 0x0a hits while
        // 0x41 does not, without a signed compare.
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, slash)),
                                         _mm_cmpeq_epi8(_mm_min_epu8(v, control), v));
        if (const int mask = _mm_movemask_epi8(hit))
            return p + __builtin_ctz(unsigned(mask));
        p += 16;
    }
#endif
    // The tail under 16 bytes, or all of the input without SSE2, is checked one byte at a time
    // against the same stops.
    while (p < end && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20)
        ++p;
    return p;
}

// In a skipped string, where nothing is checked: a quote or a backslash.
inline const char *skipStop(const char *p, const char *end)
{
#ifdef VELTORA_JSON_SSE2
    const __m128i quote = _mm_set1_epi8('"'), slash = _mm_set1_epi8('\\');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        if (const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, slash))))
            return p + __builtin_ctz(unsigned(mask));
        p += 16;
    }
#endif
    // No control-byte test here, because skipped strings are not validated.
    while (p < end && *p != '"' && *p != '\\')
        ++p;
    return p;
}

void appendUtf8(QByteArray &out, char32_t code)
{
    if (code < 0x80) {
        out.append(char(code));
    } else if (code < 0x800) {
        // Two-byte form, for example U+00E9 becomes 0xC3 0xA9.
        out.append(char(0xC0 | (code >> 6)));
        out.append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.append(char(0xE0 | (code >> 12)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    } else {
        out.append(char(0xF0 | (code >> 18)));
        out.append(char(0x80 | ((code >> 12) & 0x3F)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    }
}
} // namespace

// Only the pointer and size are kept, so the text must stay alive while it is read.
JsonStreamReader::JsonStreamReader(QByteArrayView text) : m_data(text.data()), m_size(text.size()) {}

void JsonStreamReader::fail()
{
    m_error = true;
    // The name is cleared so that a failed member leaves no stale name behind.
    m_name = {};
}

Q_ALWAYS_INLINE void JsonStreamReader::skipBlanks()
{
    while (m_pos < m_size && isBlank(m_data[m_pos]))
        ++m_pos;
}

Q_ALWAYS_INLINE bool JsonStreamReader::expect(char c)
{
    skipBlanks();
    // A missing character fails the whole reader, not just this call.
    if (m_pos < m_size && m_data[m_pos] == c) {
        ++m_pos;
        return true;
    }
    fail();
    return false;
}

JsonStreamReader::Kind JsonStreamReader::peek()
{
    if (m_error)
        return Kind::Invalid;
    skipBlanks();
    if (m_pos >= m_size)
        return Kind::Invalid;
    switch (m_data[m_pos]) {
    case '{': return Kind::Object;
    case '[': return Kind::Array;
    case '"': return Kind::String;
    case 't':
    case 'f': return Kind::Bool;
    case 'n': return Kind::Null;
    // Only the first byte is looked at: "tru" peeks as Bool, and readBool then fails.
    default: return m_data[m_pos] == '-' || isDigit(m_data[m_pos]) ? Kind::Number : Kind::Invalid;
    }
}

bool JsonStreamReader::beginContainer(Kind kind, char emptyState)
{
    // peek has already skipped blanks, so m_pos is on the bracket. The depth limit keeps pushes
    // inside the fixed m_stack.
    if (peek() != kind || m_depth >= kMaxDepth) {
        fail();
        return false;
    }
    ++m_pos;
    m_stack[m_depth++] = emptyState;
    return true;
}

bool JsonStreamReader::beginObject()
{
    return beginContainer(Kind::Object, kObjectEmpty);
}

bool JsonStreamReader::nextMember()
{
    // Called when the innermost container is not an object, the whole reader fails.
    if (m_error || m_depth == 0 || (m_stack[m_depth - 1] != kObjectEmpty && m_stack[m_depth - 1] != kObjectUsed)) {
        fail();
        return false;
    }
    skipBlanks();
    // The closing brace pops the object and returns false with m_error unset, which ends the
    // caller's member loop normally.
    if (m_pos < m_size && m_data[m_pos] == '}') {
        ++m_pos;
        --m_depth;
        return false;
    }
    // A comma is required only once a member has been read. After a comma, "}" fails at
    // readStringBytes, so a trailing comma is an error.
    if (m_stack[m_depth - 1] == kObjectUsed && !expect(','))
        return false;
    skipBlanks();
    QByteArrayView plain;
    if (!readStringBytes(m_nameBuffer, &plain) || !expect(':'))
        return false;
    // The name points into the input when it is plain, or else into m_nameBuffer, which the next
    // member's name overwrites.
    m_name = plain.data() ? plain : QByteArrayView(m_nameBuffer);
    // The member's value is left for the caller to read next.
    m_stack[m_depth - 1] = kObjectUsed;
    return true;
}

bool JsonStreamReader::beginArray()
{
    return beginContainer(Kind::Array, kArrayEmpty);
}

bool JsonStreamReader::nextElement()
{
    if (m_error || m_depth == 0 || (m_stack[m_depth - 1] != kArrayEmpty && m_stack[m_depth - 1] != kArrayUsed)) {
        fail();
        return false;
    }
    skipBlanks();
    if (m_pos < m_size && m_data[m_pos] == ']') {
        ++m_pos;
        --m_depth;
        return false;
    }
    // Same comma rule as objects. With "[1,]" this returns true, and the caller's read then fails
    // on "]".
    if (m_stack[m_depth - 1] == kArrayUsed && !expect(','))
        return false;
    m_stack[m_depth - 1] = kArrayUsed;
    return true;
}

bool JsonStreamReader::readStringBytes(QByteArray &out, QByteArrayView *plain)
{
    if (m_pos >= m_size || m_data[m_pos] != '"') {
        fail();
        return false;
    }
    const qsizetype start = ++m_pos;
    // Most strings hold no escape: they are handed over in place.
    m_pos = stringStop(m_data + m_pos, m_data + m_size) - m_data;
    // Fast path: the quote ended the plain run, so the string is handed over in place and out is
    // left untouched.
    if (m_pos < m_size && m_data[m_pos] == '"') {
        *plain = QByteArrayView(m_data + start, m_pos - start);
        ++m_pos;
        return true;
    }
    // A raw control byte inside a string is an error.
    if (m_pos < m_size && static_cast<unsigned char>(m_data[m_pos]) < 0x20) {
        fail();
        return false;
    }
    *plain = QByteArrayView();
    out.clear();
    // Slow path: the plain prefix is copied, then decoding continues from the backslash.
    out.append(m_data + start, m_pos - start);
    auto hex4 = [this](char32_t *value) {
        // hex4 advances m_pos only when all four hex digits are present.
        if (m_size - m_pos < 4)
            return false;
        char32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hexValue(m_data[m_pos + i]);
            if (h < 0)
                return false;
            v = (v << 4) | char32_t(h);
        }
        m_pos += 4;
        *value = v;
        return true;
    };
    while (m_pos < m_size) {
        const char c = m_data[m_pos++];
        if (c == '"')
            return true;
        if (static_cast<unsigned char>(c) < 0x20)
            break;
        if (c != '\\') {
            out.append(c);
            continue;
        }
        if (m_pos >= m_size)
            break;
        const char e = m_data[m_pos++];
        switch (e) {
        case '"': out.append('"'); continue;
        case '\\': out.append('\\'); continue;
        case '/': out.append('/'); continue;
        case 'b': out.append('\b'); continue;
        case 'f': out.append('\f'); continue;
        case 'n': out.append('\n'); continue;
        case 'r': out.append('\r'); continue;
        case 't': out.append('\t'); continue;
        case 'u': break;
        // Escape letters outside the JSON set, such as \x, fail.
        default: fail(); return false;
        }
        char32_t code = 0;
        if (!hex4(&code))
            break;
        if (code >= 0xD800 && code <= 0xDBFF) {
            // A high surrogate makes one character with the low one that follows; alone, it is
            // no character and reads as the replacement character.
            char32_t low = 0;
            if (m_size - m_pos >= 6 && m_data[m_pos] == '\\' && m_data[m_pos + 1] == 'u') {
                const qsizetype before = m_pos;
                m_pos += 2;
                if (!hex4(&low))
                    break;
                if (low >= 0xDC00 && low <= 0xDFFF)
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                else {
                    code = 0xFFFD;
                    m_pos = before; // the next escape is read on its own
                }
            } else {
                code = 0xFFFD;
            }
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        appendUtf8(out, code);
    }
    fail();
    return false;
}

bool JsonStreamReader::skipString()
{
    if (m_pos >= m_size || m_data[m_pos] != '"') {
        fail();
        return false;
    }
    ++m_pos;
    // Skipped texts are only delimited, not checked: a backslash takes the byte after it, the
    // first other quote closes. Most of a large reply is stepped over this way.
    const char *p = m_data + m_pos, *end = m_data + m_size;
    while ((p = skipStop(p, end)) < end) {
        if (*p == '"') {
            m_pos = p + 1 - m_data;
            return true;
        }
        // min keeps p from passing end when the backslash is the last byte.
        p += std::min<qsizetype>(2, end - p);
    }
    // An unterminated skipped string consumes the rest of the input.
    m_pos = m_size;
    fail();
    return false;
}

QByteArrayView JsonStreamReader::readStringUtf8()
{
    // m_inPlace tells the caller whether the view points into the input or into m_scratch, which
    // the next string read overwrites.
    m_inPlace = false;
    if (peek() != Kind::String) {
        // A value of another kind is skipped so the reader stays in step.
        skipValue();
        return {};
    }
    QByteArrayView plain;
    if (!readStringBytes(m_scratch, &plain))
        return {};
    m_inPlace = plain.data() != nullptr;
    return m_inPlace ? plain : QByteArrayView(m_scratch);
}

QString JsonStreamReader::readString()
{
    if (peek() != Kind::String) {
        skipValue();
        return {};
    }
    QByteArrayView plain;
    if (!readStringBytes(m_scratch, &plain))
        return {};
    // Converting to QString means the result no longer depends on m_scratch.
    return plain.data() ? QString::fromUtf8(plain) : QString::fromUtf8(m_scratch);
}

bool JsonStreamReader::scanNumber(QByteArrayView *text)
{
    const qsizetype start = m_pos;
    qsizetype p = m_pos;
    if (p < m_size && m_data[p] == '-')
        ++p;
    if (p >= m_size || !isDigit(m_data[p])) {
        fail();
        return false;
    }
    // A leading zero is taken alone, so "01" then fails at the delimiter check.
    if (m_data[p] == '0') {
        ++p;
    } else {
        while (p < m_size && isDigit(m_data[p]))
            ++p;
    }
    if (p < m_size && m_data[p] == '.') {
        ++p;
        if (p >= m_size || !isDigit(m_data[p])) {
            fail();
            return false;
        }
        while (p < m_size && isDigit(m_data[p]))
            ++p;
    }
    if (p < m_size && (m_data[p] == 'e' || m_data[p] == 'E')) {
        ++p;
        if (p < m_size && (m_data[p] == '+' || m_data[p] == '-'))
            ++p;
        if (p >= m_size || !isDigit(m_data[p])) {
            fail();
            return false;
        }
        while (p < m_size && isDigit(m_data[p]))
            ++p;
    }
    // "01", "1a": a number runs up to a delimiter.
    if (p < m_size && !isBlank(m_data[p]) && m_data[p] != ',' && m_data[p] != '}' && m_data[p] != ']') {
        fail();
        return false;
    }
    m_pos = p;
    *text = QByteArrayView(m_data + start, p - start);
    return true;
}

QByteArrayView JsonStreamReader::readNumber()
{
    if (peek() != Kind::Number) {
        skipValue();
        return {};
    }
    QByteArrayView text;
    return scanNumber(&text) ? text : QByteArrayView();
}

bool JsonStreamReader::readBool()
{
    if (peek() != Kind::Bool) {
        skipValue();
        return false;
    }
    const QByteArrayView rest(m_data + m_pos, m_size - m_pos);
    // Here peek has seen only 't' or 'f'; the whole literal is matched now.
    if (rest.startsWith("true")) {
        m_pos += 4;
        return true;
    }
    if (rest.startsWith("false")) {
        m_pos += 5;
        return false;
    }
    fail();
    return false;
}

bool JsonStreamReader::readNull()
{
    if (peek() != Kind::Null) {
        skipValue();
        return false;
    }
    if (QByteArrayView(m_data + m_pos, m_size - m_pos).startsWith("null")) {
        m_pos += 4;
        return true;
    }
    fail();
    return false;
}

void JsonStreamReader::skipValue()
{
    switch (peek()) {
    case Kind::Object:
    case Kind::Array: {
        // Stepped over by its delimiters only: brackets counted outside texts, nothing checked
        // inside, which is what lets a reader pass a large member it does not want quickly.
        qsizetype depth = 0;
        bool inText = false, escaped = false;
        const char *p = m_data + m_pos, *const end = m_data + m_size;
        auto step = [&](char c) { // true once the value's last bracket is passed
            if (inText) {
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == '"')
                    inText = false;
            } else if (c == '"') {
                inText = true;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                return true;
            }
            return false;
        };
#ifdef VELTORA_JSON_SSE2
        // Sixteen bytes a step: a running xor of the quotes tells the bytes inside texts, the
        // brackets outside them count. A block holding a backslash goes byte by byte.
        const __m128i quote = _mm_set1_epi8('"'), slash = _mm_set1_epi8('\\'), openO = _mm_set1_epi8('{'), openA = _mm_set1_epi8('['),
                      closeO = _mm_set1_epi8('}'), closeA = _mm_set1_epi8(']');
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            // A block that holds a backslash, or that follows a pending escape, goes byte by byte,
            // since an escaped quote would throw off the quote parity.
            if (escaped || _mm_movemask_epi8(_mm_cmpeq_epi8(v, slash)) != 0) {
                for (int i = 0; i < 16; ++i)
                    if (step(p[i])) {
                        m_pos = p + i + 1 - m_data;
                        return;
                    }
                p += 16;
                continue;
            }
            unsigned inside = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote)));
            // Prefix xor: bit i becomes the parity of quotes at positions up to i. Quotes at 2 and
            // 5 set bits 2–4, and the closing quote reads as outside, which does no harm because
            // it is no bracket.
            inside ^= inside << 1;
            inside ^= inside << 2;
            inside ^= inside << 4;
            inside ^= inside << 8;
            // Parity is inverted when the block starts inside a text.
            if (inText)
                inside = ~inside;
            // Only the block's 16 lanes are kept, since the shifts spill above bit 15.
            inside &= 0xffffu;
            const unsigned opens = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, openO), _mm_cmpeq_epi8(v, openA)))) & ~inside;
            const unsigned closes = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, closeO), _mm_cmpeq_epi8(v, closeA)))) & ~inside;
            // Without a closing bracket, depth cannot reach zero in this block, so the opens are
            // just counted.
            if (closes == 0) {
                for (unsigned m = opens; m != 0; m &= m - 1) // seldom more than one
                    ++depth;
            } else {
                // Opens and closes are walked in byte order so the close that brings depth to zero
                // is found at its exact position.
                for (unsigned m = opens | closes; m != 0; m &= m - 1) {
                    const int i = __builtin_ctz(m);
                    if (opens & (1u << i)) {
                        ++depth;
                    } else if (--depth == 0) {
                        m_pos = p + i + 1 - m_data;
                        return;
                    }
                }
            }
            // Bit 15 tells whether the next block starts inside a text.
            inText = (inside >> 15) & 1u;
            p += 16;
        }
#endif
        for (; p < end; ++p)
            if (step(*p)) {
                m_pos = p + 1 - m_data;
                return;
            }
        // With no matching bracket, the reader fails at the end of the input.
        m_pos = m_size;
        fail();
        return;
    }
    case Kind::String:
        skipString();
        return;
    case Kind::Number: {
        QByteArrayView text;
        // Results are dropped; any error has already been recorded by fail.
        scanNumber(&text);
        return;
    }
    case Kind::Bool:
        readBool();
        return;
    case Kind::Null:
        readNull();
        return;
    case Kind::Invalid:
        fail();
        return;
    }
}

bool JsonStreamReader::atEnd()
{
    // True only after complete values, with every container closed and nothing but blanks left.
    if (m_error || m_depth != 0)
        return false;
    skipBlanks();
    return m_pos == m_size;
}

} // namespace veltora::domain
