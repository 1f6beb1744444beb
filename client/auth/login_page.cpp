/*
 * The sign-in page: a green presentation panel on the left and, on the right, a stack with two
 * steps, credentials and then a second-factor code. The panel is painted at once but filled with
 * its texts only after the first paint, and it is hidden while the window is narrower than
 * kPanelMinWidth. submitCredentials gives the email and password to the SessionProvider. Its
 * outcome leads home, shows an error or the unconfirmed-address row with a shake, or builds and
 * shows the code step. That step keeps the pending token, method and credentials for verifyCode
 * and resendCode until backToCredentials drops the token and password.
 */
#include "client/auth/login_page.h"

#include "client/core/build_config.h"
#include "client/core/external_opener.h"

#include "client/auth/auth_widgets.h"
#include "client/core/auth_rules.h"
#include "client/core/session.h"
#include "client/core/session_provider.h"
#include "client/core/translations.h"
#include "client/frame/kit/first_paint.h"
#include "client/frame/kit/gradient_fill.h"
#include "client/frame/kit/look.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/theme.h"
#include "client/frame/nav/router.h"

#include <QFrame>
#include <QUrl>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace veltora::auth {

using core::t;

namespace {

// The left panel's background: the brand green, darker towards the bottom.
class PanelBackground : public QWidget
{
public:
    explicit PanelBackground(QWidget *parent)
        : QWidget(parent)
    {
        // Every pixel is painted here: the page's own background is not painted under it.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // dx and dy are filled by kit::pointDiagonal from the widget's size and passed to the
        // gradient painter, which runs from brand c600 to a dark green.
        double dx = 0, dy = 0;
        kit::pointDiagonal(size(), dx, dy);
        QPainter p(this);
        kit::paintLinearGradient(p, size(), dx, dy, QColor(kit::brand::c600), QColor(0x14532d));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 14));
        // Two faint white discs, alpha 14 of 255, with fixed 180 and 140 px radii. They are
        // centred near the top-right and bottom-left corners, so the edges cut them off.
        p.drawEllipse(QPointF(width() * 0.9, height() * 0.1), 180, 180);
        p.drawEllipse(QPointF(width() * 0.05, height() * 0.95), 140, 140);
    }
};

// A small drawn view of the product (a chart card, or a list of entries).
class ProductPicture : public QWidget
{
public:
    ProductPicture(bool chart, QWidget *parent)
        : QWidget(parent)
        , m_chart(chart)
    {
        setFixedHeight(120);
        setMinimumWidth(150);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by 1 px so that the 1 px border is not clipped at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(QPen(QColor(255, 255, 255, 60), 1));
        p.setBrush(QColor(255, 255, 255, 235));
        p.drawRoundedRect(r, 10, 10);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(kit::grey::c200));
        // A grey header bar, 45% of the width, tops both drawings.
        p.drawRoundedRect(QRectF(r.left() + 12, r.top() + 12, r.width() * 0.45, 8), 4, 4);
        if (m_chart) {
            // Fixed fractions of the bar area's height; the second-to-last bar (i == n − 2) gets
            // the stronger green.
            const double values[] = {0.35, 0.55, 0.45, 0.7, 0.6, 0.85, 0.75};
            const int n = 7;
            const double base = r.bottom() - 12, top = r.top() + 32;
            // Seven equal slots across the width, less 12 px on each side, and each bar is its
            // slot less 3 px per side. A 174 px widget gives (172 − 24) / 7 ≈ 21 px slots and 15
            // px bars.
            const double w = (r.width() - 24) / n;
            for (int i = 0; i < n; ++i) {
                const double h = (base - top) * values[i];
                p.setBrush(QColor(i == n - 2 ? kit::brand::c600 : kit::brand::c200));
                p.drawRoundedRect(QRectF(r.left() + 12 + i * w + 3, base - h, w - 6, h), 3, 3);
            }
        } else {
            for (int i = 0; i < 4; ++i) {
                // Four rows 20 px apart, starting 32 px below the top. Each row has a dot in one
                // of two alternating greens, a grey text bar and a shorter bar at the right end.
                const double y = r.top() + 32 + i * 20;
                p.setBrush(QColor(i % 2 ? kit::brand::c500 : kit::brand::c600));
                p.drawEllipse(QPointF(r.left() + 18, y + 4), 4, 4);
                p.setBrush(QColor(kit::grey::c200));
                p.drawRoundedRect(QRectF(r.left() + 30, y, r.width() * 0.45, 8), 4, 4);
                p.setBrush(QColor(kit::grey::c300));
                p.drawRoundedRect(QRectF(r.right() - 50, y, 38, 8), 4, 4);
            }
        }
    }

private:
    bool m_chart;
};

// Text on the brand green; `wrap` only for sentences that may need a second line (a wrapping
// label is measured again at every layout pass).
QLabel *panelText(const QString &text, const QString &name, const char *role, QWidget *parent, bool wrap = false)
{
    QLabel *label = plainLabel(text, name, parent, role);
    // Overrides plainLabel's default of wrapping.
    label->setWordWrap(wrap);
    return label;
}

QFrame *separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    // An HLine frame draws its line in the foreground colour, which this sheet sets.
    line->setStyleSheet(QStringLiteral("color: #e5e7eb;"));
    return line;
}

} // namespace

LoginPage::LoginPage(core::Session *session, frame::Router *router, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_provider(core::SessionProvider::of(session))
    , m_router(router)
{
    setObjectName(QStringLiteral("loginPage"));
    applyPublicBackground(this);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The panel's green is in the first frame; its texts and pictures (half the page's text, in
    // four more font sizes) follow on the next turn, beside a form that does not move.
    m_panel = new PanelBackground(this);
    m_panel->setObjectName(QStringLiteral("presentationPanel"));
    // Stretch 5 against 6: when shown, the panel takes 5/11 of the width.
    row->addWidget(m_panel, 5);
    kit::afterFirstPaint(this, [this] { fillPanel(); });

    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(24, 32, 24, 32);
    auto *centre = new QHBoxLayout;
    centre->addStretch(1);
    m_steps = new QStackedWidget(right);
    // The form column stays between 340 and 440 px, centred by the stretches around it.
    m_steps->setMaximumWidth(440);
    m_steps->setMinimumWidth(340);
    centre->addWidget(m_steps, 10);
    centre->addStretch(1);
    // Anchored at the top: a message under a field grows the card downwards and never moves
    // the controls above it.
    rightLayout->addSpacing(24);
    rightLayout->addLayout(centre);
    rightLayout->addStretch(1);
    row->addWidget(right, 6);

    // Built and added to the stack at once; the code step is added later, by showCodeStep.
    m_credentials = buildCredentials();
    // The code step is built when a second factor is asked for: the first frame shows only the
    // credentials.
    m_steps->addWidget(m_credentials);
    m_steps->setCurrentWidget(m_credentials);
    // Hidden until resizeEvent decides from the window's width.
    m_panel->setVisible(false);
}

void LoginPage::fillPanel()
{
    // The flag makes a second call do nothing, so the panel never gets a second layout.
    if (m_panelFilled)
        return;
    m_panelFilled = true;
    QWidget *panel = m_panel;
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(48, 40, 48, 40);
    layout->setSpacing(14);

    auto *brandRow = new QHBoxLayout;
    brandRow->addWidget(logoMark(40, panel));
    brandRow->addWidget(panelText(QStringLiteral("Veltora"), QStringLiteral("panelProduct"), "brandProduct", panel));
    brandRow->addStretch(1);
    layout->addLayout(brandRow);
    layout->addSpacing(16);

    QLabel *tag = panelText(QStringLiteral("PLATEFORME FINANCIÈRE INTELLIGENTE"), QStringLiteral("panelTag"), "brandTag", panel);
    layout->addWidget(tag);
    layout->addWidget(panelText(QStringLiteral("Pilotez votre activité financière avec précision"), QStringLiteral("panelTitle"),
                                "brandTitle", panel, true));
    layout->addWidget(panelText(QStringLiteral("Plateforme tout-en-un pour la gestion financière, comptable et ESG."),
                                QStringLiteral("panelText"), "brandLead", panel, true));
    layout->addSpacing(8);

    auto *points = new QGridLayout;
    points->setHorizontalSpacing(16);
    points->setVerticalSpacing(12);
    const struct { const char *icon, *title, *text; } items[] = {
        {"lock", "Sécurisée & conforme", "2FA, JWT, AES-256"},
        {"check-circle", "Données fiables", "SYSCOHADA, CSRD, ESG"},
        {"globe", "Accessible partout", "Cloud sécurisé"},
        {"zap", "Performance optimale", "Haute disponibilité"},
    };
    // Four tiles in a 2×2 grid: tile i goes to row i / 2 and column i % 2, so i = 2 lands at row
    // 1, column 0.
    for (int i = 0; i < 4; ++i) {
        auto *box = new QFrame(panel);
        kit::setLook(box, "brandTile");
        auto *bl = new QHBoxLayout(box);
        bl->setContentsMargins(12, 10, 12, 10);
        QLabel *icon = kit::iconLabel(QString::fromLatin1(items[i].icon), 22, Qt::white, box);
        icon->setObjectName(QStringLiteral("pointIcon"));
        bl->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(panelText(QString::fromUtf8(items[i].title), QStringLiteral("pointTitle"), "brandStrong", box, true));
        texts->addWidget(panelText(QString::fromUtf8(items[i].text), QStringLiteral("pointText"), "brandSmall", box, true));
        bl->addLayout(texts, 1);
        points->addWidget(box, i / 2, i % 2);
    }
    layout->addLayout(points);

    auto *figures = new QHBoxLayout;
    const struct { const char *value, *label; } stats[] = {{"1 250+", "Clients"}, {"2,8M+", "Transactions"}, {"99,9%", "Disponibilité"}};
    for (const auto &s : stats) {
        auto *col = new QVBoxLayout;
        col->setSpacing(0);
        col->addWidget(panelText(QString::fromUtf8(s.value), QStringLiteral("figureValue"), "brandFigure", panel));
        col->addWidget(panelText(QString::fromUtf8(s.label), QStringLiteral("figureLabel"), "brandSmall", panel));
        figures->addLayout(col);
    }
    layout->addLayout(figures);

    auto *pictures = new QHBoxLayout;
    pictures->setSpacing(12);
    pictures->addWidget(new ProductPicture(true, panel));
    pictures->addWidget(new ProductPicture(false, panel));
    layout->addLayout(pictures);
    // The stretch pushes the norms line to the bottom of the panel.
    layout->addStretch(1);
    layout->addWidget(panelText(QStringLiteral("OHADA • ISO 27001 • GDPR • SOC2"), QStringLiteral("panelNorms"), "brandSmall", panel));
}

// Builds the credentials step: the card with logo, mode switch, fields, messages and submit, then
// the register link, any store badges and the footer. It creates m_email, m_password, m_message,
// m_submit and m_shaker, which the rest of the page uses, so it must run before any of them is
// touched.
QWidget *LoginPage::buildCredentials()
{
    auto *page = new QWidget(m_steps);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(16);

    auto *card = new QFrame(page);
    card->setObjectName(QStringLiteral("credentialsCard"));
    kit::makeCard(card);
    auto *form = new QVBoxLayout(card);
    form->setContentsMargins(28, 28, 28, 28);
    form->setSpacing(12);
    // The Shaker is a child of the card and shakes it through the card's layout margins.
    m_shaker = new Shaker(card);

    auto *brand = new QHBoxLayout;
    brand->addStretch(1);
    brand->addWidget(logoMark(44, card));
    brand->addStretch(1);
    form->addLayout(brand);
    QLabel *heading = plainLabel(QStringLiteral("Bienvenue sur Veltora"), QStringLiteral("heading"), card, "title");
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(false);
    form->addWidget(heading);
    QLabel *subtitle = plainLabel(QStringLiteral("Connectez-vous ou créez un compte"), QStringLiteral("subtitle"), card, "subtitle");
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(false);
    form->addWidget(subtitle);

    // Two-way switch: the current choice, and the way to the registration.
    auto *switchBox = new QFrame(card);
    switchBox->setObjectName(QStringLiteral("modeSwitch"));
    kit::setLook(switchBox, "switch");
    auto *sw = new QHBoxLayout(switchBox);
    sw->setContentsMargins(4, 4, 4, 4);
    sw->setSpacing(4);
    // The current mode is shown checked and kept out of the Tab order; only the other half of the
    // switch acts.
    auto *current = new QPushButton(t("auth.login"), switchBox);
    current->setObjectName(QStringLiteral("modeLogin"));
    current->setCheckable(true);
    current->setChecked(true);
    current->setFocusPolicy(Qt::NoFocus);
    kit::setLook(current, "switchOn");
    auto *create = new QPushButton(t("auth.createAccount"), switchBox);
    create->setObjectName(QStringLiteral("modeRegister"));
    create->setCursor(Qt::PointingHandCursor);
    kit::setLook(create, "switchOff");
    connect(create, &QPushButton::clicked, this, [this] { if (m_router) m_router->push(QStringLiteral("/auth/register")); });
    sw->addWidget(current, 1);
    sw->addWidget(create, 1);
    form->addWidget(switchBox);

    QLabel *emailLabel = plainLabel(t("auth.emailLabel"), QStringLiteral("emailLabel"), card, "field");
    emailLabel->setWordWrap(false);
    form->addWidget(emailLabel);
    m_email = new QLineEdit(card);
    m_email->setObjectName(QStringLiteral("email"));
    m_email->setPlaceholderText(t("auth.emailPlaceholder"));
    m_email->setAccessibleName(t("auth.emailLabel"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    emailLabel->setBuddy(m_email);
    form->addWidget(m_email);

    auto *pwHead = new QHBoxLayout;
    QLabel *pwLabel = plainLabel(t("auth.passwordLabel"), QStringLiteral("passwordLabel"), card, "field");
    pwLabel->setWordWrap(false);
    pwHead->addWidget(pwLabel);
    pwHead->addStretch(1);
    QPushButton *forgot = linkButton(t("auth.forgotPassword"), QStringLiteral("forgotPassword"), card);
    // Kept out of the Tab order, so Tab goes from the email field straight to the password field.
    forgot->setFocusPolicy(Qt::NoFocus);
    connect(forgot, &QPushButton::clicked, this, [this] {
        if (!m_router)
            return;
        const QString typed = m_email->text().trimmed();
        m_router->push(typed.isEmpty() ? QStringLiteral("/auth/forgot-password")
                                       : QStringLiteral("/auth/forgot-password?email=") + QString::fromLatin1(QUrl::toPercentEncoding(typed)));
    });
    pwHead->addWidget(forgot);
    form->addLayout(pwHead);
    auto *pwRow = new QHBoxLayout;
    pwRow->setSpacing(6);
    m_password = new QLineEdit(card);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setAccessibleName(t("auth.passwordLabel"));
    pwLabel->setBuddy(m_password);
    pwRow->addWidget(m_password, 1);
    m_toggle = new QPushButton(t("auth.showPassword"), card);
    m_toggle->setObjectName(QStringLiteral("togglePassword"));
    kit::setButtonKind(m_toggle, kit::ButtonKind::Ghost);
    connect(m_toggle, &QPushButton::clicked, this, [this] {
        // One button flips the echo mode both ways, and its text follows the new state.
        const bool hidden = m_password->echoMode() == QLineEdit::Password;
        m_password->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
        m_toggle->setText(hidden ? t("auth.hidePassword") : t("auth.showPassword"));
    });
    pwRow->addWidget(m_toggle);
    form->addLayout(pwRow);

    m_message = new kit::InlineMessage(card);
    m_message->setObjectName(QStringLiteral("loginMessage"));
    form->addWidget(m_message);
    // Hidden until a login fails for an unconfirmed address; showNotVerified resets it and shows
    // it.
    m_notVerifiedRow = new QWidget(card);
    auto *nv = new QHBoxLayout(m_notVerifiedRow);
    nv->setContentsMargins(0, 0, 0, 0);
    m_resendVerification = linkButton(QStringLiteral("Renvoyer l'e-mail de confirmation"), QStringLiteral("resendVerification"), m_notVerifiedRow);
    m_resendSent = plainLabel(t("auth.resendSent"), QStringLiteral("resendSent"), m_notVerifiedRow, "muted");
    m_resendSent->hide();
    nv->addWidget(m_resendVerification);
    nv->addWidget(m_resendSent);
    nv->addStretch(1);
    m_notVerifiedRow->hide();
    form->addWidget(m_notVerifiedRow);
    connect(m_resendVerification, &QPushButton::clicked, this, [this] {
        if (!m_provider)
            return;
        // Disabled while the request runs, so it cannot be sent twice. On success the link gives
        // way to the sent label; on failure it becomes usable again.
        m_resendVerification->setEnabled(false);
        m_provider->resendVerification(m_email->text().trimmed(), this, [this](const core::ApiReply &reply) {
            m_resendVerification->setEnabled(true);
            if (reply.ok) {
                m_resendVerification->hide();
                m_resendSent->show();
            }
        });
    });

    m_submit = new BusyButton(t("auth.login"), t("auth.loginLoading"), card);
    m_submit->setObjectName(QStringLiteral("submit"));
    connect(m_submit, &QPushButton::clicked, this, &LoginPage::submitCredentials);
    // Enter in either field submits; submitCredentials ignores calls while busy.
    connect(m_email, &QLineEdit::returnPressed, this, &LoginPage::submitCredentials);
    connect(m_password, &QLineEdit::returnPressed, this, &LoginPage::submitCredentials);
    form->addWidget(m_submit);

    // Controls whose target this build does not name are left out rather than shown dead.
    const QString googleUrl = QString::fromUtf8(build::kGoogleSignInUrl);
    // An empty URL means neither the divider nor the Google button is added.
    if (!googleUrl.isEmpty()) {
        auto *orRow = new QHBoxLayout;
        orRow->addWidget(separator(card), 1);
        orRow->addWidget(plainLabel(t("common.or"), QStringLiteral("or"), card, "muted"));
        orRow->addWidget(separator(card), 1);
        form->addLayout(orRow);
        auto *google = kit::makeButton(t("auth.continueWithGoogle"), kit::ButtonKind::Secondary, card);
        google->setObjectName(QStringLiteral("google"));
        // The URL is captured by value, so a click opens the one read when the page was built.
        connect(google, &QPushButton::clicked, this, [googleUrl] { core::ExternalOpener::open(QUrl(googleUrl)); });
        form->addWidget(google);
    }
    outer->addWidget(card);

    auto *newRow = new QHBoxLayout;
    newRow->addStretch(1);
    QLabel *newHere = plainLabel(QStringLiteral("Nouveau sur Veltora ?"), QStringLiteral("newHere"), page, "muted");
    newHere->setWordWrap(false);
    newRow->addWidget(newHere);
    QPushButton *freeAccount = linkButton(QStringLiteral("Créer un compte gratuit"), QStringLiteral("freeAccount"), page);
    connect(freeAccount, &QPushButton::clicked, this, [this] { if (m_router) m_router->push(QStringLiteral("/auth/register")); });
    newRow->addWidget(freeAccount);
    newRow->addStretch(1);
    outer->addLayout(newRow);

    const QList<QPair<QString, QString>> storeLinks = {
        {QStringLiteral("▶ Google Play"), QString::fromUtf8(build::kStoreAndroidUrl)},
        {QStringLiteral(" App Store"), QString::fromUtf8(build::kStoreAppleUrl)},
        {QStringLiteral("⊞ Windows"), QString::fromUtf8(build::kStoreWindowsUrl)}};
    QHBoxLayout *stores = nullptr;
    // The caption and the row are created with the first store that has a URL, so with none of the
    // three nothing is added.
    for (const auto &[label, url] : storeLinks) {
        if (url.isEmpty())
            continue;
        if (!stores) {
            QLabel *download = plainLabel(QStringLiteral("Télécharger l'application"), QStringLiteral("download"), page, "muted");
            download->setAlignment(Qt::AlignCenter);
            outer->addWidget(download);
            stores = new QHBoxLayout;
            stores->addStretch(1);
        }
        auto *b = new QPushButton(label, page);
        b->setObjectName(QStringLiteral("storeBadge"));
        b->setStyleSheet(QStringLiteral("QPushButton { background: #111827; color: white; border: none; border-radius: 8px; padding: 6px 12px; font-size: 12px; }"));
        const QUrl target(url);
        connect(b, &QPushButton::clicked, this, [target] { core::ExternalOpener::open(target); });
        stores->addWidget(b);
    }
    // The closing stretch is added only to a row that exists.
    if (stores) {
        stores->addStretch(1);
        outer->addLayout(stores);
    }

    auto *footer = new QHBoxLayout;
    footer->addStretch(1);
    const struct { const char *icon, *text; } assurances[] = {
        {"lock", "Sécurisé"}, {"shield", "Données protégées"}, {"message", "Support 24/7"}};
    for (const auto &a : assurances) {
        auto *item = new QWidget(page);
        item->setObjectName(QStringLiteral("footerItem"));
        auto *itemRow = new QHBoxLayout(item);
        itemRow->setContentsMargins(0, 0, 0, 0);
        itemRow->setSpacing(4);
        itemRow->addWidget(kit::iconLabel(QString::fromLatin1(a.icon), 14, QColor(kit::grey::c500), item));
        QLabel *text = plainLabel(QString::fromUtf8(a.text), QStringLiteral("footerText"), item, "muted");
        text->setWordWrap(false);
        itemRow->addWidget(text);
        footer->addWidget(item);
    }
    footer->addStretch(1);
    outer->addLayout(footer);
    return page;
}

QWidget *LoginPage::buildCode()
{
    // The steps share one stack sized by the taller credentials card: this card keeps its own
    // height and the room left stays below it.
    auto *page = new QWidget(m_steps);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto *card = new QFrame(page);
    pageLayout->addWidget(card);
    pageLayout->addStretch(1);
    card->setObjectName(QStringLiteral("codeCard"));
    kit::makeCard(card);
    auto *wrap = new QVBoxLayout(card);
    wrap->setContentsMargins(28, 28, 28, 28);
    wrap->setSpacing(12);
    m_codeShaker = new Shaker(card);

    auto *bar = new StepBar(2, card);
    bar->setObjectName(QStringLiteral("codeProgress"));
    // Two segments, both filled: the code is the second and last step.
    bar->setFilled(2);
    wrap->addWidget(bar);
    m_methodIcon = plainLabel(QString(), QStringLiteral("methodIcon"), card);
    m_methodIcon->setAlignment(Qt::AlignCenter);
    m_methodIcon->setStyleSheet(QStringLiteral("QLabel { font-size: 34px; }"));
    wrap->addWidget(m_methodIcon);
    QLabel *title = plainLabel(QStringLiteral("Vérification en 2 étapes"), QStringLiteral("codeTitle"), card, "title");
    title->setAlignment(Qt::AlignCenter);
    wrap->addWidget(title);
    // Rich text, filled in by showCodeStep and resendCode from codeStepLine(...).html().
    m_codeLine = richLabel(QString(), QStringLiteral("codeLine"), card);
    m_codeLine->setAlignment(Qt::AlignCenter);
    m_codeLine->setStyleSheet(QStringLiteral("QLabel { color: #4b5563; }"));
    wrap->addWidget(m_codeLine);
    m_expiry = plainLabel(QStringLiteral("Le code expire dans 10 minutes."), QStringLiteral("codeExpiry"), card, "muted");
    m_expiry->setAlignment(Qt::AlignCenter);
    wrap->addWidget(m_expiry);

    // Large, centred, widely spaced digits; the digits-only hint asks touch keyboards for a number
    // pad.
    m_code = new QLineEdit(card);
    m_code->setObjectName(QStringLiteral("code"));
    m_code->setAlignment(Qt::AlignCenter);
    m_code->setPlaceholderText(QStringLiteral("······"));
    m_code->setAccessibleName(QStringLiteral("Code 2FA à 6 chiffres"));
    m_code->setInputMethodHints(Qt::ImhDigitsOnly);
    m_code->setMinimumHeight(56);
    m_code->setStyleSheet(QStringLiteral("QLineEdit { font-size: 28px; font-weight: 600; letter-spacing: 8px; }"));
    // Every edit is filtered and may submit by itself; Enter submits too.
    connect(m_code, &QLineEdit::textChanged, this, &LoginPage::onCodeEdited);
    connect(m_code, &QLineEdit::returnPressed, this, &LoginPage::submitCode);
    wrap->addWidget(m_code);

    m_codeMessage = new kit::InlineMessage(card);
    m_codeMessage->setObjectName(QStringLiteral("codeMessage"));
    wrap->addWidget(m_codeMessage);
    // Shows the "new code sent" notice for kSentNoticeMs.
    m_sentNotice = new kit::TimedNotice(card);
    m_sentNotice->setObjectName(QStringLiteral("sentNotice"));
    m_sentNotice->setDurationMs(kSentNoticeMs);
    wrap->addWidget(m_sentNotice);

    m_resend = kit::makeButton(QStringLiteral("Renvoyer un code"), kit::ButtonKind::Secondary, card);
    m_resend->setObjectName(QStringLiteral("resendCode"));
    connect(m_resend, &QPushButton::clicked, this, &LoginPage::resendCode);
    wrap->addWidget(m_resend);
    m_back = kit::makeButton(QStringLiteral("← Retour à la connexion"), kit::ButtonKind::Ghost, card);
    m_back->setObjectName(QStringLiteral("backToLogin"));
    connect(m_back, &QPushButton::clicked, this, &LoginPage::backToCredentials);
    wrap->addWidget(m_back);
    return page;
}

QPushButton *LoginPage::submitButton() const
{
    return m_submit;
}

QString LoginPage::messageText() const
{
    return m_message->text();
}

QString LoginPage::codeMessageText() const
{
    return m_codeMessage->text();
}

QString LoginPage::sentNoticeText() const
{
    // Gives the notice's text only while it is visible within this page or isRunning() is true;
    // otherwise it gives an empty string.
    return m_sentNotice->isVisibleTo(this) || m_sentNotice->isRunning() ? m_sentNotice->text() : QString();
}

QString LoginPage::codeLineText() const
{
    // Built again from the method and masked target as plain text, rather than read from the rich
    // label.
    return core::auth::codeStepLine(m_mfaMethod, m_maskedTarget).plain();
}

void LoginPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The window's width decides, not the page's: the page may be wider than a small window.
    m_panel->setVisible(window()->width() >= kPanelMinWidth);
}

void LoginPage::setBusy(bool busy)
{
    // The flag makes submitCredentials ignore calls while a request runs, and the fields become
    // read-only meanwhile.
    m_busy = busy;
    m_submit->setBusy(busy);
    m_email->setReadOnly(busy);
    m_password->setReadOnly(busy);
}

void LoginPage::goHome()
{
    if (!m_router)
        return;
    const auto &user = m_session->user();
    // Without a user in the session, the fallback path /app is used.
    m_router->replace(user ? user->homePath() : QStringLiteral("/app"));
}

void LoginPage::submitCredentials()
{
    // Does nothing while a request runs or without a provider.
    if (m_busy || !m_provider)
        return;
    // The previous message and the unconfirmed row are cleared before each try.
    m_message->clear();
    m_notVerifiedRow->hide();
    setBusy(true);
    const QString email = m_email->text().trimmed();
    // The password is not trimmed, unlike the email: its spaces count.
    const QString password = m_password->text();
    // Email and password are captured so that a second-factor outcome can keep them for
    // resendCode.
    m_provider->login(email, password, this, [this, email, password](const core::auth::LoginOutcome &outcome) {
        setBusy(false);
        switch (outcome.kind) {
        case core::auth::LoginOutcome::Kind::SecondFactor:
            m_tempToken = outcome.tempToken;
            m_mfaMethod = outcome.mfaMethod;
            m_maskedTarget = outcome.maskedTarget;
            // Kept for resendCode, which sends them with the token; backToCredentials clears the
            // password and the token.
            m_pendingEmail = email;
            m_pendingPassword = password;
            showCodeStep();
            return;
        case core::auth::LoginOutcome::Kind::LoggedIn:
            goHome();
            return;
        case core::auth::LoginOutcome::Kind::Failed:
            // An unconfirmed address gets the warning with the resend link instead of the error
            // text; either way the card shakes.
            if (core::auth::isEmailNotVerified(outcome.error))
                showNotVerified();
            else
                m_message->setMessage(kit::MessageKind::Error, core::auth::loginFailureText(outcome.error));
            m_shaker->shake();
            return;
        }
    });
}

void LoginPage::showNotVerified()
{
    m_message->setMessage(kit::MessageKind::Warning,
                          QStringLiteral("Veuillez confirmer votre adresse e-mail avant de vous connecter."));
    m_resendVerification->show();
    // Reset on each call, since an earlier resend may have hidden the link and shown the sent
    // label.
    m_resendVerification->setEnabled(true);
    m_resendSent->hide();
    m_notVerifiedRow->show();
}

void LoginPage::showCodeStep()
{
    // Built on the first second-factor outcome only; later calls reuse it.
    if (!m_codeStep) {
        m_codeStep = buildCode();
        m_steps->addWidget(m_codeStep);
    }
    m_step = Step::Code;
    // EMAIL and SMS each get their own icon; any other method gets the shield.
    const QString icon = m_mfaMethod == QLatin1String("EMAIL") ? QStringLiteral("✉️")
                         : m_mfaMethod == QLatin1String("SMS") ? QStringLiteral("📱")
                                                               : QStringLiteral("🛡️");
    m_methodIcon->setText(icon);
    m_codeLine->setText(core::auth::codeStepLine(m_mfaMethod, m_maskedTarget).html());
    // The expiry line and the resend button show only for methods for which methodSendsCode is
    // true.
    const bool sends = core::auth::methodSendsCode(m_mfaMethod);
    m_expiry->setVisible(sends);
    m_resend->setVisible(sends);
    m_codeMessage->clear();
    m_code->clear();
    m_steps->setCurrentWidget(m_codeStep);
    m_code->setFocus();
}

void LoginPage::onCodeEdited(const QString &text)
{
    // When filterCode changes the text, the field is rewritten with its signals blocked, so the
    // rewrite does not re-enter this slot.
    const QString digits = core::auth::filterCode(text);
    if (digits != text) {
        const QSignalBlocker block(m_code);
        m_code->setText(digits);
    }
    // A code of full length submits by itself, without Enter.
    if (digits.size() == core::auth::kCodeLength)
        submitCode();
}

void LoginPage::submitCode()
{
    const QString code = core::auth::filterCode(m_code->text());
    // Ignored during a verification, without a provider, or when the filtered code is not exactly
    // kCodeLength long, so Enter on a partial code does nothing.
    if (m_verifying || !m_provider || code.size() != core::auth::kCodeLength)
        return;
    m_verifying = true;
    m_codeMessage->clear();
    // Read-only during the request, so the code cannot change while it is checked.
    m_code->setReadOnly(true);
    // The method and temporary token from the login outcome are sent with the code; on success the
    // page goes home.
    m_provider->verifyCode(m_mfaMethod, m_tempToken, code, this, [this](const core::SessionProvider::CodeOutcome &outcome) {
        m_verifying = false;
        m_code->setReadOnly(false);
        if (outcome.ok) {
            goHome();
            return;
        }
        m_codeMessage->setMessage(kit::MessageKind::Error, core::auth::codeFailureText(outcome.error));
        m_codeShaker->shake();
        // Cleared with signals blocked, so onCodeEdited does not run on the empty text; focus
        // comes back for a new try.
        const QSignalBlocker block(m_code);
        m_code->clear();
        m_code->setFocus();
    });
}

void LoginPage::resendCode()
{
    // One resend at a time, and only for methods that send a code.
    if (m_sending || !m_provider || !core::auth::methodSendsCode(m_mfaMethod))
        return;
    m_sending = true;
    m_resend->setEnabled(false);
    m_resend->setText(QStringLiteral("Envoi…"));
    // Sends the token together with the stored email and password; the outcome has the same kinds
    // as a login's.
    m_provider->resendCode(m_tempToken, m_pendingEmail, m_pendingPassword, this,
                           [this](const core::auth::LoginOutcome &outcome) {
                               m_sending = false;
                               m_resend->setEnabled(true);
                               m_resend->setText(QStringLiteral("Renvoyer un code"));
                               // Any outcome other than a new code or a login keeps the current
                               // token and shows an error.
                               if (outcome.kind == core::auth::LoginOutcome::Kind::SecondFactor) {
                                   // The new pending login replaces the old one.
                                   m_tempToken = outcome.tempToken;
                                   m_mfaMethod = outcome.mfaMethod;
                                   m_maskedTarget = outcome.maskedTarget;
                                   m_codeLine->setText(core::auth::codeStepLine(m_mfaMethod, m_maskedTarget).html());
                                   m_codeMessage->clear();
                                   m_sentNotice->show(kit::MessageKind::Success, QStringLiteral("✓ Nouveau code envoyé"), false);
                               } else if (outcome.kind == core::auth::LoginOutcome::Kind::LoggedIn) {
                                   goHome();
                               } else {
                                   m_codeMessage->setMessage(kit::MessageKind::Error, QStringLiteral("Impossible de renvoyer un code."));
                               }
                           });
}

void LoginPage::backToCredentials()
{
    m_step = Step::Credentials;
    // The pending token and password are dropped; m_pendingEmail and the typed fields keep their
    // contents.
    m_tempToken.clear();
    m_pendingPassword.clear();
    // m_codeMessage and m_code exist only once the code step has been built, hence these checks.
    if (m_codeMessage)
        m_codeMessage->clear();
    m_message->clear();
    m_notVerifiedRow->hide();
    m_sentNotice->clear();
    if (m_code) {
        const QSignalBlocker block(m_code);
        m_code->clear();
    }
    m_steps->setCurrentWidget(m_credentials);
    m_password->setFocus();
}

} // namespace veltora::auth

#include "moc_login_page.cpp"
