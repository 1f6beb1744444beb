/*
 * Builds the server-address form in one of two modes and drives its submit cycle. The field text
 * is normalised and a health check is started on the resulting base. Only an Ok result stores that
 * base in the local settings and, after a short delay, emits connected. While a check runs the
 * dialog is busy, which disables the button and turns further submits into no-ops. Errors and
 * successes go to two plain-text boxes that prefix a sign, and the text getters strip that sign
 * back off.
 */
#include "client/core/views/server_dialog.h"

#include "client/core/api_address.h"
#include "client/core/health_check.h"
#include "client/core/local_settings.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace veltora::core {

namespace {
// Shown both as the hint's example and as the field's placeholder.
const char *kExample = "https://veltora.mon-entreprise.com";

// Plain text format makes messages and addresses show literally, never as rich text; word wrap
// lets long messages grow the card.
QLabel *plainLabel(const QString &text, const char *objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}
} // namespace

ServerDialog::ServerDialog(LocalSettings &settings, QWidget *parent, Mode mode, const QString &inUse)
    : QWidget(parent)
    , m_settings(settings)
    , m_check(new HealthCheck(this))
    , m_mode(mode)
{
    const bool inSettings = mode == Mode::Settings;
    setObjectName(QStringLiteral("serverDialog"));
    setAttribute(Qt::WA_StyledBackground);
    setAccessibleName(QStringLiteral("Configuration du serveur"));
    // One style sheet keyed on object names; the settings mode appends overrides, which win
    // because they come later in the same sheet.
    setStyleSheet(QStringLiteral(
        "#serverDialog { background: #f0fdf4; }"
        "#serverCard { background: white; border: 1px solid #e5e7eb; border-radius: 16px; }"
        "#heading { font-size: 22pt; font-weight: 700; color: #111827; }"
        "#subtitle { color: #6b7280; font-size: 11pt; }"
        "#hintBox { background: #eff6ff; border: 1px solid #bfdbfe; border-radius: 10px; }"
        "#hintTitle { font-weight: 600; color: #1e3a8a; }"
        "#hintText, #hintExample { color: #1e40af; }"
        "#hintExample { font-family: monospace; }"
        "#fieldLabel { font-weight: 600; color: #374151; }"
        "#note, #footer { color: #6b7280; font-size: 9pt; }"
        "QLineEdit { padding: 8px 10px; border: 1px solid #d1d5db; border-radius: 8px; font-size: 11pt; }"
        "QLineEdit:focus { border-color: #16a34a; }"
        "#errorBox { background: #fef2f2; color: #b91c1c; border: 1px solid #fecaca; border-radius: 8px; padding: 8px; }"
        "#successBox { background: #f0fdf4; color: #15803d; border: 1px solid #bbf7d0; border-radius: 8px; padding: 8px; }"
        "QPushButton#submit { background: #16a34a; color: white; border: none; border-radius: 8px; padding: 10px; font-weight: 600; font-size: 11pt; }"
        "QPushButton#submit:hover { background: #15803d; }"
        "QPushButton#submit:disabled { background: #86efac; }")
        // In the settings the tab looks like its neighbours: their background, a smaller title.
        + QString::fromLatin1(inSettings ? "#serverDialog { background: #f9fafb; }"
                                           "#heading { font-size: 15pt; font-weight: 600; }"
                                           "#serverCard { border-radius: 12px; }"
                                           "#inUse { color: #166534; font-weight: 600; }"
                                         : ""));

    auto *outer = new QVBoxLayout(this);
    // Anchored at the top: the error box grows the card downwards, the field stays put.
    outer->addSpacing(inSettings ? 24 : 40);
    // The card sits between two stretches weighted 1:2:1 and is clamped to between 420 and 520
    // pixels wide.
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("serverCard"));
    card->setMaximumWidth(520);
    card->setMinimumWidth(420);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(card, 2);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);

    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(32, 28, 32, 28);
    layout->setSpacing(12);
    if (inSettings) {
        layout->addWidget(plainLabel(QStringLiteral("Connexion serveur"), "heading", card));
        layout->addWidget(plainLabel(QStringLiteral("Le serveur Veltora auquel ce poste est connecté."), "subtitle", card));
        layout->addWidget(plainLabel(QStringLiteral("Adresse en cours : ")
                                         + (inUse.isEmpty() ? QStringLiteral("aucune") : inUse),
                                     "inUse", card));
    } else {
        layout->addWidget(plainLabel(QStringLiteral("Bienvenue sur Veltora"), "heading", card));
        layout->addWidget(plainLabel(QStringLiteral("Configuration au premier lancement"), "subtitle", card));
    }

    auto *hint = new QFrame(card);
    hint->setObjectName(QStringLiteral("hintBox"));
    auto *hintLayout = new QVBoxLayout(hint);
    hintLayout->addWidget(plainLabel(QStringLiteral("💡 Renseignez l'adresse de votre serveur Veltora"), "hintTitle", hint));
    hintLayout->addWidget(plainLabel(
        QStringLiteral("C'est l'URL qui vous a été communiquée par votre administrateur, par exemple :"), "hintText", hint));
    hintLayout->addWidget(plainLabel(QString::fromLatin1(kExample), "hintExample", hint));
    layout->addWidget(hint);
    // The hint is built in both modes but shown only at first launch.
    hint->setVisible(!inSettings);

    auto *fieldLabel = plainLabel(QStringLiteral("URL du serveur *"), "fieldLabel", card);
    layout->addWidget(fieldLabel);
    m_field = new QLineEdit(card);
    m_field->setObjectName(QStringLiteral("serverUrl"));
    m_field->setAccessibleName(QStringLiteral("URL du serveur"));
    m_field->setPlaceholderText(QString::fromLatin1(kExample));
    m_field->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    fieldLabel->setBuddy(m_field);
    layout->addWidget(m_field);
    layout->addWidget(plainLabel(
        QStringLiteral("Pas besoin de /api à la fin — il sera ajouté automatiquement."), "note", card));

    // Both boxes start hidden and empty; showError and showSuccess fill and reveal them.
    m_error = plainLabel({}, "errorBox", card);
    m_error->hide();
    layout->addWidget(m_error);
    m_success = plainLabel({}, "successBox", card);
    m_success->hide();
    layout->addWidget(m_success);

    m_submit = new QPushButton(QStringLiteral("Connecter Veltora"), card);
    m_submit->setObjectName(QStringLiteral("submit"));
    m_submit->setDefault(true);
    m_submit->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_submit);

    if (!inSettings)
        layout->addWidget(plainLabel(QStringLiteral("Cette information sera mémorisée pour vos prochains lancements.\n"
                                                    "Vous pourrez la modifier dans Paramètres → Connexion serveur."),
                                     "footer", card));

    // Prefill order is the address in use in settings mode, otherwise any stored address, both
    // passed through api_address::prefill. With neither, the field stays empty and shows the
    // placeholder.
    if (inSettings && !inUse.isEmpty())
        m_field->setText(api_address::prefill(inUse));
    else if (m_settings.contains(QString::fromLatin1(LocalSettings::kApiUrl)))
        m_field->setText(api_address::prefill(m_settings.value(QString::fromLatin1(LocalSettings::kApiUrl))));
    // Sets the mode's idle caption; the button was created with the first-launch caption.
    setBusy(false);

    // Any edit hides and clears a previous error, but not a success message.
    connect(m_field, &QLineEdit::textChanged, this, [this] { m_error->hide(); m_error->clear(); });
    connect(m_field, &QLineEdit::returnPressed, this, &ServerDialog::submit);
    connect(m_submit, &QPushButton::clicked, this, &ServerDialog::submit);
    // Handles completion of the check on m_pendingBase, the base captured by the last submit.
    connect(m_check, &HealthCheck::finished, this, [this](const HealthCheck::Result &result) {
        if (result.outcome == HealthCheck::Outcome::Ok) {
            // The address is stored before connected is emitted, so a rebuilt root resolving from
            // the settings finds it.
            m_settings.setValue(QString::fromLatin1(LocalSettings::kApiUrl), m_pendingBase);
            showSuccess(QStringLiteral("Connexion réussie ! Redémarrage…"));
            // Copied before the delay so that a later submit changing m_pendingBase cannot alter
            // what connected carries.
            const QString base = m_pendingBase;
            // The dialog is the context object, so the emit is dropped if the dialog is destroyed
            // first; the default delay is 800 ms.
            QTimer::singleShot(m_restartDelayMs, this, [this, base] { emit connected(base); });
        } else {
            showError(result.message);
        }
        // Busy ends on both outcomes, so the button is enabled again even while the restart delay
        // runs.
        setBusy(false);
    });
}

void ServerDialog::setHealthTimeoutMs(int ms)
{
    m_check->setTimeoutMs(ms);
}

QString ServerDialog::errorText() const
{
    // mid(2) drops the sign and space that showError prepends; isVisibleTo reflects the box's own
    // hidden state even when the dialog itself is not shown.
    return m_error->isVisibleTo(this) ? m_error->text().mid(2) : QString();
}

QString ServerDialog::inUseText() const
{
    // Looked up by object name because the label exists only in settings mode; at first launch
    // this returns an empty string.
    auto *label = findChild<QLabel *>(QStringLiteral("inUse"));
    return label ? label->text() : QString();
}

QString ServerDialog::successText() const
{
    return m_success->isVisibleTo(this) ? m_success->text().mid(2) : QString();
}

void ServerDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Focus goes to the field each time the dialog is shown, so typing can start at once.
    m_field->setFocus();
}

void ServerDialog::submit()
{
    // A submit during a running check, whether from Enter or a click, is ignored.
    if (m_busy)
        return;
    m_error->hide();
    m_success->hide();
    // Normalisation reports problems as a non-empty error, and then nothing is checked or stored.
    const api_address::Normalized normalized = api_address::normalize(m_field->text());
    if (!normalized.error.isEmpty()) {
        showError(normalized.error);
        return;
    }
    // Kept until the check finishes; the finished handler stores exactly this base.
    m_pendingBase = normalized.baseUrl;
    setBusy(true);
    m_check->start(m_pendingBase);
}

void ServerDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_submit->setEnabled(!busy);
    const QString idle = m_mode == Mode::Settings ? QStringLiteral("Changer de serveur") : QStringLiteral("Connecter Veltora");
    m_submit->setText(busy ? QStringLiteral("Test de connexion…") : idle);
}

void ServerDialog::showError(const QString &text)
{
    m_error->setText(QStringLiteral("⚠ ") + text);
    m_error->show();
}

void ServerDialog::showSuccess(const QString &text)
{
    m_success->setText(QStringLiteral("✓ ") + text);
    m_success->show();
}

} // namespace veltora::core

#include "moc_server_dialog.cpp"
