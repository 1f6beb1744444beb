/*
 * Keeps the window's toasts in insertion order behind one shared instance and emits changed after
 * each change to the list. A toast with a positive duration gets a single-shot timer, owned by the
 * list and keyed by the toast's id, that removes the toast when it fires. remove and clear discard
 * those timers along with the toasts.
 */
#include "client/core/toast_list.h"

#include <QRandomGenerator>
#include <QTimer>

namespace veltora::core {

ToastList &ToastList::instance()
{
    static ToastList list;
    return list;
}

ToastList::ToastList(QObject *parent)
    : QObject(parent)
{
}

QString ToastList::add(const QString &message, ToastKind kind, int durationMs)
{
    // A random 64-bit value written in base 36 serves as the id; ids are not checked for
    // uniqueness.
    const QString id = QString::number(QRandomGenerator::global()->generate64(), 36);
    m_toasts.append({id, message, kind, durationMs});
    if (durationMs > 0) {
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, id] { remove(id); });
        m_timers.insert(id, timer);
        timer->start(durationMs);
    }
    emit changed();
    return id;
}

void ToastList::remove(const QString &id)
{
    if (QTimer *timer = m_timers.take(id))
        timer->deleteLater();
    // An unknown or already removed id changes nothing and emits no signal.
    const auto removed = m_toasts.removeIf([&](const Toast &t) { return t.id == id; });
    if (removed > 0)
        emit changed();
}

void ToastList::clear()
{
    for (QTimer *timer : std::as_const(m_timers))
        timer->deleteLater();
    m_timers.clear();
    if (!m_toasts.isEmpty()) {
        m_toasts.clear();
        emit changed();
    }
}

QString ToastList::sign(ToastKind kind)
{
    switch (kind) {
    case ToastKind::Success: return QStringLiteral("✓");
    case ToastKind::Error: return QStringLiteral("✕");
    case ToastKind::Warning: return QStringLiteral("⚠");
    case ToastKind::Info: break;
    }
    return QStringLiteral("ℹ");
}

} // namespace veltora::core

#include "moc_toast_list.cpp"
