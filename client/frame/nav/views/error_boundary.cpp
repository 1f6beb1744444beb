/*
 * Wraps a view builder so that a failing view is replaced by a fallback panel in a stacked layout.
 * rebuild() runs the builder and shows its widget. fail() logs the message with the chain, emits
 * failure, drops the content and shows a fallback whose retry button queues rebuild(). report()
 * walks a receiver's parents to the nearest boundary and queues fail() there.
 */
#include "client/frame/nav/views/error_boundary.h"

#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <exception>

namespace veltora::frame {

ErrorBoundary::ErrorBoundary(const QString &chain, Builder builder, QWidget *parent)
    : QWidget(parent)
    , m_chain(chain)
    , m_builder(std::move(builder))
    , m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("errorBoundary"));
    rebuild();
}

void ErrorBoundary::rebuild()
{
    // Failure state is cleared first so failed() is false while the builder runs.
    m_failed = false;
    m_message.clear();
    if (m_error) {
        m_error->deleteLater();
        m_error = nullptr;
    }
    if (m_content) {
        m_content->deleteLater();
        m_content = nullptr;
    }
    // Any exception from the builder is caught, so nothing thrown while building leaves the
    // boundary. Non-standard exceptions get a generic message.
    try {
        m_content = m_builder(this);
    } catch (const std::exception &e) {
        fail(QString::fromUtf8(e.what()));
        return;
    } catch (...) {
        fail(QStringLiteral("erreur inconnue"));
        return;
    }
    // A builder that returns null adds nothing to the stack.
    if (m_content) {
        m_stack->addWidget(m_content);
        m_stack->setCurrentWidget(m_content);
    }
}

void ErrorBoundary::fail(const QString &message)
{
    qWarning().noquote() << "[ErrorBoundary]" << message << "in" << m_chain;
    m_failed = true;
    m_message = message;
    emit failure(message);
    // Hidden at once because deleteLater keeps the widget alive until the event loop runs.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
        m_content = nullptr;
    }
    if (m_error)
        m_error->deleteLater();
    m_error = new QWidget(this);
    m_error->setObjectName(QStringLiteral("errorBoundaryFallback"));
    auto *layout = new QVBoxLayout(m_error);
    layout->addStretch(1);
    auto *icon = new QLabel(QStringLiteral("⚠"), m_error);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("color: #dc2626; font-size: 32pt;"));
    auto *title = new QLabel(QStringLiteral("Une erreur est survenue"), m_error);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: 600; color: #111827;"));
    auto *text = new QLabel(message, m_error);
    text->setObjectName(QStringLiteral("errorMessage"));
    // Plain text, so the message is never read as rich text.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: #6b7280;"));
    auto *retry = new QPushButton(QStringLiteral("Réessayer"), m_error);
    retry->setObjectName(QStringLiteral("retry"));
    retry->setCursor(Qt::PointingHandCursor);
    retry->setStyleSheet(QStringLiteral("QPushButton { background: #16a34a; color: white; border: none; border-radius: 8px; padding: 8px 18px; font-weight: 600; }"));
    // Queued because rebuild() deletes m_error, which owns this button. The rebuild therefore runs
    // only after the click handler has returned.
    connect(retry, &QPushButton::clicked, this, [this] { QMetaObject::invokeMethod(this, &ErrorBoundary::rebuild, Qt::QueuedConnection); });
    layout->addWidget(icon);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addWidget(retry, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    m_stack->addWidget(m_error);
    m_stack->setCurrentWidget(m_error);
}

bool ErrorBoundary::report(QObject *receiver, const QString &message)
{
    // The first boundary up the parent chain wins, so with nested boundaries the innermost one
    // shows the failure.
    for (QObject *o = receiver; o; o = o->parent()) {
        if (auto *boundary = qobject_cast<ErrorBoundary *>(o)) {
            // Queued so the fallback is built after the current event has finished, not inside the
            // handler that failed.
            QMetaObject::invokeMethod(boundary, [boundary, message] { boundary->fail(message); }, Qt::QueuedConnection);
            return true;
        }
    }
    return false;
}

} // namespace veltora::frame

#include "moc_error_boundary.cpp"
