#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QPushButton;

namespace veltora::frame {
class Router;
}

namespace veltora::auth {

// /auth/register: one card per kind of account; a card opens the registration form for it.
class AccountTypePage : public QWidget
{
    Q_OBJECT
public:
    explicit AccountTypePage(frame::Router *router, QWidget *parent = nullptr);

    // The cards, in the order PERSONAL, COMPANY, CABINET (each a button holding the card).
    QList<QPushButton *> cards() const { return m_cards; }
    void choose(const QString &type);

private:
    QPointer<frame::Router> m_router;
    QList<QPushButton *> m_cards;
};

} // namespace veltora::auth
