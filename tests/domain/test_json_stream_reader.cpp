/*
 * Tests a pull-style JSON reader: the caller asks what comes next with peek, opens containers with
 * beginObject or beginArray, steps with nextMember or nextElement, and reads or skips each value.
 * The local trace helper walks any value recursively into a short text, and readAll reports ERROR
 * unless the whole input was consumed without a fault. Other slots check the skipping of unwanted
 * values, including long ones at every byte offset, and that cents read from the stream equal
 * those read from a parsed QJsonDocument.
 */
#include "domain/money/json_cents.h"
#include "domain/money/money.h"
#include "domain/money/strict_amount.h"
#include "domain/text/json_stream_reader.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>
#include <QTest>

using namespace veltora::domain;

namespace {
// JSON written with ' for " so that the fixtures need no raw strings.
QByteArray j(const char *text)
{
    QByteArray b(text);
    // Every single quote becomes a double quote, so a fixture cannot contain a literal '.
    b.replace('\'', '"');
    return b;
}

// The value read back as a compact trace: {name:value,…}, […], s(text), n(number text),
// true/false/null.
QString trace(JsonStreamReader &r)
{
    // peek only looks at the next value. Each branch then reads or skips it, and an Invalid value
    // is skipped and shown as ?, leaving the fault to hasError.
    switch (r.peek()) {
    case JsonStreamReader::Kind::Object: {
        QStringList members;
        r.beginObject();
        while (r.nextMember()) {
            const QString name = QString::fromUtf8(r.name());
            members.append(name + QLatin1Char(':') + trace(r));
        }
        return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    case JsonStreamReader::Kind::Array: {
        QStringList items;
        r.beginArray();
        while (r.nextElement())
            items.append(trace(r));
        return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    case JsonStreamReader::Kind::String: return QStringLiteral("s(%1)").arg(r.readString());
    case JsonStreamReader::Kind::Number: return QStringLiteral("n(%1)").arg(QString::fromUtf8(r.readNumber()));
    case JsonStreamReader::Kind::Bool: return r.readBool() ? QStringLiteral("true") : QStringLiteral("false");
    case JsonStreamReader::Kind::Null: r.readNull(); return QStringLiteral("null");
    case JsonStreamReader::Kind::Invalid: r.skipValue(); return QStringLiteral("?");
    }
    return {};
}

QString readAll(const QByteArray &text)
{
    JsonStreamReader r(text);
    const QString out = trace(r);
    // Bytes left after the value keep atEnd false, so "{} x" counts as an error just like a syntax
    // fault.
    return r.atEnd() && !r.hasError() ? out : QStringLiteral("ERROR");
}
} // namespace

class TestJsonStreamReader : public QObject
{
    Q_OBJECT

private slots:
    void reads_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nested, blanks anywhere") << QByteArray(" {\n\"a\" : [1, {\"b\":null} ] ,\t\"c\":true,\"d\":false}\r\n")
                                                << QStringLiteral("{a:[n(1),{b:null}],c:true,d:false}");
        QTest::newRow("empty names and containers") << j("{'':[],'e':{}}") << QStringLiteral("{:[],e:{}}");
        // Every short escape is decoded, the escaped solidus included, and the trace shows the
        // resulting characters.
        QTest::newRow("short escapes") << j("['\\'\\\\\\/\\b\\f\\n\\r\\t']") << QStringLiteral("[s(\"\\/\b\f\n\r\t)]");
        QTest::newRow("\\u in the BMP") << j("['caf\\u00e9 \\u20AC']") << QStringLiteral("[s(café €)]");
        QTest::newRow("\\u surrogate pair") << j("['a\\ud83d\\ude00b']") << (QStringLiteral("[s(a") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("b)]"));
        QTest::newRow("lone high surrogate") << j("['a\\ud83dz']") << QStringLiteral("[s(a\uFFFDz)]");
        QTest::newRow("high surrogate then a letter escape") << j("['\\ud83d\\u0041']") << QStringLiteral("[s(\uFFFDA)]");
        QTest::newRow("lone low surrogate") << j("['\\ude00']") << QStringLiteral("[s(\uFFFD)]");
        QTest::newRow("UTF-8 as is") << QByteArray("[\"Crédit · 1\u202f000\"]") << QStringLiteral("[s(Crédit · 1\u202f000)]");
        QTest::newRow("escaped name") << j("{'k\\u00e9y':1}") << QStringLiteral("{kéy:n(1)}");
        // Numbers come back as their source text, so -0, exponents and an integer above 2^53
        // survive unchanged.
        QTest::newRow("numbers") << QByteArray("[0,-0,1.5e3,-2E-2,1e+10,0.125,123456789012345678]")
                                 << QStringLiteral("[n(0),n(-0),n(1.5e3),n(-2E-2),n(1e+10),n(0.125),n(123456789012345678)]");
        QTest::newRow("a bare value") << QByteArray(" 42 ") << QStringLiteral("n(42)");
        // Long texts are scanned by blocks: what ends a plain run past the first block.
        QTest::newRow("long text, escape past a block") << j("['abcdefghijklmnopqrstuvwxyz\\n0123456789\\u00e9']")
                                                        << QStringLiteral("[s(abcdefghijklmnopqrstuvwxyz\n0123456789é)]");
        QTest::newRow("long text, quote on a block's last byte") << j("['abcdefghijklmn','x']") << QStringLiteral("[s(abcdefghijklmn),s(x)]");
        QTest::newRow("long UTF-8 text") << QByteArray("[\"Écriture de régularisation — été 2026\"]")
                                         << QStringLiteral("[s(Écriture de régularisation — été 2026)]");
        // A raw control byte inside a text is a fault even past the first block, and so is a long
        // text that never closes.
        QTest::newRow("fault: control byte past a block") << QByteArray("[\"abcdefghijklmnopqrst\x01uv\"]") << QStringLiteral("ERROR");
        QTest::newRow("fault: long text never closed") << QByteArray("[\"abcdefghijklmnopqrstuvwxyz0123456789") << QStringLiteral("ERROR");
        const QByteArray faults[] = {"", "[01]", "[1.]", "[.5]", "[-]", "[1e]", "[+1]", "[1a]", "[\"abc", "[\"a\tb\"]",
                                     j("['\\x']"), j("['\\u12g4']"), j("['\\u12']"), "[1,]", j("{'a':1,}"), j("{'a' 1}"),
                                     "[1 2]", "{,}", "{} x", "[tru]", "[nul]", "{\"a\":}", "[", "{\"a\":1", "[1]]", "{1:2}"};
        for (const QByteArray &f : faults)
            QTest::newRow(("fault: " + f).constData()) << f << QStringLiteral("ERROR");
        // Three hundred nested arrays are rejected even though their brackets balance.
        QTest::newRow("nesting too deep") << (QByteArray(300, '[') + QByteArray(300, ']')) << QStringLiteral("ERROR");
    }
    void reads()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(readAll(json), expected);
    }

    // Unknown members of any depth are stepped over; the reader never looks past a fault.
    void skipsWhatIsNotWanted()
    {
        // The skipped value holds an escaped quote followed by ]} inside one text and a lone } in
        // another, so skipValue must treat them as text, not structure, to reach want.
        const QByteArray json = j("{'x':{'deep':[1,[2,{'s':'a\\']}'}]],'t':'}'},'want':'yes','after':[{}]}");
        JsonStreamReader r(json);
        QString want;
        QVERIFY(r.beginObject());
        // The void cast gives both branches of the conditional the same type, so it can stand as a
        // statement.
        while (r.nextMember())
            r.name() == "want" ? void(want = r.readString()) : r.skipValue();
        QVERIFY(r.atEnd());
        QCOMPARE(want, QStringLiteral("yes"));

        // Skipped texts longer than a block, with escaped quotes, backslashes and brackets inside.
        const QByteArray longSkip = j("{'x':[{'s':'0123456789abcdef\\'}]0123456789abcdef\\\\'}],'t':'0123456789abcdef0123\\\\','want':'yes'}");
        JsonStreamReader s(longSkip);
        want.clear();
        QVERIFY(s.beginObject());
        while (s.nextMember())
            s.name() == "want" ? void(want = s.readString()) : s.skipValue();
        QVERIFY(s.atEnd());
        QCOMPARE(want, QStringLiteral("yes"));
        // One cut text ends on an escaped quote and the other on a bare backslash. In both the
        // text never closes, so skipping must end in a fault.
        for (const QByteArray &cut : {j("{'x':['0123456789abcdef0123\\']}"), j("{'x':['0123456789abcdef01234567\\")}) {
            JsonStreamReader c(cut);
            QVERIFY(c.beginObject());
            QVERIFY(c.nextMember());
            c.skipValue();
            QVERIFY(c.hasError());
        }

        const QByteArray cut = j("{'x':[1,2");
        JsonStreamReader broken(cut);
        QVERIFY(broken.beginObject());
        QVERIFY(broken.nextMember());
        // After a fault, nextMember returns false just as at a clean end, so only hasError or
        // atEnd tells the two apart.
        broken.skipValue();
        QVERIFY(broken.hasError());
        QVERIFY(!broken.nextMember());
        QVERIFY(!broken.atEnd());
    }

    // Large skipped values are stepped over by blocks: texts holding brackets and quotes across
    // the blocks' edges, at every alignment, end where the value ends; a cut value is a fault.
    void skipsLongValuesAtAnyAlignment()
    {
        // Forty objects: each t text holds i letters, then ]} or {[, then i % 7 more letters, and
        // every fifth e text holds an escaped quote and backslash. Brackets and escapes therefore
        // fall at many different offsets.
        QJsonArray items;
        for (int i = 0; i < 40; ++i)
            items.append(QJsonObject{{"t", QString(i, QLatin1Char('a')) + (i % 3 ? "]}" : "{[") + QString(i % 7, QLatin1Char('b'))},
                                     {"n", i * 1.5},
                                     {"e", i % 5 == 0 ? QStringLiteral("q\"\\") : QString()},
                                     {"k", QJsonArray{QJsonObject{}, QJsonArray{}, i}}});
        const QByteArray value = QJsonDocument(items).toJson(QJsonDocument::Compact);
        // Padding of 0 to 15 spaces shifts the value's start through sixteen byte offsets.
        for (int shift = 0; shift < 16; ++shift) {
            const QByteArray json = "{\"x\":" + QByteArray(shift, ' ') + value + ",\"want\":\"yes\"}";
            JsonStreamReader r(json);
            QString want;
            QVERIFY(r.beginObject());
            while (r.nextMember())
                r.name() == "want" ? void(want = r.readString()) : r.skipValue();
            QVERIFY2(r.atEnd() && want == QStringLiteral("yes"), qPrintable(QString::number(shift)));
            // Cut anywhere inside the value: never an end found past the bytes.
            for (int cut = 1; cut < value.size(); cut += 7) {
                // cut stays below value.size(), so value.left(cut) always lacks the array's
                // closing bracket and no part is complete.
                const QByteArray part = "{\"x\":" + QByteArray(shift, ' ') + value.left(cut);
                JsonStreamReader c(part);
                QVERIFY(c.beginObject() && c.nextMember());
                c.skipValue();
                QVERIFY2(c.hasError(), qPrintable(QStringLiteral("%1 %2").arg(shift).arg(cut)));
            }
        }
    }

    // Amounts read from the stream are the cents a document gives for the same value.
    void centsAsTheDocumentReadsThem_data()
    {
        QTest::addColumn<QByteArray>("value");
        // The values include decimal ties, exponents, amounts up to 1e13 and its negative, quoted
        // numbers, a comma decimal and non-numbers. Whatever each one yields, the stream and
        // document paths must agree.
        const QByteArray values[] = {"1250.5", "0.125", "-0.125", "1.005", "1.015", "0.29", "1e3", "12.345e1", "-3", "0",
                                     "99999999999.99", "1e13", "-1e13", "1234567.891", "\"12.345\"", "\"-3.5\"", "\"12,50\"",
                                     "\"1e3\"", "null", "true", "[1]", "{}"};
        for (const QByteArray &v : values)
            QTest::newRow(v.constData()) << v;
    }
    void centsAsTheDocumentReadsThem()
    {
        QFETCH(QByteArray, value);
        const QJsonValue fromDocument = QJsonDocument::fromJson("[" + value + "]").array().at(0);
        JsonStreamReader r(value);
        // The strict read must also consume the whole value, even when the value is not a number.
        QCOMPARE(readStrictCents(r), readStrictCents(fromDocument));
        QVERIFY(r.atEnd());
        // A fresh reader is needed because the first one is already at the end.
        JsonStreamReader lenient(value);
        QCOMPARE(readCents(lenient), toCents(fromDocument));
    }
};

QTEST_APPLESS_MAIN(TestJsonStreamReader)
#include "test_json_stream_reader.moc"
