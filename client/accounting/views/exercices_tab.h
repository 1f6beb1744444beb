#pragma once

#include <QJsonArray>
#include <QWidget>

class QComboBox;
class QLabel;
class QTableWidget;

namespace veltora::frame {
class FiscalYearContext;
}
namespace veltora::kit {
class InlineMessage;
class ModalDialog;
}

namespace veltora::accounting {

// "Exercices comptables" of the accounting settings: the company's years with their status,
// the active-year selector, creation, locking and closing.
class ExercicesTab : public QWidget
{
    Q_OBJECT
public:
    explicit ExercicesTab(QWidget *parent = nullptr);

    QTableWidget *table() const { return m_table; }
    QComboBox *selector() const { return m_selector; }
    kit::InlineMessage *message() const { return m_message; }
    QString zone() const { return m_zone; }

    // Opened from "+ Nouvel exercice" and "Clôturer"; returned for the tests.
    kit::ModalDialog *openCreation();
    kit::ModalDialog *openClosing(const QString &fiscalYearId);

    void reload();

private:
    void rebuild();
    frame::FiscalYearContext *years() const;

    QComboBox *m_selector;
    QTableWidget *m_table;
    QLabel *m_state;
    kit::InlineMessage *m_message;
    QJsonArray m_list;
    QString m_zone;
    bool m_failed = false;
};

} // namespace veltora::accounting
