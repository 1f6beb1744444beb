/*
 * Checks which link clicks ExternalOpener hands to the system. The rows expect an https, http,
 * mailto or tel link to open on a primary-button click that targets a new window or holds ctrl or
 * shift. Nothing opens for a plain click, for meta or alt, for another button, or for ftp, file
 * and javascript links. setHandler swaps in a recorder so no link really launches, and open is
 * checked against externalScheme.
 */
#include "client/core/external_opener.h"

#include <QTest>

using namespace veltora::core;

class TestExternalOpener : public QObject
{
    Q_OBJECT
private slots:
    void clicks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("blank");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("meta");
        QTest::addColumn<bool>("alt");
        QTest::addColumn<bool>("primary");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https blank") << "https://a.example" << true << false << false << false << false << true << true;
        QTest::newRow("http ctrl") << "http://a.example" << false << true << false << false << false << true << true;
        QTest::newRow("mailto shift") << "mailto:a@b.c" << false << false << true << false << false << true << true;
        QTest::newRow("tel blank") << "tel:+237600000000" << true << false << false << false << false << true << true;
        QTest::newRow("plain click stays") << "https://a.example" << false << false << false << false << false << true << false;
        QTest::newRow("ftp never") << "ftp://a.example" << true << false << false << false << false << true << false;
        QTest::newRow("file never") << "file:///etc/passwd" << true << true << false << false << false << true << false;
        QTest::newRow("javascript never") << "javascript:alert(1)" << true << false << false << false << false << true << false;
        // Meta or alt makes handleClick return false even when the link targets a new window.
        QTest::newRow("meta left to view") << "https://a.example" << true << false << false << true << false << true << false;
        QTest::newRow("alt left to view") << "https://a.example" << true << false << false << false << true << true << false;
        QTest::newRow("middle button") << "https://a.example" << true << false << false << false << false << false << false;
    }
    void clicks()
    {
        QFETCH(QString, url);
        QFETCH(bool, blank);
        QFETCH(bool, ctrl);
        QFETCH(bool, shift);
        QFETCH(bool, meta);
        QFETCH(bool, alt);
        QFETCH(bool, primary);
        QFETCH(bool, opens);
        QList<QUrl> opened;
        // The handler returns true and records each URL, so the count shows whether handleClick
        // actually called it.
        ExternalOpener::setHandler([&](const QUrl &u) { opened.append(u); return true; });
        LinkClick click;
        click.url = QUrl(url);
        click.targetBlank = blank;
        click.ctrl = ctrl;
        click.shift = shift;
        click.meta = meta;
        click.alt = alt;
        click.primaryButton = primary;
        QCOMPARE(ExternalOpener::handleClick(click), opens);
        QCOMPARE(opened.size(), opens ? 1 : 0);
        // Direct opening obeys the same scheme list.
        QCOMPARE(ExternalOpener::open(QUrl(url)), ExternalOpener::externalScheme(QUrl(url)));
        // The lambda captures the local list by reference; clearing the handler keeps later rows
        // from calling into a list that no longer exists.
        ExternalOpener::setHandler({});
    }
};

QTEST_GUILESS_MAIN(TestExternalOpener)
#include "test_external_opener.moc"
