/*
 * Lays out a view's header: a title row over a word-wrapped subtitle, with a row of actions on the
 * right. The title row ends with a stretch, and addBadge inserts each chip just before it, so
 * badges follow the title in call order. addAction and addActionWidget append to the action row,
 * also in call order.
 */
#include "client/frame/kit/page_header.h"

#include "client/frame/kit/status_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltora::kit {

PageHeader::PageHeader(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(title, this))
    , m_subtitle(new QLabel(subtitle, this))
    , m_titleRow(new QHBoxLayout)
    , m_actions(new QHBoxLayout)
{
    setObjectName(QStringLiteral("pageHeader"));
    m_title->setTextFormat(Qt::PlainText);
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setWordWrap(true);
    m_title->setAccessibleName(title);
    setTextRole(m_title, "title");
    setTextRole(m_subtitle, "subtitle");
    // An empty subtitle is hidden, so a header without one is only as tall as the title row.
    m_subtitle->setVisible(!subtitle.isEmpty());

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, space::sm);
    row->setSpacing(space::lg);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_titleRow->setSpacing(space::sm);
    m_titleRow->addWidget(m_title);
    // The stretch stays the last item; addBadge relies on this when it inserts at count() - 1.
    m_titleRow->addStretch(1);
    texts->addLayout(m_titleRow);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_actions->setSpacing(space::sm);
    row->addLayout(m_actions);
    // Pinned to the top so a subtitle that wraps onto several lines does not pull the buttons
    // down.
    row->setAlignment(m_actions, Qt::AlignTop | Qt::AlignRight);
}

void PageHeader::setTitle(const QString &title)
{
    m_title->setText(title);
    // Keeps the accessible name in step with the shown text.
    m_title->setAccessibleName(title);
}

QString PageHeader::title() const
{
    return m_title->text();
}

void PageHeader::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

QWidget *PageHeader::addBadge(const QString &text, Tone tone)
{
    auto *chip = new StatusChip(text, tone, this);
    // With [title, stretch] the count is 2, so the first badge goes to index 1; with [title,
    // badge, stretch] the next badge goes to index 2.
    m_titleRow->insertWidget(m_titleRow->count() - 1, chip, 0, Qt::AlignVCenter);
    return chip;
}

QPushButton *PageHeader::addAction(const QString &text, ButtonKind kind)
{
    QPushButton *button = makeButton(text, kind, this);
    button->setAccessibleName(text);
    m_actions->addWidget(button);
    return button;
}

void PageHeader::addActionWidget(QWidget *widget)
{
    m_actions->addWidget(widget);
}

} // namespace veltora::kit

#include "moc_page_header.cpp"
