/*
 * Shows the selected fiscal year as a button with a status chip, or a grey placeholder while the
 * context is still loading, and opens a popup list of the company's years beneath it. refresh()
 * runs on every changed() of the context and rebuilds the popup if it is open. buildList() tears
 * the popup down and recreates one row per year, newest first, plus a settings link. Picking a row
 * hides the popup and sets the context's year; the link hides it and emits navigate().
 */
#include "client/frame/context/fiscal_year_selector.h"

#include "client/frame/context/fiscal_year_context.h"
#include "client/frame/kit/icons.h"
#include "client/frame/kit/status_chip.h"
#include "client/frame/kit/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace veltora::frame {

namespace {
kit::Tone toneOf(domain::FiscalYearStatus status)
{
    switch (status) {
    case domain::FiscalYearStatus::Open: return kit::Tone::Success;
    case domain::FiscalYearStatus::Closed: return kit::Tone::Neutral;
    case domain::FiscalYearStatus::Locked: return kit::Tone::Warning;
    case domain::FiscalYearStatus::Draft: break;
    }
    return kit::Tone::Info;
}

QLabel *iconLabel(const QString &name, const QColor &colour, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setPixmap(kit::icon(name, colour).pixmap(16, 16));
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}
} // namespace

FiscalYearSelector::FiscalYearSelector(FiscalYearContext *context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("fiscalYearSelector"));
    // The placeholder is added first, so it is the current page from construction until refresh()
    // switches to the button.
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 4, 0, 4);

    m_placeholder = new QWidget(this);
    m_placeholder->setObjectName(QStringLiteral("fySkeleton"));
    m_placeholder->setAttribute(Qt::WA_StyledBackground);
    m_placeholder->setStyleSheet(QStringLiteral("#fySkeleton { background: #e5e7eb; border-radius: 8px; }"));
    m_placeholder->setFixedSize(170, 32);
    m_stack->addWidget(m_placeholder);

    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("fyButton"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setStyleSheet(QStringLiteral(
        "#fyButton { background: white; border: 1px solid #d1d5db; border-radius: 8px; padding: 0 8px; min-height: 30px; }"
        "#fyButton:hover { border-color: #16a34a; }"));
    auto *row = new QHBoxLayout(m_button);
    row->setContentsMargins(10, 0, 8, 0);
    row->setSpacing(6);
    row->addWidget(iconLabel(QStringLiteral("calendar"), QColor(0x15803d), m_button));
    m_label = new QLabel(m_button);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setStyleSheet(QStringLiteral("font-weight: 600; color: #111827;"));
    row->addWidget(m_label);
    m_badge = new kit::StatusChip(QString(), kit::Tone::Neutral, m_button);
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_badge);
    row->addWidget(iconLabel(QStringLiteral("chevron-down"), QColor(0x6b7280), m_button));
    m_stack->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &FiscalYearSelector::openList);

    // A popup closes by itself on a press outside it.
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setObjectName(QStringLiteral("fyPopup"));
    m_popup->setStyleSheet(QStringLiteral(
        "#fyPopup { background: white; border: 1px solid #e5e7eb; border-radius: 10px; }"
        "#fyPopup QPushButton[fyRow=\"true\"] { text-align: left; border: none; border-radius: 6px; padding: 6px 8px; background: transparent; }"
        "#fyPopup QPushButton[fyRow=\"true\"]:hover { background: #f0fdf4; }"
        "#fyPopup QPushButton[fyRow=\"true\"][selected=\"true\"] { background: #dcfce7; }"
        "#fyPopup #fyLink { border: none; border-top: 1px solid #e5e7eb; border-radius: 0; padding: 8px; color: #15803d; background: transparent; text-align: left; }"
        "#fyPopup #fyLink:hover { text-decoration: underline; }"));

    // Without a context the selector never leaves the placeholder, because refresh() shows it for
    // a null context.
    if (m_context)
        connect(m_context, &FiscalYearContext::changed, this, &FiscalYearSelector::refresh);
    refresh();
}

bool FiscalYearSelector::showsPlaceholder() const
{
    return m_stack->currentWidget() == m_placeholder;
}

QString FiscalYearSelector::buttonText() const
{
    // The chip text is appended after a space only while the chip is visible; otherwise this is
    // the label alone.
    return m_label->text() + (!m_badge->isHidden() ? QStringLiteral(" ") + m_badge->text() : QString());
}

void FiscalYearSelector::refresh()
{
    // A failed context shows the button rather than the placeholder, since loading() is false once
    // the context has failed.
    if (!m_context || m_context->loading()) {
        m_stack->setCurrentWidget(m_placeholder);
        return;
    }
    m_stack->setCurrentWidget(m_button);
    m_label->setText(QStringLiteral("Exercice %1").arg(m_context->selectedYear()));
    // After a failure the chip stays hidden even if an earlier year list would still match, since
    // current() is not consulted.
    const std::optional<domain::FiscalYear> current = m_context->failed() ? std::nullopt : m_context->current();
    m_badge->setVisible(current.has_value());
    if (current)
        m_badge->setStatus(domain::fiscalYearStatusLabel(current->status), toneOf(current->status));
    m_button->setAccessibleName(m_label->text());
    // A push button sizes itself from its own text, not from the layout inside it.
    m_button->layout()->activate();
    // The height is kept at 32 or more so the button matches the placeholder's fixed height.
    m_button->setMinimumSize(m_button->layout()->sizeHint().expandedTo(QSize(0, 32)));
    // An open popup is rebuilt so that its rows follow a selection or list that changed while it
    // was showing.
    if (m_popup->isVisible())
        buildList();
}

void FiscalYearSelector::buildList()
{
    // The old layout goes first, then the direct child widgets with their own children, because a
    // new layout cannot be set on a widget that still has one.
    delete m_popup->layout();
    qDeleteAll(m_popup->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    auto *col = new QVBoxLayout(m_popup);
    col->setContentsMargins(6, 6, 6, 0);
    col->setSpacing(2);

    domain::FiscalYearList years = m_context ? m_context->years() : domain::FiscalYearList();
    // Sorts a local copy by year in descending order, leaving the context's list untouched.
    std::sort(years.begin(), years.end(), [](const domain::FiscalYear &a, const domain::FiscalYear &b) { return a.year > b.year; });
    if (years.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Aucun exercice configuré"), m_popup);
        none->setStyleSheet(QStringLiteral("color: #6b7280; padding: 10px 8px;"));
        col->addWidget(none);
    }
    const int selected = m_context ? m_context->selectedYear() : 0;
    for (const domain::FiscalYear &y : years) {
        // Read-only years stay selectable; they are only greyed out and given a lock.
        const bool readOnly = domain::fiscal::isReadOnly(y.status);
        auto *rowButton = new QPushButton(m_popup);
        rowButton->setProperty("fyRow", true);
        rowButton->setProperty("selected", y.year == selected);
        rowButton->setCursor(Qt::PointingHandCursor);
        rowButton->setAccessibleName(QString::number(y.year));
        rowButton->setMinimumWidth(230);
        auto *r = new QHBoxLayout(rowButton);
        r->setContentsMargins(8, 4, 8, 4);
        r->setSpacing(8);
        auto *check = new QLabel(rowButton);
        check->setFixedSize(16, 16);
        if (y.year == selected)
            check->setPixmap(kit::icon(QStringLiteral("check"), QColor(0x16a34a)).pixmap(16, 16));
        r->addWidget(check);
        auto *yearLabel = new QLabel(QString::number(y.year), rowButton);
        yearLabel->setStyleSheet(readOnly ? QStringLiteral("color: #9ca3af; font-weight: 600;") : QStringLiteral("color: #111827; font-weight: 600;"));
        r->addWidget(yearLabel);
        r->addWidget(new kit::StatusChip(domain::fiscalYearStatusLabel(y.status), toneOf(y.status), rowButton));
        r->addStretch(1);
        if (readOnly)
            r->addWidget(new QLabel(QStringLiteral("🔒"), rowButton));
        // Every child, including the chip and the lock, ignores the mouse, so a press anywhere on
        // the row clicks the row button.
        for (QWidget *child : rowButton->findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The year is copied out because the loop variable refers into the local sorted copy,
        // which is gone by the time the row is clicked.
        const int year = y.year;
        connect(rowButton, &QPushButton::clicked, this, [this, year] {
            // Hiding first matters: setSelectedYear emits changed(), and refresh() would otherwise
            // rebuild the still-visible popup, deleting this row inside its own click handler.
            m_popup->hide();
            if (m_context)
                m_context->setSelectedYear(year);
        });
        col->addWidget(rowButton);
    }
    auto *link = new QPushButton(QStringLiteral("Gérer les exercices dans les paramètres"), m_popup);
    link->setObjectName(QStringLiteral("fyLink"));
    link->setCursor(Qt::PointingHandCursor);
    connect(link, &QPushButton::clicked, this, [this] {
        m_popup->hide();
        emit navigate(QString::fromLatin1(kSettingsLink));
    });
    col->addWidget(link);
}

void FiscalYearSelector::openList()
{
    buildList();
    // The popup is sized to its new rows first, because its width is needed to place it.
    m_popup->adjustSize();
    // In screen coordinates, the popup's right edge lines up with the button's right edge and its
    // top sits 4 pixels below the button.
    const QPoint below = m_button->mapToGlobal(QPoint(m_button->width() - m_popup->width(), m_button->height() + 4));
    m_popup->move(below);
    m_popup->show();
}

} // namespace veltora::frame

#include "moc_fiscal_year_selector.cpp"
