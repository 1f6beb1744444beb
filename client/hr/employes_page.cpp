/*
 * Shows the staff register as a table, rebuilt from the store on every search edit, store change
 * or loading change. rebuild is the only place rows are made: it filters the store's employees by
 * the search text and gives each row cell widgets whose buttons call openForm, toggle or remove
 * with that row's id. Those actions go to the store with reply callbacks that put failures in the
 * inline message and successes in the timed notice, while the table itself refreshes when the
 * store emits changed.
 */
#include "client/hr/employes_page.h"

#include "domain/calendar/clock.h"
#include "domain/calendar/french_date.h"
#include "client/frame/kit/confirm_dialog.h"
#include "client/frame/kit/labels.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/page_header.h"
#include "client/frame/kit/theme.h"
#include "client/hr/employee_form_dialog.h"
#include "client/hr/hr_store.h"
#include "domain/hr/hr_labels.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace veltora::hr {

namespace {
// This order must match the header labels set in the constructor; ColumnCount is the column total
// and the span width of message rows.
enum Column { Name, Email, Type, Start, Salary, Status, Actions, ColumnCount };

} // namespace

// The default confirmation opens a destructive confirm dialog; setConfirm can replace it.
EmployesPage::EmployesPage(HrStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_confirm([](QWidget *p, const QString &q) {
        return kit::ConfirmDialog::ask(p, QStringLiteral("Supprimer"), q, QStringLiteral("Supprimer"), true);
    })
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kit::space::xl, kit::space::xl, kit::space::xl, kit::space::xl);
    layout->setSpacing(kit::space::lg);
    m_header = new kit::PageHeader(QStringLiteral("Employés"), QString(), this);
    m_new = m_header->addAction(QStringLiteral("+ Nouvel employé"), kit::ButtonKind::Primary);
    layout->addWidget(m_header);
    m_notice = new kit::TimedNotice(this);
    layout->addWidget(m_notice);
    m_failure = new kit::InlineMessage(this);
    layout->addWidget(m_failure);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("Rechercher un employé…"));
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search);
    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Nom"), QStringLiteral("Email"), QStringLiteral("Type"), QStringLiteral("Entrée"),
                                        QStringLiteral("Salaire brut"), QStringLiteral("Statut"), QStringLiteral("Actions")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setSectionResizeMode(Name, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(Email, QHeaderView::Stretch);
    m_table->verticalHeader()->setDefaultSectionSize(48);
    layout->addWidget(m_table, 1);

    // An empty id opens the form in creation mode.
    connect(m_new, &QPushButton::clicked, this, [this] { openForm({}); });
    connect(m_search, &QLineEdit::textChanged, this, &EmployesPage::rebuild);
    connect(m_store, &HrStore::changed, this, &EmployesPage::rebuild);
    connect(m_store, &HrStore::loadingChanged, this, &EmployesPage::rebuild);
    // rebuild runs before reload so the table shows the store's current state, or the loading
    // message, at once.
    rebuild();
    m_store->reload();
}

EmployeeFormDialog *EmployesPage::openForm(const QString &id)
{
    // An id the store no longer knows also gives a null employee, which opens the form in creation
    // mode.
    auto *dialog = new EmployeeFormDialog(m_store, id.isEmpty() ? nullptr : m_store->employee(id), this);
    // The dialog frees itself after closing, so the returned pointer is only valid until then.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &EmployeeFormDialog::saved, this, [this](const QString &text) {
        m_failure->clear();
        m_notice->show(kit::MessageKind::Success, text, false);
    });
    dialog->open();
    return dialog;
}

void EmployesPage::rebuild()
{
    const QList<Employee> &all = m_store->employees();
    const QDate today = domain::Clock::today();
    // The counts cover all employees, not the filtered rows; with 3 active out of 5 the subtitle
    // reads "3 actifs sur 5".
    m_header->setSubtitle(QStringLiteral("%1 actifs sur %2").arg(activeCount(all, today)).arg(all.size()));
    const QList<Employee> rows = filterBySearch(all, m_search->text());
    // A previous message row spans every column of row 0, so the spans are cleared before the rows
    // are rebuilt.
    m_table->clearSpans();
    m_table->setRowCount(0);
    // Shows one centred cell spanning every column, for the loading and the empty states.
    const auto message = [this](const QString &text) {
        m_table->setRowCount(1);
        auto *item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignCenter);
        m_table->setItem(0, 0, item);
        m_table->setSpan(0, 0, 1, ColumnCount);
    };
    // The load error is shown whenever loading ended with one; rebuild never clears it, only
    // toggle, remove and a saved form do.
    if (!m_store->isLoading() && !m_store->loadError().isEmpty())
        m_failure->setMessage(kit::MessageKind::Error, m_store->loadError());
    // The loading message appears only before the first load has finished; later reloads keep
    // showing the previous rows.
    if (m_store->isLoading() && !m_store->hasLoaded()) {
        message(QStringLiteral("Chargement…"));
        return;
    }
    if (rows.isEmpty()) {
        // With an empty search the store holds no employees at all; otherwise the search matched
        // none of them.
        message(m_search->text().isEmpty() ? QStringLiteral("Aucun employé") : QStringLiteral("Aucun résultat"));
        return;
    }
    m_table->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const Employee &e = rows.at(r);
        auto *nameCell = new QWidget(m_table);
        auto *nameRow = new QHBoxLayout(nameCell);
        nameRow->setContentsMargins(kit::space::sm, 0, kit::space::sm, 0);
        auto *badge = new QLabel(e.initials(), nameCell);
        badge->setObjectName(QStringLiteral("initials"));
        badge->setFixedSize(32, 32);
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(QStringLiteral("background:#dcfce7;color:#15803d;border-radius:16px;font-weight:600;"));
        nameRow->addWidget(badge);
        nameRow->addWidget(kit::plainLabel(e.fullName(), nameCell), 1);
        m_table->setCellWidget(r, Name, nameCell);
        m_table->setItem(r, Email, new QTableWidgetItem(e.email));
        m_table->setItem(r, Type, new QTableWidgetItem(contractLabel(e.employmentType, LabelSet::Register)));
        m_table->setItem(r, Start, new QTableWidgetItem(domain::frenchDate(e.startDate)));
        auto *salary = new QTableWidgetItem(fcfa(e.grossSalaryCents));
        salary->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(r, Salary, salary);

        const bool active = isActiveOn(e, today);
        auto *statusCell = new QWidget(m_table);
        auto *statusRow = new QHBoxLayout(statusCell);
        statusRow->setContentsMargins(kit::space::xs, 0, kit::space::xs, 0);
        auto *status = new QPushButton(active ? QStringLiteral("Actif") : QStringLiteral("Inactif"), statusCell);
        status->setObjectName(QStringLiteral("status"));
        status->setCursor(Qt::PointingHandCursor);
        status->setToolTip(active ? QStringLiteral("Désactiver") : QStringLiteral("Réactiver"));
        status->setStyleSheet(active ? QStringLiteral("QPushButton{background:#dcfce7;color:#15803d;border:none;border-radius:10px;padding:3px 12px;font-weight:600;}")
                                     : QStringLiteral("QPushButton{background:#f3f4f6;color:#6b7280;border:none;border-radius:10px;padding:3px 12px;}"));
        statusRow->addWidget(status);
        statusRow->addStretch();
        // Copied so each button's lambda keeps its own row's id after rows goes out of scope.
        const QString id = e.id;
        connect(status, &QPushButton::clicked, this, [this, id] { toggle(id); });
        m_table->setCellWidget(r, Status, statusCell);

        auto *actions = new QWidget(m_table);
        auto *actionRow = new QHBoxLayout(actions);
        actionRow->setContentsMargins(0, 0, 0, 0);
        auto *edit = kit::makeButton(QStringLiteral("✎ Modifier"), kit::ButtonKind::Ghost, actions);
        auto *del = kit::makeButton(QStringLiteral("✕"), kit::ButtonKind::Ghost, actions);
        edit->setObjectName(QStringLiteral("edit"));
        del->setObjectName(QStringLiteral("delete"));
        connect(edit, &QPushButton::clicked, this, [this, id] { openForm(id); });
        connect(del, &QPushButton::clicked, this, [this, id] { remove(id); });
        actionRow->addWidget(edit);
        actionRow->addWidget(del);
        actionRow->addStretch();
        m_table->setCellWidget(r, Actions, actions);
    }
    // Columns are sized once every cell exists, so each width fits its widest row.
    m_table->resizeColumnToContents(Salary);
    m_table->resizeColumnToContents(Type);
    m_table->resizeColumnToContents(Start);
    m_table->resizeColumnToContents(Actions);
    m_table->resizeColumnToContents(Status);
}

void EmployesPage::toggle(const QString &id)
{
    m_failure->clear();
    m_notice->clear();
    // Only failures are reported here; a successful toggle appears through the store's changed
    // signal and rebuild.
    m_store->toggleStatus(id, [this](const core::ApiReply &r) {
        if (!r.ok)
            m_failure->setMessage(kit::MessageKind::Error, r.error.displayText(QStringLiteral("Le changement de statut a échoué.")));
    });
}

void EmployesPage::remove(const QString &id)
{
    const Employee *e = m_store->employee(id);
    // An id the store no longer knows, or a declined question, ends here without any request.
    if (!e || !m_confirm(this, QStringLiteral("Supprimer l'employé %1 %2 ?").arg(e->firstName, e->lastName)))
        return;
    m_failure->clear();
    m_notice->clear();
    m_store->removeEmployee(id, [this](const core::ApiReply &r) {
        if (!r.ok) {
            m_failure->setMessage(kit::MessageKind::Error, r.error.displayText(QStringLiteral("La suppression a échoué.")));
            return;
        }
        m_notice->show(kit::MessageKind::Success, QStringLiteral("✓ Employé supprimé"), false);
    });
}

} // namespace veltora::hr

#include "moc_employes_page.cpp"
