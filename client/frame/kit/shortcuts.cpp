/*
 * Installs the platform's standard Find, Print, New and Refresh key sequences on a view, each
 * calling its own hook.
 */
#include "client/frame/kit/shortcuts.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace veltora::kit {

namespace {
void add(QWidget *page, const QKeySequence &keys, const std::function<void()> &hook, const char *name)
{
    if (!hook)
        return;
    auto *shortcut = new QShortcut(keys, page);
    shortcut->setObjectName(QString::fromLatin1(name));
    // The key fires only while focus is inside the page. The page is the connection's context, so
    // the hook is disconnected when the page is destroyed.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, page, hook);
}
} // namespace

void installShortcuts(QWidget *page, const StandardShortcuts &hooks)
{
    add(page, QKeySequence::Find, hooks.find, "shortcutFind");
    add(page, QKeySequence::Print, hooks.print, "shortcutPrint");
    add(page, QKeySequence::New, hooks.create, "shortcutNew");
    add(page, QKeySequence::Refresh, hooks.refresh, "shortcutRefresh");
}

} // namespace veltora::kit
