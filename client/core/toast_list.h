/*
 * Declares the toast record, its four kinds, the list that owns the current toasts, and one helper
 * per kind. Views reach the list through instance() or the helpers, which always use the default
 * duration. The host reads toasts() as a copy and redraws on changed. A durationMs of zero or less
 * gets no timer, so the toast stays until remove or clear drops it.
 */
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class QTimer;

namespace veltora::core {

enum class ToastKind { Success, Error, Warning, Info };

struct Toast
{
    QString id;
    QString message;
    ToastKind kind = ToastKind::Info;
    // Same value as kDefaultDurationMs.
    int durationMs = 4000;
};

// The window's one list of toasts. Any view adds to it; the toast host draws it.
class ToastList : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultDurationMs = 4000;

    static ToastList &instance();
    explicit ToastList(QObject *parent = nullptr);

    QString add(const QString &message, ToastKind kind = ToastKind::Info, int durationMs = kDefaultDurationMs);
    void remove(const QString &id);
    void clear();
    QList<Toast> toasts() const { return m_toasts; }

    static QString sign(ToastKind kind);

signals:
    void changed();

private:
    QList<Toast> m_toasts;
    QHash<QString, QTimer *> m_timers;
};

// Shorthands for views.
inline void toastSuccess(const QString &m) { ToastList::instance().add(m, ToastKind::Success); }
inline void toastError(const QString &m) { ToastList::instance().add(m, ToastKind::Error); }
inline void toastWarning(const QString &m) { ToastList::instance().add(m, ToastKind::Warning); }
inline void toastInfo(const QString &m) { ToastList::instance().add(m, ToastKind::Info); }

} // namespace veltora::core
