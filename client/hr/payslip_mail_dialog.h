#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace veltora::core {
class ApiClient;
}

namespace veltora::hr {

// "Envoyer le bulletin par e-mail": the message is sent through the service; the success page
// shows only once the service accepted the mail, a failure keeps the form and says why.
class PayslipMailDialog : public QDialog
{
    Q_OBJECT
public:
    struct Input
    {
        QString to, subject, message, period, netText;
        // Builds the HTML body from the (edited) message.
        std::function<QString(const QString &message)> html;
    };
    explicit PayslipMailDialog(const Input &input, QWidget *parent = nullptr, core::ApiClient *client = nullptr);

    QPlainTextEdit *messageField() const { return m_message; }
    QPushButton *sendButton() const { return m_send; }
    QLabel *errorLabel() const { return m_error; }
    bool succeeded() const { return m_succeeded; }
    void send();

private:
    Input m_input;
    core::ApiClient *m_client;
    QStackedWidget *m_pages;
    QPlainTextEdit *m_message;
    QLabel *m_error;
    QPushButton *m_send;
    bool m_succeeded = false;
};

} // namespace veltora::hr
