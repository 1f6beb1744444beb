/*
 * Builds a yes/no dialog on top of ModalDialog, with a wrapping plain-text label as the body, a
 * cancel button and one confirm button that accepts the dialog; the static ask() builds one on the
 * stack, runs it modally and turns the result into a bool.
 */
#include "client/frame/kit/confirm_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltora::kit {

ConfirmDialog::ConfirmDialog(const QString &title, const QString &message, const QString &confirmText, bool danger,
                             QWidget *parent)
    : ModalDialog(title, parent)
    , m_text(new QLabel(message, this))
{
    setObjectName(QStringLiteral("modalDialog"));
    // Plain text, so any markup in the message is shown literally instead of being rendered.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(grey::c700).name()));
    addBodyWidget(m_text);
    addCancelButton();
    // With danger set, the confirm button takes the Danger kind; otherwise Primary.
    QPushButton *ok = addPrimaryButton(confirmText, danger ? ButtonKind::Danger : ButtonKind::Primary);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    setMinimumWidth(400);
    setMaximumWidth(520);
}

QString ConfirmDialog::message() const
{
    return m_text->text();
}

bool ConfirmDialog::ask(QWidget *parent, const QString &title, const QString &message, const QString &confirmText,
                        bool danger)
{
    ConfirmDialog dialog(title, message, confirmText, danger, parent);
    // Only an Accepted result counts as confirmation; every other result returns false.
    return dialog.exec() == QDialog::Accepted;
}

} // namespace veltora::kit

#include "moc_confirm_dialog.cpp"
