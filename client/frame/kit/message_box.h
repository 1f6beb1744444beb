#pragma once

#include <QFrame>

class QLabel;
class QTimer;

namespace veltora::kit {

enum class MessageKind { Error, Warning, Info, Success };

// A message inside a view or dialog, coloured by kind. Error and warning texts start with "⚠ ",
// success texts with "✓ " unless the text already carries a sign; outside texts stay plain text.
class InlineMessage : public QFrame
{
    Q_OBJECT
public:
    explicit InlineMessage(QWidget *parent = nullptr);

    void setMessage(MessageKind kind, const QString &text, bool withPrefix = true);
    void clear();
    QString text() const;
    MessageKind kind() const { return m_kind; }
    bool hasMessage() const { return !text().isEmpty(); }

    static QString prefix(MessageKind kind);

private:
    QLabel *m_label;
    MessageKind m_kind = MessageKind::Info;
};

// An inline message that goes away by itself ("Enregistré ✓" after a save).
class TimedNotice : public InlineMessage
{
    Q_OBJECT
public:
    static constexpr int kDefaultDurationMs = 3000;

    explicit TimedNotice(QWidget *parent = nullptr);

    void show(MessageKind kind, const QString &text, bool withPrefix = true);
    void setDurationMs(int ms);
    int durationMs() const;
    bool isRunning() const;
    // What the timer does when it fires; callable by tests instead of waiting.
    void expire();

    // Every new notice takes this duration; tests shorten it.
    static void setDefaultDurationMs(int ms);

signals:
    void expired();

private:
    QTimer *m_timer;
};

} // namespace veltora::kit
