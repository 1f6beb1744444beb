/*
 * Builds the page a route shows until its view exists: a centred heading and a fixed sentence,
 * with the view's name kept only in the object name.
 */
#include "client/frame/nav/views/unbuilt_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace veltora::frame {

UnbuiltPage::UnbuiltPage(const QString &viewName, const QString &title, QWidget *parent)
    : QWidget(parent)
{
    // The "unbuilt:" prefix plus the view's name lets a route's placeholder be found by object
    // name, since nothing visible shows that name.
    setObjectName(QStringLiteral("unbuilt:") + viewName);
    auto *layout = new QVBoxLayout(this);
    // Stretches of 1 above and 2 below place the text above the vertical centre.
    layout->addStretch(1);
    // An empty title falls back to a generic heading, so title() returns that fallback rather than
    // an empty text.
    auto *heading = new QLabel(title.isEmpty() ? QStringLiteral("Page à venir") : title, this);
    heading->setObjectName(QStringLiteral("unbuiltTitle"));
    // Plain text keeps a menu label from being read as rich text.
    heading->setTextFormat(Qt::PlainText);
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("font-size: 15pt; font-weight: 600; color: #111827;"));
    auto *text = new QLabel(UnbuiltPage::text(), this);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: #6b7280;"));
    layout->addWidget(heading);
    layout->addWidget(text);
    layout->addStretch(2);
}

QString UnbuiltPage::title() const
{
    // Reads the heading back through its object name, so renaming that object in the constructor
    // breaks this lookup.
    return findChild<QLabel *>(QStringLiteral("unbuiltTitle"))->text();
}

} // namespace veltora::frame

#include "moc_unbuilt_page.cpp"
