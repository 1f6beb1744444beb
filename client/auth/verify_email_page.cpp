/*
 * Runs the verify-email page as a card whose QStackedWidget holds one page per State. showState
 * switches the page and records m_state, which resendButton, resentText and the resend reply all
 * read. The constructor picks the first state from the URL values. With a token it calls
 * SessionProvider::verifyEmail and moves to Active, AwaitingApproval or Error on the reply.
 * resend() works only from the Error and Pending pages and needs the stored email; m_sending
 * blocks overlapping requests. The last accessors read whichever page is current.
 */
#include "client/auth/verify_email_page.h"

#include "client/auth/auth_widgets.h"
#include "client/core/auth_rules.h"
#include "client/core/session_provider.h"
#include "client/frame/kit/loading_state.h"
#include "client/frame/kit/theme.h"
#include "client/frame/nav/router.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace veltora::auth {

namespace {
// Each state page gets a margin-free column with 12px spacing; the card layout supplies the
// padding.
QVBoxLayout *stateLayout(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    return layout;
}

// Returns the same label so it can be aligned inline inside addWidget calls.
QLabel *centred(QLabel *label)
{
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel *bigIcon(const QString &icon, QWidget *parent)
{
    QLabel *label = centred(plainLabel(icon, QStringLiteral("stateIcon"), parent));
    label->setStyleSheet(QStringLiteral("QLabel { font-size: 40px; }"));
    return label;
}

// Without an email, the fallback phrase completes the first part and nothing is emphasised. With
// an email, the address is the emphasised middle part. ("Un lien … envoyé à", "", "votre adresse
// e-mail") yields the single first part "Un lien … envoyé à votre adresse e-mail".
core::auth::EmphasisedText addressed(const QString &before, const QString &email, const QString &fallback)
{
    if (email.isEmpty())
        return {before + QLatin1Char(' ') + fallback, {}, {}};
    return {before + QLatin1Char(' '), email, {}};
}
} // namespace

// A token wins over pending, and pending must be exactly "1". ("", "true") and ("", "") both give
// Error.
VerifyEmailPage::State VerifyEmailPage::initialState(const QString &token, const QString &pending)
{
    if (!token.isEmpty())
        return State::Verifying;
    if (pending == QLatin1String("1"))
        return State::Pending;
    return State::Error;
}

// The email is trimmed once here; an empty result hides both resend buttons and makes resend()
// return early.
VerifyEmailPage::VerifyEmailPage(core::Session *session, frame::Router *router, const QString &token,
                                 const QString &pending, const QString &email, QWidget *parent)
    : QWidget(parent)
    , m_provider(core::SessionProvider::of(session))
    , m_router(router)
    , m_email(email.trimmed())
{
    setObjectName(QStringLiteral("verifyEmailPage"));
    applyPublicBackground(this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 56, 24, 32);
    auto *brand = new QHBoxLayout;
    brand->addStretch(1);
    brand->addWidget(logoMark(36, this));
    brand->addWidget(plainLabel(QStringLiteral("Veltora"), QStringLiteral("product"), this, "title"));
    brand->addStretch(1);
    outer->addLayout(brand);
    outer->addSpacing(12);

    auto *centre = new QHBoxLayout;
    centre->addStretch(1);
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("verifyCard"));
    kit::makeCard(card);
    card->setMinimumWidth(420);
    card->setMaximumWidth(520);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(32, 28, 32, 28);
    m_stack = new QStackedWidget(card);
    cardLayout->addWidget(m_stack);
    centre->addWidget(card, 10);
    centre->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch(1);

    // The pages must exist before showState runs. buildError also creates m_errorTitle and
    // m_errorDetail, which the verify reply writes into. showState picks pages by widget, so the
    // order they are added to the stack does not matter.
    m_verifying = buildVerifying();
    m_approval = buildApproval();
    m_active = buildActive();
    m_error = buildError();
    m_pending = buildPending();
    for (QWidget *w : {m_verifying, m_approval, m_active, m_error, m_pending})
        m_stack->addWidget(w);

    // The first page shows before the request starts, so the verifying page is visible while the
    // reply is awaited.
    const State first = initialState(token, pending);
    showState(first);
    if (first == State::Verifying) {
        // With no provider for the session, nothing can be verified; the error page keeps its
        // default texts.
        if (!m_provider) {
            showState(State::Error);
            return;
        }
        m_provider->verifyEmail(token, this, [this](const core::ApiReply &reply) {
            if (reply.ok) {
                // verifiedAccountIsActive reads the reply data to choose between the page that
                // allows login now and the one that waits for approval.
                showState(core::auth::verifiedAccountIsActive(reply.data) ? State::Active : State::AwaitingApproval);
                return;
            }
            m_errorTitle->setText(core::auth::verifyFailureTitle(reply.error.code));
            // The service's own message is shown when it sent one; otherwise the detail falls back
            // to the default text.
            m_errorDetail->setText(reply.error.error.isEmpty() ? QStringLiteral("Lien invalide ou expiré.") : reply.error.error);
            showState(State::Error);
        });
    }
}

QWidget *VerifyEmailPage::buildVerifying()
{
    auto *page = new QWidget(m_stack);
    page->setObjectName(QStringLiteral("stateVerifying"));
    auto *layout = stateLayout(page);
    layout->addWidget(new kit::LoadingState(QString(), page), 0, Qt::AlignCenter);
    layout->addWidget(centred(plainLabel(QStringLiteral("Vérification en cours…"), QStringLiteral("stateTitle"), page, "title")));
    layout->addWidget(centred(plainLabel(QStringLiteral("Nous confirmons votre adresse e-mail."), QStringLiteral("stateText"), page, "subtitle")));
    return page;
}

QWidget *VerifyEmailPage::buildApproval()
{
    auto *page = new QWidget(m_stack);
    page->setObjectName(QStringLiteral("stateApproval"));
    auto *layout = stateLayout(page);
    layout->addWidget(centred(plainLabel(QStringLiteral("E-mail confirmé ✅"), QStringLiteral("stateTitle"), page, "title")));
    // EmphasisedText takes three parts in order, and the middle one is emphasised, as addressed()
    // uses it for the address.
    const core::auth::EmphasisedText thanks{
        QStringLiteral("Merci d'avoir vérifié votre adresse e-mail. Votre compte est désormais en"),
        QStringLiteral(" attente de validation"), QStringLiteral(" par notre équipe.")};
    layout->addWidget(centred(richLabel(thanks.html(), QStringLiteral("stateText"), page)));

    auto *box = new QFrame(page);
    box->setObjectName(QStringLiteral("nextStep"));
    box->setStyleSheet(QStringLiteral("#nextStep { background: #f0fdf4; border: 1px solid #bbf7d0; border-radius: 10px; }"
                                      " QLabel { background: transparent; color: #166534; }"));
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(14, 12, 14, 12);
    QLabel *next = plainLabel(QStringLiteral("Prochaine étape"), QStringLiteral("nextTitle"), box);
    next->setStyleSheet(QStringLiteral("QLabel { font-weight: 700; }"));
    boxLayout->addWidget(next);
    const core::auth::EmphasisedText closed{
        QStringLiteral("Veltora est en phase de test fermée — chaque inscription est examinée manuellement. Vous recevrez un "),
        QStringLiteral("e-mail dès l'activation"), QStringLiteral(", généralement sous 24-48 h.")};
    boxLayout->addWidget(richLabel(closed.html(), QStringLiteral("nextText"), box));
    layout->addWidget(box);
    layout->addWidget(centred(plainLabel(QStringLiteral("Pas besoin de revenir ici. On vous écrira directement."),
                                         QStringLiteral("noNeed"), page, "muted")));
    QPushButton *login = linkButton(QStringLiteral("Retour à la connexion"), QStringLiteral("toLogin"), page);
    connect(login, &QPushButton::clicked, this, [this] { if (m_router) m_router->push(QStringLiteral("/auth/login")); });
    layout->addWidget(login, 0, Qt::AlignCenter);
    return page;
}

QWidget *VerifyEmailPage::buildActive()
{
    auto *page = new QWidget(m_stack);
    page->setObjectName(QStringLiteral("stateActive"));
    auto *layout = stateLayout(page);
    layout->addWidget(centred(plainLabel(QStringLiteral("E-mail confirmé ✅"), QStringLiteral("stateTitle"), page, "title")));
    QLabel *text = centred(plainLabel(QStringLiteral("Merci d'avoir vérifié votre adresse e-mail. Votre compte est actif : "
                                                     "vous pouvez vous connecter dès maintenant."),
                                      QStringLiteral("stateText"), page));
    text->setWordWrap(true);
    layout->addWidget(text);
    QPushButton *login = kit::makeButton(QStringLiteral("Se connecter"), kit::ButtonKind::Primary, page);
    login->setObjectName(QStringLiteral("toLogin"));
    connect(login, &QPushButton::clicked, this, [this] { if (m_router) m_router->push(QStringLiteral("/auth/login")); });
    layout->addWidget(login);
    return page;
}

QWidget *VerifyEmailPage::buildError()
{
    auto *page = new QWidget(m_stack);
    page->setObjectName(QStringLiteral("stateError"));
    auto *layout = stateLayout(page);
    layout->addWidget(bigIcon(QStringLiteral("⚠️"), page));
    // The title and detail are kept as members so the verify reply can replace them. The defaults
    // stay when the page is reached without a token.
    m_errorTitle = centred(plainLabel(QStringLiteral("Lien invalide ou expiré"), QStringLiteral("stateTitle"), page, "title"));
    layout->addWidget(m_errorTitle);
    m_errorDetail = centred(plainLabel(QStringLiteral("Lien invalide ou expiré."), QStringLiteral("stateText"), page, "subtitle"));
    layout->addWidget(m_errorDetail);
    m_errorResend = kit::makeButton(QStringLiteral("Renvoyer l'e-mail de confirmation"), kit::ButtonKind::Primary, page);
    m_errorResend->setObjectName(QStringLiteral("resend"));
    // Resending needs an address, so the button exists on every error page but is shown only when
    // one was given.
    m_errorResend->setVisible(!m_email.isEmpty());
    connect(m_errorResend, &QPushButton::clicked, this, &VerifyEmailPage::resend);
    layout->addWidget(m_errorResend);
    // The text is fixed at build time from m_email; the label stays hidden until a resend
    // succeeds.
    m_errorResent = centred(richLabel(
        core::auth::EmphasisedText{QStringLiteral("✓ Un nouvel e-mail a été envoyé à "), m_email, {}}.html(),
        QStringLiteral("resent"), page));
    m_errorResent->hide();
    layout->addWidget(m_errorResent);
    QPushButton *login = linkButton(QStringLiteral("Retour à la connexion"), QStringLiteral("toLogin"), page);
    connect(login, &QPushButton::clicked, this, [this] { if (m_router) m_router->push(QStringLiteral("/auth/login")); });
    layout->addWidget(login, 0, Qt::AlignCenter);
    return page;
}

QWidget *VerifyEmailPage::buildPending()
{
    auto *page = new QWidget(m_stack);
    page->setObjectName(QStringLiteral("statePending"));
    auto *layout = stateLayout(page);
    layout->addWidget(bigIcon(QStringLiteral("📬"), page));
    layout->addWidget(centred(plainLabel(QStringLiteral("Vérifiez votre boîte e-mail"), QStringLiteral("stateTitle"), page, "title")));
    layout->addWidget(centred(richLabel(
        addressed(QStringLiteral("Un lien de confirmation a été envoyé à"), m_email, QStringLiteral("votre adresse e-mail")).html(),
        QStringLiteral("stateText"), page)));
    layout->addWidget(centred(plainLabel(QStringLiteral("Cliquez sur ce lien pour activer votre compte."), QStringLiteral("clickText"), page)));
    layout->addWidget(centred(plainLabel(QStringLiteral("Pensez à vérifier vos spams si vous ne voyez rien dans les prochaines minutes."),
                                         QStringLiteral("spamText"), page, "muted")));
    // The pending page has its own button and label with the same object names as the error
    // page's; resendButton() and resentText() pick between them by m_state.
    m_pendingResend = kit::makeButton(QStringLiteral("Renvoyer l'e-mail"), kit::ButtonKind::Secondary, page);
    m_pendingResend->setObjectName(QStringLiteral("resend"));
    m_pendingResend->setVisible(!m_email.isEmpty());
    connect(m_pendingResend, &QPushButton::clicked, this, &VerifyEmailPage::resend);
    layout->addWidget(m_pendingResend);
    m_pendingResent = centred(plainLabel(QStringLiteral("✓ E-mail renvoyé à ") + m_email, QStringLiteral("resent"), page));
    m_pendingResent->setStyleSheet(QStringLiteral("QLabel { color: #15803d; }"));
    m_pendingResent->hide();
    layout->addWidget(m_pendingResent);
    QPushButton *login = linkButton(QStringLiteral("Retour à la connexion"), QStringLiteral("toLogin"), page);
    connect(login, &QPushButton::clicked, this, [this] { if (m_router) m_router->push(QStringLiteral("/auth/login")); });
    layout->addWidget(login, 0, Qt::AlignCenter);
    return page;
}

// m_state is stored with the visible page, because resend and the accessors choose widgets from it
// rather than from the stack.
void VerifyEmailPage::showState(State state)
{
    m_state = state;
    switch (state) {
    case State::Verifying: m_stack->setCurrentWidget(m_verifying); break;
    case State::AwaitingApproval: m_stack->setCurrentWidget(m_approval); break;
    case State::Active: m_stack->setCurrentWidget(m_active); break;
    case State::Error: m_stack->setCurrentWidget(m_error); break;
    case State::Pending: m_stack->setCurrentWidget(m_pending); break;
    }
}

void VerifyEmailPage::resend()
{
    // Returns while a resend is pending, when there is no address, or when there is no provider.
    // It also returns outside Error and Pending, where resendButton() gives null.
    if (m_sending || m_email.isEmpty() || !m_provider)
        return;
    QPushButton *button = resendButton();
    if (!button)
        return;
    m_sending = true;
    // The button's current text is saved so the reply can restore it, whichever of the two buttons
    // was used.
    const QString idle = button->text();
    button->setEnabled(false);
    button->setText(QStringLiteral("Envoi…"));
    m_provider->resendVerification(m_email, this, [this, button, idle](const core::ApiReply &reply) {
        m_sending = false;
        button->setEnabled(true);
        button->setText(idle);
        // On failure the button is restored and enabled with no message, so the user can simply
        // try again.
        if (!reply.ok)
            return;
        // On success the button is hidden for good, and the confirmation label is chosen by
        // m_state at reply time.
        button->hide();
        (m_state == State::Error ? m_errorResent : m_pendingResent)->show();
    });
}

QString VerifyEmailPage::titleText() const
{
    // findChild searches the current page recursively; each of the five pages has a "stateTitle"
    // label.
    auto *label = m_stack->currentWidget()->findChild<QLabel *>(QStringLiteral("stateTitle"));
    return label ? label->text() : QString();
}

QString VerifyEmailPage::errorDetail() const
{
    return m_errorDetail->text();
}

QPushButton *VerifyEmailPage::resendButton() const
{
    if (m_state == State::Error)
        return m_errorResend;
    if (m_state == State::Pending)
        return m_pendingResend;
    return nullptr;
}

QString VerifyEmailPage::resentText() const
{
    // Every state other than Error reads the pending page's label.
    QLabel *label = m_state == State::Error ? m_errorResent : m_pendingResent;
    if (label->isHidden())
        return {};
    QString text = label->text();
    // The error page's label is rich text, so the <b> tags are removed to compare it as plain text
    // with the pending one.
    text.remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>"));
    return text;
}

QPushButton *VerifyEmailPage::loginLink() const
{
    // The verifying page has no "toLogin" button, so this returns null in that state.
    return m_stack->currentWidget()->findChild<QPushButton *>(QStringLiteral("toLogin"));
}

} // namespace veltora::auth

#include "moc_verify_email_page.cpp"
