#pragma once

#include <QPushButton>
#include <QString>
#include <QWidget>

class QLabel;
class QVariantAnimation;

namespace veltora::auth {

// A label for our own texts and for texts from outside: never read as rich text.
QLabel *plainLabel(const QString &text, const QString &objectName, QWidget *parent, const char *role = nullptr);
// A label whose rich text we built with every outside value escaped.
QLabel *richLabel(const QString &html, const QString &objectName, QWidget *parent);
// A flat green text button that reads as a link.
QPushButton *linkButton(const QString &text, const QString &objectName, QWidget *parent);
// A small rounded chip ("🔒 Sécurisé").
QLabel *badge(const QString &text, QWidget *parent);
// The product's mark: the program icon when it is built in, else a drawn "V".
QLabel *logoMark(int size, QWidget *parent);

// The background of the public pages: soft green, the content centred.
void applyPublicBackground(QWidget *page);

// A button that shows a turning ring and another text while busy.
class BusyButton : public QPushButton
{
    Q_OBJECT
public:
    BusyButton(const QString &text, const QString &busyText, QWidget *parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void paintRing();

    QString m_text;
    QString m_busyText;
    bool m_busy = false;
    int m_timer = 0;
    int m_angle = 0;
};

// Shakes a widget sideways for 0.4 s (a refused form), through its layout margins so that
// layouts do not fight the movement.
class Shaker : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDurationMs = 400;
    explicit Shaker(QWidget *target);
    void shake();
    bool isShaking() const;
    int shakeCount() const { return m_count; }

private:
    QWidget *m_target;
    QVariantAnimation *m_animation;
    int m_count = 0;
};

// A row of progress segments, the first `filled` ones green.
class StepBar : public QWidget
{
    Q_OBJECT
public:
    StepBar(int segments, QWidget *parent = nullptr);
    void setFilled(int filled);
    int filled() const { return m_filled; }
    int segments() const { return m_segments; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_segments;
    int m_filled = 0;
};

} // namespace veltora::auth
