#pragma once

#include <QWidget>

namespace veltora::kit {

// A spinning ring with a label, for a block or a list whose data is on its way.
class LoadingState : public QWidget
{
    Q_OBJECT
public:
    explicit LoadingState(const QString &label = QStringLiteral("Chargement…"), QWidget *parent = nullptr);

    void setLabel(const QString &label);
    QString label() const { return m_label; }
    QSize sizeHint() const override;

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

} // namespace veltora::kit
