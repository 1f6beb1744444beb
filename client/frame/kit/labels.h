#pragma once

#include <QString>

class QLabel;
class QWidget;

// Labels that show their text as typed, never read as rich text: they show what users and
// records hold. `role` sets the style sheet's "role" property when given.
namespace veltora::kit {

QLabel *plainLabel(const QString &text, QWidget *parent, const char *role = nullptr);
// The same, wrapping its text over as many lines as its width needs.
QLabel *wrappedLabel(const QString &text, QWidget *parent, const char *role = nullptr);

} // namespace veltora::kit
