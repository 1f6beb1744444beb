/*
 * Declares the monthly payroll page. Callers drive it with setPeriod and reload, and read its
 * state through widget accessors plus shownRunId and shownStatus, both taken from the detail
 * currently shown. busy() reports whether any request is still in flight. The payment confirmation
 * runs through a replaceable Confirm callback.
 */
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>
#include <functional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace veltora::core {
class ApiClient;
}
namespace veltora::kit {
class PageHeader;
class StatCard;
class StatusChip;
class TimedNotice;
}

namespace veltora::hr {

// "Paie mensuelle": the month's run computed by the service and taken through its steps.
class PaiePage : public QWidget
{
    Q_OBJECT
public:
    // A null client makes the page use ApiClient::current().
    explicit PaiePage(QWidget *parent = nullptr, core::ApiClient *client = nullptr);

    // Asks before paying; tests answer in its place.
    using Confirm = std::function<bool(QWidget *parent, const QString &question)>;
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    void setPeriod(int year, int month);
    void reload();

    QPushButton *calculateButton() const { return m_calculate; }
    QPushButton *postButton() const { return m_post; }
    QPushButton *payButton() const { return m_pay; }
    QPushButton *sendButton() const { return m_send; }
    QComboBox *placeBox() const { return m_places; }
    QTableWidget *payslipTable() const { return m_payslips; }
    QTableWidget *historyTable() const { return m_history; }
    kit::TimedNotice *notice() const { return m_notice; }
    kit::StatCard *figure(int i) const { return m_figures.value(i); }
    // Empty when no run is shown for the selected period.
    QString shownRunId() const { return m_detail.value(QStringLiteral("id")).toString(); }
    QString shownStatus() const { return m_detail.value(QStringLiteral("status")).toString(); }
    bool busy() const { return m_busy > 0; }

private:
    core::ApiClient &client() const;
    QJsonObject runOfPeriod() const;
    void loadDetail();
    void rebuild();
    void fillHistory();
    void fillPayslips();
    void runStep(const QString &path, const QJsonObject &body, std::function<QString(const QJsonObject &)> success);
    void calculate();
    void pay();
    void fail(const QString &error);

    core::ApiClient *m_client;
    Confirm m_confirm;
    kit::PageHeader *m_header;
    QSpinBox *m_year;
    QButtonGroup *m_months;
    QPushButton *m_calculate;
    kit::TimedNotice *m_notice;
    QWidget *m_runPanel;
    kit::StatusChip *m_chip;
    QList<QLabel *> m_stepLabels;
    QPushButton *m_post;
    QComboBox *m_places;
    QPushButton *m_pay;
    QPushButton *m_send;
    QList<kit::StatCard *> m_figures;
    QTableWidget *m_payslips;
    QLabel *m_historyState;
    QTableWidget *m_history;

    int m_yearValue;
    int m_monthValue;
    // When non-empty, it selects the run by id instead of by year and month.
    QString m_pickedId;
    // The run list from the last accepted GET /payroll; history rows follow its order.
    QJsonArray m_runs;
    // Holds either an empty object, a run summary or the full run detail with payslips.
    QJsonObject m_detail;
    bool m_runsLoaded = false;
    bool m_calculating = false;
    // Counts requests in flight; step buttons stay disabled while it is non-zero.
    int m_busy = 0;
    // Incremented by each reload so that only the newest run-list reply is applied.
    int m_generation = 0;
};

} // namespace veltora::hr
