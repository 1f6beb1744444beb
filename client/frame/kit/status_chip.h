#pragma once

#include "client/frame/kit/rules/tone.h"

#include <QWidget>

namespace veltora::kit {

// A short status word on a pill of its tone ("Payée" green, "En retard" red…).
class StatusChip : public QWidget
{
    Q_OBJECT
public:
    explicit StatusChip(const QString &text = QString(), Tone tone = Tone::Neutral, QWidget *parent = nullptr);

    void setStatus(const QString &text, Tone tone);
    QString text() const { return m_text; }
    Tone tone() const { return m_tone; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Shared with the table's status column so that chips look the same everywhere.
    static QSize chipSize(const QFont &font, const QString &text);
    static void paintChip(QPainter &painter, const QRectF &rect, const QString &text, Tone tone, const QFont &font);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    Tone m_tone;
};

} // namespace veltora::kit
