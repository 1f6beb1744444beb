#include "client/accounting/views/comptes_page.h"

#include "client/accounting/views/accounting_api.h"
#include "client/frame/context/company_context.h"
#include "client/frame/kit/form_field.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/modal_dialog.h"
#include "client/frame/kit/page_header.h"
#include "client/frame/kit/theme.h"
#include "client/frame/nav/views/view_registry.h"
#include "domain/accounting/account_number.h"
#include "domain/accounting/reference_chart.h"
#include "domain/money/money.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace veltora::accounting {

namespace {
const QStringList kColumns = {QStringLiteral("N° compte"), QStringLiteral("Intitulé"), QStringLiteral("Cl."), QStringLiteral("Type"),
                              QStringLiteral("Statut"), QStringLiteral("Solde débit."), QStringLiteral("Solde crédit."),
                              QStringLiteral("Solde net"), QString()};

QString typeLabel(const QString &key)
{
    const auto t = domain::accountTypeFromKey(key);
    return t ? domain::accountTypeLabel(*t) : key;
}

QTableWidgetItem *cell(const QString &text, bool dim = false)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (dim)
        item->setForeground(QColor(kit::grey::c400));
    return item;
}
} // namespace

ComptesPage::ComptesPage(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kit::space::xl, kit::space::xl, kit::space::xl, kit::space::xl);
    layout->setSpacing(kit::space::md);

    m_header = new kit::PageHeader(QStringLiteral("Comptes"), QString(), this);
    connect(m_header->addAction(QStringLiteral("+ Nouveau compte centralisateur")), &QPushButton::clicked, this,
            [this] { openCreation(true); });
    connect(m_header->addAction(QStringLiteral("+ Nouveau compte"), kit::ButtonKind::Primary), &QPushButton::clicked, this,
            [this] { openCreation(false); });
    layout->addWidget(m_header);

    m_tabs = new QTabBar(this);
    m_tabs->addTab(QStringLiteral("Tous les comptes"));
    m_tabs->addTab(QStringLiteral("Comptes centralisateurs"));
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { m_confirming.clear(); rebuild(); });
    layout->addWidget(m_tabs);

    auto *tools = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("Rechercher un compte…"));
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, &ComptesPage::rebuild);
    tools->addWidget(m_search, 1);
    m_showPlan = new QCheckBox(this);
    connect(m_showPlan, &QCheckBox::toggled, this, &ComptesPage::rebuild);
    tools->addWidget(m_showPlan);
    layout->addLayout(tools);

    m_chips = new QWidget(this);
    m_chipLayout = new QHBoxLayout(m_chips);
    m_chipLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_chips);

    m_state = new QLabel(this);
    m_state->setTextFormat(Qt::PlainText);
    m_state->setWordWrap(true);
    layout->addWidget(m_state);

    m_table = new QTableWidget(0, kColumns.size(), this);
    m_table->setHorizontalHeaderLabels(kColumns);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int column) {
        const ChartRow r = m_rows.value(row);
        if (!r.account || !m_editing.isEmpty())
            return;
        if (column == 1) {
            m_editing = r.account->id;
            m_confirming.clear();
            rebuild();
        } else if (r.account->isCentralizer && column != 8) {
            if (!m_expanded.remove(r.account->id))
                m_expanded.insert(r.account->id);
            rebuild();
        }
    });
    layout->addWidget(m_table, 1);

    m_footer = new QLabel(this);
    m_footer->setTextFormat(Qt::PlainText);
    layout->addWidget(m_footer);

    load();
}

QString ComptesPage::money(qint64 cents) const
{
    if (const auto *context = frame::findHolder<frame::CompanyContext>(this))
        return context->formatMoney(cents);
    return domain::formatMoney(cents, u"XAF", u"fr-CM");
}

void ComptesPage::load()
{
    m_pending = 2;
    m_failed = false;
    m_state->setText(QStringLiteral("Chargement…"));
    auto done = [this] {
        if (--m_pending == 0)
            rebuild();
    };
    kPlan.read({}, this, [this, done](const core::ApiReply &r) {
        if (!r.ok) {
            m_failed = true;
        } else {
            const QJsonObject plan = r.data.toObject();
            m_flag = plan.value(QStringLiteral("zoneLabel")).toObject().value(QStringLiteral("flag")).toString();
            m_label = plan.value(QStringLiteral("zoneLabel")).toObject().value(QStringLiteral("label")).toString();
            const QString zone = plan.value(QStringLiteral("zone")).toString();
            m_zone = zone == u"FRANCE" ? domain::AccountingZone::France
                     : zone == u"IFRS" ? domain::AccountingZone::Ifrs
                                       : domain::AccountingZone::Ohada;
            m_chart.clear();
            for (const QJsonValue &v : plan.value(QStringLiteral("entries")).toArray())
                m_chart.append({v[QStringLiteral("numero")].toString(), v[QStringLiteral("intitule")].toString(),
                                v[QStringLiteral("classe")].toInt(), v[QStringLiteral("type")].toString()});
        }
        done();
    });
    kComptes.read({}, this, [this, done](const core::ApiReply &r) {
        if (!r.ok) {
            m_failed = true;
        } else {
            m_accounts.clear();
            for (const QJsonValue &v : r.data.toArray())
                m_accounts.append(CompanyAccount::fromJson(v.toObject()));
        }
        done();
    });
}

void ComptesPage::rebuild()
{
    if (m_pending > 0)
        return;
    if (m_failed) {
        m_state->setText(QStringLiteral("Impossible de charger les données"));
        m_table->setRowCount(0);
        return;
    }
    const ChartRows rows(m_accounts, {}, m_chart);
    const bool central = m_tabs->currentIndex() == 1;
    m_tabs->setTabText(0, QStringLiteral("Tous les comptes (%1)").arg(rows.activeCount()));
    m_tabs->setTabText(1, QStringLiteral("Comptes centralisateurs (%1)").arg(rows.centralizerCount()));
    m_header->setTitle(central ? QStringLiteral("Comptes centralisateurs") : (m_flag + QLatin1Char(' ') + m_label).trimmed());
    m_header->setSubtitle(rows.subtitle(central ? ChartTab::Centralizers : ChartTab::All));
    m_showPlan->setText(rows.showPlanLabel());
    m_showPlan->setVisible(!central);

    ChartRowsQuery q;
    q.tab = central ? ChartTab::Centralizers : ChartTab::All;
    q.search = m_search->text();
    q.showPlan = m_showPlan->isChecked();
    q.zone = m_zone;
    // Class chips: "Toutes classes", then one per class present; the selected one again clears it.
    while (QLayoutItem *item = m_chipLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<int> classes = rows.classChips(q);
    if (m_classe && !classes.contains(*m_classe))
        m_classe.reset();
    m_chips->setVisible(!central);
    auto addChip = [this](const QString &text, std::optional<int> classe) {
        auto *chip = kit::makeButton(text, m_classe == classe ? kit::ButtonKind::Primary : kit::ButtonKind::Secondary, m_chips);
        connect(chip, &QPushButton::clicked, this, [this, classe] {
            m_classe = (classe && m_classe == classe) ? std::nullopt : classe;
            rebuild();
        });
        m_chipLayout->addWidget(chip);
    };
    addChip(QStringLiteral("Toutes classes"), std::nullopt);
    for (int c : classes)
        addChip(QStringLiteral("Cl. %1").arg(c), c);
    m_chipLayout->addStretch(1);
    q.classe = m_classe;

    const QList<ChartRow> list = rows.rows(q);
    if (list.isEmpty()) {
        if (!q.search.trimmed().isEmpty())
            m_state->setText(QStringLiteral("Aucun compte correspondant à « %1 »").arg(q.search.trimmed()));
        else if (central)
            m_state->setText(QStringLiteral("Aucun compte centralisateur actif — cliquez sur « Nouveau compte centralisateur » pour en créer un."));
        else
            m_state->setText(QStringLiteral("Aucun compte"));
    } else {
        m_state->clear();
    }
    m_state->setVisible(!m_state->text().isEmpty());
    // A centralising row opened shows its sub-accounts (or why there are none) under it.
    m_rows.clear();
    m_table->setRowCount(0);
    for (const ChartRow &r : list) {
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        m_rows.append(r);
        fillRow(row, r);
        if (!r.account || !r.account->isCentralizer || !m_expanded.contains(r.account->id))
            continue;
        const QList<CompanyAccount> subs = rows.subAccounts(*r.account);
        if (subs.isEmpty()) {
            const int empty = m_table->rowCount();
            m_table->insertRow(empty);
            m_rows.append(ChartRow{});
            m_table->setItem(empty, 1, cell(QStringLiteral("Aucun compte auxiliaire trouvé pour la racine « %1 »")
                                                .arg(domain::centralizerRoot(r.account->numero)), true));
        }
        for (const CompanyAccount &a : subs) {
            const int sub = m_table->rowCount();
            m_table->insertRow(sub);
            m_rows.append(ChartRow{});
            fillSubRow(sub, a);
        }
    }
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);

    const ChartRows::Totals t = rows.totals();
    m_footer->setVisible(!central && !m_accounts.isEmpty());
    m_footer->setText(QStringLiteral("Total comptes actifs    Débit : %1    Crédit : %2    Écart : %3")
                          .arg(money(t.debit), money(t.credit), money(t.difference)));
}

void ComptesPage::fillRow(int row, const ChartRow &r)
{
    const bool plan = r.source == RowSource::Plan;
    const bool centralizer = r.account && r.account->isCentralizer;
    const QString marker = centralizer ? (m_expanded.contains(r.account->id) ? QStringLiteral("▾ ") : QStringLiteral("▸ ")) : QString();
    m_table->setItem(row, 0, cell(centralizer ? QStringLiteral("%1%2 ⚙").arg(marker, r.numero) : r.numero, plan));
    auto *title = cell(r.intitule, plan);
    if (r.source == RowSource::Active)
        title->setToolTip(QStringLiteral("Cliquer pour modifier l'intitulé"));
    m_table->setItem(row, 1, title);
    m_table->setItem(row, 2, cell(QString::number(r.classe), plan));
    m_table->setItem(row, 3, cell(typeLabel(r.type), plan));
    QString status = QStringLiteral("Plan");
    if (r.source == RowSource::Tiers)
        status = QStringLiteral("Tiers");
    else if (r.account)
        status = centralizer ? QStringLiteral("⚙ Centralisateur") : QStringLiteral("✓ Actif");
    m_table->setItem(row, 4, cell(status, plan));
    const QString dash = QStringLiteral("—");
    if (r.account) {
        const CompanyAccount &a = *r.account;
        m_table->setItem(row, 5, cell(a.soldeDebiteur > 0 ? money(a.soldeDebiteur) : dash));
        m_table->setItem(row, 6, cell(a.soldeCrediteur > 0 ? money(a.soldeCrediteur) : dash));
        auto *net = cell(a.soldeNet == 0 ? dash : money(a.soldeNet < 0 ? -a.soldeNet : a.soldeNet));
        if (a.soldeNet != 0)
            net->setForeground(a.soldeNet > 0 ? QColor(0x2563eb) : QColor(0xdc2626));
        m_table->setItem(row, 7, net);
    } else {
        for (int c = 5; c <= 7; ++c)
            m_table->setItem(row, c, cell(dash, plan));
    }

    // Actions.
    auto *actions = new QWidget(m_table);
    auto *h = new QHBoxLayout(actions);
    h->setContentsMargins(2, 0, 2, 0);
    if (!r.account) {
        auto *add = kit::makeButton(plan ? QStringLiteral("+ Activer") : QStringLiteral("+ Enregistrer"), kit::ButtonKind::Ghost, actions);
        const QString numero = r.numero, intitule = r.intitule;
        connect(add, &QPushButton::clicked, this, [this, numero, intitule] { openCreation(false, numero, intitule); });
        h->addWidget(add);
    } else if (m_editing == r.account->id) {
        auto *cancel = kit::makeButton(QStringLiteral("Annuler"), kit::ButtonKind::Ghost, actions);
        connect(cancel, &QPushButton::clicked, this, [this] { m_editing.clear(); rebuild(); });
        h->addWidget(cancel);
    } else {
        const CompanyAccount a = *r.account;
        switch (ChartRows::deletion(a)) {
        case RowDeletion::Locked: {
            auto *lock = new QLabel(QStringLiteral("🔒"), actions);
            lock->setToolTip(QStringLiteral("Compte système — non supprimable"));
            h->addWidget(lock);
            break;
        }
        case RowDeletion::Moved: {
            auto *moved = new QLabel(QStringLiteral("Mouvementé"), actions);
            moved->setToolTip(QStringLiteral("Compte mouvementé — non supprimable"));
            h->addWidget(moved);
            break;
        }
        case RowDeletion::Delete:
            if (m_confirming == a.id) {
                auto *confirm = kit::makeButton(QStringLiteral("✓ Confirmer"), kit::ButtonKind::Danger, actions);
                auto *cancel = kit::makeButton(QStringLiteral("Annuler"), kit::ButtonKind::Ghost, actions);
                connect(cancel, &QPushButton::clicked, this, [this] { m_confirming.clear(); rebuild(); });
                connect(confirm, &QPushButton::clicked, this, [this, confirm, a] {
                    confirm->setText(QStringLiteral("Suppression…"));
                    confirm->setEnabled(false);
                    kDeleteCompte.send(idArgs(a.id), this, [this](const core::ApiReply &reply) {
                        m_confirming.clear();
                        if (!reply.ok)
                            m_state->setText(reply.error.displayText(QStringLiteral("Erreur")));
                        m_state->setVisible(!reply.ok);
                        load();
                    });
                });
                h->addWidget(confirm);
                h->addWidget(cancel);
            } else {
                auto *remove = kit::makeButton(QStringLiteral("Supprimer"), kit::ButtonKind::Ghost, actions);
                remove->setToolTip(QStringLiteral("Supprimer le compte %1").arg(a.numero));
                connect(remove, &QPushButton::clicked, this, [this, a] { m_confirming = a.id; rebuild(); });
                h->addWidget(remove);
            }
            break;
        }
    }
    m_table->setCellWidget(row, 8, actions);
    if (r.account && m_editing == r.account->id)
        startEditing(row);
}

void ComptesPage::fillSubRow(int row, const CompanyAccount &a)
{
    const QString dash = QStringLiteral("—");
    m_table->setItem(row, 0, cell(QStringLiteral("    ") + a.numero));
    m_table->setItem(row, 1, cell(a.intitule));
    m_table->setItem(row, 2, cell(QString::number(a.classe)));
    m_table->setItem(row, 3, cell(typeLabel(a.type)));
    m_table->setItem(row, 4, cell(QStringLiteral("✓ Actif")));
    m_table->setItem(row, 5, cell(a.soldeDebiteur > 0 ? money(a.soldeDebiteur) : dash));
    m_table->setItem(row, 6, cell(a.soldeCrediteur > 0 ? money(a.soldeCrediteur) : dash));
    m_table->setItem(row, 7, cell(a.soldeNet == 0 ? dash : money(a.soldeNet < 0 ? -a.soldeNet : a.soldeNet)));
}

void ComptesPage::startEditing(int row)
{
    const ChartRow r = m_rows.value(row);
    if (!r.account)
        return;
    auto *edit = new QLineEdit(r.intitule, m_table);
    const QString id = r.account->id;
    // Enter or leaving saves a non-empty title; an empty one just ends the edit; Escape ends it.
    auto finish = [this, edit, id] {
        if (m_editing != id)
            return;
        const QString text = edit->text().trimmed();
        m_editing.clear();
        if (!text.isEmpty())
            saveTitle(id, text);
        else
            QMetaObject::invokeMethod(this, &ComptesPage::rebuild, Qt::QueuedConnection);
    };
    connect(edit, &QLineEdit::editingFinished, this, finish);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), edit, nullptr, nullptr, Qt::WidgetShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        m_editing.clear();
        QMetaObject::invokeMethod(this, &ComptesPage::rebuild, Qt::QueuedConnection);
    });
    m_table->setCellWidget(row, 1, edit);
    edit->setFocus();
    edit->selectAll();
}

void ComptesPage::saveTitle(const QString &id, const QString &text)
{
    core::CallArgs args = idArgs(id);
    args.body = QJsonObject{{QStringLiteral("intitule"), text}};
    kUpdateCompte.send(args, this, [this](const core::ApiReply &reply) {
        if (!reply.ok) {
            m_state->setText(reply.error.displayText(QStringLiteral("Erreur")));
            m_state->show();
        }
        load();
    });
}

void ComptesPage::openCreation(bool centralizer, const QString &numero, const QString &intitule)
{
    auto *dialog = new kit::ModalDialog(centralizer ? QStringLiteral("Nouveau compte centralisateur") : QStringLiteral("Nouveau compte"), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (centralizer) {
        auto *note = new QLabel(QStringLiteral("💡 Un compte centralisateur agrège des sous-comptes partageant la même racine (ex : 411 regroupe "
                                               "411-DUPONT, 411-MARTIN…)."),
                                dialog);
        note->setWordWrap(true);
        dialog->addBodyWidget(note);
    }
    auto *number = new QLineEdit(numero, dialog);
    number->setPlaceholderText(centralizer ? QStringLiteral("ex : 401, 411, 512") : QStringLiteral("ex : 6011, 411, CLI-DUPONT"));
    auto *numberField = new kit::FormField(QStringLiteral("Numéro de compte"), number, true, dialog);
    dialog->addBodyWidget(numberField);
    auto *title = new QLineEdit(intitule, dialog);
    title->setPlaceholderText(QStringLiteral("Libellé du compte…"));
    dialog->addBodyWidget(new kit::FormField(QStringLiteral("Intitulé"), title, true, dialog));
    dialog->addCancelButton();
    QPushButton *create = dialog->addPrimaryButton(QStringLiteral("Créer"));

    const domain::ReferenceChart *chart = &domain::ReferenceChart::forZone(m_zone);
    auto refresh = [this, number, title, numberField, create, chart] {
        const QString stored = domain::normalizeAccountNumber(number->text());
        bool exists = false;
        QString hint;
        for (const CompanyAccount &a : m_accounts)
            if (a.numero == stored) {
                exists = true;
                hint = QStringLiteral("Ce numéro existe déjà (%1)").arg(a.intitule);
            }
        if (!exists && !stored.isEmpty()) {
            // The field shows the stored form so that no number changes silently.
            hint = QStringLiteral("Sera enregistré : %1 · Cl.%2 · %3")
                       .arg(stored)
                       .arg(domain::accountClass(stored))
                       .arg(domain::accountTypeLabel(chart->typeOf(stored)));
        }
        numberField->setHint(hint);
        create->setEnabled(!exists && domain::isValidAccountNumber(stored) && !title->text().trimmed().isEmpty());
    };
    connect(number, &QLineEdit::textChanged, dialog, refresh);
    connect(title, &QLineEdit::textChanged, dialog, refresh);
    refresh();
    connect(create, &QPushButton::clicked, dialog, [this, dialog, number, title, centralizer] {
        if (!dialog->primaryButton()->isEnabled())
            return;
        dialog->setBusy(true, QStringLiteral("Enregistrement…"));
        const QJsonObject body{{QStringLiteral("numero"), domain::normalizeAccountNumber(number->text())},
                               {QStringLiteral("intitule"), title->text().trimmed()},
                               {QStringLiteral("isSystem"), false},
                               {QStringLiteral("isCentralizer"), centralizer}};
        kAddCompte.send(bodyArgs(body), dialog, [this, dialog](const core::ApiReply &reply) {
            dialog->setBusy(false);
            if (!reply.ok) {
                dialog->showMessage(kit::MessageKind::Error, reply.error.displayText(QStringLiteral("Erreur lors de l'ajout")));
                return;
            }
            dialog->accept();
            load();
        });
    });
    dialog->open();
    (centralizer || numero.isEmpty() ? number : title)->setFocus();
}

void registerComptesView()
{
    frame::ViewRegistry::instance().addView(QStringLiteral("ComptesPage"), [](const frame::ViewContext &, QWidget *parent) -> QWidget * {
        return new ComptesPage(parent);
    });
}

} // namespace veltora::accounting
