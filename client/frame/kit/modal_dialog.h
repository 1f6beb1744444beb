#pragma once

#include "client/frame/kit/theme.h"

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace veltora::kit {

class InlineMessage;
enum class MessageKind;

// The frame of every dialog: a title (and subtitle) with a close button, a body the view fills,
// an inline message above a footer of actions. Enter presses the primary action (when enabled),
// Escape and the close button reject.
class ModalDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ModalDialog(const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    QString title() const;

    QVBoxLayout *bodyLayout() const { return m_body; }
    void addBodyWidget(QWidget *widget);

    // Footer actions, laid out left to right at the right of the footer.
    QPushButton *addButton(const QString &text, ButtonKind kind = ButtonKind::Secondary);
    // A Cancel button that rejects; its text defaults to "Annuler".
    QPushButton *addCancelButton(const QString &text = QStringLiteral("Annuler"));
    // The action Enter presses. The view connects its clicked() to its own submit.
    QPushButton *addPrimaryButton(const QString &text, ButtonKind kind = ButtonKind::Primary);
    QPushButton *primaryButton() const { return m_primary; }
    // A widget at the left of the footer (a hint, a step counter…).
    void setFooterLeading(QWidget *widget);

    void showMessage(MessageKind kind, const QString &text);
    void clearMessage();
    InlineMessage *message() const { return m_message; }

    // While busy the primary action shows `busyText` and every action but Cancel is disabled.
    void setBusy(bool busy, const QString &busyText = QString());
    bool isBusy() const { return m_busy; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fixTabOrder();

    QLabel *m_title;
    QLabel *m_subtitle;
    QPushButton *m_close;
    QVBoxLayout *m_body;
    InlineMessage *m_message;
    QHBoxLayout *m_footer;
    QList<QPushButton *> m_buttons;
    QPushButton *m_primary = nullptr;
    QString m_primaryText;
    bool m_busy = false;
};

} // namespace veltora::kit
