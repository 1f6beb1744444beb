#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace veltora::frame {
class Router;
}

namespace veltora::auth {

class PasswordCard;

// /auth/reset-password?token=…: the page of the link sent by "Mot de passe oublié ?". Sets a new
// password under the password rule; the service ends every session of the account.
class ResetPasswordPage : public QWidget
{
    Q_OBJECT
public:
    ResetPasswordPage(frame::Router *router, const QString &token, QWidget *parent = nullptr);
    void submit();

    QLineEdit *passwordField() const { return m_password; }
    QLineEdit *confirmationField() const { return m_confirmation; }
    QPushButton *submitButton() const { return m_submit; }
    QLabel *message() const { return m_message; }
    bool done() const { return m_done; }

private:
    QPointer<frame::Router> m_router;
    QString m_token;
    PasswordCard *m_card;
    QLineEdit *m_password;
    QLineEdit *m_confirmation;
    QPushButton *m_submit;
    QLabel *m_message;
    QPushButton *m_login;
    bool m_done = false;
};

} // namespace veltora::auth
