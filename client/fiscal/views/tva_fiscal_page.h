/*
 * Declares the monthly VAT page widget. Its state is the period, the editable VatForm, the loaded
 * book figures and status, and flags for loading and declaring, plus one pointer per on-screen
 * cell and input. The public accessors expose the period, form, status and widgets. The
 * monthLoaded and declared signals report finished loads and successful filings, and setPeriod is
 * the public way to change month.
 */
#pragma once

#include "client/fiscal/form_frame/tax_identity.h"
#include "domain/tax/vat_return.h"

#include <QJsonObject>
#include <QWidget>
#include <array>
#include <optional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace veltora::kit {
class InlineMessage;
class StatusChip;
} // namespace veltora::kit

namespace veltora::fiscal {

class TaxAmountInput;
class TaxFormGrid;
class TaxFormHeaderWidget;
class TaxFormViewer;

// The monthly VAT return: the month's status and book figures from the service, every line
// computed here, saved as PDF and marked as declared.
class TvaFiscalPage : public QWidget
{
    Q_OBJECT

public:
    explicit TvaFiscalPage(QWidget *parent = nullptr);

    domain::tax::VatPeriod period() const { return m_period; }
    void setPeriod(domain::tax::VatPeriod period);
    const domain::tax::VatForm &form() const { return m_form; }
    QString status() const { return m_status; }
    bool isLoading() const { return m_loading; }
    bool isLocked() const;

    TaxFormViewer *viewer() const { return m_viewer; }
    TaxFormHeaderWidget *formHeader() const { return m_header; }
    kit::StatusChip *statusChip() const { return m_chip; }
    QPushButton *prefillButton() const { return m_prefill; }
    QPushButton *declareButton() const { return m_declare; }
    QList<QPushButton *> monthButtons() const { return m_monthButtons; }
    QPushButton *previousMonthButton() const { return m_prevMonth; }
    QPushButton *nextMonthButton() const { return m_nextMonth; }
    // i must lie within the form's lines, because std::array's operator[] does not check it; the
    // same applies to deductibleInput and lineVatText.
    TaxAmountInput *baseInput(int i) const { return m_bases[i]; }
    TaxAmountInput *deductibleInput(int i) const { return m_deductible[i]; }
    TaxAmountInput *penaltiesInput() const { return m_penalties; }
    kit::InlineMessage *message() const { return m_message; }
    QLabel *loadingLabel() const { return m_loadingLabel; }
    // The texts of the computed cells, for checks: line VATs, A, B, net, to pay, credit.
    QString lineVatText(int i) const;
    QString totalCollectedText() const;
    QString totalDeductibleText() const;
    QString netText() const;
    QString toPayText() const;
    QString creditText() const; // empty when the credit line is hidden
    QString identificationValue(int row) const;

    // The PDF of what the form shows.
    QByteArray renderPdf() const;
    QString pdfFileName() const;

signals:
    void monthLoaded();
    void declared();

private:
    QWidget *buildControls();
    void buildPage1();
    void buildPage2();
    void load();
    void loadIdentity();
    void applyMonth(const QJsonObject &month);
    void applyIdentity();
    void recompute();
    void prefill();
    void declare();
    void refreshControls();

    domain::tax::VatPeriod m_period;
    domain::tax::VatForm m_form;
    // Period for which prefill was last applied. It is empty until then and reset on each month
    // change, and it controls whether the prefill button is visible.
    std::optional<domain::tax::VatPeriod> m_prefilledFor;
    // Book figures from the last successful month reply, used as the input to prefill.
    domain::tax::VatMonthFigures m_figures;
    // True once a month reply has been applied for the current period; gates prefill.
    bool m_monthLoaded = false;
    bool m_loading = false;
    bool m_declaring = false;
    // Increasing counter of month requests; only the reply matching the latest number is applied.
    quint64 m_request = 0;
    // Month status from the service; empty while unknown or after a failed load.
    QString m_status;
    // Raw replies of the two identity reads, kept so either reply can rebuild m_identity from
    // both.
    QJsonObject m_config;
    QJsonObject m_companyInfo;
    TaxIdentity m_identity;

    TaxFormViewer *m_viewer = nullptr;
    TaxFormHeaderWidget *m_header = nullptr;
    kit::StatusChip *m_chip = nullptr;
    kit::InlineMessage *m_message = nullptr;
    QPushButton *m_prevMonth = nullptr;
    QPushButton *m_nextMonth = nullptr;
    QList<QPushButton *> m_monthButtons;
    QLabel *m_loadingLabel = nullptr;
    // Value cells of the identification grid, indexed as in applyIdentity().
    QList<QLabel *> m_identValues;
    std::array<TaxAmountInput *, domain::tax::kCollectedLines> m_bases{};
    std::array<QLabel *, domain::tax::kCollectedLines> m_lineVat{};
    std::array<TaxAmountInput *, domain::tax::kDeductibleLines> m_deductible{};
    QLabel *m_totalA = nullptr;
    QLabel *m_totalB = nullptr;
    QLabel *m_liqA = nullptr;
    QLabel *m_liqB = nullptr;
    QLabel *m_net = nullptr;
    TaxAmountInput *m_penalties = nullptr;
    QLabel *m_toPay = nullptr;
    // The grid holding the credit line, hidden when there is no credit.
    QWidget *m_creditRow = nullptr;
    QLabel *m_credit = nullptr;
    QPushButton *m_prefill = nullptr;
    QPushButton *m_declare = nullptr;
    QButtonGroup *m_payment = nullptr;
    QLineEdit *m_bank = nullptr;
    QLineEdit *m_treasuryAccount = nullptr;
};

} // namespace veltora::fiscal
