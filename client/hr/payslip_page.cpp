/*
 * Builds the payslip page for one current staff member and one month. It computes the payslip from
 * the record's gross salary, an optional gross override and hand-added bonus or deduction lines,
 * and shows the result as a card with a contribution table and a summary. recompute() is the
 * single place that rebuilds the payslip and refreshes the widgets that depend on it, and input
 * changes call it. A change of employee or month first clears the adjustments through
 * resetAdjustments(). The payslip kept in m_payslip feeds printing, PDF export, the mail dialog
 * and the transfer, which posts the net amount to the payroll service against a treasury account
 * loaded at construction.
 */
#include "client/hr/payslip_page.h"

#include "client/core/api_client.h"
#include "client/frame/kit/labels.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/page_header.h"
#include "client/frame/kit/theme.h"
#include "client/frame/output/mail_document.h"
#include "client/frame/output/views/save_facility.h"
#include "client/hr/hr_store.h"
#include "client/hr/payslip_mail_dialog.h"
#include "domain/calendar/clock.h"
#include "domain/payroll/payroll_run.h"
#include "domain/payroll/payslip_pdf.h"
#include "domain/payroll/payslip_texts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTextDocument>
#include <QUuid>
#include <QVBoxLayout>

namespace veltora::hr {

namespace pr = domain::payroll;

namespace {
// Makes a table cell that is right-aligned by default for amounts; pass false for the label
// column. The table takes ownership of the item once it is set.
QTableWidgetItem *cellItem(const QString &text, bool right = true)
{
    auto *i = new QTableWidgetItem(text);
    if (right)
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}
} // namespace

PayslipPage::PayslipPage(HrStore *store, QWidget *parent, core::ApiClient *client, std::function<QString()> companyName)
    : QWidget(parent)
    , m_store(store)
    , m_client(client)
    , m_companyName(std::move(companyName))
{
    // Starts on the first day of the current month. Every path in this file normalizes to a first
    // day, and setMonth() callers must pass a first day too, since it compares whole dates.
    const QDate today = domain::Clock::today();
    m_month = QDate(today.year(), today.month(), 1);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(kit::space::xl, kit::space::xl, kit::space::xl, kit::space::xl);
    layout->setSpacing(kit::space::md);
    layout->addWidget(new kit::PageHeader(QStringLiteral("Bulletins de paie"), QStringLiteral("Calcul CNPS + IRPP 2026 — Cameroun"), content));

    auto *inputs = new QHBoxLayout;
    inputs->addWidget(kit::plainLabel(QStringLiteral("Employé"), content));
    m_employee = new QComboBox(content);
    m_employee->setMinimumWidth(340);
    m_employee->setAccessibleName(QStringLiteral("Employé"));
    inputs->addWidget(m_employee);
    inputs->addWidget(kit::plainLabel(QStringLiteral("Période"), content));
    // The edit shows only month and year, and its dateChanged handler below turns any picked day
    // into the first of its month.
    m_monthEdit = new QDateEdit(m_month, content);
    m_monthEdit->setDisplayFormat(QStringLiteral("MM/yyyy"));
    m_monthEdit->setAccessibleName(QStringLiteral("Période"));
    inputs->addWidget(m_monthEdit);
    inputs->addStretch(1);
    // The text is set by recompute() and shows whether edit mode is on.
    m_edit = kit::makeButton(QString(), kit::ButtonKind::Secondary, content);
    m_print = kit::makeButton(QStringLiteral("🖨️ Imprimer"), kit::ButtonKind::Secondary, content);
    m_pdf = kit::makeButton(QStringLiteral("📄 PDF"), kit::ButtonKind::Secondary, content);
    m_mail = kit::makeButton(QStringLiteral("✉️ Envoyer par mail"), kit::ButtonKind::Primary, content);
    // recompute() hides these four while no staff record is found for the selection.
    for (QPushButton *b : {m_edit, m_print, m_pdf, m_mail})
        inputs->addWidget(b);
    layout->addLayout(inputs);
    m_notice = new kit::TimedNotice(content);
    layout->addWidget(m_notice);
    m_empty = kit::plainLabel(QStringLiteral("Sélectionnez un employé pour générer le bulletin"), content);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(120);
    layout->addWidget(m_empty);

    // Holds the editor, the card and the transfer box; recompute() swaps it with m_empty depending
    // on whether an employee is found.
    m_body = new QWidget(content);
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);

    // The editor.
    m_editor = new QFrame(m_body);
    m_editor->setFrameShape(QFrame::StyledPanel);
    auto *ed = new QVBoxLayout(m_editor);
    auto *edHead = new QHBoxLayout;
    auto *edTitle = kit::plainLabel(QStringLiteral("Modifier le bulletin"), m_editor);
    edTitle->setStyleSheet(QStringLiteral("font-weight:600"));
    edHead->addWidget(edTitle);
    edHead->addStretch(1);
    auto *finish = kit::makeButton(QStringLiteral("✓ Terminer"), kit::ButtonKind::Ghost, m_editor);
    edHead->addWidget(finish);
    ed->addLayout(edHead);
    auto *grossRow = new QHBoxLayout;
    grossRow->addWidget(kit::plainLabel(QStringLiteral("Salaire brut de base pour ce mois"), m_editor));
    m_defaultGross = kit::plainLabel(QString(), m_editor);
    m_defaultGross->setStyleSheet(QStringLiteral("color:#64748b"));
    grossRow->addWidget(m_defaultGross);
    m_override = new QLineEdit(m_editor);
    m_override->setAccessibleName(QStringLiteral("Salaire brut de base pour ce mois"));
    grossRow->addWidget(m_override);
    m_resetOverride = kit::makeButton(QStringLiteral("Réinitialiser"), kit::ButtonKind::Ghost, m_editor);
    grossRow->addWidget(m_resetOverride);
    grossRow->addStretch(1);
    ed->addLayout(grossRow);
    ed->addWidget(kit::plainLabel(QStringLiteral("Éléments variables"), m_editor));
    // rebuildItems() fills this with one row per variable item.
    m_itemsLayout = new QVBoxLayout;
    ed->addLayout(m_itemsLayout);
    ed->addWidget(kit::plainLabel(QStringLiteral("Ajouter une ligne"), m_editor));
    auto *addRow = new QHBoxLayout;
    m_itemType = new QComboBox(m_editor);
    // The item type is stored as the combo's data, and resetItemLabels() and addItem() read it
    // back.
    m_itemType->addItem(QStringLiteral("Prime / Indemnité"), int(pr::ItemType::Prime));
    m_itemType->addItem(QStringLiteral("Retenue / Acompte"), int(pr::ItemType::Retenue));
    addRow->addWidget(m_itemType);
    m_itemLabel = new QComboBox(m_editor);
    addRow->addWidget(m_itemLabel);
    m_freeLabel = new QLineEdit(m_editor);
    m_freeLabel->setPlaceholderText(QStringLiteral("Libellé personnalisé"));
    addRow->addWidget(m_freeLabel);
    m_itemAmount = new QLineEdit(m_editor);
    m_itemAmount->setPlaceholderText(QStringLiteral("Montant FCFA"));
    addRow->addWidget(m_itemAmount);
    m_addItem = kit::makeButton(QStringLiteral("+ Ajouter"), kit::ButtonKind::Primary, m_editor);
    addRow->addWidget(m_addItem);
    ed->addLayout(addRow);
    body->addWidget(m_editor);

    // The card.
    auto *card = new QFrame(m_body);
    card->setFrameShape(QFrame::StyledPanel);
    auto *c = new QVBoxLayout(card);
    auto *cardHead = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *cardTitle = kit::plainLabel(QStringLiteral("Bulletin de paie"), card);
    cardTitle->setStyleSheet(QStringLiteral("font-size:16px;font-weight:600"));
    left->addWidget(cardTitle);
    m_cardPeriod = kit::plainLabel(QString(), card);
    left->addWidget(m_cardPeriod);
    cardHead->addLayout(left);
    cardHead->addStretch(1);
    auto *right = new QVBoxLayout;
    m_cardName = kit::plainLabel(QString(), card);
    m_cardName->setStyleSheet(QStringLiteral("font-weight:600"));
    m_cardEmail = kit::plainLabel(QString(), card);
    m_cardContract = kit::plainLabel(QString(), card);
    for (QLabel *l : {m_cardName, m_cardEmail, m_cardContract}) {
        l->setAlignment(Qt::AlignRight);
        right->addWidget(l);
    }
    cardHead->addLayout(right);
    c->addLayout(cardHead);
    auto *band = new QHBoxLayout;
    band->addWidget(kit::plainLabel(QStringLiteral("Salaire brut mensuel"), card));
    band->addStretch(1);
    m_cardGross = kit::plainLabel(QString(), card);
    m_cardGross->setStyleSheet(QStringLiteral("font-weight:600"));
    band->addWidget(m_cardGross);
    c->addLayout(band);
    // Six columns: label, base, employee rate and amount, employer rate and amount. recompute()
    // adds one footer row after the payslip lines.
    m_lines = new QTableWidget(0, 6, card);
    m_lines->setHorizontalHeaderLabels({QStringLiteral("Libellé"), QStringLiteral("Base"), QStringLiteral("Taux sal."),
                                        QStringLiteral("Montant sal."), QStringLiteral("Taux pat."), QStringLiteral("Montant pat.")});
    m_lines->verticalHeader()->hide();
    m_lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lines->setSelectionMode(QAbstractItemView::NoSelection);
    m_lines->setShowGrid(false);
    m_lines->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_lines->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_lines->setMinimumHeight(260);
    c->addWidget(m_lines);
    auto *summary = new QGridLayout;
    // These texts are both the row labels and the keys of m_summary, and recompute() looks them up
    // by the same strings. A change must be made in both places, or the lookup there yields a null
    // label.
    const QStringList keys{QStringLiteral("Brut — cotisations CNPS salariales"),
                           QStringLiteral("− Abattement forfaitaire frais professionnels (30%)"),
                           QStringLiteral("Base IRPP mensuelle"), QStringLiteral("Net à payer"),
                           QStringLiteral("Coût total employeur (brut + charges patronales)")};
    for (int i = 0; i < keys.size(); ++i) {
        auto *k = kit::plainLabel(keys[i], card);
        auto *v = kit::plainLabel(QString(), card);
        v->setAlignment(Qt::AlignRight);
        // Row 3 is the net pay, set in larger bold green type.
        if (i == 3) {
            k->setStyleSheet(QStringLiteral("font-size:15px;font-weight:700"));
            v->setStyleSheet(QStringLiteral("font-size:15px;font-weight:700;color:#15803d"));
        }
        summary->addWidget(k, i, 0);
        summary->addWidget(v, i, 1);
        m_summary.insert(keys[i], v);
    }
    c->addLayout(summary);
    body->addWidget(card);

    // The transfer.
    auto *transferBox = new QFrame(m_body);
    transferBox->setFrameShape(QFrame::StyledPanel);
    auto *t = new QVBoxLayout(transferBox);
    auto *tTitle = kit::plainLabel(QStringLiteral("Virement salaire"), transferBox);
    tTitle->setStyleSheet(QStringLiteral("font-weight:600"));
    t->addWidget(tTitle);
    t->addWidget(kit::plainLabel(QStringLiteral("Le paiement est enregistré en trésorerie sur le compte ci-dessous."), transferBox));
    auto *tRow = new QHBoxLayout;
    m_places = new QComboBox(transferBox);
    m_places->setAccessibleName(QStringLiteral("Compte de trésorerie"));
    m_places->setMinimumWidth(280);
    tRow->addWidget(m_places);
    // recompute() sets the text, which carries the net amount.
    m_transfer = kit::makeButton(QString(), kit::ButtonKind::Primary, transferBox);
    m_transfer->setMinimumWidth(240);
    tRow->addWidget(m_transfer);
    // Shown in place of the transfer button once a transfer is recorded.
    m_transferState = kit::plainLabel(QStringLiteral("✓ Enregistré en trésorerie"), transferBox);
    m_transferState->setStyleSheet(QStringLiteral("color:#15803d;font-weight:600"));
    tRow->addWidget(m_transferState);
    tRow->addStretch(1);
    t->addLayout(tRow);
    body->addWidget(transferBox);
    auto *foot = kit::plainLabel(QStringLiteral("Calcul basé sur les taux CNPS 2026 — Plafond mensuel 750 000 FCFA. IRPP barème progressif "
                                      "Cameroun avec abattement forfaitaire 30%. Ce bulletin est indicatif et ne remplace pas un "
                                      "logiciel de paie agréé."),
                       m_body);
    foot->setWordWrap(true);
    foot->setStyleSheet(QStringLiteral("color:#64748b;font-size:11px"));
    body->addWidget(foot);
    layout->addStretch(1);

    // Switching employee drops the previous one's override, items and transfer state.
    connect(m_employee, &QComboBox::currentIndexChanged, this, [this] {
        m_employeeId = m_employee->currentData().toString();
        resetAdjustments();
    });
    // Normalizes any picked day to the first of its month before setMonth() compares it with
    // m_month.
    connect(m_monthEdit, &QDateEdit::dateChanged, this, [this](QDate d) { setMonth(QDate(d.year(), d.month(), 1)); });
    connect(m_edit, &QPushButton::clicked, this, [this] {
        m_editing = !m_editing;
        recompute();
    });
    connect(finish, &QPushButton::clicked, this, [this] {
        m_editing = false;
        recompute();
    });
    // Each keystroke in the override recomputes, so the card follows the typed gross live.
    connect(m_override, &QLineEdit::textChanged, this, &PayslipPage::recompute);
    // Clearing emits textChanged, which recomputes with the record's own gross.
    connect(m_resetOverride, &QPushButton::clicked, m_override, &QLineEdit::clear);
    connect(m_itemType, &QComboBox::currentIndexChanged, this, &PayslipPage::resetItemLabels);
    // The free label field is shown only for the preset label that pr::kOtherLabel names.
    connect(m_itemLabel, &QComboBox::currentIndexChanged, this, [this] {
        m_freeLabel->setVisible(m_itemLabel->currentText() == QString::fromUtf8(pr::kOtherLabel));
    });
    // Adding is possible only while the amount text parses.
    connect(m_itemAmount, &QLineEdit::textChanged, this,
            [this] { m_addItem->setEnabled(pr::itemAmount(m_itemAmount->text()).has_value()); });
    connect(m_addItem, &QPushButton::clicked, this, &PayslipPage::addItem);
    // Printing does nothing until a payslip exists. A missing store record falls back to empty
    // names instead of stopping the print.
    connect(m_print, &QPushButton::clicked, this, [this] {
        if (!m_payslip)
            return;
        QPrinter printer;
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        QTextDocument doc;
        const Employee *e = m_store->employee(m_employeeId);
        doc.setHtml(pr::printHtml({m_companyName ? m_companyName() : QString(), e ? e->firstName : QString(),
                                   e ? e->lastName : QString(), e ? e->email : QString(), e ? e->employmentType : QString(),
                                   pr::periodInWords(m_month.year(), m_month.month())},
                                  *m_payslip));
        doc.print(&printer);
    });
    // Unlike printing, PDF export needs the store record, because it builds the file name from it.
    // Only a non-empty error from the save facility is reported.
    connect(m_pdf, &QPushButton::clicked, this, [this] {
        const Employee *e = m_store->employee(m_employeeId);
        if (!m_payslip || !e)
            return;
        const auto result = output::SaveFacility::save(
            this, pdfBytes(), QStringLiteral("bulletin-%1-%2-%3.pdf").arg(monthKey(), e->lastName, e->firstName));
        if (!result.error.isEmpty())
            m_notice->show(kit::MessageKind::Error, result.error, false);
    });
    // openMail() returns null, after any warning, when nothing can be sent. Otherwise the dialog
    // opens window-modally and deletes itself on close.
    connect(m_mail, &QPushButton::clicked, this, [this] {
        if (PayslipMailDialog *d = openMail())
            d->open();
    });
    connect(m_transfer, &QPushButton::clicked, this, &PayslipPage::transfer);
    // A store change rebuilds the employee list and keeps the current choice when it is still
    // listed.
    connect(m_store, &HrStore::changed, this, &PayslipPage::fillEmployees);

    // The company's own treasury places: the transfer goes to the one the user picks.
    core::ApiClient &api = m_client ? *m_client : *core::ApiClient::current();
    // The list is cleared even when the request fails, leaving no account, so recompute() then
    // disables the transfer and sets its tooltip. Each entry shows the treasury account and name
    // and keeps the id as data for transfer().
    api.get(QStringLiteral("/treasury/accounts"), this, [this](const core::ApiReply &reply) {
        m_places->clear();
        if (reply.ok)
            for (const QJsonValue &v : reply.data.toObject().value(QStringLiteral("items")).toArray()) {
                const QJsonObject p = v.toObject();
                m_places->addItem(QStringLiteral("%1 — %2").arg(p.value(QStringLiteral("accountTresorerie")).toString(),
                                                              p.value(QStringLiteral("name")).toString()),
                                  p.value(QStringLiteral("id")).toString());
            }
        recompute();
    });

    // Fills the label presets for the default item type before any item can be added.
    resetItemLabels();
    fillEmployees();
    // Triggers a load only when the store has none yet; its changed signal then refills the list.
    if (!m_store->hasLoaded())
        m_store->reload();
}

QString PayslipPage::monthKey() const
{
    // For a month of March this gives <year>-03, which is used in the PDF file name.
    return m_month.toString(QStringLiteral("yyyy-MM"));
}

QLabel *PayslipPage::summaryLabel(const QString &key) const
{
    // Returns nullptr for a key that is not among the summary labels.
    return m_summary.value(key);
}

void PayslipPage::fillEmployees()
{
    // The current choice is remembered by id, because clearing the combo drops it.
    const QString kept = m_employeeId;
    // Signals stay blocked so that refilling does not run the index handler. That handler would
    // otherwise reset the override, the items and the transfer state on every store change.
    const QSignalBlocker block(m_employee);
    m_employee->clear();
    m_employee->addItem(QStringLiteral("Sélectionner un employé…"), QString());
    const QDate today = domain::Clock::today();
    for (const Employee &e : m_store->employees()) {
        // Current staff: no end date, or one still to come.
        if (!e.endDate.isEmpty() && QDate::fromString(e.endDate, Qt::ISODate) <= today)
            continue;
        // Each entry shows the name and the gross salary; the id is the item data that findData()
        // and the index handler read.
        m_employee->addItem(QStringLiteral("%1 — %2 brut").arg(e.fullName(), pr::fcfa(e.grossSalaryCents)), e.id);
    }
    // A choice that is no longer listed, such as a record whose end date has passed, falls back to
    // the placeholder at index 0.
    const int at = m_employee->findData(kept);
    m_employee->setCurrentIndex(at < 0 ? 0 : at);
    // Set here directly because the blocked index handler did not run.
    m_employeeId = m_employee->currentData().toString();
    recompute();
}

void PayslipPage::selectEmployee(const QString &id)
{
    // An unknown id selects the placeholder. The index handler, and with it the reset of
    // adjustments, runs only if the index actually changes.
    const int at = m_employee->findData(id);
    m_employee->setCurrentIndex(at < 0 ? 0 : at);
}

void PayslipPage::setMonth(QDate firstDay)
{
    // For the same month there is nothing to reset, so the override and the items survive.
    if (firstDay == m_month)
        return;
    m_month = firstDay;
    {
        // Blocked so the edit's own dateChanged does not call back into this method.
        const QSignalBlocker block(m_monthEdit);
        m_monthEdit->setDate(firstDay);
    }
    resetAdjustments();
}

// Called on each change of employee or month, because the override, the variable items, the edit
// mode and the recorded transfer all belong to one employee and month.
void PayslipPage::resetAdjustments()
{
    m_items.clear();
    m_editing = false;
    m_transferred = false;
    {
        // Blocked so clearing does not recompute before the items are rebuilt; recompute() runs
        // once at the end.
        const QSignalBlocker block(m_override);
        m_override->clear();
    }
    rebuildItems();
    recompute();
}

void PayslipPage::resetItemLabels()
{
    // Reloads the presets for the chosen item type. The free label is cleared and hidden last,
    // after the label combo's own handler has run for the new first preset.
    const auto type = pr::ItemType(m_itemType->currentData().toInt());
    m_itemLabel->clear();
    m_itemLabel->addItems(pr::presetLabels(type));
    m_itemLabel->setCurrentIndex(0);
    m_freeLabel->clear();
    m_freeLabel->setVisible(false);
}

void PayslipPage::addItem()
{
    // The amount text must parse and pr::itemLabel must yield a non-empty label; otherwise nothing
    // is added.
    const auto amount = pr::itemAmount(m_itemAmount->text());
    const QString label = pr::itemLabel(m_itemLabel->currentText(), m_freeLabel->text());
    if (!amount || label.isEmpty())
        return;
    // Each item gets a fresh UUID so that its remove button can find it by id.
    m_items.append({QUuid::createUuid().toString(QUuid::WithoutBraces), label,
                    pr::ItemType(m_itemType->currentData().toInt()), *amount});
    // Clearing the amount disables the add button through its textChanged handler.
    m_itemAmount->clear();
    resetItemLabels();
    rebuildItems();
    recompute();
}

void PayslipPage::rebuildItems()
{
    // Rows go later: the click that removes an item comes from a button inside one.
    while (QLayoutItem *it = m_itemsLayout->takeAt(0)) {
        if (QWidget *w = it->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete it;
    }
    // The rows are parented to the editor but placed in m_itemsLayout, which the loop above
    // empties first.
    for (const pr::VariableItem &item : m_items) {
        auto *row = new QWidget(m_editor);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        const bool prime = item.type == pr::ItemType::Prime;
        auto *chip = kit::plainLabel(prime ? QStringLiteral("Prime") : QStringLiteral("Retenue"), row);
        chip->setStyleSheet(prime ? QStringLiteral("background:#dcfce7;color:#166534;padding:2px 8px;border-radius:8px")
                                  : QStringLiteral("background:#fee2e2;color:#991b1b;padding:2px 8px;border-radius:8px"));
        h->addWidget(chip);
        h->addWidget(kit::plainLabel(item.label, row), 1);
        // The sign follows the item type: + for a prime, − for a retenue.
        h->addWidget(kit::plainLabel((prime ? QStringLiteral("+") : QStringLiteral("−")) + pr::fcfa(item.montantCents), row));
        auto *remove = kit::makeButton(QStringLiteral("✕"), kit::ButtonKind::Ghost, row);
        remove->setAccessibleName(QStringLiteral("Retirer ") + item.label);
        // Captured by id, so the handler finds the item wherever it sits in m_items when clicked.
        const QString id = item.id;
        connect(remove, &QPushButton::clicked, this, [this, id] {
            m_items.removeIf([&](const pr::VariableItem &i) { return i.id == id; });
            rebuildItems();
            recompute();
        });
        h->addWidget(remove);
        m_itemsLayout->addWidget(row);
    }
}

void PayslipPage::recompute()
{
    // With no record for m_employeeId, the body and the action buttons are hidden and m_payslip is
    // reset. This makes print, PDF, mail and transfer return early.
    const Employee *e = m_store->employee(m_employeeId);
    m_empty->setVisible(!e);
    m_body->setVisible(e);
    for (QPushButton *b : {m_edit, m_print, m_pdf, m_mail})
        b->setVisible(e);
    if (!e) {
        m_payslip.reset();
        return;
    }
    // pr::grossInUse chooses between the record's gross and the override text. pr::applyItems then
    // adds the variable items to the computed payslip before it is stored.
    pr::Payslip p = pr::computePayslip(pr::grossInUse(e->grossSalaryCents, m_override->text()));
    pr::applyItems(p, m_items);
    m_payslip = p;

    m_edit->setText(m_editing ? QStringLiteral("✏️ Mode édition actif") : QStringLiteral("✏️ Modifier"));
    m_editor->setVisible(m_editing);
    m_defaultGross->setText(QStringLiteral("(par défaut : %1)").arg(pr::fcfa(e->grossSalaryCents)));
    m_resetOverride->setVisible(!m_override->text().isEmpty());
    m_addItem->setEnabled(pr::itemAmount(m_itemAmount->text()).has_value());
    m_freeLabel->setVisible(m_itemLabel->currentText() == QString::fromUtf8(pr::kOtherLabel));

    m_cardPeriod->setText(QStringLiteral("Période : ") + pr::periodInWords(m_month.year(), m_month.month()));
    m_cardName->setText(e->fullName());
    m_cardEmail->setText(e->email);
    m_cardContract->setText(pr::contractLabel(e->employmentType));
    m_cardGross->setText(pr::fcfa(p.grossCents));

    // One row per payslip line plus a footer. For example, 5 lines give 6 rows, with the footer at
    // row 5.
    m_lines->setRowCount(int(p.lines.size()) + 1);
    for (int r = 0; r < p.lines.size(); ++r) {
        const pr::PayslipLine &l = p.lines[r];
        m_lines->setItem(r, 0, cellItem(l.label, false));
        // A zero base shows a dash instead of an amount.
        m_lines->setItem(r, 1, cellItem(l.baseCents == 0 ? QStringLiteral("—") : pr::fcfa(l.baseCents)));
        m_lines->setItem(r, 2, cellItem(pr::rateText(l.salRate)));
        auto *sal = cellItem(pr::employeeAmount(l.salCents));
        // Positive employee amounts are coloured red and negative ones green; zero keeps the
        // default colour.
        if (l.salCents != 0)
            sal->setForeground(l.salCents > 0 ? QColor(0xb9, 0x1c, 0x1c) : QColor(0x15, 0x80, 0x3d));
        m_lines->setItem(r, 3, sal);
        m_lines->setItem(r, 4, cellItem(pr::rateText(l.empRate)));
        m_lines->setItem(r, 5, cellItem(pr::lineAmount(l.empCents)));
    }
    const int foot = int(p.lines.size());
    auto *footLabel = cellItem(QStringLiteral("Total cotisations"), false);
    QFont bold = footLabel->font();
    bold.setBold(true);
    footLabel->setFont(bold);
    m_lines->setItem(foot, 0, footLabel);
    // The footer cells are created empty first, so the two totals below can be set through item()
    // without a null item.
    for (int col = 1; col < 6; ++col)
        m_lines->setItem(foot, col, cellItem(QString()));
    m_lines->item(foot, 3)->setText(pr::employeeAmount(p.totalSalariale));
    m_lines->item(foot, 5)->setText(pr::fcfa(p.totalPatronale));
    m_lines->item(foot, 3)->setFont(bold);
    m_lines->item(foot, 5)->setFont(bold);

    // These keys must match the constructor's list exactly.
    m_summary[QStringLiteral("Brut — cotisations CNPS salariales")]->setText(pr::fcfa(p.netBeforeTax));
    m_summary[QStringLiteral("− Abattement forfaitaire frais professionnels (30%)")]->setText(pr::fcfa(p.csgDeductible));
    m_summary[QStringLiteral("Base IRPP mensuelle")]->setText(pr::fcfa(p.netImposable));
    m_summary[QStringLiteral("Net à payer")]->setText(pr::fcfa(p.netToPay));
    m_summary[QStringLiteral("Coût total employeur (brut + charges patronales)")]->setText(pr::fcfa(p.totalCost));

    m_transfer->setText(QStringLiteral("💸 Virer %1").arg(pr::fcfa(p.netToPay)));
    // A transfer is payable only with a positive net and at least one loaded account. The tooltip
    // names the first missing condition, checking the net first.
    const bool payable = p.netToPay > 0 && m_places->count() > 0;
    m_transfer->setVisible(!m_transferred);
    m_transfer->setEnabled(payable);
    m_transfer->setToolTip(p.netToPay <= 0 ? QStringLiteral("Net à payer nul ou négatif : aucun virement possible.")
                           : m_places->count() == 0 ? QStringLiteral("Aucun compte de trésorerie : créez-en un en Trésorerie.")
                                                    : QString());
    // After a recorded transfer, the account choice is frozen and the button is replaced by the
    // state label until the employee or month changes.
    m_places->setEnabled(!m_transferred);
    m_transferState->setVisible(m_transferred);
}

// Returns an empty array when no payslip or record exists. Otherwise it passes the company,
// employee, contract, period and current payslip to pr::payslipPdf.
QByteArray PayslipPage::pdfBytes() const
{
    const Employee *e = m_store->employee(m_employeeId);
    if (!m_payslip || !e)
        return {};
    pr::PayslipDocument doc;
    // The company name callback is optional; without it the name is empty.
    doc.companyName = m_companyName ? m_companyName() : QString();
    doc.employeeName = e->fullName();
    doc.email = e->email;
    doc.contractLabel = pr::contractLabel(e->employmentType);
    doc.period = pr::periodInWords(m_month.year(), m_month.month());
    doc.payslip = *m_payslip;
    return pr::payslipPdf(doc);
}

PayslipMailDialog *PayslipPage::openMail()
{
    const Employee *e = m_store->employee(m_employeeId);
    if (!m_payslip || !e)
        return nullptr;
    // A blank address stops here with a warning shown on the page.
    if (e->email.trimmed().isEmpty()) {
        m_notice->show(kit::MessageKind::Warning, QStringLiteral("Cet employé n'a pas d'adresse e-mail dans le registre."), false);
        return nullptr;
    }
    const pr::PayslipPeople people{m_companyName ? m_companyName() : QString(), e->firstName, e->lastName, e->email,
                                   e->employmentType, pr::periodInWords(m_month.year(), m_month.month())};
    // The people and the payslip are copied into the html callback, so the mailed body shows the
    // payslip as it was when the dialog opened, even if the page recomputes meanwhile.
    const pr::Payslip payslip = *m_payslip;
    PayslipMailDialog::Input input;
    // The address is trimmed, matching the blank check above.
    input.to = e->email.trimmed();
    input.subject = pr::mailSubject(people);
    input.message = pr::mailMessage(people);
    input.period = people.period;
    input.netText = pr::fcfa(payslip.netToPay);
    input.html = [people, payslip](const QString &message) { return pr::mailHtml(people, message, payslip); };
    // Parented to the page and deleted on close; the caller decides how to show it.
    auto *dialog = new PayslipMailDialog(input, this, m_client);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog;
}

void PayslipPage::transfer()
{
    const Employee *e = m_store->employee(m_employeeId);
    // A call after a recorded transfer does nothing.
    if (!m_payslip || !e || m_transferred)
        return;
    if (m_payslip->netToPay <= 0) {
        m_notice->show(kit::MessageKind::Error, QStringLiteral("Net à payer nul ou négatif : aucun virement possible."), false);
        return;
    }
    // The account combo's data is the account id, and an empty list gives an empty id.
    const QString placeId = m_places->currentData().toString();
    if (placeId.isEmpty()) {
        m_notice->show(kit::MessageKind::Error, QStringLiteral("Choisissez le compte de trésorerie à débiter."), false);
        return;
    }
    // The button stays disabled until the reply; every reply path calls recompute(), which
    // re-enables it when a transfer is still payable.
    m_transfer->setEnabled(false);
    // Employee and month are captured so that a reply arriving after the user switched can be
    // recognised.
    const QString employeeId = m_employeeId;
    const QDate month = m_month;
    core::ApiClient &api = m_client ? *m_client : *core::ApiClient::current();
    // The amount is the net divided by 100; for example, 15000000 becomes 150000.0.
    const QJsonObject body{{QStringLiteral("employeeId"), employeeId},
                           {QStringLiteral("year"), month.year()},
                           {QStringLiteral("month"), month.month()},
                           {QStringLiteral("amount"), double(m_payslip->netToPay) / 100.0},
                           {QStringLiteral("placeId"), placeId}};
    api.post(QStringLiteral("/payroll/transfers"), body, this, [this, employeeId, month](const core::ApiReply &reply) {
        // The selection changed while the request ran, so the reply is not applied to the new
        // selection and only the view is refreshed.
        if (employeeId != m_employeeId || month != m_month) {
            recompute();
            return;
        }
        if (!reply.ok) {
            m_notice->show(kit::MessageKind::Error, reply.error.displayText(QStringLiteral("Erreur")), false);
            recompute();
            return;
        }
        // Marks this employee and month as paid on the page; resetAdjustments() clears it again.
        m_transferred = true;
        m_notice->show(kit::MessageKind::Success, QStringLiteral("Virement enregistré en trésorerie."), false);
        recompute();
    });
}

} // namespace veltora::hr

#include "moc_payslip_page.cpp"
