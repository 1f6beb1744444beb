/*
 * Shows a two-page dialog for mailing one payslip. Page 0 is the form with the recipient, the
 * subject, an editable message and the net-pay recap, and page 1 is the success notice. Send posts
 * the recipient, the subject and the HTML body to the mail service, with Input::html building that
 * body from the edited message. Only an accepted reply sets m_succeeded and switches to page 1; a
 * failed reply re-enables the button and shows the error under the form. The mail client button
 * instead opens a mailto link built from the same recipient, subject and message.
 */
#include "client/hr/payslip_mail_dialog.h"

#include "client/core/api_client.h"
#include "client/core/external_opener.h"
#include "client/frame/kit/labels.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace veltora::hr {


PayslipMailDialog::PayslipMailDialog(const Input &input, QWidget *parent, core::ApiClient *client)
    : QDialog(parent)
    , m_input(input)
    , m_client(client)
{
    setWindowTitle(QStringLiteral("Envoyer le bulletin par e-mail"));
    setMinimumWidth(520);
    auto *outer = new QVBoxLayout(this);
    // The stack holds the form at index 0 and the success page at index 1, and send() relies on
    // that order when it switches pages.
    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);

    auto *form = new QWidget(m_pages);
    auto *f = new QVBoxLayout(form);
    auto *title = kit::wrappedLabel(QStringLiteral("Envoyer le bulletin par e-mail"), form);
    title->setStyleSheet(QStringLiteral("font-size:16px;font-weight:600"));
    f->addWidget(title);
    f->addWidget(kit::wrappedLabel(QStringLiteral("À : ") + input.to, form));
    f->addWidget(kit::wrappedLabel(QStringLiteral("Objet : ") + input.subject, form));
    f->addWidget(kit::wrappedLabel(QStringLiteral("Message"), form));
    m_message = new QPlainTextEdit(form);
    m_message->setPlainText(input.message);
    f->addWidget(m_message);
    auto *recap = kit::wrappedLabel(QStringLiteral("Récapitulatif joint\nNet à payer — %1 : %2").arg(input.period, input.netText), form);
    recap->setStyleSheet(QStringLiteral("background:#f8fafc;padding:8px;border-radius:6px"));
    f->addWidget(recap);
    // Kept hidden until a failed send fills it, and each new send hides it again.
    m_error = kit::wrappedLabel(QString(), form);
    m_error->setStyleSheet(QStringLiteral("color:#dc2626"));
    m_error->hide();
    f->addWidget(m_error);
    auto *buttons = new QHBoxLayout;
    auto *mailer = new QPushButton(QStringLiteral("📨 Client mail"), form);
    auto *cancel = new QPushButton(QStringLiteral("Annuler"), form);
    m_send = new QPushButton(QStringLiteral("✉️ Envoyer"), form);
    m_send->setDefault(true);
    buttons->addWidget(mailer);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_send);
    f->addLayout(buttons);
    m_pages->addWidget(form);

    auto *done = new QWidget(m_pages);
    auto *d = new QVBoxLayout(done);
    auto *tick = kit::wrappedLabel(QStringLiteral("✓"), done);
    tick->setAlignment(Qt::AlignCenter);
    tick->setStyleSheet(QStringLiteral("font-size:32px;color:#16a34a"));
    d->addWidget(tick);
    auto *sent = kit::wrappedLabel(QStringLiteral("E-mail envoyé !"), done);
    sent->setAlignment(Qt::AlignCenter);
    sent->setStyleSheet(QStringLiteral("font-size:15px;font-weight:600"));
    d->addWidget(sent);
    auto *to = kit::wrappedLabel(QStringLiteral("Bulletin envoyé à ") + input.to, done);
    to->setAlignment(Qt::AlignCenter);
    d->addWidget(to);
    auto *close = new QPushButton(QStringLiteral("Fermer"), done);
    d->addWidget(close, 0, Qt::AlignCenter);
    m_pages->addWidget(done);

    // Only the success page's close button accepts, so an Accepted result means the service took
    // the mail, while the cancel button rejects.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_send, &QPushButton::clicked, this, &PayslipMailDialog::send);
    // Hands the mail to the desktop mail client instead of the service: the current text of the
    // message field becomes the body, not the initial text, and nothing marks the dialog as
    // succeeded.
    connect(mailer, &QPushButton::clicked, this, [this] {
        QUrl url(QStringLiteral("mailto:") + m_input.to);
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("subject"), QString::fromUtf8(QUrl::toPercentEncoding(m_input.subject)));
        q.addQueryItem(QStringLiteral("body"), QString::fromUtf8(QUrl::toPercentEncoding(m_message->toPlainText())));
        url.setQuery(q);
        core::ExternalOpener::open(url);
    });
}

void PayslipMailDialog::send()
{
    // The button stays disabled until the reply arrives, so a second click cannot post the same
    // mail twice.
    m_send->setEnabled(false);
    m_send->setText(QStringLiteral("⏳ Envoi…"));
    m_error->hide();
    // Uses the client given to the constructor, else the application's current one.
    core::ApiClient &api = m_client ? *m_client : *core::ApiClient::current();
    // Input::html must be set, since calling an empty std::function throws std::bad_function_call.
    const QJsonObject body{{QStringLiteral("to"), m_input.to},
                           {QStringLiteral("subject"), m_input.subject},
                           {QStringLiteral("html"), m_input.html(m_message->toPlainText())}};
    api.post(QStringLiteral("/mail/send-document"), body, this, [this](const core::ApiReply &reply) {
        m_send->setEnabled(true);
        m_send->setText(QStringLiteral("✉️ Envoyer"));
        // A failure keeps the form and the edited message, so the user can retry.
        if (!reply.ok) {
            m_error->setText(QStringLiteral("L'e-mail n'a pas été envoyé : ")
                             + reply.error.displayText(QStringLiteral("Erreur")));
            m_error->show();
            return;
        }
        m_succeeded = true;
        m_pages->setCurrentIndex(1);
    });
}

} // namespace veltora::hr

#include "moc_payslip_mail_dialog.cpp"
