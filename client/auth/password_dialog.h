#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace veltora::auth {

// "Modifier le mot de passe": current password, the new one twice, the password rule checked
// here first and the current password by the service (POST /auth/password).
class PasswordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PasswordDialog(QWidget *parent = nullptr);
    void submit();

    QLineEdit *currentField() const { return m_current; }
    QLineEdit *newField() const { return m_next; }
    QLineEdit *confirmationField() const { return m_confirmation; }
    QPushButton *submitButton() const { return m_submit; }
    QLabel *errorBox() const { return m_error; }
    QLabel *successBox() const { return m_success; }

protected:
    void done(int result) override;

private:
    void updateMismatch();

    QLineEdit *m_current;
    QLineEdit *m_next;
    QLineEdit *m_confirmation;
    QLabel *m_mismatch;
    QLabel *m_error;
    QLabel *m_success;
    QPushButton *m_submit;
    bool m_busy = false;
};

} // namespace veltora::auth
