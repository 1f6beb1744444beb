/*
 * Builds the account-choice page as one centred column: the logo, a title, one clickable card per
 * entry of accountTypes(), a link back to login and a row of badges. Each card is a single
 * QPushButton, and its labels let mouse events through to it. Clicking a card calls choose() with
 * that entry's type, and choose() pushes the registration form's route with the type as a query
 * parameter. The router is held through a QPointer, so both navigations first check that it still
 * exists.
 */
#include "client/auth/account_type_page.h"

#include "client/auth/auth_widgets.h"
#include "client/auth/rules/registration.h"
#include "client/frame/nav/router.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltora::auth {

AccountTypePage::AccountTypePage(frame::Router *router, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
{
    setObjectName(QStringLiteral("accountTypePage"));
    applyPublicBackground(this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(32, 40, 32, 32);
    outer->setSpacing(18);
    // The stretch here and the one after the badges keep the whole column vertically centred,
    // whatever the window's height.
    outer->addStretch(1);

    auto *brand = new QHBoxLayout;
    brand->addStretch(1);
    brand->addWidget(logoMark(44, this));
    brand->addStretch(1);
    outer->addLayout(brand);
    QLabel *title = plainLabel(QStringLiteral("Quel type de compte souhaitez-vous créer ?"), QStringLiteral("title"), this, "title");
    title->setAlignment(Qt::AlignCenter);
    outer->addWidget(title);
    QLabel *subtitle = plainLabel(QStringLiteral("Choisissez la solution la plus adaptée à vos besoins"), QStringLiteral("subtitle"), this, "subtitle");
    subtitle->setAlignment(Qt::AlignCenter);
    outer->addWidget(subtitle);
    outer->addSpacing(8);

    auto *row = new QHBoxLayout;
    row->setSpacing(18);
    row->addStretch(1);
    // One card per entry, in the order accountTypes() returns them; m_cards keeps that same order
    // for cards().
    for (const AccountTypeInfo &info : accountTypes()) {
        // The whole card is one button, so that it takes focus and Enter/Space choose it.
        auto *card = new QPushButton(this);
        // The object name carries the type ("card_" followed by it), so each card can be found by
        // its type.
        card->setObjectName(QStringLiteral("card_") + info.type);
        card->setAccessibleName(info.title);
        card->setCursor(Qt::PointingHandCursor);
        card->setMinimumSize(250, 300);
        card->setMaximumWidth(320);
        // The sheet repeats the 300 px minimum height given to setMinimumSize. Hover and focus
        // share the green border, so keyboard focus shows as clearly as the pointer.
        card->setStyleSheet(QStringLiteral(
            "QPushButton { background: white; border: 1px solid #e5e7eb; border-radius: 16px; text-align: left;"
            " min-height: 300px; min-width: 230px; padding: 0; }"
            "QPushButton:hover { border: 2px solid #16a34a; background: #f0fdf4; }"
            "QPushButton:focus { border: 2px solid #16a34a; }"));
        // The card's content is laid out inside the button itself; the sheet above sets padding to
        // 0, so these margins alone set the inner spacing.
        auto *layout = new QVBoxLayout(card);
        layout->setContentsMargins(22, 22, 22, 22);
        layout->setSpacing(8);
        QLabel *icon = plainLabel(info.icon, QStringLiteral("cardIcon"), card);
        icon->setStyleSheet(QStringLiteral("QLabel { font-size: 30px; background: #dcfce7; border-radius: 12px; padding: 6px; }"));
        icon->setFixedSize(56, 56);
        icon->setAlignment(Qt::AlignCenter);
        layout->addWidget(icon);
        QLabel *cardTitle = plainLabel(info.title, QStringLiteral("cardTitle"), card, "section");
        layout->addWidget(cardTitle);
        layout->addWidget(plainLabel(info.subtitle, QStringLiteral("cardSubtitle"), card, "muted"));
        layout->addSpacing(6);
        for (const QString &point : info.points) {
            QLabel *p = plainLabel(QStringLiteral("✓  ") + point, QStringLiteral("cardPoint"), card);
            p->setStyleSheet(QStringLiteral("QLabel { color: #374151; font-size: 13px; background: transparent; }"));
            layout->addWidget(p);
        }
        layout->addStretch(1);
        QLabel *go = plainLabel(QStringLiteral("Choisir →"), QStringLiteral("cardGo"), card);
        go->setStyleSheet(QStringLiteral("QLabel { color: #16a34a; font-weight: 600; background: transparent; }"));
        layout->addWidget(go);
        // Without this, a click on a label would land on the label and the button would not react.
        // It runs after every label is added, so none is missed.
        for (QLabel *l : card->findChildren<QLabel *>())
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Copied into a local so that the lambda captures a QString by value rather than depending
        // on the loop's reference.
        const QString type = info.type;
        connect(card, &QPushButton::clicked, this, [this, type] { choose(type); });
        m_cards.append(card);
        // Stretch factor 1 shares the row's width evenly among the cards, each within its 250 to
        // 320 px bounds.
        row->addWidget(card, 1);
    }
    row->addStretch(1);
    outer->addLayout(row);

    auto *already = new QHBoxLayout;
    already->addStretch(1);
    QLabel *alreadyText = plainLabel(QStringLiteral("Déjà un compte ?"), QStringLiteral("already"), this, "muted");
    alreadyText->setWordWrap(false);
    already->addWidget(alreadyText);
    QPushButton *login = linkButton(QStringLiteral("Se connecter"), QStringLiteral("toLogin"), this);
    // With the router gone the click does nothing.
    connect(login, &QPushButton::clicked, this, [this] { if (m_router) m_router->push(QStringLiteral("/auth/login")); });
    already->addWidget(login);
    already->addStretch(1);
    outer->addLayout(already);

    auto *badges = new QHBoxLayout;
    badges->addStretch(1);
    // The emoji lie outside Latin-1, so each literal is read as UTF-8.
    for (const char *text : {"🔒 Sécurisé", "🛡️ Données protégées", "🎧 Support 24/7", "🌍 Conformité OHADA / GDPR"})
        badges->addWidget(badge(QString::fromUtf8(text), this));
    badges->addStretch(1);
    outer->addLayout(badges);
    outer->addStretch(1);
}

// Builds the form's route with the type as given; for example, "COMPANY" gives
// "/auth/register/form?type=COMPANY". Nothing happens when the router is gone.
void AccountTypePage::choose(const QString &type)
{
    if (m_router)
        m_router->push(QStringLiteral("/auth/register/form?type=") + type);
}

} // namespace veltora::auth

#include "moc_account_type_page.cpp"
