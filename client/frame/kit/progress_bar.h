#pragma once

#include "client/frame/kit/rules/tone.h"

#include <QWidget>

namespace veltora::kit {

// A thin rounded bar filled to a percentage (scores, completion, budget used).
class ProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressBar(QWidget *parent = nullptr);

    // Clamped to 0..100.
    void setValue(double percent);
    double value() const { return m_value; }
    void setTone(Tone tone);
    // Shown after the bar, e.g. "72 %"; empty hides it.
    void setLabel(const QString &text);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_value = 0;
    Tone m_tone = Tone::Brand;
    QString m_label;
};

} // namespace veltora::kit
