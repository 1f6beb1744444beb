#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace veltora::domain {

// Reads a JSON text in place, value by value, without building a document: large replies go
// straight into the caller's own structures. The caller walks the shape it expects and skips
// the rest; a malformed text stops the reader at the first fault (every later call then
// answers empty and hasError() is true), it never reads past the bytes it was given.
//
//   JsonStreamReader r(bytes);
//   if (r.beginObject())
//       while (r.nextMember())
//           if (r.name() == "entries") { ... } else r.skipValue();
class JsonStreamReader
{
public:
    enum class Kind { Object, Array, String, Number, Bool, Null, Invalid };

    // The bytes must outlive the reader.
    explicit JsonStreamReader(QByteArrayView text);

    // The kind of the next value (Invalid at the end or on an error).
    Kind peek();

    // '{' then its members: nextMember() reads the next member's name (see name()) and its ':'
    // and answers true, or consumes '}' and answers false.
    bool beginObject();
    bool nextMember();
    // The name read by the last nextMember(), decoded to UTF-8; valid until the next call.
    QByteArrayView name() const { return m_name; }

    // '[' then its elements: nextElement() answers true before each element, false once ']'
    // is consumed.
    bool beginArray();
    bool nextElement();

    // A string value decoded (escapes, \u pairs), or empty on another kind (which is skipped).
    QString readString();
    // A string value as UTF-8: in place when it holds no escape (inPlace() is then true, and the
    // view lives as long as the bytes), else decoded into a buffer valid until the next read.
    // Empty on another kind (which is skipped).
    QByteArrayView readStringUtf8();
    bool inPlace() const { return m_inPlace; }
    // A number value's own text, checked against the JSON grammar; empty on another kind.
    QByteArrayView readNumber();
    bool readBool();
    bool readNull();
    // Skips the next value whatever its kind, checking its syntax.
    void skipValue();

    // After the top value: only blanks are left.
    bool atEnd();
    bool hasError() const { return m_error; }
    qsizetype offset() const { return m_pos; }

private:
    bool beginContainer(Kind kind, char emptyState);
    void fail();
    void skipBlanks();
    // Before a value inside an array or object: the comma when one is due.
    bool expect(char c);
    // Decodes the string at m_pos (on its opening quote) into `out` as UTF-8; false on a fault.
    bool readStringBytes(QByteArray &out, QByteArrayView *plain);
    bool skipString();
    bool scanNumber(QByteArrayView *text);

    const char *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    bool m_error = false;
    bool m_inPlace = false;
    QByteArrayView m_name;
    QByteArray m_nameBuffer;
    QByteArray m_scratch;
    // Deeper nesting than this is refused rather than followed.
    static constexpr int kMaxDepth = 256;
    // Per open container: whether a value was read in it (so a comma is due before the next).
    char m_stack[kMaxDepth]; // see the marks in the source
    int m_depth = 0;
};

} // namespace veltora::domain
