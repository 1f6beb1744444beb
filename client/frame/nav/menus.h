#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace veltora::frame {

struct MenuEntry
{
    QString label;
    QString path;
    QString icon;
    bool exact = false;
};

struct Module
{
    QString key;
    QString label;
    QString icon;
    QString root;
    QString menuTitle;
    QList<MenuEntry> entries;
};

struct Tab
{
    QString label;
    QString target;
    bool exact = false;
};

struct TabBar
{
    QString prefix;
    QList<Tab> tabs;
};

namespace menus {

// The six modules of the company area in their fixed order.
const QList<Module> &modules();
// The modules the user holds, in the fixed order.
QList<Module> visibleModules(const QStringList &userModules);
std::optional<Module> moduleByKey(const QString &key);

// Contextual tabs: the longest prefix equal to the path or followed in it by '/'.
std::optional<TabBar> tabBarFor(const QString &path);
const QList<TabBar> &tabBars();
const QList<Tab> &settingsTabs();

const QList<MenuEntry> &personalMenu();
const QList<MenuEntry> &cabinetMenu();
const QList<MenuEntry> &consoleMenu();

// The French label under which the menus, tabs and settings tabs show a path (the closest
// entry above it when the path itself is not listed); empty when no menu names it.
QString labelFor(const QString &path);

// An exact item is active only on its own path; the others on their path and below it.
bool isActive(const QString &itemPath, bool exact, const QString &currentPath);
// Modules are active while the path starts with their root.
bool moduleActive(const Module &module, const QString &currentPath);

} // namespace menus

// Permissions computed from the session user's claims.
struct Permissions
{
    QStringList modules;
    QString role;
    QString accountType;
    QString companyId;
    QString cabinetId;
    bool loggedIn = false;

    bool canAccessModule(const QString &key) const { return modules.contains(key); }
    bool hasRole(const QStringList &roles) const { return loggedIn && roles.contains(role); }
    bool isPersonal() const { return accountType == QLatin1String("PERSONAL"); }
    bool isCompany() const { return accountType == QLatin1String("COMPANY"); }
    bool isCabinet() const { return accountType == QLatin1String("CABINET"); }
    QStringList visibleModules() const;
};

} // namespace veltora::frame
