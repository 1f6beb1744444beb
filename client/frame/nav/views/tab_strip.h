#pragma once

#include "client/frame/nav/menus.h"

#include <QWidget>

class QHBoxLayout;
class QScrollArea;

namespace veltora::frame {

// A label shown as it is on a button ('&' would otherwise mark a keyboard shortcut).
QString literalButtonText(const QString &label);

// A row of tabs that navigate; the active ones follow the exact / prefix rule.
class TabStrip : public QWidget
{
    Q_OBJECT
public:
    explicit TabStrip(QWidget *parent = nullptr);

    void setTabs(const QList<Tab> &tabs, const QString &currentPath);
    // An element at the right end (the accounting area puts the fiscal-year selector there); the
    // strip owns it and deletes the previous one.
    void setTrailing(QWidget *widget);
    QStringList activeLabels() const;

signals:
    void navigate(const QString &path);

private:
    QScrollArea *m_scroll;
    QHBoxLayout *m_tabs;
    QHBoxLayout *m_trailing;
    QStringList m_active;
};

} // namespace veltora::frame
