/*
 * Builds the employee create and edit form, keeps its payment blocks and submit button in step
 * with the input, and sends the values to the store. The constructor lays out the editors and,
 * when editing, fills them from EmployeeFormValues::fromEmployee; then it wires every editor to
 * one handler that calls refresh. values() is the only reader of the widgets, and refresh and
 * submit both judge its result through canSubmit, showsMobileMoney and showsBank. submit picks
 * update or create by whether an id was kept, and the dialog only accepts after the store reports
 * success.
 */
#include "client/hr/employee_form_dialog.h"

#include "client/frame/kit/date_field.h"
#include "client/frame/kit/form_field.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/theme.h"
#include "client/hr/hr_store.h"
#include "domain/hr/hr_labels.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltora::hr {

namespace {
// The object name is what field() looks up later, so it must match the name callers pass there.
QLineEdit *line(QWidget *parent, const char *name, const QString &placeholder = {})
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setPlaceholderText(placeholder);
    return e;
}
// Selects the entry whose item data equals value; an unknown value falls back to index 0. For the
// method and provider boxes that entry holds empty data, so the value reads back as empty; for the
// type box it is the first type in kEmploymentTypes.
void choose(QComboBox *box, const QString &value)
{
    const int i = box->findData(value);
    box->setCurrentIndex(i < 0 ? 0 : i);
}
} // namespace

// An empty m_id marks creation; submit uses it to choose between create and update.
EmployeeFormDialog::EmployeeFormDialog(HrStore *store, const Employee *existing, QWidget *parent)
    : kit::ModalDialog(existing ? QStringLiteral("Modifier %1 %2").arg(existing->firstName, existing->lastName)
                                : QStringLiteral("Nouvel employé"),
                       parent)
    , m_store(store)
    , m_id(existing ? existing->id : QString())
{
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(kit::space::md);
    m_first = line(this, "firstName");
    m_last = line(this, "lastName");
    m_email = line(this, "email");
    m_type = new QComboBox(this);
    // The visible text comes from contractLabel while the item data keeps the raw type code, which
    // values() and choose() read.
    for (const QString &t : kEmploymentTypes)
        m_type->addItem(contractLabel(t, LabelSet::Register), t);
    m_salary = line(this, "grossSalary", QStringLiteral("0"));
    m_start = new kit::DateField(this);
    m_start->setOptional(true);
    m_phone = line(this, "phone", QStringLiteral("237 6XX XXX XXX"));
    grid->addWidget(new kit::FormField(QStringLiteral("Prénom"), m_first, true, this), 0, 0);
    grid->addWidget(new kit::FormField(QStringLiteral("Nom"), m_last, true, this), 0, 1);
    grid->addWidget(new kit::FormField(QStringLiteral("Email"), m_email, false, this), 1, 0, 1, 2);
    grid->addWidget(new kit::FormField(QStringLiteral("Type de contrat"), m_type, true, this), 2, 0);
    grid->addWidget(new kit::FormField(QStringLiteral("Salaire brut (FCFA)"), m_salary, true, this), 2, 1);
    grid->addWidget(new kit::FormField(QStringLiteral("Date d'entrée"), m_start, true, this), 3, 0);
    grid->addWidget(new kit::FormField(QStringLiteral("Téléphone"), m_phone, false, this), 3, 1);
    bodyLayout()->addLayout(grid);

    auto *section = new QLabel(QStringLiteral("💰 Moyens de paiement du salaire"), this);
    kit::setTextRole(section, "section");
    bodyLayout()->addWidget(section);
    m_method = new QComboBox(this);
    // The empty data of this first entry means no preferred method; values() then reports an empty
    // paymentMethod.
    m_method->addItem(QStringLiteral("— Aucun choisi —"), QString());
    m_method->addItem(QStringLiteral("📱 Mobile Money"), QStringLiteral("MOBILE_MONEY"));
    m_method->addItem(QStringLiteral("🏦 Virement bancaire"), QStringLiteral("BANK_TRANSFER"));
    m_method->addItem(QStringLiteral("💵 Espèces"), QStringLiteral("CASH"));
    m_method->addItem(QStringLiteral("📄 Chèque"), QStringLiteral("CHECK"));
    bodyLayout()->addWidget(new kit::FormField(QStringLiteral("Mode de paiement préféré"), m_method, false, this));

    // This block and the bank block sit under the method box; refresh shows or hides each one from
    // the current values.
    m_mobileBlock = new QWidget(this);
    auto *mobile = new QGridLayout(m_mobileBlock);
    mobile->setContentsMargins(0, 0, 0, 0);
    m_provider = new QComboBox(m_mobileBlock);
    m_provider->addItem(QStringLiteral("—"), QString());
    m_provider->addItem(QStringLiteral("Orange Money"), QStringLiteral("ORANGE"));
    m_provider->addItem(QStringLiteral("MTN MoMo"), QStringLiteral("MTN"));
    m_provider->addItem(QStringLiteral("Express Union"), QStringLiteral("EU"));
    m_provider->addItem(QStringLiteral("YUP"), QStringLiteral("YUP"));
    m_provider->addItem(QStringLiteral("Autre"), QStringLiteral("OTHER"));
    m_mmNumber = line(m_mobileBlock, "mobileMoneyNumber");
    mobile->addWidget(new kit::FormField(QStringLiteral("Opérateur Mobile Money"), m_provider, false, m_mobileBlock), 0, 0);
    mobile->addWidget(new kit::FormField(QStringLiteral("Numéro Mobile Money"), m_mmNumber, false, m_mobileBlock), 0, 1);
    bodyLayout()->addWidget(m_mobileBlock);

    m_bankBlock = new QWidget(this);
    auto *bank = new QGridLayout(m_bankBlock);
    bank->setContentsMargins(0, 0, 0, 0);
    m_bankName = line(m_bankBlock, "bankName");
    m_bankHolder = line(m_bankBlock, "bankAccountHolder");
    m_bankNumber = line(m_bankBlock, "bankAccountNumber");
    m_swift = line(m_bankBlock, "bankSwiftCode");
    bank->addWidget(new kit::FormField(QStringLiteral("Banque"), m_bankName, false, m_bankBlock), 0, 0);
    bank->addWidget(new kit::FormField(QStringLiteral("Titulaire du compte"), m_bankHolder, false, m_bankBlock), 0, 1);
    bank->addWidget(new kit::FormField(QStringLiteral("N° de compte / RIB"), m_bankNumber, false, m_bankBlock), 1, 0);
    bank->addWidget(new kit::FormField(QStringLiteral("Code SWIFT / BIC (optionnel)"), m_swift, false, m_bankBlock), 1, 1);
    bodyLayout()->addWidget(m_bankBlock);

    addCancelButton();
    // addPrimaryButton makes this the primaryButton() that refresh enables or disables.
    QPushButton *submitButton = addPrimaryButton(existing ? QStringLiteral("Mettre à jour") : QStringLiteral("+ Créer l'employé"));
    connect(submitButton, &QPushButton::clicked, this, &EmployeeFormDialog::submit);

    // The fields are filled before the change handlers are connected, so filling triggers no
    // handler; the single refresh at the end judges the filled form.
    if (existing) {
        const EmployeeFormValues v = EmployeeFormValues::fromEmployee(*existing);
        m_first->setText(v.firstName);
        m_last->setText(v.lastName);
        m_email->setText(v.email);
        choose(m_type, v.employmentType);
        m_salary->setText(v.grossSalary);
        m_start->setIsoValue(v.startDate);
        m_phone->setText(v.phone);
        choose(m_method, v.paymentMethod);
        choose(m_provider, v.mobileMoneyProvider);
        m_mmNumber->setText(v.mobileMoneyNumber);
        m_bankName->setText(v.bankName);
        m_bankHolder->setText(v.bankAccountHolder);
        m_bankNumber->setText(v.bankAccountNumber);
        m_swift->setText(v.bankSwiftCode);
    }
    // Any change clears the last failure and re-judges the submit button.
    const auto changed = [this] {
        clearMessage();
        refresh();
    };
    for (QLineEdit *e : {m_first, m_last, m_email, m_salary, m_phone, m_mmNumber, m_bankName, m_bankHolder, m_bankNumber, m_swift})
        connect(e, &QLineEdit::textChanged, this, changed);
    for (QComboBox *b : {m_type, m_method, m_provider})
        connect(b, &QComboBox::currentIndexChanged, this, changed);
    connect(m_start, &kit::DateField::valueChanged, this, changed);
    // Needed because no handler fired during setup; it sets the first block visibility and button
    // state.
    refresh();
}

// Searches the children by object name, so only line edits named through line() are found; an
// unknown name returns null.
QLineEdit *EmployeeFormDialog::field(const char *name) const
{
    return findChild<QLineEdit *>(QLatin1String(name));
}

EmployeeFormValues EmployeeFormDialog::values() const
{
    EmployeeFormValues v;
    v.firstName = m_first->text();
    v.lastName = m_last->text();
    v.email = m_email->text();
    v.employmentType = m_type->currentData().toString();
    v.grossSalary = m_salary->text();
    v.startDate = m_start->isoValue();
    v.phone = m_phone->text();
    v.paymentMethod = m_method->currentData().toString();
    v.mobileMoneyProvider = m_provider->currentData().toString();
    v.mobileMoneyNumber = m_mmNumber->text();
    v.bankName = m_bankName->text();
    v.bankAccountHolder = m_bankHolder->text();
    v.bankAccountNumber = m_bankNumber->text();
    v.bankSwiftCode = m_swift->text();
    return v;
}

void EmployeeFormDialog::refresh()
{
    const EmployeeFormValues v = values();
    // Hidden blocks keep their values.
    m_mobileBlock->setVisible(showsMobileMoney(v));
    m_bankBlock->setVisible(showsBank(v));
    // While a request is pending the button stays as setBusy left it; the reply callback calls
    // refresh again after setBusy(false), which re-enables it from canSubmit.
    if (!isBusy())
        primaryButton()->setEnabled(canSubmit(v));
}

void EmployeeFormDialog::submit()
{
    const EmployeeFormValues v = values();
    // Stops a second click while a request is pending, and any call made while the form does not
    // pass canSubmit.
    if (!canSubmit(v) || isBusy())
        return;
    setBusy(true, QStringLiteral("Enregistrement…"));
    // Captured by value so the reply callback picks the right notice.
    const bool editing = !m_id.isEmpty();
    // On failure the dialog stays open with the error shown, so the user can correct and send
    // again; on success saved is emitted before accept, so the page shows the notice before the
    // dialog closes.
    const auto done = [this, editing](const core::ApiReply &r) {
        setBusy(false);
        refresh();
        if (!r.ok) {
            message()->setMessage(kit::MessageKind::Error, QStringLiteral("⚠️ ") + r.error.displayText(QStringLiteral("Erreur lors de l'enregistrement")), false);
            return;
        }
        emit saved(editing ? QStringLiteral("✓ Employé mis à jour") : QStringLiteral("✓ Employé créé"));
        accept();
    };
    if (editing)
        m_store->updateEmployee(m_id, employeeBody(v, true), done);
    else
        m_store->createEmployee(employeeBody(v, false), done);
}

} // namespace veltora::hr

#include "moc_employee_form_dialog.cpp"
