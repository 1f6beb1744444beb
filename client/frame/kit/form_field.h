#pragma once

#include <QWidget>

class QLabel;

namespace veltora::kit {

// A control with its label above ("Client" with a red " *" when required), an optional hint,
// and its error message under it. The control takes the label as accessible name.
class FormField : public QWidget
{
    Q_OBJECT
public:
    FormField(const QString &label, QWidget *control, bool required = false, QWidget *parent = nullptr);

    QWidget *control() const { return m_control; }
    QString label() const;
    bool isRequired() const { return m_required; }

    void setHint(const QString &hint);
    // Empty clears it. The control is outlined in red while an error shows.
    void setError(const QString &error);
    QString error() const;
    bool hasError() const { return !error().isEmpty(); }

private:
    QWidget *m_control;
    QLabel *m_label;
    QLabel *m_marker;
    QLabel *m_hint;
    QLabel *m_error;
    bool m_required;
};

// Marks a control invalid (red outline) or valid again.
void setInvalid(QWidget *control, bool invalid);

} // namespace veltora::kit
