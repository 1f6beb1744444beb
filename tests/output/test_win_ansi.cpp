/*
 * Pins down how text is reduced to Windows-1252 bytes for PDF output. Characters in the code page
 * keep their single byte, common symbols become ASCII look-alikes and letters outside the page
 * lose their diacritics. Emoji, joiners and controls are dropped together with the spacing they
 * would leave. runs() splits a string into byte runs and PdfMark entries for the check and warning
 * symbols. An exhaustive sweep requires that no input yields a question mark or a byte outside the
 * printable code page, and decode() must invert encode() on code-page text.
 */
#include "client/frame/output/win_ansi.h"

#include <QTest>

using namespace veltora::output;

class TestWinAnsi : public QObject
{
    Q_OBJECT

private slots:
    void encode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << QStringLiteral("Total TTC") << QByteArray("Total TTC");
        QTest::newRow("latin-1 accents") << QStringLiteral("Généré à Douala, çà") << QByteArray("G\xE9n\xE9r\xE9 \xE0 Douala, \xE7\xE0");
        // The 0x80–0x9F block is what separates Windows-1252 from Latin-1.
        QTest::newRow("windows-1252 block") << QStringLiteral("—’…€œŒ“”–•™") << QByteArray("\x97\x92\x85\x80\x9C\x8C\x93\x94\x96\x95\x99");
        // The literal is split after \xA0 because a hex escape would otherwise swallow the digits
        // that follow. The narrow and the ordinary no-break space both map to the same byte.
        QTest::newRow("narrow no-break space") << QStringLiteral("1\u202F250\u00A0F") << QByteArray("1\xA0" "250\xA0" "F");
        QTest::newRow("comparisons") << QStringLiteral("≥ 60 ≤ 40 ≠ 0") << QByteArray(">= 60 <= 40 <> 0");
        QTest::newRow("subscript") << QStringLiteral("tCO₂e") << QByteArray("tCO2e");
        QTest::newRow("minus sign") << QStringLiteral("−1 250") << QByteArray("-1 250");
        // A leading emoji takes its variation selector and the following spaces with it, while one
        // in the middle leaves a single space between the words.
        QTest::newRow("leading emoji and its space") << QStringLiteral("✉️ Envoyer") << QByteArray("Envoyer");
        QTest::newRow("two spaces after emoji") << QStringLiteral("🌿  Pilier 1") << QByteArray("Pilier 1");
        QTest::newRow("emoji in the middle") << QStringLiteral("Montant 📎 joint") << QByteArray("Montant joint");
        // Regional-indicator flags and zero-width-joiner sequences vanish entirely and leave no
        // space behind.
        QTest::newRow("flag and joiners") << QStringLiteral("A🇨🇲👩‍💼B") << QByteArray("AB");
        // Letters outside the code page fall back to their base letter, while ó, which the code
        // page contains, keeps its own byte.
        QTest::newRow("letters outside the code page") << QStringLiteral("Łódź Ștefan ă") << QByteArray("L\xF3" "dz Stefan a");
        QTest::newRow("marks as text") << QStringLiteral("✓ Versée → ok") << QByteArray("v Vers\xE9" "e -> ok");
        // A tab becomes a space and the bell control is dropped.
        QTest::newRow("controls") << QStringLiteral("a\tb\u0007c") << QByteArray("a bc");
    }

    void encode()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(WinAnsi::encode(text), bytes);
    }

    void runsSplitMarksFromText()
    {
        const QList<PdfRun> runs = WinAnsi::runs(QStringLiteral("✅ Conforme ⚠️ x"));
        // Unlike encode(), runs() keeps the spaces around a mark inside the neighbouring text
        // runs, and the variation selector after the warning sign disappears with the mark.
        QCOMPARE(runs.size(), 4);
        QCOMPARE(runs[0].mark, PdfMark::CheckBox);
        QCOMPARE(runs[1].bytes, QByteArray(" Conforme "));
        QCOMPARE(runs[2].mark, PdfMark::Warning);
        QCOMPARE(runs[3].bytes, QByteArray(" x"));
    }

    // Whatever a label holds, nothing comes out as "?" and nothing outside Windows-1252 gets
    // through: every code point of the basic plane and the emoji blocks.
    void noCharacterBecomesQuestionMark()
    {
        QString all;
        // The sweep covers 0x20 to 0x2FFFF but skips lone surrogates, which cannot form a
        // character, and the range 0x10000–0x1EFFF. The literal question mark is left out, so any
        // question mark in the output is an error.
        for (char32_t c = 0x20; c < 0x30000; ++c) {
            if (c == U'?' || (c >= 0xD800 && c <= 0xDFFF))
                continue;
            if (c >= 0x10000 && c < 0x1F000)
                continue;
            // Compatibility forms of the question mark ("？", "⁇") rightly become one.
            if (QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD).contains(u'?'))
                continue;
            all += QString::fromUcs4(&c, 1);
        }
        const QList<PdfRun> runs = WinAnsi::runs(all);
        for (const PdfRun &run : runs) {
            QVERIFY(!run.bytes.contains('?'));
            for (const char b : run.bytes) {
                const auto u = static_cast<unsigned char>(b);
                // 0x81, 0x8D, 0x8F, 0x90 and 0x9D are unassigned in Windows-1252, and 0x7F and
                // bytes below 0x20 are controls. The failure message shows the offending byte in
                // hex.
                QVERIFY2(u >= 0x20 && u != 0x7F && u != 0x81 && u != 0x8D && u != 0x8F && u != 0x90 && u != 0x9D,
                         qPrintable(QString::number(u, 16)));
            }
        }
    }

    void decodeRoundTrip()
    {
        const QString text = QStringLiteral("Œuvre « sociale » — l’État dû… 1 000 € ; ÀÉÈÿ");
        // Every character here lies inside Windows-1252, so encoding loses nothing and decode()
        // must return the exact text.
        QCOMPARE(WinAnsi::decode(WinAnsi::encode(text)), text);
    }
};

QTEST_GUILESS_MAIN(TestWinAnsi)
#include "test_win_ansi.moc"
