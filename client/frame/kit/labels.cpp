/*
 * Creates labels that always use plain text and optionally set a style sheet role; the wrapping
 * variant builds on the plain one.
 */
#include "client/frame/kit/labels.h"

#include <QLabel>

namespace veltora::kit {

QLabel *plainLabel(const QString &text, QWidget *parent, const char *role)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    // A null role leaves the property unset.
    if (role)
        label->setProperty("role", QString::fromLatin1(role));
    return label;
}

QLabel *wrappedLabel(const QString &text, QWidget *parent, const char *role)
{
    QLabel *label = plainLabel(text, parent, role);
    label->setWordWrap(true);
    return label;
}

} // namespace veltora::kit
