/*
 * Builds the modal that closes one fiscal year. On construction it reads the year's account
 * balance, reports how many balance-sheet accounts will be carried forward and whether the balance
 * is even, and enables the danger button only when it is. Clicking sends the close request; on
 * success the dialog switches to a finished state, asks the other accounting views to refresh,
 * shows the generated count and relabels the button "Fermer". m_balanced and m_done are the state
 * that loadBalance, the button and send share, and the balance read must succeed before a close
 * can be sent.
 */
#include "client/accounting/views/closing_dialog.h"

#include "client/accounting/rules/statement_rules.h"
#include "client/accounting/views/statements_api.h"
#include "client/frame/context/context_api.h"
#include "client/frame/kit/message_box.h"
#include "domain/calendar/french_date.h"

#include <QJsonObject>
#include <QLabel>
#include <QPushButton>

namespace veltora::accounting {

ClosingDialog::ClosingDialog(const domain::FiscalYear &year, QWidget *parent)
    : kit::ModalDialog(QStringLiteral("Clôturer l'exercice %1").arg(year.year), parent)
    , m_year(year)
{
    // The dialog is destroyed when it closes, so whoever opens it does not delete it.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(620);
    auto *warning = new QLabel(QStringLiteral("Cette opération est irréversible. L'exercice passera en statut « Clôturé »."), this);
    warning->setWordWrap(true);
    addBodyWidget(warning);
    m_summary = new QLabel(QStringLiteral("Chargement de la balance…"), this);
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    addBodyWidget(m_summary);
    m_check = new QLabel(this);
    m_check->setTextFormat(Qt::PlainText);
    addBodyWidget(m_check);
    // The note names the following year, since the carry-forward entries go into that year's AN
    // journal.
    m_note = new QLabel(QStringLiteral("📋 À la clôture, le système génèrera automatiquement les écritures d'à-nouveaux dans le journal AN "
                                       "de l'exercice %1 — classes 1–5 + résultat net (compte de bénéfice ou de perte selon son signe) "
                                       "conformément au SYSCOHADA/PCG.")
                            .arg(year.year + 1),
                        this);
    m_note->setWordWrap(true);
    addBodyWidget(m_note);
    addCancelButton();
    QPushButton *go = addPrimaryButton(QStringLiteral("Clôturer l'exercice %1").arg(year.year), kit::ButtonKind::Danger);
    // Stays disabled until loadBalance finds an even balance; a failed read or an uneven balance
    // leaves it disabled for good.
    go->setEnabled(false);
    connect(go, &QPushButton::clicked, this, &ClosingDialog::send);
    loadBalance();
}

void ClosingDialog::loadBalance()
{
    kYearAccounts.read(yearArgs(m_year.id), this, [this](const core::ApiReply &r) {
        // On failure only the summary changes and m_balanced stays false, so send keeps refusing.
        if (!r.ok) {
            m_summary->setText(r.error.displayText(QStringLiteral("Impossible de charger la balance.")));
            return;
        }
        const statements::BalanceRows balance = statements::balanceRowsFromAccounts(r.data);
        m_balanced = balance.balanced;
        m_summary->setText(QStringLiteral("Balance au %1 :\n%2 compte(s) de bilan à reporter (classes 1–5 avec solde non nul)")
                               .arg(domain::frenchDate(QStringView(m_year.endDate)))
                               .arg(statements::accountsToCarry(balance.rows)));
        m_check->setText(m_balanced ? QStringLiteral("✓ Balance équilibrée — prêt pour la clôture")
                                    : QStringLiteral("⚠ Balance déséquilibrée — résoudre avant de clôturer"));
        // Only here is the button enabled: an even balance of a year gives a live "Clôturer"
        // button, an uneven one keeps it greyed.
        primaryButton()->setEnabled(m_balanced);
    });
}

void ClosingDialog::send()
{
    // After a successful close the same button reads "Fermer" and is still connected here, so its
    // second click just accepts the dialog.
    if (m_done) {
        accept();
        return;
    }
    // Refuses a click before an even balance is known and a repeated click while the request is
    // running.
    if (!m_balanced || isBusy())
        return;
    setBusy(true, QStringLiteral("Clôture en cours…"));
    clearMessage();
    core::CallArgs args;
    args.path.insert(QStringLiteral("id"), m_year.id);
    frame::api::kCloseFiscalYear.send(args, this, [this](const core::ApiReply &r) {
        // Busy is cleared before branching so both the error and the success path leave the dialog
        // usable.
        setBusy(false);
        if (!r.ok) {
            showMessage(kit::MessageKind::Error, r.error.displayText(QStringLiteral("Erreur lors de la clôture")));
            return;
        }
        m_done = true;
        frame::api::refreshAccountingViews();
        // A reply without "generated" gives 0, which is what closingSuccessText then receives.
        const int generated = r.data.toObject().value(QStringLiteral("generated")).toInt();
        setTitle(QStringLiteral("Exercice %1 clôturé").arg(m_year.year));
        m_summary->setText(statements::closingSuccessText(generated, m_year.year));
        m_check->hide();
        m_note->hide();
        primaryButton()->setText(QStringLiteral("Fermer"));
        // Emitted only after a successful close; the dialog stays open until the user presses
        // "Fermer".
        emit closed();
    });
}

} // namespace veltora::accounting

#include "moc_closing_dialog.cpp"
