/*
 * Builds the frame around every company-area view. It has a sidebar with a home button, one button
 * for each module the user holds, and a footer showing the user with notification, settings and
 * logout controls. It also has a cabinet-mode banner, a content area for the routed view, and, at
 * narrow widths, a top bar whose menu opens the sidebar over a darkening veil. Hovering a module
 * button opens a flyout with that module's entries, and a single-shot timer closes it after the
 * pointer leaves; eventFilter routes those enter and leave events. Session changes rebuild the
 * sidebar and banner, while showRoute updates the highlights, closes overlays and hands the
 * context to the content area. Navigation is only requested through the navigate signal.
 */
#include "client/frame/nav/views/company_frame.h"

#include "client/core/session.h"
#include "domain/country/country_profile.h"
#include "client/frame/nav/router.h"
#include "client/frame/nav/views/content_area.h"
#include "client/frame/nav/views/menu_button.h"
#include "client/frame/nav/views/tab_strip.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace veltora::frame {

namespace {
// The selectors are scoped by object name so they apply only inside the sidebar; the highlight
// depends on the dynamic "active" property, which is why setActive repolishes.
const char *kSideStyle =
    "#companySide { background: #14532d; }"
    "#companySide QLabel { color: #dcfce7; background: transparent; }"
    "#companySide #brand { color: white; font-size: 15pt; font-weight: 700; }"
    "#companySide QPushButton { text-align: left; color: #dcfce7; background: transparent; border: none; border-radius: 8px; padding: 8px 10px; }"
    "#companySide QPushButton:hover { background: #166534; }"
    "#companySide QPushButton[active=\"true\"] { background: #16a34a; color: white; font-weight: 600; }"
    "#companySide #separator { background: #166534; }"
    "#companySide #avatar { background: #22c55e; color: white; border-radius: 16px; font-weight: 700; }"
    "#companySide #small { color: #86efac; font-size: 8pt; }"
    "#companySide #badge { background: #166534; color: #bbf7d0; border-radius: 6px; padding: 1px 6px; font-size: 8pt; }";

const char *kFlyoutStyle =
    "#flyout { background: white; border: 1px solid #e5e7eb; border-radius: 10px; }"
    "#flyout #flyoutTitle { font-weight: 700; color: #14532d; padding: 6px 4px; }"
    "#flyout QPushButton { text-align: left; border: none; border-radius: 6px; padding: 7px 8px; color: #374151; background: transparent; }"
    "#flyout QPushButton:hover { background: #f0fdf4; }"
    "#flyout QPushButton[active=\"true\"] { background: #dcfce7; color: #15803d; font-weight: 600; }";

QPushButton *sideButton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setAccessibleName(text);
    return b;
}

void setActive(QPushButton *b, bool active)
{
    // Style sheets do not re-check property selectors on their own, so unpolish and polish reapply
    // the [active="true"] rule; the early return avoids repolishing when nothing changed.
    if (b->property("active").toBool() == active)
        return;
    b->setProperty("active", active);
    b->style()->unpolish(b);
    b->style()->polish(b);
}
} // namespace

CompanyFrame::CompanyFrame(const ViewContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_flyoutTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("companyFrame"));
    // Single-shot, so each Leave restarts one countdown and an Enter that stops it keeps the
    // flyout open.
    m_flyoutTimer->setSingleShot(true);
    m_flyoutTimer->setInterval(kFlyoutCloseMs);
    connect(m_flyoutTimer, &QTimer::timeout, this, [this] {
        m_flyout->hide();
        // Clearing the key stops openFlyout from treating the hidden panel as the current one.
        m_flyoutKey.clear();
    });

    // Holders first: views built below find them among the frame's children.
    for (const HolderFactory &factory : ViewRegistry::instance().companyHolders())
        factory(context, this);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The sidebar must exist before it is added to the row; building it also fills it once, using
    // the session already copied into m_context.
    buildSideBar();
    row->addWidget(m_side);

    auto *main = new QVBoxLayout;
    main->setSpacing(0);
    m_topBar = new QWidget(this);
    m_topBar->setObjectName(QStringLiteral("topBar"));
    m_topBar->setAttribute(Qt::WA_StyledBackground);
    m_topBar->setStyleSheet(QStringLiteral("#topBar { background: #14532d; } QLabel { color: white; font-weight: 700; } QPushButton { color: white; background: #166534; border: none; border-radius: 6px; padding: 6px 12px; }"));
    auto *top = new QHBoxLayout(m_topBar);
    auto *menu = new QPushButton(QStringLiteral("☰ Menu"), m_topBar);
    menu->setAccessibleName(QStringLiteral("Menu"));
    // The narrow layout has no room for the sidebar, so the menu puts the veil over the whole
    // frame and then the 220-px sidebar above it at full height; the raise order keeps the sidebar
    // on top.
    connect(menu, &QPushButton::clicked, this, [this] {
        m_sideOpen = true;
        m_veil->setGeometry(rect());
        m_veil->show();
        m_veil->raise();
        m_side->setGeometry(0, 0, 220, height());
        m_side->show();
        m_side->raise();
    });
    top->addWidget(menu);
    top->addWidget(new QLabel(QStringLiteral("Veltora"), m_topBar));
    top->addStretch(1);
    // Hidden until setNarrow(true) shows it.
    m_topBar->hide();
    main->addWidget(m_topBar);

    m_banner = new QWidget(this);
    m_banner->setObjectName(QStringLiteral("companyViewBanner"));
    m_banner->setAttribute(Qt::WA_StyledBackground);
    m_banner->setStyleSheet(QStringLiteral("#companyViewBanner { background: #fef3c7; border-bottom: 1px solid #fcd34d; } QLabel { color: #92400e; } QPushButton { background: #92400e; color: white; border: none; border-radius: 6px; padding: 5px 10px; }"));
    auto *bannerRow = new QHBoxLayout(m_banner);
    auto *mode = new QLabel(QStringLiteral("<b>Mode cabinet</b>"), m_banner);
    m_bannerText = new QLabel(m_banner);
    m_bannerText->setTextFormat(Qt::RichText);
    auto *back = new QPushButton(QStringLiteral("← Retour au cabinet"), m_banner);
    connect(back, &QPushButton::clicked, this, [this] {
        // Leaving company view in the session first lets its changed signal hide the banner before
        // the cabinet route is asked for.
        if (m_context.session)
            m_context.session->exitCompanyView();
        emit navigate(QStringLiteral("/cabinet/clients"));
    });
    bannerRow->addWidget(mode);
    bannerRow->addWidget(m_bannerText, 1);
    bannerRow->addWidget(back);
    main->addWidget(m_banner);

    m_content = new ContentArea(this);
    // The content area's navigation requests leave the frame through the same signal as its own.
    connect(m_content, &ContentArea::navigate, this, &CompanyFrame::navigate);
    main->addWidget(m_content, 1);
    row->addLayout(main, 1);

    // The veil is in no layout: it is sized by hand when the overlay sidebar opens and on resize,
    // and the filter turns a click on it into closing the sidebar.
    m_veil = new QWidget(this);
    m_veil->setObjectName(QStringLiteral("veil"));
    m_veil->setAttribute(Qt::WA_StyledBackground);
    m_veil->setStyleSheet(QStringLiteral("#veil { background: rgba(0,0,0,110); }"));
    m_veil->hide();
    m_veil->installEventFilter(this);

    // The flyout floats over the content outside any layout; openFlyout fills and places it.
    m_flyout = new QFrame(this);
    m_flyout->setObjectName(QStringLiteral("flyout"));
    m_flyout->setStyleSheet(QString::fromLatin1(kFlyoutStyle));
    m_flyout->setFixedWidth(200);
    m_flyout->hide();
    m_flyout->installEventFilter(this);

    // Without a session, the sidebar and banner are built once and never refreshed.
    if (m_context.session)
        connect(m_context.session, &core::Session::changed, this, [this] { refreshSideBar(); refreshBanner(); });
    refreshBanner();
}

void CompanyFrame::buildSideBar()
{
    m_side = new QWidget(this);
    m_side->setObjectName(QStringLiteral("companySide"));
    m_side->setAttribute(Qt::WA_StyledBackground);
    m_side->setStyleSheet(QString::fromLatin1(kSideStyle));
    m_side->setFixedWidth(220);
    auto *col = new QVBoxLayout(m_side);
    col->setContentsMargins(12, 16, 12, 12);
    col->setSpacing(4);
    auto *brand = new QLabel(QStringLiteral("Veltora"), m_side);
    brand->setObjectName(QStringLiteral("brand"));
    col->addWidget(brand);
    col->addSpacing(8);
    m_home = new MenuButton(QStringLiteral("🏠"), QStringLiteral("Accueil"), m_side);
    connect(m_home, &QPushButton::clicked, this, [this] { emit navigate(QStringLiteral("/app")); });
    col->addWidget(m_home);
    auto *sep = new QFrame(m_side);
    sep->setObjectName(QStringLiteral("separator"));
    sep->setFixedHeight(1);
    col->addWidget(sep);
    m_modulesBox = new QVBoxLayout;
    m_modulesBox->setSpacing(2);
    col->addLayout(m_modulesBox);
    col->addStretch(1);
    m_foot = new QWidget(m_side);
    // The layout is owned by m_foot, and refreshSideBar gets it back through layout().
    new QVBoxLayout(m_foot);
    m_foot->layout()->setContentsMargins(0, 0, 0, 0);
    col->addWidget(m_foot);
    refreshSideBar();
}

void CompanyFrame::refreshSideBar()
{
    // Without a session or user, the module list is empty and the footer stays blank.
    const std::optional<core::SessionUser> user = m_context.session ? m_context.session->user() : std::nullopt;
    // takeAt(0) repeats until the box is empty, deleting each button and its item, so
    // m_moduleButtons must be cleared with them.
    while (QLayoutItem *item = m_modulesBox->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_moduleButtons.clear();
    for (const Module &module : menus::visibleModules(user ? user->modules : QStringList())) {
        auto *button = new MenuButton(module.icon, module.label, m_side);
        button->setAccessibleName(module.icon + QStringLiteral("  ") + module.label);
        button->setProperty("moduleKey", module.key);
        // The filter makes a hover open this module's flyout; eventFilter recognises these buttons
        // by the moduleKey property.
        button->installEventFilter(this);
        const QString root = module.root;
        // The root is copied into the lambda, so the click still works after the loop's module is
        // gone.
        connect(button, &QPushButton::clicked, this, [this, root] { emit navigate(root); });
        m_modulesBox->addWidget(button);
        m_moduleButtons.append({module.key, button});
    }

    auto *foot = static_cast<QVBoxLayout *>(m_foot->layout());
    // The footer holds nested layouts (identity row, action row); their items are taken out one
    // level down before the outer item is deleted.
    while (QLayoutItem *item = foot->takeAt(0)) {
        if (item->layout()) {
            while (QLayoutItem *inner = item->layout()->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        }
        delete item->widget();
        delete item;
    }
    if (!user)
        return;
    auto *who = new QHBoxLayout;
    auto *avatar = new QLabel(user->initial(), m_foot);
    avatar->setObjectName(QStringLiteral("avatar"));
    avatar->setFixedSize(32, 32);
    avatar->setAlignment(Qt::AlignCenter);
    auto *names = new QVBoxLayout;
    // The company name is shown when set, otherwise the user's display name.
    const QString title = !user->companyName.isEmpty() ? user->companyName : user->displayName();
    // Long names end in "…" inside the bar; the whole name stays in the tooltip.
    const int textWidth = m_side->width() - 24 - 32 - 8;
    // Plain text shows names literally. The Ignored horizontal policy stops a long label's size
    // hint from widening the bar. The tooltip is set only when the text was shortened.
    const auto elided = [textWidth](QLabel *label, const QString &full) {
        label->setTextFormat(Qt::PlainText);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        const QString shown = label->fontMetrics().elidedText(full, Qt::ElideRight, textWidth);
        label->setText(shown);
        if (shown != full)
            label->setToolTip(full);
    };
    auto *name = new QLabel(m_foot);
    name->setObjectName(QStringLiteral("sideName"));
    elided(name, title);
    auto *mail = new QLabel(m_foot);
    mail->setObjectName(QStringLiteral("small"));
    // Polishing first applies the #small rule's 8pt font, so fontMetrics measures the size
    // actually drawn.
    mail->ensurePolished();
    elided(mail, user->email);
    names->addWidget(name);
    names->addWidget(mail);
    who->addWidget(avatar);
    who->addLayout(names, 1);
    foot->addLayout(who);
    // The flag and currency line appears only for company users who have both a country and a
    // currency symbol.
    if (user->isCompany() && !user->country.isEmpty() && !user->currencySymbol.isEmpty()) {
        auto *money = new QLabel(domain::flagOf(user->country) + QLatin1Char(' ') + user->currencySymbol, m_foot);
        money->setTextFormat(Qt::PlainText);
        money->setObjectName(QStringLiteral("small"));
        foot->addWidget(money);
    }
    auto *actions = new QHBoxLayout;
    auto *bell = sideButton(QStringLiteral("🔔"), m_foot);
    bell->setAccessibleName(QStringLiteral("Notifications"));
    bell->setToolTip(QStringLiteral("Notifications"));
    // The bell is captured so the panel opens next to it.
    connect(bell, &QPushButton::clicked, this, [this, bell] { openNotifications(bell); });
    auto *settings = sideButton(QStringLiteral("⚙️ Paramètres"), m_foot);
    settings->setAccessibleName(QStringLiteral("Paramètres"));
    // Kept so showRoute can highlight settings later.
    m_settings = settings;
    connect(settings, &QPushButton::clicked, this, [this] { emit navigate(QStringLiteral("/app/settings")); });
    actions->addWidget(bell);
    actions->addWidget(settings, 1);
    foot->addLayout(actions);
    if (!user->veltoraNumber.isEmpty()) {
        auto *badge = new QLabel(user->veltoraNumber, m_foot);
        badge->setObjectName(QStringLiteral("badge"));
        badge->setTextFormat(Qt::PlainText);
        foot->addWidget(badge, 0, Qt::AlignLeft);
    }
    auto *logout = sideButton(QStringLiteral("Déconnexion"), m_foot);
    logout->setObjectName(QStringLiteral("logout"));
    connect(logout, &QPushButton::clicked, this, [this] {
        if (m_context.session)
            m_context.session->requestLogout();
    });
    foot->addWidget(logout);
    // Rebuilt while the bar may be on screen: shown now rather than on a later turn.
    for (QWidget *w : m_foot->findChildren<QWidget *>())
        w->show();
    for (const auto &[key, button] : m_moduleButtons)
        button->show();
    if (m_settings)
        setActive(m_settings, m_context.match.path.startsWith(QLatin1String("/app/settings")));
}

void CompanyFrame::refreshBanner()
{
    const bool viewing = m_context.session && m_context.session->isViewingAsCompany();
    m_banner->setVisible(viewing);
    if (viewing) {
        const QString name = m_context.session->companyViewName();
        // The name is HTML-escaped because the label is rich text; an empty name falls back to
        // generic wording.
        m_bannerText->setText(QStringLiteral("Vous consultez la comptabilité de ")
                              + (name.isEmpty() ? QStringLiteral("cette entreprise") : QStringLiteral("<b>%1</b>").arg(name.toHtmlEscaped())));
    }
}

QStringList CompanyFrame::moduleLabels() const
{
    QStringList out;
    // Labels come back in sidebar order, looked up again by each button's key.
    for (const auto &[key, button] : m_moduleButtons)
        out << menus::moduleByKey(key)->label;
    return out;
}

void CompanyFrame::showRoute(const ViewContext &context)
{
    m_context = context;
    const QString path = context.match.path;
    setActive(m_home, path == QLatin1String("/app"));
    if (m_settings)
        setActive(m_settings, path == QLatin1String("/app/settings") || path.startsWith(QLatin1String("/app/settings/")));
    for (const auto &[key, button] : m_moduleButtons)
        setActive(button, menus::moduleActive(*menus::moduleByKey(key), path));
    // Any navigation closes the flyout and, in narrow mode, the overlay sidebar.
    m_flyout->hide();
    m_flyoutKey.clear();
    if (m_sideOpen) {
        m_sideOpen = false;
        m_veil->hide();
        m_side->hide();
    }
    m_content->show(context, QStringLiteral("AppLayout"));
}

void CompanyFrame::openFlyout(const QString &moduleKey)
{
    const std::optional<Module> module = menus::moduleByKey(moduleKey);
    // A module with no entries never opens a flyout.
    if (!module || module->entries.isEmpty())
        return;
    // A pending close is cancelled first, so re-entering the open module's button keeps the panel.
    m_flyoutTimer->stop();
    // Hovering the module already shown rebuilds nothing.
    if (m_flyoutKey == moduleKey && m_flyout->isVisible())
        return;
    m_flyoutKey = moduleKey;
    // A widget can hold only one layout, so the old one is deleted before the new QVBoxLayout is
    // set; its widgets are then deleted as direct children.
    delete m_flyout->layout();
    qDeleteAll(m_flyout->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    auto *col = new QVBoxLayout(m_flyout);
    col->setContentsMargins(8, 8, 8, 8);
    col->setSpacing(2);
    auto *title = new QLabel(module->icon + QStringLiteral("  ") + module->menuTitle, m_flyout);
    title->setObjectName(QStringLiteral("flyoutTitle"));
    col->addWidget(title);
    const QString path = m_context.match.path;
    for (const MenuEntry &entry : module->entries) {
        auto *b = new MenuButton(entry.icon, entry.label, m_flyout);
        // Setting the property before the first show means the style picks it up without
        // repolishing.
        b->setProperty("active", menus::isActive(entry.path, entry.exact, path));
        const QString target = entry.path;
        connect(b, &QPushButton::clicked, this, [this, target] {
            // A click closes at once instead of waiting for the timer.
            m_flyout->hide();
            m_flyoutKey.clear();
            emit navigate(target);
        });
        col->addWidget(b);
    }
    // Gliding from one module to the next rebuilds a panel that is already shown: its new
    // children must be shown by hand, or the panel measures (and paints) empty.
    for (QWidget *child : m_flyout->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->show();
    QPushButton *anchor = nullptr;
    for (const auto &[key, button] : m_moduleButtons) {
        if (key == moduleKey)
            anchor = button;
    }
    // The flyout is placed 12 px right of the hovered button, in frame coordinates; without a
    // button it goes to x 220, the sidebar's width, at the top.
    const QPoint at = anchor ? anchor->mapTo(this, QPoint(anchor->width() + 12, 0)) : QPoint(220, 0);
    m_flyout->adjustSize();
    // The y position is clamped so the panel stays inside the frame: with a 600-px frame, a 250-px
    // flyout and the button at 500, it moves up to 350.
    m_flyout->move(at.x(), qMin(at.y(), height() - m_flyout->height()));
    m_flyout->show();
    m_flyout->raise();
}

void CompanyFrame::openNotifications(QWidget *anchor)
{
    // No notification source exists yet: the panel says so rather than the bell doing nothing.
    if (!m_notifications) {
        // A Qt::Popup closes on an outside click; it is built once and reused on every later
        // press.
        m_notifications = new QFrame(this, Qt::Popup);
        m_notifications->setObjectName(QStringLiteral("notificationsPanel"));
        m_notifications->setStyleSheet(QStringLiteral(
            "#notificationsPanel { background: white; border: 1px solid #e5e7eb; border-radius: 10px; }"
            "#notificationsPanel QLabel#title { font-weight: 700; color: #111827; }"
            "#notificationsPanel QLabel#empty { color: #6b7280; }"));
        m_notifications->setFixedWidth(280);
        auto *col = new QVBoxLayout(m_notifications);
        col->setContentsMargins(14, 12, 14, 14);
        col->setSpacing(10);
        auto *title = new QLabel(QStringLiteral("Notifications"), m_notifications);
        title->setObjectName(QStringLiteral("title"));
        auto *empty = new QLabel(QStringLiteral("Aucune notification"), m_notifications);
        empty->setObjectName(QStringLiteral("empty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(60);
        col->addWidget(title);
        col->addWidget(empty);
    }
    m_notifications->adjustSize();
    // A popup is top-level, so it is placed in global coordinates: 8 px right of the bell, with
    // its bottom level with the bell's bottom.
    const QPoint at = anchor->mapToGlobal(QPoint(anchor->width() + 8, anchor->height() - m_notifications->height()));
    m_notifications->move(at);
    m_notifications->show();
}

void CompanyFrame::setFlyoutCloseDelay(int ms)
{
    // Only timers started afterwards use the new delay.
    m_flyoutTimer->setInterval(ms);
}

void CompanyFrame::scheduleFlyoutClose()
{
    m_flyoutTimer->start();
}

bool CompanyFrame::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the veil closes the overlay sidebar, and returning true keeps the press from
    // going further.
    if (watched == m_veil && event->type() == QEvent::MouseButtonPress) {
        m_sideOpen = false;
        m_veil->hide();
        m_side->hide();
        return true;
    }
    if (watched == m_flyout) {
        // Moving from a module button into the flyout cancels the close the button's Leave
        // started; leaving the flyout starts it again.
        if (event->type() == QEvent::Enter)
            m_flyoutTimer->stop();
        else if (event->type() == QEvent::Leave)
            scheduleFlyoutClose();
    } else if (auto *button = qobject_cast<QPushButton *>(watched); button && button->property("moduleKey").isValid()) {
        if (event->type() == QEvent::Enter)
            openFlyout(button->property("moduleKey").toString());
        else if (event->type() == QEvent::Leave)
            scheduleFlyoutClose();
    }
    // Everything else goes on to the default handling.
    return QWidget::eventFilter(watched, event);
}

void CompanyFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    setNarrow(event->size().width() < kNarrowWidth);
    // Keeps the veil covering the whole frame after a resize.
    if (m_veil->isVisible())
        m_veil->setGeometry(rect());
}

void CompanyFrame::setNarrow(bool narrow)
{
    // Only a change between wide and narrow does any work.
    if (narrow == m_narrow)
        return;
    m_narrow = narrow;
    m_topBar->setVisible(narrow);
    if (narrow) {
        // Out of the layout: below 1024 px the bar opens over the view instead.
        layout()->removeWidget(m_side);
        m_side->hide();
    } else {
        // Going wide closes any open overlay and puts the sidebar back at index 0 of the row, left
        // of the main column.
        m_sideOpen = false;
        m_veil->hide();
        static_cast<QHBoxLayout *>(layout())->insertWidget(0, m_side);
        m_side->show();
    }
}

} // namespace veltora::frame

#include "moc_company_frame.cpp"
