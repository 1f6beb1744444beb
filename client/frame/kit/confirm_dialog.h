#pragma once

#include "client/frame/kit/modal_dialog.h"

namespace veltora::kit {

// "Are you sure?" before a destructive or irreversible action. The message is plain text.
class ConfirmDialog : public ModalDialog
{
    Q_OBJECT
public:
    ConfirmDialog(const QString &title, const QString &message, const QString &confirmText = QStringLiteral("Confirmer"),
                  bool danger = false, QWidget *parent = nullptr);

    QString message() const;

    // Runs the dialog; true when the user confirmed.
    static bool ask(QWidget *parent, const QString &title, const QString &message,
                    const QString &confirmText = QStringLiteral("Confirmer"), bool danger = false);

private:
    QLabel *m_text;
};

} // namespace veltora::kit
