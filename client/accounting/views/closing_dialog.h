#pragma once

#include "client/frame/kit/modal_dialog.h"
#include "domain/calendar/fiscal_year.h"

class QLabel;

namespace veltora::accounting {

// "Clôturer l'exercice {year}" from the financial statements: loads the year's balance, says how
// many accounts will be carried and whether the balance is even, then closes through the service.
class ClosingDialog : public kit::ModalDialog
{
    Q_OBJECT
public:
    ClosingDialog(const domain::FiscalYear &year, QWidget *parent = nullptr);

    QLabel *summary() const { return m_summary; }

signals:
    void closed();

private:
    void loadBalance();
    void send();

    domain::FiscalYear m_year;
    QLabel *m_summary;
    QLabel *m_check;
    QLabel *m_note;
    bool m_balanced = false;
    bool m_done = false;
};

} // namespace veltora::accounting
