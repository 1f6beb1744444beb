/*
 * Implements a modal password-change dialog with three masked fields, a live mismatch hint, and
 * error and success banners. submit checks the input locally through core::auth::newPasswordError.
 * It then posts the current and new password to /auth/password and updates the banners and the
 * button from the reply. m_busy blocks a second submit while a request is out. done() clears every
 * field and banner however the dialog closes, so reopening it starts blank.
 */
#include "client/auth/password_dialog.h"

#include "client/auth/auth_widgets.h"
#include "client/core/api_client.h"
#include "client/core/auth_rules.h"
#include "client/frame/kit/theme.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltora::auth {

namespace {
// Adds a label named name + "Label" and then the edit to the same layout, so fields stack in call
// order; the label text also serves as the edit's accessible name.
QLineEdit *secretField(const QString &label, const QString &name, QWidget *parent, QVBoxLayout *layout)
{
    layout->addWidget(plainLabel(label, name + QStringLiteral("Label"), parent));
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setAccessibleName(label);
    layout->addWidget(edit);
    return edit;
}
} // namespace

PasswordDialog::PasswordDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("passwordDialog"));
    setWindowTitle(QStringLiteral("Modifier le mot de passe"));
    setModal(true);
    setMinimumWidth(420);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(24, 20, 24, 20);
    col->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->addWidget(plainLabel(QStringLiteral("Modifier le mot de passe"), QStringLiteral("title"), this, "title"), 1);
    // Both this close button and Cancel call reject, which runs through the overridden done() and
    // its clearing.
    auto *close = new QPushButton(QStringLiteral("✕"), this);
    close->setAccessibleName(QStringLiteral("Fermer"));
    close->setToolTip(QStringLiteral("Fermer"));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    head->addWidget(close);
    col->addLayout(head);
    col->addWidget(plainLabel(QStringLiteral("Min. 8 caractères, 1 majuscule, 1 chiffre"), QStringLiteral("subtitle"), this, "muted"));
    m_current = secretField(QStringLiteral("Mot de passe actuel"), QStringLiteral("current"), this, col);
    m_next = secretField(QStringLiteral("Nouveau mot de passe"), QStringLiteral("newPassword"), this, col);
    m_confirmation = secretField(QStringLiteral("Confirmer le nouveau mot de passe"), QStringLiteral("confirmation"), this, col);
    m_mismatch = plainLabel(QStringLiteral("Les mots de passe ne correspondent pas"), QStringLiteral("mismatch"), this);
    m_mismatch->setStyleSheet(QStringLiteral("QLabel { color: #b91c1c; }"));
    // Keeps its room when hidden: the buttons below never jump.
    QSizePolicy keep = m_mismatch->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_mismatch->setSizePolicy(keep);
    m_mismatch->hide();
    col->addWidget(m_mismatch);
    m_error = plainLabel(QString(), QStringLiteral("error"), this);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("QLabel { color: #b91c1c; background: #fef2f2; border: 1px solid #fecaca; border-radius: 8px; padding: 8px; }"));
    m_error->hide();
    col->addWidget(m_error);
    m_success = plainLabel(QString(), QStringLiteral("success"), this);
    m_success->setWordWrap(true);
    m_success->setStyleSheet(QStringLiteral("QLabel { color: #166534; background: #f0fdf4; border: 1px solid #bbf7d0; border-radius: 8px; padding: 8px; }"));
    m_success->hide();
    col->addWidget(m_success);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton *cancel = kit::makeButton(QStringLiteral("Annuler"), kit::ButtonKind::Secondary, this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_submit = kit::makeButton(QStringLiteral("Modifier"), kit::ButtonKind::Primary, this);
    m_submit->setObjectName(QStringLiteral("submit"));
    // As the default button it is pressed when Enter is hit in any field, so Enter triggers
    // submit.
    m_submit->setDefault(true);
    connect(m_submit, &QPushButton::clicked, this, &PasswordDialog::submit);
    buttons->addWidget(cancel);
    buttons->addWidget(m_submit);
    col->addLayout(buttons);
    // Both fields feed updateMismatch, so the hint follows typing in either one.
    connect(m_next, &QLineEdit::textChanged, this, &PasswordDialog::updateMismatch);
    connect(m_confirmation, &QLineEdit::textChanged, this, &PasswordDialog::updateMismatch);
}

void PasswordDialog::updateMismatch()
{
    // A difference is flagged only when both fields have text: "abc" against an empty field shows
    // nothing, "abc" against "abd" shows the hint and a red border, and emptying either field
    // hides it again.
    const bool differ = !m_next->text().isEmpty() && !m_confirmation->text().isEmpty() && m_next->text() != m_confirmation->text();
    m_mismatch->setVisible(differ);
    // An empty stylesheet removes the red border once the fields match or one is empty.
    m_confirmation->setStyleSheet(differ ? QStringLiteral("QLineEdit { border: 1px solid #dc2626; }") : QString());
}

void PasswordDialog::submit()
{
    // Clicks are ignored while a request is pending, so only one submission is in flight at a
    // time.
    if (m_busy)
        return;
    // The old success banner is hidden before validating, so it never stays beside a new error.
    m_success->hide();
    // An empty string means the input is valid; any other text is shown as-is in the error banner
    // and nothing is sent.
    const QString error = core::auth::newPasswordError(m_current->text(), m_next->text(), m_confirmation->text());
    if (!error.isEmpty()) {
        m_error->setText(error);
        m_error->show();
        return;
    }
    core::ApiClient *client = core::ApiClient::current();
    // Without a current client, submit returns silently and leaves the form and banners as they
    // were.
    if (!client)
        return;
    m_error->hide();
    m_busy = true;
    m_submit->setEnabled(false);
    m_submit->setText(QStringLiteral("Modification…"));
    const QJsonObject body{{QStringLiteral("currentPassword"), m_current->text()}, {QStringLiteral("newPassword"), m_next->text()}};
    client->post(QStringLiteral("/auth/password"), body, this, [this](const core::ApiReply &reply) {
        // The button is restored before the outcome is checked, so the form is usable again after
        // either a failure or a success.
        m_busy = false;
        m_submit->setEnabled(true);
        m_submit->setText(QStringLiteral("Modifier"));
        if (!reply.ok) {
            m_error->setText(reply.error.displayText(QStringLiteral("Modification impossible. Réessayez.")));
            m_error->show();
            return;
        }
        // Fields are cleared only on success; after a failure they keep their text so the user can
        // correct and retry.
        m_current->clear();
        m_next->clear();
        m_confirmation->clear();
        m_success->setText(QStringLiteral("✓ Mot de passe modifié avec succès. Votre session a été actualisée."));
        m_success->show();
    });
}

// Both accept and reject end up here, and Escape or closing the window goes through reject, so
// every way of closing runs this clearing.
void PasswordDialog::done(int result)
{
    // Closing forgets what was typed and said.
    m_current->clear();
    m_next->clear();
    m_confirmation->clear();
    m_error->hide();
    m_success->hide();
    QDialog::done(result);
}

} // namespace veltora::auth

#include "moc_password_dialog.cpp"
