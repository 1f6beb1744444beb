/*
 * Shared building blocks for the authentication pages. Factories create labels and link buttons
 * with an object name, a text format and a look, and a logo is drawn from the SVG resource and
 * cached per size and pixel ratio. BusyButton swaps its text and disables itself while busy,
 * redrawing a turning ring icon on each timer tick. Shaker moves a target's content sideways
 * through its layout margins and then restores the margins it saved. StepBar paints equal rounded
 * segments and colours the first `filled` ones green.
 */
#include "client/auth/auth_widgets.h"

#include "client/frame/kit/look.h"
#include "client/frame/kit/theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QTimerEvent>
#include <QVariantAnimation>

namespace veltora::auth {

// Plain-text format shows any markup in the text as literal characters; the role is applied only
// when one is given.
QLabel *plainLabel(const QString &text, const QString &objectName, QWidget *parent, const char *role)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (role)
        kit::setTextRole(label, role);
    return label;
}

// No text interaction, so the rich text can be neither selected nor clicked.
QLabel *richLabel(const QString &html, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setWordWrap(true);
    label->setText(html);
    return label;
}

QPushButton *linkButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    kit::setLook(button, "link");
    return button;
}

QLabel *badge(const QString &text, QWidget *parent)
{
    // Built on plainLabel, then word wrap is turned off so that a chip stays on one line.
    auto *label = plainLabel(text, QStringLiteral("badge"), parent);
    label->setWordWrap(false);
    label->setStyleSheet(QStringLiteral("QLabel { color: #4b5563; font-size: 12px; background: #ffffff;"
                                        " border: 1px solid #e5e7eb; border-radius: 12px; padding: 4px 10px; }"));
    return label;
}

QLabel *logoMark(int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("logo"));
    label->setFixedSize(size, size);
    // Drawn from the vector at the size shown, once per size: no bitmap decoded and scaled down
    // (the first decode of the process also loads the image readers), and the pages built again on
    // every visit reuse it.
    const qreal ratio = parent ? parent->devicePixelRatioF() : qApp->devicePixelRatio();
    // The key holds both size and ratio: size 44 at ratio 2 gives "auth-logo:44@2", so each pair
    // is drawn only once.
    const QString key = QStringLiteral("auth-logo:%1@%2").arg(size).arg(ratio);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        // The pixmap holds size × ratio device pixels, 88×88 for 44 at ratio 2; setting its ratio
        // makes it paint at 44×44 logical pixels.
        pixmap = QPixmap(QSize(size, size) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer logo(QStringLiteral(":/icons/veltora.svg"));
        // If the resource cannot be read, a rounded brand-green square with a bold white "V" is
        // drawn instead. Its corner radius is a quarter of the size and the glyph is 60% of it.
        if (logo.isValid()) {
            logo.render(&p, QRectF(0, 0, size, size));
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(kit::brand::c600));
            p.drawRoundedRect(QRectF(0, 0, size, size), size * 0.25, size * 0.25);
            p.setPen(Qt::white);
            QFont f = p.font();
            f.setBold(true);
            f.setPixelSize(int(size * 0.6));
            p.setFont(f);
            p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("V"));
        }
        // The painter is ended before the pixmap is stored in the cache and shown.
        p.end();
        QPixmapCache::insert(key, pixmap);
    }
    label->setPixmap(pixmap);
    return label;
}

void applyPublicBackground(QWidget *page)
{
    kit::setLook(page, "public");
}

// --- BusyButton ---

BusyButton::BusyButton(const QString &text, const QString &busyText, QWidget *parent)
    : QPushButton(text, parent)
    , m_text(text)
    , m_busyText(busyText)
{
    kit::setButtonKind(this, kit::ButtonKind::Primary);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(40);
}

void BusyButton::setBusy(bool busy)
{
    // A repeated call with the same state does nothing, so a second timer is never started.
    if (m_busy == busy)
        return;
    m_busy = busy;
    setEnabled(!busy);
    setText(busy ? m_busyText : m_text);
    if (busy) {
        // One tick every 60 ms. paintRing draws the first frame at once instead of waiting for the
        // first tick.
        m_timer = startTimer(60);
        paintRing();
    } else {
        // m_timer back at 0 means no timer is running.
        if (m_timer)
            killTimer(m_timer);
        m_timer = 0;
        // Clearing the icon removes the ring left by the last paintRing.
        setIcon(QIcon());
    }
}

void BusyButton::timerEvent(QTimerEvent *event)
{
    // Timers other than the ring's go to the base class.
    if (event->timerId() != m_timer)
        return QPushButton::timerEvent(event);
    // 30° per 60 ms tick gives one full turn every 12 ticks, that is 720 ms.
    m_angle = (m_angle + 30) % 360;
    paintRing();
}

void BusyButton::paintRing()
{
    const int s = 16;
    const qreal dpr = devicePixelRatioF();
    // 16 logical pixels at the screen's ratio, so the ring stays sharp on high-density screens.
    QPixmap pm(int(s * dpr), int(s * dpr));
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 90), 2));
    // First a faint full circle as the track, then a 100° white arc on it starting at -m_angle. Qt
    // measures arc angles in sixteenths of a degree, hence the × 16.
    p.drawEllipse(QRectF(2, 2, s - 4, s - 4));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(2, 2, s - 4, s - 4), -m_angle * 16, 100 * 16);
    p.end();
    setIcon(QIcon(pm));
    setIconSize(QSize(s, s));
}

// --- Shaker ---

Shaker::Shaker(QWidget *target)
    : QObject(target)
    , m_target(target)
    , m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(kDurationMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    // Each frame shifts the left and right margins in opposite directions, so the content moves
    // while the widget's own geometry stays under its parent's layout.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        QLayout *layout = m_target->layout();
        if (!layout)
            return;
        // A damped back-and-forth of a few pixels.
        const double t = value.toDouble();
        // Three sine periods over the run (t goes from 0 to 1), with a 10 px amplitude falling
        // linearly to 0. At t = 1/12 the offset is int(sin(π/2) × 10 × 11/12) = 9 px.
        const int offset = int(std::sin(t * 6 * M_PI) * 10 * (1.0 - t));
        // Offsets apply to the margins saved by shake(), not the current ones, so they never add
        // up from frame to frame.
        const QMargins base = m_target->property("shakeBase").value<QMargins>();
        layout->setContentsMargins(base.left() + offset, base.top(), base.right() - offset, base.bottom());
    });
    // At the end of a run the saved margins are put back exactly.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (QLayout *layout = m_target->layout())
            layout->setContentsMargins(m_target->property("shakeBase").value<QMargins>());
    });
}

void Shaker::shake()
{
    // Counts every call, including one that restarts a running shake.
    ++m_count;
    // Margins are saved only when no shake is running. During a shake they are already offset, and
    // saving them then would make that offset the new base.
    if (QLayout *layout = m_target->layout(); layout && m_animation->state() != QAbstractAnimation::Running)
        m_target->setProperty("shakeBase", QVariant::fromValue(layout->contentsMargins()));
    // Stopping and then starting restarts from t = 0 when a shake is already under way.
    m_animation->stop();
    m_animation->start();
}

bool Shaker::isShaking() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

// --- StepBar ---

StepBar::StepBar(int segments, QWidget *parent)
    : QWidget(parent)
    , m_segments(segments)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StepBar::setFilled(int filled)
{
    // Clamped to 0..segments; for example, 5 with 2 segments gives 2.
    m_filled = qBound(0, filled, m_segments);
    update();
}

QSize StepBar::sizeHint() const
{
    return {200, 6};
}

void StepBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const int gap = 6;
    // Width per segment once the gaps are taken out: 200 px and 2 segments give (200 − 6) / 2 = 97
    // px each.
    const double w = (width() - gap * (m_segments - 1)) / double(m_segments);
    for (int i = 0; i < m_segments; ++i) {
        p.setBrush(QColor(i < m_filled ? kit::brand::c600 : kit::grey::c200));
        // Segment i starts at i × (w + gap); a radius of half the height gives the segments round
        // ends.
        p.drawRoundedRect(QRectF(i * (w + gap), 0, w, height()), height() / 2.0, height() / 2.0);
    }
}

} // namespace veltora::auth

#include "moc_auth_widgets.cpp"
