#pragma once

#include <QWidget>

namespace veltora::core {

// Full-window spinner shown while the session is being restored.
class LoadingView : public QWidget
{
    Q_OBJECT
public:
    explicit LoadingView(const QString &label = QStringLiteral("Chargement"), QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QString m_label;
    int m_angle = 0;
    int m_timer = 0;
};

} // namespace veltora::core
