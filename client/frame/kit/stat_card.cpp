/*
 * Shows one figure on a card as three plain-text labels: a small label, a large value and an
 * optional sub-line, each styled by a text role. Each setter that changes text rebuilds the
 * accessible name from all three labels. paintEvent draws a tone-coloured strip on the left edge
 * after setEdge, until clearEdge removes it.
 */
#include "client/frame/kit/stat_card.h"

#include "client/frame/kit/theme.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace veltora::kit {

StatCard::StatCard(const QString &label, const QString &value, QWidget *parent)
    : QFrame(parent)
    , m_label(new QLabel(label, this))
    , m_value(new QLabel(value, this))
    , m_sub(new QLabel(this))
{
    makeCard(this);
    // Plain text format keeps values coming from data from being read as rich-text markup.
    for (QLabel *l : {m_label, m_value, m_sub})
        l->setTextFormat(Qt::PlainText);
    setTextRole(m_label, "label");
    setTextRole(m_value, "value");
    setTextRole(m_sub, "muted");
    m_sub->setWordWrap(true);
    // The sub-line stays hidden until setSubLine gives it text, so an empty sub-line takes no
    // space.
    m_sub->hide();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(space::lg + 2, space::md + 2, space::lg, space::md + 2);
    column->setSpacing(space::xs);
    column->addWidget(m_label);
    column->addWidget(m_value);
    column->addWidget(m_sub);
    column->addStretch(1);
    setFocusPolicy(Qt::NoFocus);
    updateAccessibleName();
}

void StatCard::setLabel(const QString &label)
{
    m_label->setText(label);
    updateAccessibleName();
}

void StatCard::setValue(const QString &value)
{
    m_value->setText(value);
    updateAccessibleName();
}

void StatCard::setValueTone(Tone tone)
{
    // A style sheet on the label itself overrides the application sheet's colour for the value
    // role. Neutral clears it, so the kitText="value" colour applies again.
    m_value->setStyleSheet(tone == Tone::Neutral ? QString()
                                                 : QStringLiteral("color: %1;").arg(toneColours(tone).solid.name()));
}

void StatCard::setSubLine(const QString &text, Tone tone)
{
    m_sub->setText(text);
    // Clearing the text hides the line again.
    m_sub->setVisible(!text.isEmpty());
    m_sub->setStyleSheet(tone == Tone::Neutral ? QString()
                                               : QStringLiteral("color: %1;").arg(toneColours(tone).solid.name()));
    updateAccessibleName();
}

void StatCard::setEdge(Tone tone)
{
    m_hasEdge = true;
    m_edge = tone;
    update();
}

void StatCard::clearEdge()
{
    m_hasEdge = false;
    update();
}

QString StatCard::value() const
{
    return m_value->text();
}

QString StatCard::subLine() const
{
    return m_sub->text();
}

void StatCard::updateAccessibleName()
{
    // The name reads "label : value", with ", sub-line" added when there is one.
    QString name = m_label->text() + QStringLiteral(" : ") + m_value->text();
    if (!m_sub->text().isEmpty())
        name += QStringLiteral(", ") + m_sub->text();
    setAccessibleName(name);
}

void StatCard::paintEvent(QPaintEvent *event)
{
    // The frame and its style sheet card are painted first; the strip goes on top.
    QFrame::paintEvent(event);
    if (!m_hasEdge)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // Clipping to the card's rounded outline, inset half a pixel like its border, makes the
    // 4-pixel strip follow the rounded left corners.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
    p.setClipPath(card);
    p.fillRect(QRectF(0, 0, 4, height()), toneColours(m_edge).solid);
}

} // namespace veltora::kit

#include "moc_stat_card.cpp"
