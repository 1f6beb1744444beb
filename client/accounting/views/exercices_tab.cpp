/*
 * Lists the company's fiscal years in a table, keeps the selected year in step with the shared
 * fiscal-year context, and opens dialogs to create a year, lock or unlock it, and close it.
 * reload() fetches the list into m_list and m_failed, then rebuild() redraws both the selector and
 * the table from that list and from the context's selected year. Choosing a year in the selector
 * or clicking a row writes it into the context and rebuilds. After a lock reply, a successful
 * creation or a successful closing, the context is reloaded first and then this tab, so both show
 * the service's state. m_zone, read once at construction, picks the zone-specific texts in the two
 * dialogs; while it is empty they use their last fallback text.
 */
#include "client/accounting/views/exercices_tab.h"

#include "client/accounting/views/accounting_api.h"
#include "client/frame/context/context_api.h"
#include "client/frame/context/fiscal_year_context.h"
#include "client/frame/kit/date_field.h"
#include "client/frame/kit/form_field.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/modal_dialog.h"
#include "client/frame/kit/theme.h"
#include "client/frame/nav/views/view_registry.h"
#include "domain/calendar/clock.h"
#include "domain/calendar/fiscal_year.h"
#include "domain/calendar/french_date.h"
#include "domain/money/french_number.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace veltora::accounting {

namespace {

// Maps the service's status code to its French label; any other value, including a missing or
// empty status, shows as "Brouillon".
QString statusLabel(const QString &status)
{
    if (status == u"OPEN")
        return QStringLiteral("Ouvert");
    if (status == u"LOCKED")
        return QStringLiteral("Verrouillé");
    if (status == u"CLOSED")
        return QStringLiteral("Clôturé");
    return QStringLiteral("Brouillon");
}

QString period(const QJsonObject &y)
{
    // Keeps only the first ten characters of each timestamp, the date part, before formatting, so
    // "2024-01-01T00:00:00Z" is formatted from "2024-01-01"; a missing field gives an empty
    // string.
    return QStringLiteral("%1 → %2").arg(domain::frenchDate(QStringView(y.value(QStringLiteral("startDate")).toString()).left(10)),
                                        domain::frenchDate(QStringView(y.value(QStringLiteral("endDate")).toString()).left(10)));
}

qint64 entries(const QJsonObject &y)
{
    // Reads the count nested under "_count"; a missing object or key yields 0, which is then shown
    // as such.
    return y.value(QStringLiteral("_count")).toObject().value(QStringLiteral("journalEntries")).toInteger();
}

QLabel *plain(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text keeps strings from the service from being interpreted as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

ExercicesTab::ExercicesTab(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kit::space::md);

    auto *bar = new QHBoxLayout;
    bar->addWidget(plain(QStringLiteral("Exercice actif :"), this));
    m_selector = new QComboBox(this);
    m_selector->setMinimumWidth(140);
    // activated fires only on a user choice, not on the clear, addItem and setCurrentIndex calls
    // in rebuild, so rebuilding does not re-enter this handler.
    connect(m_selector, &QComboBox::activated, this, [this](int index) {
        // Without a context the tab still rebuilds, but rebuild then reads 0 as the active year,
        // so no row is marked active.
        if (frame::FiscalYearContext *ctx = years())
            ctx->setSelectedYear(m_selector->itemData(index).toInt());
        rebuild();
    });
    bar->addWidget(m_selector);
    QLabel *hint = plain(QStringLiteral("Utilisé dans tous les modules comptables"), this);
    hint->setWordWrap(false);
    bar->addWidget(hint);
    bar->addStretch();
    QPushButton *create = kit::makeButton(QStringLiteral("+ Nouvel exercice"), kit::ButtonKind::Primary, this);
    connect(create, &QPushButton::clicked, this, [this] { openCreation(); });
    bar->addWidget(create);
    layout->addLayout(bar);

    m_message = new kit::InlineMessage(this);
    layout->addWidget(m_message);
    m_state = plain(QString(), this);
    layout->addWidget(m_state);

    // Five columns; the last holds per-row action widgets and is stretched to take the remaining
    // width.
    m_table = new QTableWidget(0, 5, this);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Exercice"), QStringLiteral("Période"), QStringLiteral("Statut"),
                                        QStringLiteral("Écritures"), QStringLiteral("Actions")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int) {
        // The row index maps straight into m_list because rebuild fills rows in list order and the
        // table is never sorted.
        const int year = m_list.at(row).toObject().value(QStringLiteral("year")).toInt();
        if (frame::FiscalYearContext *ctx = years())
            ctx->setSelectedYear(year);
        rebuild();
    });
    layout->addWidget(m_table, 1);

    // On failure the zone stays empty, and both dialogs fall back to their non-OHADA, non-FRANCE
    // texts.
    kPlan.read({}, this, [this](const core::ApiReply &r) {
        if (r.ok)
            m_zone = r.data.toObject().value(QStringLiteral("zone")).toString();
    });
    reload();
}

frame::FiscalYearContext *ExercicesTab::years() const
{
    return frame::findHolder<frame::FiscalYearContext>(this);
}

void ExercicesTab::reload()
{
    // This text stays until the reply arrives and rebuild decides whether m_state is shown or
    // hidden.
    m_state->setText(QStringLiteral("Chargement…"));
    frame::api::kFiscalYears.read({}, this, [this](const core::ApiReply &r) {
        m_failed = !r.ok;
        // A failed read empties the list, so the table is cleared instead of keeping rows from an
        // earlier load.
        m_list = r.ok ? r.data.toArray() : QJsonArray();
        rebuild();
    });
}

void ExercicesTab::rebuild()
{
    const frame::FiscalYearContext *ctx = years();
    // 0 when there is no context; no year matches it, so no row gets the "ACTIF" marker.
    const int active = ctx ? ctx->selectedYear() : 0;
    m_selector->clear();
    for (const QJsonValue &v : m_list) // the service lists them newest first
        m_selector->addItem(QString::number(v[QStringLiteral("year")].toInt()), v[QStringLiteral("year")].toInt());
    // findData returns -1 when the active year is not in the list, which leaves the selector with
    // no current item.
    m_selector->setCurrentIndex(m_selector->findData(active));

    if (m_failed) {
        m_state->setText(QStringLiteral("Impossible de charger les exercices comptables. Vérifiez la connexion au serveur."));
        m_state->show();
    } else if (m_list.isEmpty()) {
        m_state->setText(QStringLiteral("Aucun exercice comptable créé"));
        m_state->show();
    } else {
        m_state->hide();
    }
    // Rows beyond the new count are dropped; each remaining cell gets a fresh item and action
    // widget below.
    m_table->setRowCount(m_list.size());
    for (int row = 0; row < m_list.size(); ++row) {
        const QJsonObject y = m_list.at(row).toObject();
        const int year = y.value(QStringLiteral("year")).toInt();
        const QString status = y.value(QStringLiteral("status")).toString();
        const QString id = y.value(QStringLiteral("id")).toString();
        m_table->setItem(row, 0, new QTableWidgetItem(year == active ? QStringLiteral("%1  ACTIF").arg(year) : QString::number(year)));
        m_table->setItem(row, 1, new QTableWidgetItem(period(y)));
        m_table->setItem(row, 2, new QTableWidgetItem(statusLabel(status)));
        auto *count = new QTableWidgetItem(domain::groupDigits(entries(y)));
        count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(row, 3, count);

        auto *actions = new QWidget(m_table);
        auto *a = new QHBoxLayout(actions);
        a->setContentsMargins(4, 0, 4, 0);
        // Both the lock and the unlock button call the same endpoint with the year's id; only the
        // label, chosen by status, differs.
        auto lockButton = [this, a, actions, id](const QString &text) {
            QPushButton *b = kit::makeButton(text, kit::ButtonKind::Secondary, actions);
            connect(b, &QPushButton::clicked, this, [this, id] {
                m_message->clear();
                core::CallArgs args;
                args.path.insert(QStringLiteral("id"), id);
                frame::api::kLockFiscalYear.send(args, this, [this](const core::ApiReply &r) {
                    // An error goes to the inline message above the table, but the context and the
                    // list are reloaded in every case, so the row shows whatever status the
                    // service now holds.
                    if (!r.ok) {
                        const QString text = r.error.displayText(QString());
                        m_message->setMessage(kit::MessageKind::Error,
                                              QStringLiteral("⚠️ ") + (text.isEmpty() ? QStringLiteral("Erreur lors du (dé)verrouillage.") : text), false);
                    }
                    if (frame::FiscalYearContext *ctx = years())
                        ctx->reload();
                    reload();
                });
            });
            a->addWidget(b);
        };
        // OPEN rows get Close and Lock, LOCKED rows only Unlock, CLOSED rows a label; any other
        // status leaves the cell with no action.
        if (status == u"OPEN") {
            QPushButton *close = kit::makeButton(QStringLiteral("Clôturer"), kit::ButtonKind::Danger, actions);
            connect(close, &QPushButton::clicked, this, [this, id] { openClosing(id); });
            a->addWidget(close);
            lockButton(QStringLiteral("Verrouiller"));
        } else if (status == u"LOCKED") {
            lockButton(QStringLiteral("Déverrouiller"));
        } else if (status == u"CLOSED") {
            QLabel *done = plain(QStringLiteral("Clôturé — À-nouveaux générés automatiquement"), actions);
            done->setWordWrap(false);
            a->addWidget(done);
        }
        a->addStretch();
        m_table->setCellWidget(row, 4, actions);
        // A fixed height keeps the action buttons from being clipped by the default row height.
        m_table->setRowHeight(row, 44);
    }
}

kit::ModalDialog *ExercicesTab::openCreation()
{
    auto *dialog = new kit::ModalDialog(QStringLiteral("Nouvel exercice comptable"), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumWidth(560);
    // The default year is the one after today's calendar year; the spin box accepts only 2000 to
    // 2100.
    const int next = domain::Clock::today().year() + 1;
    auto *yearBox = new QSpinBox(dialog);
    yearBox->setObjectName(QStringLiteral("annee"));
    yearBox->setRange(2000, 2100);
    yearBox->setValue(next);
    auto *start = new kit::DateField(dialog);
    start->setObjectName(QStringLiteral("debut"));
    auto *end = new kit::DateField(dialog);
    end->setObjectName(QStringLiteral("fin"));
    // Every year change resets the dates to January 1 and December 31 of that year, overwriting
    // any dates the user has edited.
    auto resetDates = [start, end](int year) {
        start->setValue(QDate(year, 1, 1));
        end->setValue(QDate(year, 12, 31));
    };
    resetDates(next);
    connect(yearBox, &QSpinBox::valueChanged, dialog, resetDates);
    dialog->addBodyWidget(new kit::FormField(QStringLiteral("Année"), yearBox, false, dialog));
    dialog->addBodyWidget(new kit::FormField(QStringLiteral("Début"), start, false, dialog));
    dialog->addBodyWidget(new kit::FormField(QStringLiteral("Fin"), end, false, dialog));
    // The hint text follows the zone read at construction; an empty or unknown zone gets the last
    // text.
    const QString note = m_zone == u"OHADA" ? QStringLiteral("L'exercice doit couvrir 12 mois sauf premier ou dernier exercice (SYSCOHADA art. 7).")
                         : m_zone == u"FRANCE"
                             ? QStringLiteral("L'exercice peut commencer à toute date et doit durer 12 mois (Code de commerce L.123-12).")
                             : QStringLiteral("Assurez-vous que la durée de l'exercice respecte les normes IFRS applicables.");
    dialog->addBodyWidget(plain(note, dialog));
    dialog->addCancelButton();
    QPushButton *create = dialog->addPrimaryButton(QStringLiteral("Créer l'exercice"));
    // The rule is computed from the list already loaded; when it forbids creation, the warning is
    // shown and the button stays disabled for the life of the dialog.
    const domain::fiscal::CreationRule rule = domain::fiscal::creationRule(domain::fiscalYearsFromJson(m_list));
    if (!rule.canCreate) {
        dialog->showMessage(kit::MessageKind::Warning, rule.blockingMessage);
        create->setEnabled(false);
    }
    connect(create, &QPushButton::clicked, dialog, [this, dialog, yearBox, start, end] {
        // Ignores clicks while the button is disabled or a request is already in flight, so a
        // double click sends one request.
        if (!dialog->primaryButton()->isEnabled() || dialog->isBusy())
            return;
        dialog->setBusy(true);
        core::CallArgs args;
        args.body = QJsonObject{{QStringLiteral("year"), yearBox->value()},
                                {QStringLiteral("startDate"), start->isoValue()},
                                {QStringLiteral("endDate"), end->isoValue()}};
        frame::api::kCreateFiscalYear.send(args, dialog, [this, dialog](const core::ApiReply &r) {
            dialog->setBusy(false);
            // On error the dialog stays open with the service's text, or the default, so the user
            // can correct the fields and retry.
            if (!r.ok) {
                dialog->showMessage(kit::MessageKind::Error,
                                    r.error.displayText(QStringLiteral("Erreur lors de la création. Vérifiez que cet exercice n'existe pas déjà.")));
                return;
            }
            // The dialog is accepted before the context and the list reload, so the new year shows
            // once both replies arrive.
            dialog->accept();
            if (frame::FiscalYearContext *ctx = years())
                ctx->reload();
            reload();
        });
    });
    dialog->open();
    return dialog;
}

kit::ModalDialog *ExercicesTab::openClosing(const QString &fiscalYearId)
{
    QJsonObject y;
    // Looks the year up by id in the loaded list; if several entries match, the last one wins, and
    // if none matches, y stays empty and year and entry count read 0.
    for (const QJsonValue &v : m_list)
        if (v[QStringLiteral("id")].toString() == fiscalYearId)
            y = v.toObject();
    const int year = y.value(QStringLiteral("year")).toInt();
    auto *dialog = new kit::ModalDialog(QStringLiteral("Clôturer l'exercice %1").arg(year), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumWidth(560);
    dialog->addBodyWidget(plain(QStringLiteral("Cette opération est définitivement irréversible."), dialog));
    dialog->addBodyWidget(plain(QStringLiteral("Les à-nouveaux seront générés automatiquement dans l'exercice suivant."), dialog));
    dialog->addBodyWidget(plain(QStringLiteral("Confirmez que vous avez effectué les opérations suivantes :"), dialog));
    // The second confirmation names TAFIRE only for the OHADA zone.
    const QStringList items = {
        QStringLiteral("J'ai vérifié que toutes les écritures de l'exercice sont saisies"),
        m_zone == u"OHADA" ? QStringLiteral("J'ai édité et archivé les états financiers (Bilan, Compte de résultat, TAFIRE)")
                           : QStringLiteral("J'ai édité et archivé les états financiers (Bilan, Compte de résultat)"),
        QStringLiteral("Les soldes ont été rapprochés avec les relevés bancaires"),
        QStringLiteral("Les écritures de clôture (résultat, report à nouveau) sont passées"),
    };
    QList<QCheckBox *> boxes;
    for (const QString &text : items) {
        auto *box = new QCheckBox(text, dialog);
        boxes.append(box);
        dialog->addBodyWidget(box);
    }
    dialog->addBodyWidget(plain(QStringLiteral("Exercice : %1\nÉcritures : %2\nPériode : %3")
                                    .arg(year)
                                    .arg(domain::groupDigits(entries(y)))
                                    .arg(period(y)),
                                dialog));
    dialog->addCancelButton();
    QPushButton *go = dialog->addPrimaryButton(QStringLiteral("Clôturer l'exercice"), kit::ButtonKind::Danger);
    // The close button is enabled only when all four boxes are checked; the call below runs
    // refresh once so the button starts disabled.
    auto refresh = [boxes, go] {
        bool all = true;
        for (QCheckBox *b : boxes)
            all = all && b->isChecked();
        go->setEnabled(all);
    };
    for (QCheckBox *b : boxes)
        connect(b, &QCheckBox::toggled, dialog, refresh);
    refresh();
    connect(go, &QPushButton::clicked, dialog, [this, dialog, fiscalYearId] {
        // Same guard as in creation, so a disabled button or a pending request ignores further
        // clicks.
        if (!dialog->primaryButton()->isEnabled() || dialog->isBusy())
            return;
        dialog->setBusy(true, QStringLiteral("Clôture en cours…"));
        core::CallArgs args;
        args.path.insert(QStringLiteral("id"), fiscalYearId);
        frame::api::kCloseFiscalYear.send(args, dialog, [this, dialog](const core::ApiReply &r) {
            dialog->setBusy(false);
            if (!r.ok) {
                // The service says why (an unbalanced year, an earlier year still open).
                dialog->showMessage(kit::MessageKind::Error, r.error.displayText(QStringLiteral("Erreur lors de la clôture. Veuillez réessayer.")));
                return;
            }
            dialog->accept();
            // Closing generates opening entries in the next year, so the other accounting views
            // are refreshed, then the context and this list.
            frame::api::refreshAccountingViews();
            if (frame::FiscalYearContext *ctx = years())
                ctx->reload();
            reload();
        });
    });
    dialog->open();
    return dialog;
}

} // namespace veltora::accounting

#include "moc_exercices_tab.cpp"
