/*
 * Builds a modal dialog with a header (title, optional subtitle and a close button), a body layout
 * the caller fills, an inline message row and a footer of action buttons. Each footer button made
 * through addButton, addCancelButton or addPrimaryButton is recorded in m_buttons. setBusy uses
 * that list to disable every button not marked kitCancel, and fixTabOrder uses it to put the
 * footer actions after the last body field. keyPressEvent sends a plain Enter to the focused
 * button or else to the primary one. showEvent rebuilds the tab order on every show, so buttons
 * and fields added after construction are included.
 */
#include "client/frame/kit/modal_dialog.h"

#include "client/frame/kit/icons.h"
#include "client/frame/kit/message_box.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace veltora::kit {

// m_body and m_footer start without a parent; they are adopted when the constructor adds m_body to
// the outer layout and sets m_footer on the footer frame.
ModalDialog::ModalDialog(const QString &title, QWidget *parent)
    : QDialog(parent)
    , m_title(new QLabel(title, this))
    , m_subtitle(new QLabel(this))
    , m_close(new QPushButton(this))
    , m_body(new QVBoxLayout)
    , m_message(new InlineMessage(this))
    , m_footer(new QHBoxLayout)
{
    setModal(true);
    setWindowTitle(title);
    setAccessibleName(title);
    setObjectName(QStringLiteral("modalDialog"));
    setStyleSheet(QStringLiteral("QDialog#modalDialog { background: #ffffff; }"));

    m_title->setTextFormat(Qt::PlainText);
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setWordWrap(true);
    // Stays hidden until setSubtitle gives it non-empty text, so an empty subtitle takes no room
    // under the title.
    m_subtitle->hide();
    setTextRole(m_title, "section");
    setTextRole(m_subtitle, "subtitle");
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(17);
    m_title->setFont(titleFont);

    m_close->setIcon(icon(QStringLiteral("close")));
    m_close->setIconSize(QSize(16, 16));
    m_close->setFixedSize(30, 30);
    m_close->setAccessibleName(QStringLiteral("Fermer"));
    m_close->setToolTip(QStringLiteral("Fermer"));
    // Without this, the close button could act as the dialog's default button while it has the
    // focus.
    m_close->setAutoDefault(false);
    setButtonKind(m_close, ButtonKind::Ghost);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *head = new QHBoxLayout;
    head->setContentsMargins(space::xl, space::lg + 2, space::md, space::md);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    head->addLayout(titles, 1);
    head->addWidget(m_close, 0, Qt::AlignTop);
    outer->addLayout(head);

    auto *rule = new QFrame(this);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(QColor(grey::c200).name()));
    outer->addWidget(rule);

    m_body->setContentsMargins(space::xl, space::lg, space::xl, space::sm);
    m_body->setSpacing(space::md);
    outer->addLayout(m_body, 1);

    auto *messageRow = new QVBoxLayout;
    messageRow->setContentsMargins(space::xl, 0, space::xl, 0);
    messageRow->addWidget(m_message);
    outer->addLayout(messageRow);

    auto *footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("dialogFooter"));
    footer->setStyleSheet(QStringLiteral("QFrame#dialogFooter { background: %1; border-top: 1px solid %2; }")
                              .arg(QColor(grey::c50).name(), QColor(grey::c200).name()));
    // The footer frame takes ownership of m_footer. The stretch added next is its first item, so
    // later buttons pack to the right and setFooterLeading can insert at index 0, to the left of
    // the stretch.
    footer->setLayout(m_footer);
    m_footer->setContentsMargins(space::xl, space::md, space::xl, space::md);
    m_footer->setSpacing(space::sm);
    m_footer->addStretch(1);
    outer->addSpacing(space::md);
    outer->addWidget(footer);

    setMinimumWidth(420);
}

void ModalDialog::setTitle(const QString &title)
{
    m_title->setText(title);
    setWindowTitle(title);
    setAccessibleName(title);
}

void ModalDialog::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    // Empty text hides the label instead of leaving a blank line.
    m_subtitle->setVisible(!subtitle.isEmpty());
}

QString ModalDialog::title() const
{
    return m_title->text();
}

void ModalDialog::addBodyWidget(QWidget *widget)
{
    m_body->addWidget(widget);
}

QPushButton *ModalDialog::addButton(const QString &text, ButtonKind kind)
{
    QPushButton *button = makeButton(text, kind, this);
    button->setAccessibleName(text);
    // Keeps a focused footer button from taking the default role away from the primary action;
    // Enter is handled in keyPressEvent instead.
    button->setAutoDefault(false);
    m_footer->addWidget(button);
    m_buttons.append(button);
    return button;
}

QPushButton *ModalDialog::addCancelButton(const QString &text)
{
    QPushButton *button = addButton(text, ButtonKind::Secondary);
    // setBusy reads this property to leave Cancel enabled while the other actions are disabled.
    button->setProperty("kitCancel", true);
    connect(button, &QPushButton::clicked, this, &QDialog::reject);
    return button;
}

QPushButton *ModalDialog::addPrimaryButton(const QString &text, ButtonKind kind)
{
    QPushButton *button = addButton(text, kind);
    button->setDefault(true);
    m_primary = button;
    // Saved so that setBusy(false) can put the label back after a busy text replaced it.
    m_primaryText = text;
    return button;
}

void ModalDialog::setFooterLeading(QWidget *widget)
{
    // Index 0 is ahead of the stretch, so the widget sits at the far left of the footer.
    m_footer->insertWidget(0, widget);
}

void ModalDialog::showMessage(MessageKind kind, const QString &text)
{
    m_message->setMessage(kind, text);
}

void ModalDialog::clearMessage()
{
    m_message->clear();
}

void ModalDialog::setBusy(bool busy, const QString &busyText)
{
    m_busy = busy;
    // The primary button is in m_buttons too, so it is disabled while busy; only buttons carrying
    // kitCancel stay enabled.
    for (QPushButton *b : std::as_const(m_buttons)) {
        if (!b->property("kitCancel").toBool())
            b->setEnabled(!busy);
    }
    if (m_primary) {
        if (busy && !busyText.isEmpty()) {
            // The label is read again from the button, so a text the caller changed after
            // addPrimaryButton is still restored. For example, setBusy(true, "Envoi…") saves
            // "Valider" and setBusy(false) shows it again. A busy call with empty busyText leaves
            // the text as it is.
            m_primaryText = m_primary->text();
            m_primary->setText(busyText);
        } else if (!busy) {
            m_primary->setText(m_primaryText);
        }
    }
}

void ModalDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter in a multi-line text is a new line, not a submit.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only a bare Enter is taken here; Enter with a modifier goes to QDialog.
    if (enter && event->modifiers() == Qt::NoModifier) {
        QWidget *focus = focusWidget();
        if (qobject_cast<QTextEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus))
            return;
        // A focused button other than the primary one is clicked instead. With Cancel focused,
        // Enter rejects.
        if (auto *button = qobject_cast<QAbstractButton *>(focus); button && button != m_primary) {
            button->click();
            return;
        }
        // While busy the primary button is disabled, so Enter does nothing. Enter is consumed
        // either way, so QDialog's own Enter handling never runs.
        if (m_primary && m_primary->isEnabled() && m_primary->isVisible())
            m_primary->click();
        return;
    }
    // Escape reaches QDialog here, and QDialog rejects the dialog.
    QDialog::keyPressEvent(event);
}

void ModalDialog::fixTabOrder()
{
    // Body fields keep their order; the footer actions come after them and the close button last.
    QWidget *lastField = nullptr;
    // Walks the focus chain from the dialog through its descendants until it wraps back to the
    // dialog. It keeps the last widget that accepts Tab, has no focus proxy and is neither the
    // close button nor a footer button.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        // The cast is only used to compare pointers for the contains check.
        if (w == m_close || m_buttons.contains(static_cast<QPushButton *>(w)))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            lastField = w;
    }
    QList<QWidget *> chain;
    // With no body field, the chain starts at the first footer button.
    if (lastField)
        chain.append(lastField);
    for (QPushButton *b : std::as_const(m_buttons))
        chain.append(b);
    chain.append(m_close);
    // Links neighbours pairwise. For field F and buttons Annuler and OK, this gives F→Annuler,
    // Annuler→OK, OK→close.
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

void ModalDialog::showEvent(QShowEvent *event)
{
    // Runs before the base show, so the order is in place when the dialog appears.
    fixTabOrder();
    QDialog::showEvent(event);
}

} // namespace veltora::kit

#include "moc_modal_dialog.cpp"
