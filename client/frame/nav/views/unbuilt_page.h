#pragma once

#include <QWidget>

namespace veltora::frame {

// What a route shows until its view exists: the menu's French label for it and a plain
// sentence, no figures (the view's internal name stays in the object name).
class UnbuiltPage : public QWidget
{
    Q_OBJECT
public:
    UnbuiltPage(const QString &viewName, const QString &title, QWidget *parent = nullptr);
    QString title() const;
    static QString text() { return QStringLiteral("Cette page n'est pas encore disponible."); }
};

} // namespace veltora::frame
