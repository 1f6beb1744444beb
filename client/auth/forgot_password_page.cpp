/*
 * Asks for an address on a PasswordCard and sends it to the forgot-password endpoint. submit()
 * checks the address's shape, posts it and shows the reply in a message label, in red on failure
 * and in green on success. The BusyButton both shows that a request is in flight and blocks a
 * second submit until the reply arrives. A link leads back to the login route.
 */
#include "client/auth/forgot_password_page.h"

#include "client/auth/auth_widgets.h"
#include "client/auth/password_card.h"
#include "client/core/api_client.h"
#include "client/frame/kit/theme.h"
#include "client/frame/nav/router.h"

#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace veltora::auth {

ForgotPasswordPage::ForgotPasswordPage(frame::Router *router, const QString &email, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
{
    setObjectName(QStringLiteral("forgotPasswordPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_card = new PasswordCard(QStringLiteral("Mot de passe oublié ?"),
                              QStringLiteral("Indiquez l'adresse e-mail de votre compte : nous vous enverrons un lien pour choisir un "
                                             "nouveau mot de passe (valable 30 minutes)."),
                              this);
    layout->addWidget(m_card);
    m_email = m_card->addField(QStringLiteral("Adresse email"), QStringLiteral("email"), false);
    // Prefilled with the address passed in, which may be empty.
    m_email->setText(email);
    m_submit = new BusyButton(QStringLiteral("Envoyer le lien"), QStringLiteral("Envoi…"), m_card->card());
    m_submit->setObjectName(QStringLiteral("submit"));
    m_card->body()->addWidget(m_submit);
    m_message = m_card->addMessage(QStringLiteral("message"));
    QPushButton *back = linkButton(QStringLiteral("Retour à la connexion"), QStringLiteral("toLogin"), m_card->card());
    m_card->body()->addWidget(back, 0, Qt::AlignCenter);
    connect(back, &QPushButton::clicked, this, [this] { if (m_router) m_router->push(QStringLiteral("/auth/login")); });
    connect(m_submit, &QPushButton::clicked, this, &ForgotPasswordPage::submit);
    // Enter in the field submits just as the button does.
    connect(m_email, &QLineEdit::returnPressed, this, &ForgotPasswordPage::submit);
}

void ForgotPasswordPage::submit()
{
    // m_submit is always the BusyButton built in the constructor, so this cast holds.
    auto *busy = static_cast<BusyButton *>(m_submit);
    // A click or Enter while a request is running is ignored.
    if (busy->isBusy())
        return;
    const QString email = m_email->text().trimmed();
    static const QRegularExpression shape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (!shape.match(email).hasMatch()) {
        m_card->setFieldError(m_email, QStringLiteral("Adresse e-mail invalide."));
        m_email->setFocus();
        return;
    }
    m_card->setFieldError(m_email, {});
    core::ApiClient *client = core::ApiClient::current();
    // Without a client nothing is sent, and the button stays usable.
    if (!client)
        return;
    busy->setBusy(true);
    // The previous reply's message is hidden while the new request runs.
    m_message->hide();
    client->post(QStringLiteral("/auth/forgot-password"), QJsonObject{{QStringLiteral("email"), email}}, this,
                 [this, busy](const core::ApiReply &reply) {
                     busy->setBusy(false);
                     if (!reply.ok) {
                         // Red on failure, with the text from the reply's error and a default
                         // sentence passed in.
                         m_message->setStyleSheet(QStringLiteral("QLabel { color: #b91c1c; }"));
                         m_message->setText(reply.error.displayText(QStringLiteral("Envoi impossible. Réessayez.")));
                     } else {
                         m_message->setStyleSheet(QStringLiteral("QLabel { color: #15803d; }"));
                         // Green on success. The service's message is shown when the reply has
                         // one, else a sentence that does not tell whether the account exists.
                         m_message->setText(QStringLiteral("✓ ") + reply.data.toObject().value(QStringLiteral("message")).toString(
                                                QStringLiteral("Si un compte existe pour cette adresse, un e-mail vient d'être envoyé.")));
                     }
                     m_message->show();
                 });
}

} // namespace veltora::auth

#include "moc_forgot_password_page.cpp"
