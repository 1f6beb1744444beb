/*
 * Wraps a control in a labelled column: a label and required marker on top, then the control, then
 * a hint and an error line that show only while they hold text. Setting an error also flags the
 * control through a dynamic property that the style sheet reads, and copies the message into its
 * accessible description.
 */
#include "client/frame/kit/form_field.h"

#include "client/frame/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace veltora::kit {

void setInvalid(QWidget *control, bool invalid)
{
    // Returning early when the flag already matches spares a restyle on every repeated setError.
    if (control->property("kitInvalid").toBool() == invalid)
        return;
    control->setProperty("kitInvalid", invalid);
    // Style sheets match dynamic properties only when a widget is polished, so the control is
    // unpolished and polished again for the new value to take effect.
    control->style()->unpolish(control);
    control->style()->polish(control);
    control->update();
}

FormField::FormField(const QString &label, QWidget *control, bool required, QWidget *parent)
    : QWidget(parent)
    , m_control(control)
    , m_label(new QLabel(label, this))
    , m_marker(new QLabel(QStringLiteral("*"), this))
    , m_hint(new QLabel(this))
    , m_error(new QLabel(this))
    , m_required(required)
{
    for (QLabel *l : {m_label, m_hint, m_error})
        l->setTextFormat(Qt::PlainText);
    setTextRole(m_label, "field");
    setTextRole(m_marker, "required");
    setTextRole(m_hint, "hint");
    setTextRole(m_error, "error");
    m_marker->setVisible(required);
    m_marker->setAccessibleName(QStringLiteral("obligatoire"));
    m_hint->setWordWrap(true);
    m_hint->hide();
    m_error->setWordWrap(true);
    m_error->hide();
    // The buddy ties the label to the control, so a mnemonic in the label moves focus to it.
    m_label->setBuddy(control);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(space::xs + 1);
    auto *top = new QHBoxLayout;
    top->setSpacing(3);
    top->addWidget(m_label);
    top->addWidget(m_marker);
    top->addStretch(1);
    column->addLayout(top);
    // Reparenting makes the field own the control, which is deleted along with the field.
    control->setParent(this);
    column->addWidget(control);
    column->addWidget(m_hint);
    column->addWidget(m_error);

    // An accessible name the caller set beforehand is kept; otherwise the label becomes it, with "
    // (obligatoire)" appended when required.
    if (control->accessibleName().isEmpty())
        control->setAccessibleName(required ? label + QStringLiteral(" (obligatoire)") : label);
}

QString FormField::label() const
{
    return m_label->text();
}

void FormField::setHint(const QString &hint)
{
    m_hint->setText(hint);
    m_hint->setVisible(!hint.isEmpty());
}

void FormField::setError(const QString &error)
{
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    m_control->setAccessibleDescription(error);
    // An empty error clears the description and the invalid flag together.
    setInvalid(m_control, !error.isEmpty());
}

QString FormField::error() const
{
    return m_error->text();
}

} // namespace veltora::kit

#include "moc_form_field.cpp"
