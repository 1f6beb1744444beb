/*
 * Registers the authentication views with the shared view registry under their names, each as a
 * factory that builds its page from the view context's session, router and query items. It also
 * registers a changePassword action that opens the password dialog over a window.
 */
#include "client/auth/register_views.h"

#include "client/auth/account_type_page.h"
#include "client/auth/forgot_password_page.h"
#include "client/auth/password_dialog.h"
#include "client/auth/reset_password_page.h"
#include "client/auth/login_page.h"
#include "client/auth/register_page.h"
#include "client/auth/verify_email_page.h"
#include "client/frame/nav/views/view_registry.h"

namespace veltora::auth {

void registerViews()
{
    auto &registry = frame::ViewRegistry::instance();
    registry.addView(QStringLiteral("LoginPage"), [](const frame::ViewContext &c, QWidget *parent) -> QWidget * {
        return new LoginPage(c.session, c.router, parent);
    });
    registry.addView(QStringLiteral("AccountTypePage"), [](const frame::ViewContext &c, QWidget *parent) -> QWidget * {
        return new AccountTypePage(c.router, parent);
    });
    registry.addView(QStringLiteral("Register"), [](const frame::ViewContext &c, QWidget *parent) -> QWidget * {
        // The type query item is passed as it is; RegisterPage shows the type list when it does
        // not name a valid account type.
        return new RegisterPage(c.session, c.router, c.match.query.queryItemValue(QStringLiteral("type")), parent);
    });
    registry.addView(QStringLiteral("VerifyEmailPage"), [](const frame::ViewContext &c, QWidget *parent) -> QWidget * {
        // Token and email are read fully decoded; pending uses queryItemValue's default decoding.
        const QUrlQuery &q = c.match.query;
        return new VerifyEmailPage(c.session, c.router, q.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded),
                                   q.queryItemValue(QStringLiteral("pending")),
                                   q.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded), parent);
    });
    registry.addView(QStringLiteral("ForgotPasswordPage"), [](const frame::ViewContext &c, QWidget *parent) -> QWidget * {
        return new ForgotPasswordPage(c.router, c.match.query.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded), parent);
    });
    registry.addView(QStringLiteral("ResetPasswordPage"), [](const frame::ViewContext &c, QWidget *parent) -> QWidget * {
        return new ResetPasswordPage(c.router, c.match.query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), parent);
    });
    // Any PasswordDialog already under the window is reused, so repeating the action reopens the
    // same dialog. A null window gives a new dialog with no parent.
    registry.setAction(QStringLiteral("changePassword"), [](const frame::ViewContext &, QWidget *window) {
        auto *dialog = window ? window->findChild<PasswordDialog *>() : nullptr;
        if (!dialog)
            dialog = new PasswordDialog(window);
        dialog->open();
    });
}

} // namespace veltora::auth
