/*
 * Builds a centred public page with a brand row on top and a fixed-width card below it. The card's
 * vertical layout takes the title, the subtitle and then whatever addField and addMessage append,
 * in call order. setFieldError finds a field's wrapper through the naming rule that addField sets,
 * so the two must agree on object names.
 */
#include "client/auth/password_card.h"

#include "client/auth/auth_widgets.h"
#include "client/frame/kit/form_field.h"
#include "client/frame/kit/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace veltora::auth {

PasswordCard::PasswordCard(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent)
{
    applyPublicBackground(this);
    auto *outer = new QVBoxLayout(this);
    // The trailing stretch at the end takes all extra height below the card, so a taller window
    // never pushes the card down.
    outer->setContentsMargins(24, 48, 24, 24);
    auto *brand = new QHBoxLayout;
    // Stretches on both sides centre the logo and product name horizontally.
    brand->addStretch(1);
    brand->addWidget(logoMark(36, this));
    brand->addWidget(plainLabel(QStringLiteral("Veltora"), QStringLiteral("product"), this, "title"));
    brand->addStretch(1);
    outer->addLayout(brand);
    outer->addSpacing(16);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("passwordCard"));
    kit::makeCard(card);
    // With a fixed width, added messages make the card taller, never wider.
    card->setFixedWidth(440);
    m_card = card;
    m_body = new QVBoxLayout(card);
    m_body->setContentsMargins(32, 28, 32, 28);
    m_body->setSpacing(10);
    m_body->addWidget(plainLabel(title, QStringLiteral("title"), card, "title"));
    QLabel *sub = plainLabel(subtitle, QStringLiteral("subtitle"), card, "subtitle");
    sub->setWordWrap(true);
    m_body->addWidget(sub);
    row->addWidget(card);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
}

// Appends below everything added before, and names the wrapper objectName + "Field"; for example,
// "email" gives "emailField".
QLineEdit *PasswordCard::addField(const QString &label, const QString &objectName, bool secret)
{
    auto *edit = new QLineEdit(m_card);
    edit->setObjectName(objectName);
    if (secret)
        edit->setEchoMode(QLineEdit::Password);
    auto *field = new kit::FormField(label, edit, true, m_card);
    field->setObjectName(objectName + QStringLiteral("Field"));
    m_body->addWidget(field);
    return edit;
}

void PasswordCard::setFieldError(QLineEdit *edit, const QString &error)
{
    // Looks the wrapper up by that derived name; if no wrapper has it, for instance because the
    // edit did not come from addField, nothing happens.
    if (auto *field = m_card->findChild<kit::FormField *>(edit->objectName() + QStringLiteral("Field")))
        field->setError(error);
}

QLabel *PasswordCard::addMessage(const QString &objectName)
{
    // Starts empty and hidden, so callers must set its text and show it themselves.
    QLabel *message = plainLabel(QString(), objectName, m_card);
    message->setWordWrap(true);
    message->hide();
    m_body->addWidget(message);
    return message;
}

} // namespace veltora::auth

#include "moc_password_card.cpp"
