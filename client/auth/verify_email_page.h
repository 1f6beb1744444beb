/*
 * Declares the verify-email page. Its State names the five pages of its stack; the private
 * builders create each page once, and showState switches between them. The public accessors read
 * whichever page is current so tests can check it without reaching into the layout.
 */
#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace veltora::core {
class Session;
class SessionProvider;
}
namespace veltora::frame {
class Router;
}

namespace veltora::auth {

// /auth/verify-email: confirms the address of a link (?token=…), or tells the user to look for
// the link just sent (?pending=1&email=…).
class VerifyEmailPage : public QWidget
{
    Q_OBJECT
public:
    // One value per page of the stack. AwaitingApproval and Active are reached only from a
    // successful verification reply.
    enum class State { Verifying, AwaitingApproval, Active, Error, Pending };

    VerifyEmailPage(core::Session *session, frame::Router *router, const QString &token, const QString &pending,
                    const QString &email, QWidget *parent = nullptr);

    // Static and dependent only on its arguments, so the first state can be checked without
    // building a page.
    static State initialState(const QString &token, const QString &pending);

    State state() const { return m_state; }
    void resend();

    // For tests and screenshots.
    QString titleText() const;
    QString errorDetail() const;
    QPushButton *resendButton() const;
    QString resentText() const;
    QPushButton *loginLink() const;

private:
    QWidget *buildVerifying();
    QWidget *buildApproval();
    QWidget *buildActive();
    QWidget *buildError();
    QWidget *buildPending();
    void showState(State state);

    // Comes from SessionProvider::of(session) and may be null; both verification and resend check
    // it before use.
    core::SessionProvider *m_provider;
    QPointer<frame::Router> m_router;
    QString m_email;
    // Starts as Error, but the constructor always replaces it through showState.
    State m_state = State::Error;
    // True from the resend request until its reply, so a second click does nothing meanwhile.
    bool m_sending = false;

    QStackedWidget *m_stack = nullptr;
    QWidget *m_verifying = nullptr;
    QWidget *m_approval = nullptr;
    QWidget *m_active = nullptr;
    QLabel *m_errorTitle = nullptr;
    QWidget *m_error = nullptr;
    QWidget *m_pending = nullptr;
    QLabel *m_errorDetail = nullptr;
    QPushButton *m_errorResend = nullptr;
    QLabel *m_errorResent = nullptr;
    QPushButton *m_pendingResend = nullptr;
    QLabel *m_pendingResent = nullptr;
};

} // namespace veltora::auth
