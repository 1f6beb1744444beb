/*
 * Shows a warning row only while the fiscal-year context reports read-only, and rebuilds its text
 * on every changed signal of that context. When the context offers a switch target, the row names
 * that year and shows a button. The button makes it the selected year, which in turn triggers
 * another refresh. With no context the banner stays hidden.
 */
#include "client/frame/context/read_only_banner.h"

#include "client/frame/context/fiscal_year_context.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextDocumentFragment>

namespace veltora::frame {

ReadOnlyBanner::ReadOnlyBanner(FiscalYearContext *context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("readOnlyBanner"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "#readOnlyBanner { background: #fffbeb; border-bottom: 1px solid #fcd34d; }"
        "#readOnlyBanner QLabel { color: #92400e; }"
        "#readOnlyBanner QPushButton { background: #d97706; color: white; border: none; border-radius: 6px; padding: 5px 12px; font-weight: 600; }"
        "#readOnlyBanner QPushButton:hover { background: #b45309; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    m_text = new QLabel(this);
    // Rich text is used for the bold year; text() strips it back to plain text.
    m_text->setTextFormat(Qt::RichText);
    m_text->setWordWrap(true);
    row->addWidget(m_text, 1);
    m_switch = new QPushButton(this);
    m_switch->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_switch);
    connect(m_switch, &QPushButton::clicked, this, [this] {
        // m_target is 0 when there is no target, so a stray click then does nothing. m_context is
        // a QPointer, so it reads null if the context is destroyed.
        if (m_context && m_target)
            m_context->setSelectedYear(m_target);
    });
    // With no context there is no signal, and refresh below hides the banner for good.
    if (m_context)
        connect(m_context, &FiscalYearContext::changed, this, &ReadOnlyBanner::refresh);
    refresh();
}

QString ReadOnlyBanner::text() const
{
    // This returns the visible wording without the markup, e.g. the year without its bold tags.
    return QTextDocumentFragment::fromHtml(m_text->text()).toPlainText();
}

void ReadOnlyBanner::refresh()
{
    const bool show = m_context && m_context->isReadOnly();
    setVisible(show);
    // While hidden, the text, button and m_target keep their last values.
    if (!show)
        return;
    // Only numbers and fixed words go into this markup.
    QString html = QStringLiteral("⚠️ Exercice <b>%1</b> %2 — Lecture seule.")
                       .arg(m_context->selectedYear())
                       .arg(domain::fiscal::readOnlyWord(m_context->status()));
    const std::optional<int> target = m_context->switchTarget();
    // 0 stands for "no target", which the click handler checks.
    m_target = target.value_or(0);
    if (target)
        html += QStringLiteral(" Les écritures récentes sont sur l'exercice %1.").arg(*target);
    m_text->setText(html);
    // The button exists only when there is a year to switch to.
    m_switch->setVisible(target.has_value());
    m_switch->setText(target ? QStringLiteral("→ Basculer sur %1").arg(*target) : QString());
}

} // namespace veltora::frame

#include "moc_read_only_banner.cpp"
