/*
 * Declares the company area's frame widget. RouterView builds one when the company area or the
 * user changes and calls showRoute on it for each later route. It re-emits navigation requests
 * through navigate. The side bar, flyout, settings button, notifications panel and ContentArea are
 * reachable through accessors.
 */
#pragma once

#include "client/frame/nav/menus.h"
#include "client/frame/nav/views/view_registry.h"

#include <QPointer>
#include <QPushButton>
#include <QWidget>

class QFrame;
class QLabel;
class QTimer;
class QVBoxLayout;

namespace veltora::frame {

class ContentArea;

// The company work area: the module side bar with its flyout menus, the narrow-window layout,
// the company-view banner, the holders that live as long as the area, and the view.
class CompanyFrame : public QWidget
{
    Q_OBJECT
public:
    // Window width tied to the narrow layout that narrow() and setNarrow report.
    static constexpr int kNarrowWidth = 1024;
    static constexpr int kFlyoutCloseMs = 120;

    // Takes the context of the route it is first built for.
    CompanyFrame(const ViewContext &context, QWidget *parent = nullptr);

    // RouterView calls this on every route the frame shows, including the first.
    void showRoute(const ViewContext &context);
    ContentArea *content() const { return m_content; }
    QWidget *sideBar() const { return m_side; }
    QFrame *flyout() const { return m_flyout; }
    QPushButton *settingsButton() const { return m_settings; }
    QStringList moduleLabels() const;
    bool narrow() const { return m_narrow; }
    void openFlyout(const QString &moduleKey);
    void setFlyoutCloseDelay(int ms);
    void openNotifications(QWidget *anchor);
    QFrame *notificationsPanel() const { return m_notifications; }

signals:
    void navigate(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildSideBar();
    void refreshSideBar();
    void refreshBanner();
    void setNarrow(bool narrow);
    void scheduleFlyoutClose();

    ViewContext m_context;
    QWidget *m_side = nullptr;
    QVBoxLayout *m_modulesBox = nullptr;
    // Each module key is paired with its side-bar button, in insertion order.
    QList<QPair<QString, QPushButton *>> m_moduleButtons;
    QPushButton *m_home = nullptr;
    // Being a QPointer, this becomes null once the button is destroyed, so settingsButton() can
    // return null.
    QPointer<QPushButton> m_settings;
    QFrame *m_flyout = nullptr;
    QFrame *m_notifications = nullptr;
    // Key of the module whose flyout is open, as passed to openFlyout.
    QString m_flyoutKey;
    QTimer *m_flyoutTimer = nullptr;
    QWidget *m_topBar = nullptr;
    QWidget *m_veil = nullptr;
    QWidget *m_banner = nullptr;
    QLabel *m_bannerText = nullptr;
    ContentArea *m_content = nullptr;
    QWidget *m_foot = nullptr;
    bool m_narrow = false;
    bool m_sideOpen = false;
};

} // namespace veltora::frame
