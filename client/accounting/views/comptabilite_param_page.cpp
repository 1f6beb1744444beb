// "Paramètres de comptabilité" (/app/settings/comptabilite): its five tabs by the address's `tab`.
#include "client/accounting/views/exercices_tab.h"
#include "client/accounting/views/register_views.h"
#include "client/frame/kit/page_header.h"
#include "client/frame/kit/theme.h"
#include "client/frame/nav/router.h"
#include "client/frame/nav/views/unbuilt_page.h"
#include "client/frame/nav/views/view_registry.h"

#include <QPointer>
#include <QTabBar>
#include <QVBoxLayout>

namespace veltora::accounting {

namespace {

// The list order is the tab order, and its first entry is what shows when the address has no `tab`
// or an unknown one; each key is stored as its tab's data.
const QList<std::pair<QString, QString>> &settingsTabs()
{
    static const QList<std::pair<QString, QString>> tabs = {
        {QStringLiteral("referentiel"), QStringLiteral("Référentiel comptable")},
        {QStringLiteral("exercices"), QStringLiteral("Exercices comptables")},
        {QStringLiteral("cloture"), QStringLiteral("Paramètres de clôture")},
        {QStringLiteral("journaux"), QStringLiteral("Journaux comptables")},
        {QStringLiteral("paie"), QStringLiteral("Écritures de paie")},
    };
    return tabs;
}

QWidget *makePage(const frame::ViewContext &context, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(kit::space::xl, kit::space::xl, kit::space::xl, kit::space::xl);
    layout->addWidget(new kit::PageHeader(QStringLiteral("Paramètres de comptabilité"),
                                          QStringLiteral("Configurez le référentiel comptable, les exercices, les règles de clôture et les journaux."),
                                          page));
    auto *tabs = new QTabBar(page);
    tabs->setExpanding(false);
    // For example "?tab=exercices" selects index 1, while a missing or unknown value leaves
    // current at 0, the "referentiel" tab.
    QString wanted = context.match.query.queryItemValue(QStringLiteral("tab"));
    int current = 0;
    for (const auto &[key, label] : settingsTabs()) {
        const int i = tabs->addTab(label);
        tabs->setTabData(i, key);
        if (key == wanted)
            current = i;
    }
    tabs->setCurrentIndex(current);
    layout->addWidget(tabs);
    const QString key = tabs->tabData(current).toString();
    // Only the "exercices" tab has a working body; every other tab gets the placeholder page
    // labelled with that tab's text.
    QWidget *body = key == u"exercices" ? static_cast<QWidget *>(new ExercicesTab(page))
                                        : new frame::UnbuiltPage(QStringLiteral("ComptabiliteParamPage"), tabs->tabText(current), page);
    layout->addWidget(body, 1);
    // Held as a QPointer so a tab change after the router is gone does nothing instead of using a
    // dangling pointer.
    QPointer<frame::Router> router = context.router;
    // A tab change only replaces the address with the new `tab` value; the body shown is chosen
    // once, when this page is built from the address.
    QObject::connect(tabs, &QTabBar::currentChanged, page, [router, tabs](int index) {
        if (router)
            router->replace(QStringLiteral("/app/settings/comptabilite?tab=") + tabs->tabData(index).toString());
    });
    return page;
}

} // namespace

void registerSettingsTab()
{
    // The name given here is the one the placeholder pages above also use.
    frame::ViewRegistry::instance().addView(QStringLiteral("ComptabiliteParamPage"), makePage);
}

} // namespace veltora::accounting
