#pragma once

#include <QJsonObject>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QTabBar;
class QVBoxLayout;

namespace veltora::frame {
class FiscalYearContext;
}
namespace veltora::kit {
class PageHeader;
}

namespace veltora::accounting {

// "États financiers" (/app/accounting/etats-financiers): the statements of the selected fiscal
// year in its zone's presentation, with N-1, variations, checks, notes, the interim statement
// and the closing of the year.
class EtatsFinanciersPage : public QWidget
{
    Q_OBJECT
public:
    explicit EtatsFinanciersPage(QWidget *parent = nullptr);

    QTabBar *tabs() const { return m_tabs; }
    QString currentTab() const { return m_tab; }
    QWidget *content() const { return m_content; }
    QPushButton *closeButton() const { return m_close; }
    const QJsonObject &reply() const { return m_reply; }

    void showTab(const QString &key);
    // Opens on this tab (or the zone's counterpart) instead of the remembered one.
    void preferTab(const QString &key) { m_tab = key; }
    // Where "Ouvrir le journal" leads (the router's push).
    void setNavigator(std::function<void(const QString &)> go) { m_navigate = std::move(go); }
    void reload();

private:
    void showState(const QString &title, const QString &text, bool journalLink = false);
    void rebuildTabs();
    void fillContent();
    QString money(double units) const;

    QWidget *tablesTab();
    QWidget *notesTab();
    QWidget *situationTab();
    QWidget *allocationTab();
    QWidget *textTab();
    QWidget *ifrsNotesTab();

    frame::FiscalYearContext *years() const;

    kit::PageHeader *m_header;
    QPushButton *m_close;
    QTabBar *m_tabs;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout;
    QJsonObject m_reply;
    QString m_zone;
    QString m_tab;
    QWidget *m_badge = nullptr;
    int m_loadSerial = 0;
    std::function<void(const QString &)> m_navigate;
};

} // namespace veltora::accounting
