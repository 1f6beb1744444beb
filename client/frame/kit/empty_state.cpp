/*
 * Builds a centred column for an empty list: an icon label, a title, an explanation, and a primary
 * button added only on first request. Stretches above and below keep the group vertically centred.
 * The icon and explanation hide while their text is empty, and the title doubles as the widget's
 * accessible name, kept in step by setTitle.
 */
#include "client/frame/kit/empty_state.h"

#include "client/frame/kit/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltora::kit {

EmptyState::EmptyState(const QString &title, const QString &text, const QString &icon, QWidget *parent)
    : QWidget(parent)
    , m_icon(new QLabel(icon, this))
    , m_title(new QLabel(title, this))
    , m_text(new QLabel(text, this))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("emptyState"));
    // All three labels use plain text, so whatever they are given is never read as rich text.
    for (QLabel *l : {m_icon, m_title, m_text}) {
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignHCenter);
    }
    QFont big = m_icon->font();
    big.setPixelSize(36);
    m_icon->setFont(big);
    // An empty icon string hides the icon label, so no blank line takes space above the title.
    m_icon->setVisible(!icon.isEmpty());
    setTextRole(m_title, "section");
    setTextRole(m_text, "subtitle");
    m_text->setWordWrap(true);
    m_text->setVisible(!text.isEmpty());
    m_layout->setContentsMargins(space::xl, space::xxl, space::xl, space::xxl);
    m_layout->setSpacing(space::sm);
    m_layout->addStretch(1);
    m_layout->addWidget(m_icon);
    m_layout->addWidget(m_title);
    m_layout->addWidget(m_text);
    m_layout->addStretch(1);
    setAccessibleName(title);
}

void EmptyState::setTitle(const QString &title)
{
    m_title->setText(title);
    setAccessibleName(title);
}

void EmptyState::setText(const QString &text)
{
    m_text->setText(text);
    m_text->setVisible(!text.isEmpty());
}

void EmptyState::setIcon(const QString &icon)
{
    m_icon->setText(icon);
    m_icon->setVisible(!icon.isEmpty());
}

QString EmptyState::title() const
{
    return m_title->text();
}

QPushButton *EmptyState::setAction(const QString &text)
{
    if (!m_action) {
        m_action = makeButton(text, ButtonKind::Primary, this);
        // The index count() - 1 is the trailing stretch: the button lands after the text and
        // before that stretch, keeping the group centred. Later calls reuse the same button and
        // only change its text.
        m_layout->insertWidget(m_layout->count() - 1, m_action, 0, Qt::AlignHCenter);
    }
    m_action->setText(text);
    m_action->setAccessibleName(text);
    return m_action;
}

} // namespace veltora::kit

#include "moc_empty_state.cpp"
