#pragma once

#include <QDateEdit>

namespace veltora::kit {

// A date typed as dd/mm/yyyy or picked from a calendar (French month and day names).
// An optional field can be left empty: it then shows nothing and date() is invalid.
class DateField : public QDateEdit
{
    Q_OBJECT
public:
    explicit DateField(QWidget *parent = nullptr);

    void setOptional(bool optional);
    bool isOptional() const { return m_optional; }

    // Invalid when an optional field is empty.
    QDate value() const;
    void setValue(const QDate &date);
    void clearValue();

    // The date as exchanged with the service ("2026-05-31"), empty when none.
    QString isoValue() const;
    void setIsoValue(const QString &iso);

    // Wide enough for the widest date of the display format in the field's font.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void valueChanged(const QDate &date);

private:
    QDate sentinel() const;

    bool m_optional = false;
};

} // namespace veltora::kit
