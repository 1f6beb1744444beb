#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace veltora::frame {

class FiscalYearContext;

// Above the accounting views while the selected year is closed or locked: says so, and offers
// to switch to the open year.
class ReadOnlyBanner : public QWidget
{
    Q_OBJECT
public:
    explicit ReadOnlyBanner(FiscalYearContext *context, QWidget *parent = nullptr);

    QString text() const;
    QPushButton *switchButton() const { return m_switch; }

private:
    void refresh();

    QPointer<FiscalYearContext> m_context;
    QLabel *m_text;
    QPushButton *m_switch;
    int m_target = 0;
};

} // namespace veltora::frame
