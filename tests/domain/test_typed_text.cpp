/*
 * Checks the typed-text rules: which strings problem() refuses for each Kind, and the forms that
 * normalized() and normalizedCode() keep. Each data row gives a text and whether the single-line
 * and the multi-line kinds accept it.
 */
#include "domain/text/typed_text.h"

#include <QTest>

using namespace veltora::domain::typed_text;

class TestTypedText : public QObject
{
    Q_OBJECT

private slots:
    void refusals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("singleLineOk");
        QTest::addColumn<bool>("multiLineOk");
        QTest::newRow("plain") << QStringLiteral("Société Générale – Thiès") << true << true;
        // Line breaks and tabs are refused only on a single line.
        QTest::newRow("line break") << QStringLiteral("a\nb") << false << true;
        QTest::newRow("tab") << QStringLiteral("a\tb") << false << true;
        // Escape, C1 controls and direction overrides or isolates are refused in both kinds.
        QTest::newRow("escape") << QStringLiteral("a\x1b[31mb") << false << false;
        QTest::newRow("C1 control") << QStringLiteral("a\u0085b") << false << false;
        // Invisible format characters, a lone joiner included, are refused only on a single line.
        QTest::newRow("zero-width space") << QStringLiteral("N1\u200B") << false << true;
        QTest::newRow("byte order mark") << QStringLiteral("\uFEFFN1") << false << true;
        QTest::newRow("lone joiner") << QStringLiteral("N\u200D1") << false << true;
        QTest::newRow("right-to-left override") << QStringLiteral("fac\u202Efdp.exe") << false << false;
        QTest::newRow("isolate") << QStringLiteral("a\u2067b") << false << false;
        // Joiners and selectors inside emoji sequences are accepted.
        QTest::newRow("family emoji") << QStringLiteral("👨‍👩‍👧") << true << true;
        QTest::newRow("heart with selector") << QStringLiteral("❤️ merci") << true << true;
        QTest::newRow("skin tone and joiner") << QStringLiteral("👩🏾‍💻") << true << true;
    }
    void refusals()
    {
        QFETCH(QString, text);
        QFETCH(bool, singleLineOk);
        QFETCH(bool, multiLineOk);
        // An empty problem means the text is accepted.
        QCOMPARE(problem(text, Kind::SingleLine).isEmpty(), singleLineOk);
        QCOMPARE(problem(text, Kind::MultiLine).isEmpty(), multiLineOk);
    }

    void keptForms()
    {
        // Trimmed, and e with a combining grave composed into one è.
        QCOMPARE(normalized(QStringLiteral("  Thie\u0300s "), Kind::SingleLine), QStringLiteral("Thi\u00E8s"));
        QCOMPARE(normalized(QStringLiteral("Ligne 1\n\tLigne 2\n"), Kind::MultiLine), QStringLiteral("Ligne 1\n\tLigne 2\n"));
        // The full-width N becomes a plain N.
        QCOMPARE(normalizedCode(QStringLiteral("\uFF2E1")), QStringLiteral("N1"));
        QCOMPARE(normalizedCode(QStringLiteral("N1")), QStringLiteral("N1"));
    }
};

QTEST_GUILESS_MAIN(TestTypedText)
#include "test_typed_text.moc"
