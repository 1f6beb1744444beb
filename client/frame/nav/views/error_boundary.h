#pragma once

#include <QWidget>
#include <functional>

class QStackedLayout;

namespace veltora::frame {

// Keeps a failing view from taking its frame down: the view's failure is shown with
// "Réessayer", which builds the view again. Failures thrown from the view's event handlers
// reach the nearest boundary through ErrorBoundary::report (the application's notify hook).
class ErrorBoundary : public QWidget
{
    Q_OBJECT
public:
    using Builder = std::function<QWidget *(QWidget *parent)>;

    explicit ErrorBoundary(const QString &chain, Builder builder, QWidget *parent = nullptr);

    void rebuild();
    void fail(const QString &message);
    bool failed() const { return m_failed; }
    QString failureMessage() const { return m_message; }
    QWidget *content() const { return m_content; }

    // Sends a failure that happened inside `widget` to its nearest boundary; false when none.
    static bool report(QObject *receiver, const QString &message);

signals:
    void failure(const QString &message);

private:
    QString m_chain;
    Builder m_builder;
    QStackedLayout *m_stack;
    QWidget *m_content = nullptr;
    QWidget *m_error = nullptr;
    QString m_message;
    bool m_failed = false;
};

} // namespace veltora::frame
