#pragma once

#include "client/frame/kit/rules/tone.h"

#include <QFrame>

class QLabel;

namespace veltora::kit {

// A figure on a card: small label, large value, a sub-line, and an optional coloured left edge.
class StatCard : public QFrame
{
    Q_OBJECT
public:
    explicit StatCard(const QString &label, const QString &value = QStringLiteral("—"), QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setValue(const QString &value);
    // The value's own colour (e.g. red for a negative result); Neutral keeps the default.
    void setValueTone(Tone tone);
    void setSubLine(const QString &text, Tone tone = Tone::Neutral);
    // Coloured edge; std::nullopt-like: call clearEdge() for none.
    void setEdge(Tone tone);
    void clearEdge();

    QString value() const;
    QString subLine() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateAccessibleName();

    QLabel *m_label;
    QLabel *m_value;
    QLabel *m_sub;
    bool m_hasEdge = false;
    Tone m_edge = Tone::Neutral;
};

} // namespace veltora::kit
