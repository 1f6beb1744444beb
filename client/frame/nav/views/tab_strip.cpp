#include "client/frame/nav/views/tab_strip.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace veltora::frame {

TabStrip::TabStrip(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tabStrip"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "#tabStrip { background: white; border-bottom: 1px solid #e5e7eb; }"
        "QPushButton[tab=\"true\"] { border: none; border-radius: 0; border-bottom: 2px solid transparent; padding: 10px 9px; color: #4b5563; background: transparent; min-height: 20px; }"
        "QPushButton[tab=\"true\"]:hover { color: #111827; }"
        "QPushButton[tab=\"true\"][active=\"true\"] { color: #15803d; border-bottom-color: #16a34a; font-weight: 600; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->setSpacing(8);
    // Tabs keep their full labels; when a narrow window cannot hold them all, the row scrolls.
    m_scroll = new QScrollArea(this);
    auto *scroll = m_scroll;
    scroll->setObjectName(QStringLiteral("tabScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->horizontalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar:horizontal { height: 4px; }"));
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *strip = new QWidget(scroll);
    m_tabs = new QHBoxLayout(strip);
    m_tabs->setContentsMargins(0, 0, 0, 0);
    m_tabs->setSpacing(2);
    m_tabs->addStretch(1);
    scroll->setWidget(strip);
    m_trailing = new QHBoxLayout;
    m_trailing->setContentsMargins(0, 6, 0, 6);
    row->addWidget(scroll, 1);
    row->addLayout(m_trailing);
}

void TabStrip::setTabs(const QList<Tab> &tabs, const QString &currentPath)
{
    // The strip is usually rebuilt from a click on one of its own tabs: the old buttons leave
    // the row at once but are deleted only after that click has returned.
    while (QLayoutItem *item = m_tabs->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        delete item;
    }
    m_active.clear();
    for (const Tab &tab : tabs) {
        auto *button = new QPushButton(literalButtonText(tab.label), m_tabs->parentWidget());
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setProperty("tab", true);
        const bool active = menus::isActive(tab.target, tab.exact, currentPath);
        button->setProperty("active", active);
        button->setCursor(Qt::PointingHandCursor);
        button->setAccessibleName(tab.label);
        if (active)
            m_active << tab.label;
        const QString target = tab.target;
        connect(button, &QPushButton::clicked, this, [this, target] { emit navigate(target); });
        m_tabs->addWidget(button);
        // Inside a row that is already shown a new child stays hidden (and counts for no
        // height) until shown explicitly.
        button->show();
    }
    m_tabs->addStretch(1);
    // The row is as tall as its tabs; the trailing element (a taller selector) sets the bar's height.
    m_scroll->setFixedHeight(m_tabs->parentWidget()->sizeHint().height() + 4);
}

void TabStrip::setTrailing(QWidget *widget)
{
    while (QLayoutItem *item = m_trailing->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    if (widget)
        m_trailing->addWidget(widget);
}

QString literalButtonText(const QString &label)
{
    QString text = label;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QStringList TabStrip::activeLabels() const
{
    return m_active;
}

} // namespace veltora::frame

#include "moc_tab_strip.cpp"
