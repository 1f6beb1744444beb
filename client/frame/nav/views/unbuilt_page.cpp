#include "client/frame/nav/views/unbuilt_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace veltora::frame {

UnbuiltPage::UnbuiltPage(const QString &viewName, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("unbuilt:") + viewName);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    auto *title = new QLabel(viewName, this);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 15pt; font-weight: 600; color: #111827;"));
    auto *text = new QLabel(UnbuiltPage::text(), this);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: #6b7280;"));
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addStretch(2);
}

} // namespace veltora::frame
