// The e-mail dialog against a real local service: what reaches the outbox, and what never leaves.
#include "client/core/api_client.h"
#include "client/core/token_holder.h"
#include "client/frame/output/views/send_email_modal.h"
#include "tests/support/http_call.h"
#include "tests/support/test_service.h"

#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace veltora;
using namespace veltora::output;
using namespace veltora::testing;

namespace {

// Fields for the dialog; the HTML holds a CUSTOM_MESSAGE comment marking where the personal
// message goes, and the tests below check what replaces it.
SendEmailModal::Input invoiceInput()
{
    return {QStringLiteral("client@exemple.cm"), QStringLiteral("Facture FA-2026-0042"),
            QStringLiteral("<h1>Facture FA-2026-0042</h1><!--CUSTOM_MESSAGE--><p>Total : 1 192 500 F CFA</p>"),
            QStringLiteral("FA-2026-0042"), QStringLiteral("Facture"), QStringLiteral("Société <Étoile>")};
}

} // namespace

class TestSendEmail : public QObject
{
    Q_OBJECT

private:
    TestService m_service;
    TestAccount m_account;
    std::unique_ptr<core::ApiClient> m_client;
    QNetworkAccessManager m_network;

    // The outbox may hold other kinds of entries; only those of kind mail count, and tests compare
    // counts before and after to prove nothing was sent.
    QList<QJsonObject> mails() const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &m : m_service.outbox())
            if (m.value(QStringLiteral("kind")).toString() == QStringLiteral("mail"))
                out.append(m);
        return out;
    }

    // Posts raw JSON straight to the mail route with the account's bearer token, bypassing the
    // dialog so the service's own rules can be tested.
    HttpResult post(const QJsonObject &body)
    {
        return httpCall(m_network, "POST", m_service.baseUrl() + QStringLiteral("/mail/send-document"),
                        QJsonDocument(body).toJson(QJsonDocument::Compact),
                        {{"Authorization", "Bearer " + m_account.accessToken.toLatin1()}, {"Content-Type", "application/json"}});
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        m_account = m_service.createAccount({});
        m_client = std::make_unique<core::ApiClient>(m_service.baseUrl());
        // The token is set before any dialog is built, so the dialog's requests through m_client
        // are made as this account.
        core::TokenHolder::instance().set(m_account.accessToken);
    }

    void cleanupTestCase() { core::TokenHolder::instance().clear(); }

    void blankRecipientSendsNothing()
    {
        SendEmailModal modal(invoiceInput(), nullptr, m_client.get());
        // Whitespace-only counts as blank.
        modal.recipientField()->setText(QStringLiteral("   "));
        const int before = int(mails().size());
        QTest::mouseClick(modal.sendButton(), Qt::LeftButton);
        // The refusal happens in the dialog: the state never leaves Idle and the outbox count is
        // unchanged.
        QCOMPARE(modal.state(), SendEmailModal::State::Idle);
        QCOMPARE(modal.errorText(), QStringLiteral("L'adresse e-mail du destinataire est requise."));
        QCOMPARE(int(mails().size()), before);
        // When VELTORA_TEST_KEEP names a folder, a screenshot of the dialog showing its error is
        // saved there for inspection.
        if (const QString keep = qEnvironmentVariable("VELTORA_TEST_KEEP"); !keep.isEmpty()) {
            modal.show();
            modal.grab().save(keep + QStringLiteral("/send-email.png"));
        }
    }

    // The personal message is escaped, its line breaks become <br>, and the mail leaves from the
    // service's own address.
    void sendsEscapedMessage()
    {
        SendEmailModal modal(invoiceInput(), nullptr, m_client.get());
        // The surrounding spaces are expected to be trimmed: the mail's recipient has none.
        modal.recipientField()->setText(QStringLiteral("  compta@exemple.cm "));
        modal.messageField()->setPlainText(QStringLiteral("<b>Merci</b> & bonne réception\nÀ bientôt"));
        QSignalSpy states(&modal, &SendEmailModal::stateChanged);
        QTest::mouseClick(modal.sendButton(), Qt::LeftButton);
        // Right after the click the dialog is already Sending, with the button relabelled and
        // disabled while the request runs.
        QCOMPARE(modal.state(), SendEmailModal::State::Sending);
        QCOMPARE(modal.sendButton()->text(), QStringLiteral("Envoi…"));
        QVERIFY(!modal.sendButton()->isEnabled());
        // QTRY polls while running the event loop, for up to 30 s, until the reply arrives.
        QTRY_COMPARE_WITH_TIMEOUT(modal.state(), SendEmailModal::State::Success, 30000);
        QCOMPARE(modal.successText()->text(), QStringLiteral("Le document a été transmis à <b>compta@exemple.cm</b>."));

        const QList<QJsonObject> sent = mails();
        QVERIFY(!sent.isEmpty());
        const QJsonObject mail = sent.last();
        QCOMPARE(mail.value(QStringLiteral("to")).toString(), QStringLiteral("compta@exemple.cm"));
        QCOMPARE(mail.value(QStringLiteral("subject")).toString(), QStringLiteral("Facture FA-2026-0042"));
        const QString html = mail.value(QStringLiteral("html")).toString();
        // Angle brackets and the ampersand come out as entities and the newline as <br>, so the
        // message cannot add markup to the mail.
        QVERIFY2(html.contains(QStringLiteral("&lt;b&gt;Merci&lt;/b&gt; &amp; bonne réception<br>À bientôt")), qPrintable(html));
        QVERIFY(!html.contains(QStringLiteral("<b>Merci")));
        QVERIFY(!html.contains(QStringLiteral("CUSTOM_MESSAGE")));
        // The marker is replaced by a div holding the message, placed right after the heading.
        QVERIFY(html.startsWith(QStringLiteral("<h1>Facture FA-2026-0042</h1><div")));
        // The sender is the service's fixed address, not one the dialog chooses.
        QCOMPARE(mail.value(QStringLiteral("meta")).toObject().value(QStringLiteral("from")).toString(),
                 QStringLiteral("Veltora <no-reply@veltora.local>"));

        // Closing starts the next opening afresh.
        QTest::mouseClick(modal.closeButton(), Qt::LeftButton);
        QCOMPARE(modal.state(), SendEmailModal::State::Idle);
        // Closing resets the state to Idle and empties the message field.
        QVERIFY(modal.messageField()->toPlainText().isEmpty());
    }

    void noMessageLeavesNoTrace()
    {
        SendEmailModal modal(invoiceInput(), nullptr, m_client.get());
        // Sent with the prefilled recipient and no message.
        QTest::mouseClick(modal.sendButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(modal.state(), SendEmailModal::State::Success, 30000);
        // With no message the marker disappears with no wrapper left, so the HTML is the template
        // minus the comment.
        QCOMPARE(mails().last().value(QStringLiteral("html")).toString(),
                 QStringLiteral("<h1>Facture FA-2026-0042</h1><p>Total : 1 192 500 F CFA</p>"));
    }

    void failureKeepsTheFields()
    {
        SendEmailModal modal(invoiceInput(), nullptr, m_client.get());
        // Only blank recipients are refused locally; this malformed address reaches the service,
        // whose failure drives the Error state.
        modal.recipientField()->setText(QStringLiteral("pas-une-adresse"));
        modal.messageField()->setPlainText(QStringLiteral("Bonjour"));
        QTest::mouseClick(modal.sendButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(modal.state(), SendEmailModal::State::Error, 30000);
        QCOMPARE(modal.errorText(), QStringLiteral("L'envoi a échoué. Vérifiez la configuration SMTP ou réessayez."));
        // On failure both fields keep what was typed and the button is enabled again for a retry.
        QCOMPARE(modal.recipientField()->text(), QStringLiteral("pas-une-adresse"));
        QCOMPARE(modal.messageField()->toPlainText(), QStringLiteral("Bonjour"));
        QVERIFY(modal.sendButton()->isEnabled());
    }

    void serviceRules_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        const QString html = QStringLiteral("<p>x</p>");
        // 400 for a blank recipient, a CR-LF pair carrying a Bcc header line, two addresses in one
        // field, or whitespace-only HTML.
        QTest::newRow("blank recipient") << QJsonObject{{"to", "  "}, {"subject", "s"}, {"html", html}} << 400;
        QTest::newRow("header injection in the recipient")
            << QJsonObject{{"to", "a@b.cm\r\nBcc: c@d.cm"}, {"subject", "s"}, {"html", html}} << 400;
        QTest::newRow("two recipients") << QJsonObject{{"to", "a@b.cm, c@d.cm"}, {"subject", "s"}, {"html", html}} << 400;
        QTest::newRow("empty body") << QJsonObject{{"to", "a@b.cm"}, {"subject", "s"}, {"html", " "}} << 400;
        // 1024 × 1024 + 1 = 1,048,577 characters, one past 1 MiB, expected to give 413.
        QTest::newRow("body too large") << QJsonObject{{"to", "a@b.cm"}, {"subject", "s"}, {"html", QString(1024 * 1024 + 1, u'x')}} << 413;
    }

    void serviceRules()
    {
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        const int before = int(mails().size());
        QCOMPARE(post(body).status, status);
        // Whatever the status, a refused request adds nothing to the outbox.
        QCOMPARE(int(mails().size()), before);
    }

    // The sender is the service's; a subject cannot carry extra header lines.
    void senderAndSubjectAreFixed()
    {
        // The body's from field is ignored, and the subject carries a CR-LF followed by a header
        // line.
        const HttpResult r = post({{"to", "a@b.cm"}, {"from", "pdg@banque.cm"}, {"subject", "Facture\r\nBcc: espion@x.cm"},
                                   {"html", "<p>x</p>"}});
        QCOMPARE(r.status, 200);
        const QJsonObject mail = mails().last();
        // The CR-LF pair collapses to a single space, so Bcc stays plain text inside the subject.
        QCOMPARE(mail.value(QStringLiteral("subject")).toString(), QStringLiteral("Facture Bcc: espion@x.cm"));
        QCOMPARE(mail.value(QStringLiteral("meta")).toObject().value(QStringLiteral("from")).toString(),
                 QStringLiteral("Veltora <no-reply@veltora.local>"));
        // The mail is tagged with the company of the token's account.
        QCOMPARE(mail.value(QStringLiteral("companyId")).toString(), m_account.companyId);
        // Without an Authorization header the route answers 401.
        QCOMPARE(httpCall(m_network, "POST", m_service.baseUrl() + QStringLiteral("/mail/send-document"), "{}").status, 401);
    }
};

QTEST_MAIN(TestSendEmail)
#include "test_send_email.moc"
