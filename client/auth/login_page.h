/*
 * Declares the sign-in page widget, which moves between a credentials step and a code step tracked
 * by m_step. It exposes its child widgets and state through read-only accessors so tests can drive
 * and inspect it. The public submit, resend and back methods are the actions of each step. The
 * private build methods each return one step's widget, and the two are held in a stacked widget.
 */
#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace veltora::core {
class Session;
class SessionProvider;
}
namespace veltora::frame {
class Router;
}
namespace veltora::kit {
class InlineMessage;
class TimedNotice;
}

namespace veltora::auth {

class BusyButton;
class Shaker;

// /auth/login: credentials, then the code of a second factor when the account asks for one.
class LoginPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPanelMinWidth = 1024;
    static constexpr int kSentNoticeMs = 4000;

    // The page starts at Credentials, and step() reports which of the two is current.
    enum class Step { Credentials, Code };

    LoginPage(core::Session *session, frame::Router *router, QWidget *parent = nullptr);

    Step step() const { return m_step; }
    void submitCredentials();
    void submitCode();
    void resendCode();
    void backToCredentials();

    // For tests and screenshots.
    QLineEdit *emailField() const { return m_email; }
    QLineEdit *passwordField() const { return m_password; }
    QPushButton *passwordToggle() const { return m_toggle; }
    QPushButton *submitButton() const;
    QLineEdit *codeField() const { return m_code; }
    QPushButton *resendButton() const { return m_resend; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *resendVerificationLink() const { return m_resendVerification; }
    QWidget *presentationPanel() const { return m_panel; }
    // Builds the panel's contents; the page calls it on the turn after its first frame.
    void fillPanel();
    // Reads m_panelFilled, which starts false, so callers can tell whether fillPanel has built the
    // panel's contents yet.
    bool panelFilled() const { return m_panelFilled; }
    QString messageText() const;
    QString codeMessageText() const;
    QString sentNoticeText() const;
    QString codeLineText() const;
    QString tempToken() const { return m_tempToken; }
    QString mfaMethod() const { return m_mfaMethod; }
    bool isBusy() const { return m_busy; }
    Shaker *shaker() const { return m_shaker; }
    Shaker *codeShaker() const { return m_codeShaker; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildCredentials();
    QWidget *buildCode();
    void showCodeStep();
    void setBusy(bool busy);
    void goHome();
    void onCodeEdited(const QString &text);
    void showNotVerified();

    core::Session *m_session;
    core::SessionProvider *m_provider;
    // QPointer resets itself to null if the router is destroyed first, so every use must check it
    // before calling through.
    QPointer<frame::Router> m_router;
    Step m_step = Step::Credentials;
    // These three flags start false and are kept apart; isBusy() exposes only m_busy, not
    // m_verifying or m_sending.
    bool m_busy = false;
    bool m_verifying = false;
    bool m_sending = false;
    bool m_panelFilled = false;
    QString m_tempToken;
    // Starts as TOTP, so mfaMethod() returns a defined value before anything assigns it.
    QString m_mfaMethod = QStringLiteral("TOTP");
    QString m_maskedTarget;
    QString m_pendingEmail;
    QString m_pendingPassword;

    // Every widget pointer below starts null and holds a valid value only once the page has
    // created that widget.
    QWidget *m_panel = nullptr;
    QStackedWidget *m_steps = nullptr;
    QWidget *m_credentials = nullptr;
    QWidget *m_codeStep = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_password = nullptr;
    QPushButton *m_toggle = nullptr;
    BusyButton *m_submit = nullptr;
    kit::InlineMessage *m_message = nullptr;
    QWidget *m_notVerifiedRow = nullptr;
    QPushButton *m_resendVerification = nullptr;
    QLabel *m_resendSent = nullptr;
    QLabel *m_methodIcon = nullptr;
    QLabel *m_codeLine = nullptr;
    QLabel *m_expiry = nullptr;
    QLineEdit *m_code = nullptr;
    kit::InlineMessage *m_codeMessage = nullptr;
    kit::TimedNotice *m_sentNotice = nullptr;
    QPushButton *m_resend = nullptr;
    QPushButton *m_back = nullptr;
    Shaker *m_shaker = nullptr;
    Shaker *m_codeShaker = nullptr;
};

} // namespace veltora::auth
