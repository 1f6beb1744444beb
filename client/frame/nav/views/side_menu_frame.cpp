/*
 * Builds the side-bar frame used by the personal, cabinet and console areas. lookOf gives each
 * kind a side-bar width, a chain name and a style sheet. The chain name is also the frame's object
 * name and the boundary label prefix. The constructor lays out brand, menu buttons, account email
 * and account actions, then an optional header and the ContentArea. showRoute stores the context,
 * marks the active menu entries through the "active" property and has the ContentArea show the
 * view. Navigation leaves through navigate.
 */
#include "client/frame/nav/views/side_menu_frame.h"

#include "client/core/session.h"
#include "client/frame/nav/views/content_area.h"
#include "client/frame/nav/views/menu_button.h"
#include "client/frame/nav/views/tab_strip.h"
#include "client/frame/nav/views/view_registry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace veltora::frame {

namespace {
struct Look
{
    // Side-bar width in pixels, applied with setFixedWidth.
    int width;
    // Used as the frame's object name and as the error boundary's label prefix.
    const char *chain;
    // Style sheet set on the side bar only. Its selectors are scoped by #side, and the
    // active="true" rules match the property that showRoute sets.
    const char *style;
};

Look lookOf(SideMenuFrame::Kind kind)
{
    switch (kind) {
    case SideMenuFrame::Kind::Personal:
        return {240, "PersonalLayout", "#side { background: #14532d; } #side QLabel { color: #dcfce7; } #side #brand { color: white; font-size: 15pt; font-weight: 700; }"
                                       "#side QPushButton { text-align: left; color: #dcfce7; background: transparent; border: none; border-radius: 8px; padding: 8px 10px; }"
                                       "#side QPushButton:hover { background: #166534; } #side QPushButton[active=\"true\"] { background: #16a34a; color: white; font-weight: 600; }"};
    case SideMenuFrame::Kind::Cabinet:
        return {256, "CabinetLayout", "#side { background: #1e293b; } #side QLabel { color: #e2e8f0; } #side #brand { color: white; font-size: 15pt; font-weight: 700; }"
                                      "#side QPushButton { text-align: left; color: #e2e8f0; background: transparent; border: none; border-radius: 8px; padding: 8px 10px; }"
                                      "#side QPushButton:hover { background: #334155; } #side QPushButton[active=\"true\"] { background: #16a34a; color: white; font-weight: 600; }"};
    case SideMenuFrame::Kind::Console:
        // Console leaves the switch and gets the look returned below.
        break;
    }
    return {224, "AdminLayout", "#side { background: white; border-right: 1px solid #e5e7eb; } #side QLabel { color: #374151; } #side #brand { color: #111827; font-size: 13pt; font-weight: 700; }"
                                "#side QPushButton { text-align: left; color: #374151; background: transparent; border: none; border-radius: 8px; padding: 8px 10px; }"
                                "#side QPushButton:hover { background: #f3f4f6; } #side QPushButton[active=\"true\"] { background: #dcfce7; color: #15803d; font-weight: 600; }"};
}

// Plain buttons for the account actions, so their symbol has no fixed column, unlike MenuButton.
QPushButton *menuButton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}
} // namespace

SideMenuFrame::SideMenuFrame(Kind kind, const ViewContext &context, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_context(context)
{
    const Look look = lookOf(kind);
    setObjectName(QString::fromLatin1(look.chain));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *side = new QWidget(this);
    side->setObjectName(QStringLiteral("side"));
    // Needed for a plain QWidget to paint its style-sheet background.
    side->setAttribute(Qt::WA_StyledBackground);
    side->setStyleSheet(QString::fromLatin1(look.style));
    side->setFixedWidth(look.width);
    auto *col = new QVBoxLayout(side);
    col->setContentsMargins(12, 16, 12, 12);
    col->setSpacing(4);

    // The personal menu is the default; the other kinds replace it below.
    const QList<MenuEntry> *menu = &menus::personalMenu();
    if (kind == Kind::Personal) {
        auto *brand = new QLabel(QStringLiteral("Veltora"), side);
        brand->setObjectName(QStringLiteral("brand"));
        col->addWidget(brand);
        col->addWidget(new QLabel(QStringLiteral("Personnel"), side));
    } else if (kind == Kind::Cabinet) {
        menu = &menus::cabinetMenu();
        auto *brand = new QLabel(QStringLiteral("Veltora"), side);
        brand->setObjectName(QStringLiteral("brand"));
        col->addWidget(brand);
        col->addWidget(new QLabel(QStringLiteral("Cabinet"), side));
    } else {
        menu = &menus::consoleMenu();
        auto *shield = new QLabel(QStringLiteral("🛡️"), side);
        shield->setStyleSheet(QStringLiteral("font-size: 20pt;"));
        auto *brand = new QLabel(QStringLiteral("Veltora Admin"), side);
        brand->setObjectName(QStringLiteral("brand"));
        col->addWidget(shield);
        col->addWidget(brand);
        col->addWidget(new QLabel(QStringLiteral("Super Admin"), side));
    }
    col->addSpacing(12);
    for (const MenuEntry &entry : *menu) {
        auto *b = new MenuButton(entry.icon, entry.label, side);
        // The path is copied so that the lambda does not depend on the loop variable.
        const QString target = entry.path;
        connect(b, &QPushButton::clicked, this, [this, target] { emit navigate(target); });
        col->addWidget(b);
        // Entries are kept with their buttons so showRoute can mark the active ones.
        m_entries.append({entry, b});
    }
    col->addStretch(1);

    // The email is read once here. It is empty when there is no session or no user.
    const QString email = context.session && context.session->user() ? context.session->user()->email : QString();
    m_email = new QLabel(email, side);
    m_email->setTextFormat(Qt::PlainText);
    m_email->setWordWrap(true);
    col->addWidget(m_email);
    if (kind == Kind::Cabinet)
        col->addWidget(new QLabel(QStringLiteral("Cabinet"), side));
    if (kind == Kind::Console)
        col->addWidget(new QLabel(QStringLiteral("Opérateur plateforme"), side));
    auto *password = menuButton(QStringLiteral("🔑 Changer le mot de passe"), side);
    password->setAccessibleName(QStringLiteral("Changer le mot de passe"));
    // The signal is always emitted. The dialog opens only if a "changePassword" action is
    // registered, with the window as its parent.
    connect(password, &QPushButton::clicked, this, [this] {
        emit changePasswordRequested();
        if (const auto open = ViewRegistry::instance().action(QStringLiteral("changePassword")))
            open(m_context, window());
    });
    col->addWidget(password);
    auto *logout = menuButton(kind == Kind::Console ? QStringLiteral("↩ Déconnexion") : QStringLiteral("Déconnexion"), side);
    logout->setObjectName(QStringLiteral("logout"));
    logout->setAccessibleName(QStringLiteral("Déconnexion"));
    // Logout is requested from the session when there is one. Only the console also navigates to
    // the login route itself.
    connect(logout, &QPushButton::clicked, this, [this] {
        if (m_context.session)
            m_context.session->requestLogout();
        if (m_kind == Kind::Console)
            emit navigate(QStringLiteral("/auth/login"));
    });
    col->addWidget(logout);
    row->addWidget(side);

    // This layout has no owner until it is added to the row at the end.
    auto *main = new QVBoxLayout;
    main->setSpacing(0);
    // The console has no header, so its views start at the top.
    if (kind != Kind::Console) {
        auto *header = new QWidget(this);
        header->setObjectName(QStringLiteral("areaHeader"));
        header->setAttribute(Qt::WA_StyledBackground);
        header->setStyleSheet(QStringLiteral("#areaHeader { background: white; border-bottom: 1px solid #e5e7eb; } QLabel#title { font-size: 13pt; font-weight: 600; color: #111827; } QLabel { color: #6b7280; }"));
        auto *h = new QHBoxLayout(header);
        h->setContentsMargins(24, 14, 24, 14);
        auto *title = new QLabel(kind == Kind::Personal ? QStringLiteral("Mon espace financier") : QStringLiteral("Espace cabinet comptable"), header);
        title->setObjectName(QStringLiteral("title"));
        h->addWidget(title);
        h->addStretch(1);
        if (kind == Kind::Cabinet) {
            m_headerEmail = new QLabel(email, header);
            m_headerEmail->setTextFormat(Qt::PlainText);
            h->addWidget(m_headerEmail);
        }
        main->addWidget(header);
    }
    m_content = new ContentArea(this);
    connect(m_content, &ContentArea::navigate, this, &SideMenuFrame::navigate);
    if (kind == Kind::Console) {
        // The console's views stand in a centred column.
        auto *centre = new QHBoxLayout;
        centre->addStretch(1);
        // Capped at 1200 px, with equal stretches on both sides taking any extra width, which
        // centres the column.
        m_content->setMaximumWidth(1200);
        centre->addWidget(m_content, 20);
        centre->addStretch(1);
        main->addLayout(centre, 1);
    } else {
        main->addWidget(m_content, 1);
    }
    row->addLayout(main, 1);
}

void SideMenuFrame::showRoute(const ViewContext &context)
{
    m_context = context;
    for (auto &[entry, button] : m_entries) {
        // An entry is active for the current path according to its path and its exact flag.
        const bool active = menus::isActive(entry.path, entry.exact, context.match.path);
        button->setProperty("active", active);
        // Re-polishing makes the style sheet evaluate the changed "active" property again. Without
        // it the highlight would stay as it was.
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
    // The chain name labels the new error boundary.
    m_content->show(context, QString::fromLatin1(lookOf(m_kind).chain));
}

QStringList SideMenuFrame::activeEntries() const
{
    QStringList out;
    for (const auto &[entry, button] : m_entries) {
        // The state is read back from the property set in showRoute, so it reflects the last route
        // shown.
        if (button->property("active").toBool())
            out << entry.label;
    }
    return out;
}

} // namespace veltora::frame

#include "moc_side_menu_frame.cpp"
