/*
 * Builds the reset-password form and sends the new password with the link's token. The constructor
 * fills a PasswordCard with two password fields, a busy-aware submit button, a message label and a
 * link back to login. submit() checks the two entries with core::auth::newPasswordError, then
 * posts the token and new password to /auth/reset-password through the current ApiClient. On
 * success the page locks itself in a done state; an empty token disables the form from the start.
 */
#include "client/auth/reset_password_page.h"

#include "client/auth/auth_widgets.h"
#include "client/auth/password_card.h"
#include "client/core/api_client.h"
#include "client/core/auth_rules.h"
#include "client/frame/nav/router.h"

#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace veltora::auth {

ResetPasswordPage::ResetPasswordPage(frame::Router *router, const QString &token, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_token(token)
{
    setObjectName(QStringLiteral("resetPasswordPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_card = new PasswordCard(QStringLiteral("Nouveau mot de passe"),
                              QStringLiteral("Min. 8 caractères, 1 majuscule, 1 chiffre"), this);
    layout->addWidget(m_card);
    m_password = m_card->addField(QStringLiteral("Nouveau mot de passe"), QStringLiteral("newPassword"), true);
    m_confirmation = m_card->addField(QStringLiteral("Confirmer le nouveau mot de passe"), QStringLiteral("confirmation"), true);
    // submit() later static_casts m_submit back to BusyButton, and that cast holds only because
    // the button is created here as one.
    m_submit = new BusyButton(QStringLiteral("Enregistrer le mot de passe"), QStringLiteral("Enregistrement…"), m_card->card());
    m_submit->setObjectName(QStringLiteral("submit"));
    m_card->body()->addWidget(m_submit);
    m_message = m_card->addMessage(QStringLiteral("message"));
    m_login = linkButton(QStringLiteral("Retour à la connexion"), QStringLiteral("toLogin"), m_card->card());
    m_card->body()->addWidget(m_login, 0, Qt::AlignCenter);
    // m_router is a QPointer, so once the router is destroyed a click on the link does nothing
    // instead of pushing a route.
    connect(m_login, &QPushButton::clicked, this, [this] { if (m_router) m_router->push(QStringLiteral("/auth/login")); });
    connect(m_submit, &QPushButton::clicked, this, &ResetPasswordPage::submit);
    // Enter in the confirmation field submits as well; the guards in submit() stop a second
    // request while the first is pending or after success.
    connect(m_confirmation, &QLineEdit::returnPressed, this, &ResetPasswordPage::submit);
    // Without a token no request can succeed, so the problem is shown at once and submit is
    // disabled. submit() also checks the token, which covers Enter in the confirmation field.
    if (m_token.isEmpty()) {
        m_message->setText(QStringLiteral("Ce lien de réinitialisation est incomplet. Demandez-en un nouveau depuis « Mot de passe oublié ? »."));
        m_message->setStyleSheet(QStringLiteral("QLabel { color: #b91c1c; }"));
        m_message->show();
        m_submit->setEnabled(false);
    }
}

void ResetPasswordPage::submit()
{
    auto *busy = static_cast<BusyButton *>(m_submit);
    // Returns while a request is pending (busy), after a successful change (m_done), or when there
    // is no token to send.
    if (busy->isBusy() || m_done || m_token.isEmpty())
        return;
    const QString next = m_password->text();
    const QString error = core::auth::newPasswordError({}, next, m_confirmation->text(), false);
    // The mismatch error is recognised by its exact text so it can go under the confirmation
    // field. Any other non-empty error goes under the password field. Each call also clears the
    // other field's error, so a stale message never stays once the problem moves.
    const bool aboutConfirmation = error == QLatin1String("Les deux mots de passe ne correspondent pas");
    m_card->setFieldError(m_password, aboutConfirmation ? QString() : error);
    m_card->setFieldError(m_confirmation, aboutConfirmation ? error : QString());
    if (!error.isEmpty())
        return;
    // With no current client nothing is sent and the button stays idle, but the field errors above
    // are already refreshed.
    core::ApiClient *client = core::ApiClient::current();
    if (!client)
        return;
    // Busy is set before the post, so a click or Enter during the request stops at the isBusy()
    // check.
    busy->setBusy(true);
    m_message->hide();
    const QJsonObject body{{QStringLiteral("token"), m_token}, {QStringLiteral("newPassword"), next}};
    client->post(QStringLiteral("/auth/reset-password"), body, this, [this, busy](const core::ApiReply &reply) {
        // Busy is cleared first in both branches, so a failed attempt can be retried with the
        // entries left in place.
        busy->setBusy(false);
        if (!reply.ok) {
            m_message->setStyleSheet(QStringLiteral("QLabel { color: #b91c1c; }"));
            m_message->setText(reply.error.displayText(QStringLiteral("Réinitialisation impossible. Réessayez.")));
        } else {
            // m_done makes every later submit() return at once; the fields are cleared and the
            // login link is relabelled as the next step.
            m_done = true;
            m_password->clear();
            m_confirmation->clear();
            m_submit->setEnabled(false);
            m_message->setStyleSheet(QStringLiteral("QLabel { color: #15803d; }"));
            m_message->setText(QStringLiteral("✓ Mot de passe modifié. Connectez-vous avec votre nouveau mot de passe."));
            m_login->setText(QStringLiteral("Se connecter"));
        }
        m_message->show();
    });
}

} // namespace veltora::auth

#include "moc_reset_password_page.cpp"
