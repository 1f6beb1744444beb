#pragma once

#include <QWidget>

namespace veltora::frame {

// What a route shows until its view exists: the view's name and a plain sentence, no figures.
class UnbuiltPage : public QWidget
{
    Q_OBJECT
public:
    explicit UnbuiltPage(const QString &viewName, QWidget *parent = nullptr);
    static QString text() { return QStringLiteral("Cette page n'est pas encore disponible."); }
};

} // namespace veltora::frame
