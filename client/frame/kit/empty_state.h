#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace veltora::kit {

// What a list shows when it has nothing: an icon (emoji), a title, an explanation, an optional action.
class EmptyState : public QWidget
{
    Q_OBJECT
public:
    explicit EmptyState(const QString &title, const QString &text = QString(), const QString &icon = QStringLiteral("📭"),
                        QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setText(const QString &text);
    void setIcon(const QString &icon);
    QString title() const;
    QPushButton *setAction(const QString &text);

private:
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_text;
    QPushButton *m_action = nullptr;
    QVBoxLayout *m_layout;
};

} // namespace veltora::kit
