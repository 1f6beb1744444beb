#pragma once

#include <QPushButton>
#include <functional>

class QTimer;

namespace veltora::output {

// The download button of documents: while its action runs it is disabled and shows a spinner
// with "Génération…"; a failure is passed on through failed() for the view to show.
class PdfButton : public QPushButton
{
    Q_OBJECT
public:
    static constexpr const char *kDefaultLabel = "Télécharger PDF";
    static constexpr const char *kRunningLabel = "Génération…";

    // The action calls `done` once, with an empty text on success or the failure's message.
    using Done = std::function<void(const QString &error)>;
    using Action = std::function<void(const Done &done)>;

    explicit PdfButton(QWidget *parent = nullptr);
    explicit PdfButton(const QString &label, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    QString label() const { return m_label; }
    void setAction(Action action) { m_action = std::move(action); }
    bool isRunning() const { return m_running; }

signals:
    void succeeded();
    void failed(const QString &message);

private:
    void start();
    void finish(const QString &error);
    void advanceSpinner();

    QString m_label;
    Action m_action;
    bool m_running = false;
    quint64 m_run = 0;
    int m_angle = 0;
    QTimer *m_spinner = nullptr;
};

} // namespace veltora::output
