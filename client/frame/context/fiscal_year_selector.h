#pragma once

#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class QStackedLayout;

namespace veltora::kit {
class StatusChip;
}

namespace veltora::frame {

class FiscalYearContext;

// The year selector at the right end of the accounting tab bar: a grey placeholder while the
// list loads, then "Exercice {year}" with its status; its list of years opens below it.
class FiscalYearSelector : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kSettingsLink = "/app/settings/comptabilite?tab=exercices";

    explicit FiscalYearSelector(FiscalYearContext *context, QWidget *parent = nullptr);

    QPushButton *button() const { return m_button; }
    QFrame *popup() const { return m_popup; }
    bool showsPlaceholder() const;
    QString buttonText() const;
    void openList();

signals:
    void navigate(const QString &path);

private:
    void refresh();
    void buildList();

    QPointer<FiscalYearContext> m_context;
    QStackedLayout *m_stack;
    QWidget *m_placeholder;
    QPushButton *m_button;
    QLabel *m_label;
    kit::StatusChip *m_badge;
    QFrame *m_popup;
};

} // namespace veltora::frame
