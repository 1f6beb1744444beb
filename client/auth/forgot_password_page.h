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

// /auth/forgot-password: asks for the address that receives a reset link. The service answers
// alike whether or not the address has an account, and so does this page.
class ForgotPasswordPage : public QWidget
{
    Q_OBJECT
public:
    explicit ForgotPasswordPage(frame::Router *router, const QString &email = {}, QWidget *parent = nullptr);
    void submit();

    QLineEdit *emailField() const { return m_email; }
    QPushButton *submitButton() const { return m_submit; }
    QLabel *message() const { return m_message; }

private:
    QPointer<frame::Router> m_router;
    PasswordCard *m_card;
    QLineEdit *m_email;
    QPushButton *m_submit;
    QLabel *m_message;
};

} // namespace veltora::auth
