/*
 * Declares the staff register page, built on an HrStore pointer, which exposes its widgets through
 * accessors and lets the delete confirmation be replaced.
 */
#pragma once

#include <QWidget>
#include <functional>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace veltora::kit {
class InlineMessage;
class PageHeader;
class TimedNotice;
}

namespace veltora::hr {

class HrStore;
class EmployeeFormDialog;

// "Employés": the staff register, its search, status switch, form and deletion.
class EmployesPage : public QWidget
{
    Q_OBJECT
public:
    explicit EmployesPage(HrStore *store, QWidget *parent = nullptr);

    // Asks before deleting; tests answer in its place.
    using Confirm = std::function<bool(QWidget *parent, const QString &question)>;
    // The replacement decides every later deletion; returning false cancels it before any request
    // is sent.
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    QTableWidget *table() const { return m_table; }
    QLineEdit *searchField() const { return m_search; }
    kit::PageHeader *header() const { return m_header; }
    kit::TimedNotice *notice() const { return m_notice; }
    kit::InlineMessage *failure() const { return m_failure; }
    QPushButton *newButton() const { return m_new; }
    // Opens the employee form, in creation mode when id is empty, and returns the dialog, which
    // deletes itself when closed.
    EmployeeFormDialog *openForm(const QString &id);

private:
    void rebuild();
    void remove(const QString &id);
    void toggle(const QString &id);

    HrStore *m_store;
    kit::PageHeader *m_header;
    QPushButton *m_new;
    QLineEdit *m_search;
    QTableWidget *m_table;
    kit::TimedNotice *m_notice;
    kit::InlineMessage *m_failure;
    Confirm m_confirm;
};

} // namespace veltora::hr
