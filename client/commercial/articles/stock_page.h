/*
 * Declares the stock screen and its dialog for recording a manual stock movement. StockPage holds
 * four stat cards, search and filter controls, a count label and two tables, levels and movements,
 * plus a tab bar and a stacked widget. openMovement returns a MovementDialog, and both classes
 * take the store, the user's agency and an agency list in their constructors. The dialog reports
 * through its saved signal with a text, and both classes expose their child widgets through const
 * accessors.
 */
#pragma once

#include "client/commercial/articles/article_rules.h"
#include "client/frame/kit/modal_dialog.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStackedWidget;
class QTabBar;

namespace veltora::kit {
class DataTable;
class FormField;
class InlineMessage;
class StatCard;
class TimedNotice;
}
namespace veltora::frame {
class PeriodFilter;
}

namespace veltora::commercial {

class CommercialStore;

// "Nouveau mouvement de stock": a manual entry, exit or adjustment recorded by the service,
// which moves the article's stock in the same write.
class MovementDialog : public kit::ModalDialog
{
    Q_OBJECT
public:
    // The store pointer is kept in m_store, but the agency arguments are not kept in fields of the
    // dialog.
    MovementDialog(CommercialStore *store, const QString &userAgency, const QStringList &agencies, QWidget *parent = nullptr);

    QComboBox *articleBox() const { return m_article; }
    QComboBox *typeBox() const { return m_type; }
    QSpinBox *quantity() const { return m_quantity; }
    kit::FormField *quantityField() const { return m_quantityField; }
    QLineEdit *reference() const { return m_reference; }
    QComboBox *agencyBox() const { return m_agency; }
    QLineEdit *notes() const { return m_notes; }

signals:
    // Carries only a text, not the recorded movement.
    void saved(const QString &text);

private:
    void submit();

    CommercialStore *m_store;
    QComboBox *m_article;
    QComboBox *m_type;
    QSpinBox *m_quantity;
    kit::FormField *m_quantityField;
    QLineEdit *m_reference;
    QComboBox *m_agency;
    QLineEdit *m_notes;
};

// The stock view: figures, the levels of the stocked articles and the list of movements, and
// the manual movement dialog.
class StockPage : public QWidget
{
    Q_OBJECT
public:
    // Keeps the user's agency and the agency list in m_userAgency and m_agencies, the same
    // arguments a MovementDialog constructor takes.
    StockPage(CommercialStore *store, const QString &userAgency, const QStringList &agencies, QWidget *parent = nullptr);

    MovementDialog *openMovement();

    QTabBar *tabs() const { return m_tabs; }
    QLineEdit *searchBox() const { return m_search; }
    QComboBox *categoryBox() const { return m_category; }
    QComboBox *statusBox() const { return m_status; }
    QComboBox *typeBox() const { return m_type; }
    frame::PeriodFilter *periodFilter() const { return m_period; }
    QLabel *countLabel() const { return m_count; }
    kit::DataTable *levels() const { return m_levels; }
    kit::DataTable *movements() const { return m_movements; }
    kit::StatCard *stockableCard() const { return m_stockables; }
    kit::StatCard *ruptureCard() const { return m_ruptures; }
    kit::StatCard *valueCard() const { return m_value; }
    kit::StatCard *monthCard() const { return m_month; }
    // A plain QWidget pointer, so callers see only the widget interface of the add control.
    QWidget *addButton() const { return m_add; }

private:
    void rebuild();
    // The index comes from the tab bar; m_stack holds the two tables it chooses between.
    void switchTab(int index);

    CommercialStore *m_store;
    QString m_userAgency;
    QStringList m_agencies;
    kit::TimedNotice *m_notice;
    kit::InlineMessage *m_failure;
    kit::StatCard *m_stockables;
    kit::StatCard *m_ruptures;
    kit::StatCard *m_value;
    kit::StatCard *m_month;
    QTabBar *m_tabs;
    QLineEdit *m_search;
    QComboBox *m_category;
    QComboBox *m_status;
    QComboBox *m_type;
    frame::PeriodFilter *m_period;
    QLabel *m_count;
    QStackedWidget *m_stack;
    kit::DataTable *m_levels;
    kit::DataTable *m_movements;
    QWidget *m_add;
};

} // namespace veltora::commercial
