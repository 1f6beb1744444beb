#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace veltora::auth {

// The public page frame of the password pages: brand at the top, a card below it at a fixed
// place (messages grow the card downwards, never move what is above), room below.
class PasswordCard : public QWidget
{
    Q_OBJECT
public:
    PasswordCard(const QString &title, const QString &subtitle, QWidget *parent = nullptr);

    QVBoxLayout *body() const { return m_body; }
    QWidget *card() const { return m_card; }
    // A password or e-mail field with its label and an error line under it.
    QLineEdit *addField(const QString &label, const QString &objectName, bool secret);
    void setFieldError(QLineEdit *field, const QString &error);
    QLabel *addMessage(const QString &objectName);

private:
    QWidget *m_card;
    QVBoxLayout *m_body;
};

} // namespace veltora::auth
