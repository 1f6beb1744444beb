/*
 * A modal dialog that validates a recipient, a subject and an optional message into a mail
 * request, posts it to /mail/send-document and shows the result. A stacked widget holds the form
 * at index 0 and the success page at index 1. setState switches between these pages and drives the
 * send button. send() moves the state from Idle or Error to Sending, and the reply moves it to
 * Success or Error. done() resets the state to Idle on any close, which also makes a late reply be
 * ignored.
 */
#include "client/frame/output/views/send_email_modal.h"

#include "client/core/api_client.h"
#include "client/frame/output/mail_document.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace veltora::output {

namespace {

// The label uses the plain text format, so values shown through it are never read as markup.
QLabel *plainLabel(const QString &text, QWidget *parent = nullptr)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// The text is escaped before it goes into the span, and `bold` adds only the font weight.
QString mono(const QString &text, bool bold)
{
    return QStringLiteral("<span style=\"font-family:monospace;%1\">%2</span>")
        .arg(bold ? QStringLiteral("font-weight:bold") : QString(), MailDocument::escape(text));
}

} // namespace

SendEmailModal::SendEmailModal(const Input &input, QWidget *parent, core::ApiClient *client)
    : QDialog(parent)
    , m_input(input)
    , m_client(client)
{
    setWindowTitle(QStringLiteral("Envoyer par e-mail"));
    setModal(true);
    setMinimumWidth(480);

    auto *root = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    auto *title = plainLabel(QStringLiteral("✉️ Envoyer par e-mail"));
    title->setStyleSheet(QStringLiteral("font-size:16px;font-weight:600"));
    m_cross = new QPushButton(QStringLiteral("✕"));
    m_cross->setFlat(true);
    m_cross->setToolTip(QStringLiteral("Fermer"));
    head->addWidget(title, 1);
    head->addWidget(m_cross);
    root->addLayout(head);

    // Document type, reference in monospace, " — " and the client: values from outside, escaped.
    auto *subtitle = new QLabel;
    subtitle->setTextFormat(Qt::RichText);
    // For example, type "Facture", reference "F-12" and an empty client name give the escaped
    // type, a space and the monospace reference, with no dash.
    subtitle->setText(MailDocument::escape(input.documentType) + u' ' + mono(input.documentRef, false)
                      + (input.clientName.isEmpty() ? QString() : QStringLiteral(" — ") + MailDocument::escape(input.clientName)));
    subtitle->setStyleSheet(QStringLiteral("color:#64748b"));
    root->addWidget(subtitle);

    m_pages = new QStackedWidget;
    root->addWidget(m_pages);

    auto *form = new QWidget;
    auto *formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 8, 0, 0);
    formLayout->addWidget(plainLabel(QStringLiteral("Destinataire")));
    // The field is prefilled from the input, and the user may change it before sending.
    m_to = new QLineEdit(input.to);
    m_to->setPlaceholderText(QStringLiteral("client@exemple.com"));
    m_to->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    formLayout->addWidget(m_to);
    formLayout->addWidget(plainLabel(QStringLiteral("Objet")));
    m_subject = new QLineEdit(input.subject);
    formLayout->addWidget(m_subject);
    auto *messageTitle = new QHBoxLayout;
    auto *messageLabel = plainLabel(QStringLiteral("Message additionnel"));
    messageLabel->setWordWrap(false);
    messageTitle->addWidget(messageLabel);
    auto *optional = plainLabel(QStringLiteral("(optionnel)"));
    optional->setWordWrap(false);
    optional->setStyleSheet(QStringLiteral("color:#94a3b8"));
    messageTitle->addWidget(optional);
    messageTitle->addStretch(1);
    formLayout->addLayout(messageTitle);
    m_message = new QPlainTextEdit;
    m_message->setPlaceholderText(QStringLiteral("Bonjour, veuillez trouver ci-joint votre document…"));
    m_message->setFixedHeight(m_message->fontMetrics().lineSpacing() * 3 + 16);
    formLayout->addWidget(m_message);
    auto *note = new QLabel;
    note->setTextFormat(Qt::RichText);
    note->setWordWrap(true);
    note->setText(QStringLiteral("📎 Le document ") + MailDocument::escape(input.documentType.toLower()) + u' '
                  + mono(input.documentRef, true) + QStringLiteral(" sera inclus dans le corps de l'e-mail."));
    note->setStyleSheet(QStringLiteral("background:#f8fafc;padding:8px;border-radius:6px;color:#475569"));
    formLayout->addWidget(note);
    // The label starts hidden, and setError shows it only for a non-empty text.
    m_error = plainLabel(QString());
    m_error->setStyleSheet(QStringLiteral("color:#dc2626"));
    m_error->hide();
    formLayout->addWidget(m_error);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Annuler"));
    m_send = new QPushButton(QStringLiteral("✉️ Envoyer"));
    m_send->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_send);
    formLayout->addLayout(buttons);
    // The form is added first, so it is page 0, the page setState shows for every state except
    // Success.
    m_pages->addWidget(form);

    auto *success = new QWidget;
    auto *successLayout = new QVBoxLayout(success);
    auto *tick = plainLabel(QStringLiteral("✅"));
    tick->setAlignment(Qt::AlignCenter);
    tick->setStyleSheet(QStringLiteral("font-size:32px"));
    auto *successTitle = plainLabel(QStringLiteral("E-mail envoyé avec succès"));
    successTitle->setAlignment(Qt::AlignCenter);
    successTitle->setStyleSheet(QStringLiteral("font-size:15px;font-weight:600"));
    m_successText = new QLabel;
    m_successText->setTextFormat(Qt::RichText);
    m_successText->setAlignment(Qt::AlignCenter);
    m_successText->setWordWrap(true);
    m_close = new QPushButton(QStringLiteral("Fermer"));
    successLayout->addWidget(tick);
    successLayout->addWidget(successTitle);
    successLayout->addWidget(m_successText);
    successLayout->addWidget(m_close, 0, Qt::AlignCenter);
    // This is page 1, shown only in the Success state.
    m_pages->addWidget(success);

    connect(m_send, &QPushButton::clicked, this, &SendEmailModal::send);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cross, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
}

QString SendEmailModal::errorText() const
{
    // A hidden label means no error, even if an old text is still set on it.
    return m_error->isHidden() ? QString() : m_error->text();
}

void SendEmailModal::setError(const QString &text)
{
    m_error->setText(text);
    // An empty text hides the label, which is how an error is cleared.
    m_error->setVisible(!text.isEmpty());
}

void SendEmailModal::setState(State state)
{
    m_state = state;
    const bool sending = state == State::Sending;
    // The button is disabled only while Sending. In Error it is enabled again, so the user can
    // retry from the same form.
    m_send->setEnabled(!sending);
    m_send->setText(sending ? QStringLiteral("Envoi…") : QStringLiteral("✉️ Envoyer"));
    m_pages->setCurrentIndex(state == State::Success ? 1 : 0);
    emit stateChanged(state);
}

void SendEmailModal::send()
{
    // A second click or call while a request is out does nothing.
    if (m_state == State::Sending)
        return;
    QString error;
    const auto request = MailDocument::request(m_to->text(), m_subject->text(), m_input.bodyHtml,
                                               m_message->toPlainText(), &error);
    // When validation fails, only the message is shown and the state stays as it was.
    if (!request) {
        setError(error);
        return;
    }
    setError(QString());
    setState(State::Sending);
    core::ApiClient *client = m_client ? m_client : core::ApiClient::current();
    // The recipient is copied now, so the success text names the address the mail was sent to even
    // if the field is edited meanwhile.
    const QString recipient = request->to;
    const auto finished = [this, recipient](bool ok) {
        if (m_state != State::Sending)
            return; // closed meanwhile
        if (ok) {
            m_sentTo = recipient;
            m_successText->setText(QStringLiteral("Le document a été transmis à <b>%1</b>.").arg(MailDocument::escape(recipient)));
            setState(State::Success);
        } else {
            // The reply's own details are not shown: every failed post gives the same message.
            setError(QString::fromUtf8(MailDocument::kSendFailed));
            setState(State::Error);
        }
    };
    // With no client at all, the send fails at once through the same handler and ends in Error.
    if (!client) {
        finished(false);
        return;
    }
    client->post(QStringLiteral("/mail/send-document"), request->toJson(), this,
                 [finished](const core::ApiReply &reply) { finished(reply.ok); });
}

// accept and reject both call this, so Fermer, Annuler and the cross all pass through here.
void SendEmailModal::done(int result)
{
    // Closing, however it happens, starts the next opening afresh.
    setState(State::Idle);
    setError(QString());
    // The recipient and subject keep what was typed; only the personal message is emptied.
    m_message->clear();
    QDialog::done(result);
}

} // namespace veltora::output

#include "moc_send_email_modal.cpp"
