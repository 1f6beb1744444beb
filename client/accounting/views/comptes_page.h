#pragma once

#include "client/accounting/rules/chart_rows.h"
#include "client/frame/kit/rules/record_table_model.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTabBar;

namespace veltora::commercial {
class CommercialStore;
}

namespace veltora::kit {
class DataTable;
class InlineMessage;
class PageHeader;
}

namespace veltora::accounting {

// "Comptes" (/app/accounting/comptes): the company's accounts beside the reference chart of its
// zone and the clients and suppliers whose account is not yet one of them, with creation,
// renaming and deletion through the service.
class ComptesPage : public QWidget
{
    Q_OBJECT
public:
    // `parties` gives the party rows; without it the page shows none.
    explicit ComptesPage(commercial::CommercialStore *parties = nullptr, QWidget *parent = nullptr);

    // Opens the creation dialog (centralising or not), pre-filled.
    void openCreation(bool centralizer, const QString &numero = {}, const QString &intitule = {});
    kit::DataTable *table() const { return m_table; }
    QLabel *footer() const { return m_footerFigures; }
    QLineEdit *titleEditor() const { return m_titleEditor.data(); }

private:
    void load();
    void rebuild();
    void refreshActions();
    void updateEmptyState();
    kit::Record recordOf(const ChartRow &row) const;
    kit::Record subRecordOf(const CompanyAccount &sub, const CompanyAccount &parent) const;
    void onClicked(const QModelIndex &index);
    void onAction(const QString &action, const kit::Record &record);
    void startEditing(const QString &id);
    void saveTitle(const QString &id, const QString &text);
    QString money(qint64 cents) const;

    QPointer<commercial::CommercialStore> m_parties;
    kit::PageHeader *m_header;
    QTabBar *m_tabs;
    QCheckBox *m_showPlan;
    kit::InlineMessage *m_message;
    kit::DataTable *m_table;
    QWidget *m_footer;
    QLabel *m_footerFigures;
    QPointer<QLineEdit> m_titleEditor;

    QList<CompanyAccount> m_accounts;
    QList<ReferenceLine> m_chart;
    QString m_flag;
    QString m_label;
    domain::AccountingZone m_zone = domain::AccountingZone::Ohada;
    QString m_confirming;     // id of the account whose deletion awaits confirmation
    QString m_deleting;       // id of the account whose deletion is on its way
    QString m_editing;        // id of the account whose title is being edited
    QSet<QString> m_expanded; // centralising accounts shown with their sub-accounts
    int m_pending = 0;
    bool m_failed = false;
};

} // namespace veltora::accounting
