#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace veltora::core {
class ApiClient;
}

namespace veltora::output {

// Sends a document as the HTML body of an e-mail through the service (POST /mail/send-document).
// `bodyHtml` carries the marker where the optional personal message goes.
class SendEmailModal : public QDialog
{
    Q_OBJECT
public:
    enum class State { Idle, Sending, Success, Error };

    struct Input
    {
        QString to;
        QString subject;
        QString bodyHtml;
        QString documentRef;
        QString documentType;
        QString clientName;
    };

    explicit SendEmailModal(const Input &input, QWidget *parent = nullptr, core::ApiClient *client = nullptr);

    State state() const { return m_state; }
    QString errorText() const;

    // For views and tests: the fields and buttons the user works with.
    QLineEdit *recipientField() const { return m_to; }
    QLineEdit *subjectField() const { return m_subject; }
    QPlainTextEdit *messageField() const { return m_message; }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *closeButton() const { return m_close; }
    QLabel *successText() const { return m_successText; }

    void send();

signals:
    void stateChanged(State state);

protected:
    void done(int result) override;

private:
    void setState(State state);
    void setError(const QString &text);

    Input m_input;
    core::ApiClient *m_client;
    State m_state = State::Idle;
    QStackedWidget *m_pages;
    QLineEdit *m_to;
    QLineEdit *m_subject;
    QPlainTextEdit *m_message;
    QLabel *m_error;
    QPushButton *m_send;
    QPushButton *m_cancel;
    QPushButton *m_cross;
    QPushButton *m_close;
    QLabel *m_successText;
    QString m_sentTo;
};

} // namespace veltora::output
