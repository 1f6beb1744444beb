#pragma once

#include "client/accounting/rules/chart_rows.h"

#include <QSet>
#include <QWidget>
#include <optional>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QTabBar;
class QTableWidget;

namespace veltora::kit {
class PageHeader;
}

namespace veltora::accounting {

// "Comptes" (/app/accounting/comptes): the company's accounts beside the reference chart of its
// zone, with creation, renaming and deletion through the service.
class ComptesPage : public QWidget
{
    Q_OBJECT
public:
    explicit ComptesPage(QWidget *parent = nullptr);

    // Opens the creation dialog (centralising or not), pre-filled.
    void openCreation(bool centralizer, const QString &numero = {}, const QString &intitule = {});
    QTableWidget *table() const { return m_table; }

private:
    void load();
    void rebuild();
    void fillRow(int row, const ChartRow &r);
    void fillSubRow(int row, const CompanyAccount &a);
    void startEditing(int row);
    void saveTitle(const QString &id, const QString &text);
    QString money(qint64 cents) const;

    kit::PageHeader *m_header;
    QTabBar *m_tabs;
    QLineEdit *m_search;
    QWidget *m_chips;
    QHBoxLayout *m_chipLayout;
    QCheckBox *m_showPlan;
    QLabel *m_state;
    QTableWidget *m_table;
    QLabel *m_footer;

    QList<CompanyAccount> m_accounts;
    QList<ReferenceLine> m_chart;
    QString m_flag;
    QString m_label;
    domain::AccountingZone m_zone = domain::AccountingZone::Ohada;
    std::optional<int> m_classe;
    QString m_confirming;   // id of the account whose deletion awaits confirmation
    QString m_editing;      // id of the account whose title is being edited
    QSet<QString> m_expanded; // centralising accounts shown with their sub-accounts
    QList<ChartRow> m_rows; // what each table row shows (sub-account rows carry no source row)
    int m_pending = 0;
    bool m_failed = false;
};

} // namespace veltora::accounting
