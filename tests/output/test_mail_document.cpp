/*
 * Tests how MailDocument puts a user's free message into an HTML mail body, and how request checks
 * and trims the recipient and subject. composeBody replaces the <!--CUSTOM_MESSAGE--> marker. With
 * a blank message the marker is simply removed. Otherwise the message is HTML-escaped, its line
 * breaks become <br>, and it is set inside a block with a green left border. request returns an
 * empty result plus an error text when the address is blank, or else a value whose JSON carries
 * to, subject and html.
 */
#include "client/frame/output/mail_document.h"

#include <QTest>

using namespace veltora::output;

class TestMailDocument : public QObject
{
    Q_OBJECT

private slots:
    void body_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        const QString body = QStringLiteral("<p>Bonjour</p><!--CUSTOM_MESSAGE--><table>…</table>");
        QTest::newRow("no message leaves no trace") << QString() << QStringLiteral("<p>Bonjour</p><table>…</table>");
        QTest::newRow("blank message") << QStringLiteral("  \n ") << QStringLiteral("<p>Bonjour</p><table>…</table>");
        QTest::newRow("markup escaped") << QStringLiteral("<b>urgent</b> & \"vite\"")
                                        << QStringLiteral("&lt;b&gt;urgent&lt;/b&gt; &amp; &quot;vite&quot;");
        // The apostrophe is escaped to &#39; as well, not only <, >, & and quotes.
        QTest::newRow("two lines") << QStringLiteral("Bonjour,\nMerci d'avance") << QStringLiteral("Bonjour,<br>Merci d&#39;avance");
        // "\r\n" counts as one break and a lone "\r" as another, so three lines give two <br>.
        QTest::newRow("windows line breaks") << QStringLiteral("a\r\nb\rc") << QStringLiteral("a<br>b<br>c");
    }

    void body()
    {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        const QString body = QStringLiteral("<p>Bonjour</p><!--CUSTOM_MESSAGE--><table>…</table>");
        const QString html = MailDocument::composeBody(body, message);
        QVERIFY(!html.contains(QStringLiteral("CUSTOM_MESSAGE")));
        // A blank message must leave the template exactly as it was minus the marker. Otherwise
        // only containment is checked, because the markup wrapping the message is not fixed by
        // this test.
        if (message.trimmed().isEmpty()) {
            QCOMPARE(html, expected);
        } else {
            QVERIFY2(html.contains(expected), qPrintable(html));
            QVERIFY(html.contains(QStringLiteral("border-left:4px solid #16a34a")));
            // Raw tags from the message must never reach the HTML unescaped.
            QVERIFY(!html.contains(QStringLiteral("<b>urgent")));
        }
    }

    void request()
    {
        QString error;
        // An address of only spaces counts as missing, and the error pointer receives the French
        // message.
        QVERIFY(!MailDocument::request(QStringLiteral("   "), QStringLiteral("Facture"), QStringLiteral("<p/>"), QString(), &error));
        QCOMPARE(error, QStringLiteral("L'adresse e-mail du destinataire est requise."));
        // Both the address and the subject come back trimmed, and the message Merci is placed at
        // the marker, closing the block's div.
        const auto r = MailDocument::request(QStringLiteral("  client@exemple.cm "), QStringLiteral(" Facture FA-1 "),
                                             QStringLiteral("<p/><!--CUSTOM_MESSAGE-->"), QStringLiteral("Merci"));
        QVERIFY(r);
        const QJsonObject json = r->toJson();
        QCOMPARE(json.value(QStringLiteral("to")).toString(), QStringLiteral("client@exemple.cm"));
        QCOMPARE(json.value(QStringLiteral("subject")).toString(), QStringLiteral("Facture FA-1"));
        QVERIFY(json.value(QStringLiteral("html")).toString().contains(QStringLiteral(">Merci</div>")));
    }
};

QTEST_GUILESS_MAIN(TestMailDocument)
#include "test_mail_document.moc"
