#pragma once

#include "client/frame/nav/menus.h"
#include "client/frame/nav/views/view_registry.h"

#include <QWidget>

class QPushButton;
class QLabel;

namespace veltora::frame {

class ContentArea;

// The frames of the personal, accounting-firm and console areas: a side bar with the area's
// menu and the account at its foot, a header, and the view.
class SideMenuFrame : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { Personal, Cabinet, Console };

    SideMenuFrame(Kind kind, const ViewContext &context, QWidget *parent = nullptr);

    void showRoute(const ViewContext &context);
    ContentArea *content() const { return m_content; }
    Kind kind() const { return m_kind; }
    QStringList activeEntries() const;

signals:
    void navigate(const QString &path);
    void changePasswordRequested();

private:
    Kind m_kind;
    ViewContext m_context;
    QList<QPair<MenuEntry, QPushButton *>> m_entries;
    QLabel *m_email = nullptr;
    QLabel *m_headerEmail = nullptr;
    ContentArea *m_content = nullptr;
};

} // namespace veltora::frame
