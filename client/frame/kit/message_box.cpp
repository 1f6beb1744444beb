/*
 * Shows coloured messages inside a view: the kind picks a tone for background, border and text,
 * and unless the text already begins with a sign, an error or warning gains "⚠ " and a success "✓
 * ". An empty text hides the frame instead. TimedNotice adds a single-shot timer started at each
 * show, whose timeout clears the message and emits expired. Its interval comes from a shared
 * default read when the notice is built.
 */
#include "client/frame/kit/message_box.h"

#include "client/frame/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace veltora::kit {

namespace {
// Read only in the TimedNotice constructor, so a change reaches notices created afterwards, not
// existing ones.
int g_defaultDurationMs = TimedNotice::kDefaultDurationMs;

Tone toneOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Error: return Tone::Danger;
    case MessageKind::Warning: return Tone::Warning;
    case MessageKind::Success: return Tone::Success;
    // Info breaks out to the Info tone below, which also serves any value outside the listed
    // kinds.
    case MessageKind::Info: break;
    }
    return Tone::Info;
}

bool startsWithSign(const QString &text)
{
    // A text starting with any of these signs gets no prefix.
    static const QString signs[] = {QStringLiteral("⚠"), QStringLiteral("✓"), QStringLiteral("✅"),
                                    QStringLiteral("❌"), QStringLiteral("✕"), QStringLiteral("ℹ")};
    for (const QString &s : signs) {
        if (text.startsWith(s))
            return true;
    }
    return false;
}
} // namespace

InlineMessage::InlineMessage(QWidget *parent)
    : QFrame(parent)
    , m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("inlineMessage"));
    setAttribute(Qt::WA_StyledBackground, true);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(space::md, space::sm + 2, space::md, space::sm + 2);
    row->addWidget(m_label, 1);
    // The frame starts hidden and appears only once a message is set.
    hide();
}

QString InlineMessage::prefix(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Error:
    case MessageKind::Warning: return QStringLiteral("⚠ ");
    case MessageKind::Success: return QStringLiteral("✓ ");
    case MessageKind::Info: break;
    }
    return QString();
}

void InlineMessage::setMessage(MessageKind kind, const QString &text, bool withPrefix)
{
    if (text.isEmpty()) {
        clear();
        return;
    }
    m_kind = kind;
    // A warning "Champ manquant" shows as "⚠ Champ manquant", while a success "✓ Fait" stays as
    // given.
    const QString shown = withPrefix && !startsWithSign(text) ? prefix(kind) + text : text;
    m_label->setText(shown);
    const ToneColours c = toneColours(toneOf(kind));
    // The sheet applies to this frame alone and is rebuilt per message, so the colours follow the
    // latest kind.
    setStyleSheet(QStringLiteral("QFrame#inlineMessage { background: %1; border: 1px solid %2; border-radius: 8px; }"
                                 " QLabel { color: %3; background: transparent; border: none; font-size: 13px; }")
                      .arg(c.background.name(), c.border.name(), c.text.name()));
    setAccessibleName(shown);
    // Errors are announced as alerts by screen readers.
    setAccessibleDescription(kind == MessageKind::Error ? QStringLiteral("Erreur") : QString());
    // QFrame::show is named because TimedNotice's own show, with other parameters, hides the base
    // one.
    QFrame::show();
}

void InlineMessage::clear()
{
    m_label->clear();
    setAccessibleName(QString());
    hide();
}

QString InlineMessage::text() const
{
    return m_label->text();
}

TimedNotice::TimedNotice(QWidget *parent)
    : InlineMessage(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(g_defaultDurationMs);
    connect(m_timer, &QTimer::timeout, this, &TimedNotice::expire);
}

void TimedNotice::show(MessageKind kind, const QString &text, bool withPrefix)
{
    setMessage(kind, text, withPrefix);
    // Starting a running timer restarts it, so each new notice gets the full duration.
    m_timer->start();
}

void TimedNotice::setDurationMs(int ms)
{
    m_timer->setInterval(ms);
}

int TimedNotice::durationMs() const
{
    return m_timer->interval();
}

bool TimedNotice::isRunning() const
{
    return m_timer->isActive();
}

void TimedNotice::expire()
{
    // Stopping first leaves no timeout pending when a test calls this directly.
    m_timer->stop();
    clear();
    emit expired();
}

void TimedNotice::setDefaultDurationMs(int ms)
{
    g_defaultDurationMs = ms;
}

} // namespace veltora::kit

#include "moc_message_box.cpp"
