#pragma once

#include "client/frame/kit/rules/tone.h"
#include "client/frame/kit/theme.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace veltora::kit {

// Top of a view: title (with optional badges after it), subtitle under it, action buttons at the right.
class PageHeader : public QWidget
{
    Q_OBJECT
public:
    explicit PageHeader(const QString &title, const QString &subtitle = QString(), QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    QString title() const;
    // A chip after the title, e.g. "🏢 Agence Douala".
    QWidget *addBadge(const QString &text, Tone tone = Tone::Neutral);
    QPushButton *addAction(const QString &text, ButtonKind kind = ButtonKind::Secondary);
    void addActionWidget(QWidget *widget);

private:
    QLabel *m_title;
    QLabel *m_subtitle;
    QHBoxLayout *m_titleRow;
    QHBoxLayout *m_actions;
};

} // namespace veltora::kit
