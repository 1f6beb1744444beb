/*
 * Shows the company's chart of accounts as one table: accounts the company holds, party accounts
 * from the commercial store ("tiers") and reference-plan entries not yet activated ("plan"), with
 * a second tab for centralising accounts only. load fetches the reference plan and the company
 * accounts in parallel, counting down m_pending; rebuild then merges them through ChartRows into
 * records whose "kind" field (active, tiers, plan, sub, none) drives each column's text, tone and
 * row actions. Row state is kept by account id: m_expanded for opened centralisers, m_editing for
 * the inline title editor, m_confirming and m_deleting for the two-step deletion. Every change the
 * service accepts, and every failed save or deletion, ends in a full reload.
 */
#include "client/accounting/views/comptes_page.h"

#include "client/accounting/views/account_type_tone.h"
#include "client/accounting/views/accounting_api.h"
#include "client/commercial/commercial_store.h"
#include "client/frame/context/company_context.h"
#include "client/frame/kit/data_table.h"
#include "client/frame/kit/form_field.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/modal_dialog.h"
#include "client/frame/kit/page_header.h"
#include "client/frame/kit/rules/record_filter_model.h"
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
#include <QScrollBar>
#include <QShortcut>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>
#include <limits>

namespace veltora::accounting {

namespace {
using kit::Column;
using kit::Record;
using kit::Tone;

// Indexes into the column list given to DataTable below: the title is the second column (1), the
// actions the ninth (8); reordering the columns means changing these.
constexpr int kTitleColumn = 1;
constexpr int kActionsColumn = 8;
// A balance cell that shows nothing (the line telling a centralising account has no sub-account).
constexpr qint64 kNoFigure = std::numeric_limits<qint64>::min();

// Falls back to the raw key when the domain does not know it, so an unknown type still shows as
// stored.
QString typeLabel(const QString &key)
{
    const auto t = domain::accountTypeFromKey(key);
    return t ? domain::accountTypeLabel(*t) : key;
}


QString kindOf(const Record &r)
{
    return r.value(QStringLiteral("kind")).toString();
}

// The "none" placeholder line counts as plan, so it is muted and toned neutral like unactivated
// entries.
bool isPlan(const Record &r)
{
    const QString kind = kindOf(r);
    return kind == u"plan" || kind == u"none";
}

// Only company-account rows are "active"; tiers, plan, sub and none rows can never be edited,
// expanded or deleted from this page.
bool isActive(const Record &r)
{
    return kindOf(r) == u"active";
}
} // namespace

ComptesPage::ComptesPage(commercial::CommercialStore *parties, QWidget *parent)
    : QWidget(parent)
    , m_parties(parties)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kit::space::xl, kit::space::xl, kit::space::xl, kit::space::xl);
    layout->setSpacing(kit::space::md);

    m_header = new kit::PageHeader(QStringLiteral("Comptes"), QString(), this);
    // Both header buttons open the same creation dialog, differing only in the centraliser flag.
    connect(m_header->addAction(QStringLiteral("+ Nouveau compte centralisateur")), &QPushButton::clicked, this,
            [this] { openCreation(true); });
    connect(m_header->addAction(QStringLiteral("+ Nouveau compte"), kit::ButtonKind::Primary), &QPushButton::clicked, this,
            [this] { openCreation(false); });
    layout->addWidget(m_header);

    m_tabs = new QTabBar(this);
    m_tabs->setDrawBase(false);
    m_tabs->addTab(QStringLiteral("Tous les comptes"));
    m_tabs->addTab(QStringLiteral("Comptes centralisateurs"));
    // Switching tab drops any pending delete confirmation and open title edit, so neither carries
    // over to the rows of the other tab.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] {
        m_confirming.clear();
        m_editing.clear();
        rebuild();
    });
    // The tick box sits beside the tabs, leaving the list's tool bar to the search and the chips.
    auto *tabRow = new QHBoxLayout;
    tabRow->addWidget(m_tabs);
    tabRow->addStretch(1);
    // Its text comes from rows.showPlanLabel in rebuild, and toggling it rebuilds with q.showPlan
    // set from it.
    m_showPlan = new QCheckBox(this);
    connect(m_showPlan, &QCheckBox::toggled, this, &ComptesPage::rebuild);
    tabRow->addWidget(m_showPlan);
    layout->addLayout(tabRow);

    m_message = new kit::InlineMessage(this);
    layout->addWidget(m_message);

    // Debit, credit and net cells show only positive figures: 0 shows "—", 150000 the formatted
    // amount, and kNoFigure an empty cell.
    const auto money = [this](const QVariant &v) {
        const qint64 cents = v.toLongLong();
        if (cents == kNoFigure)
            return QString();
        return cents > 0 ? this->money(cents) : QStringLiteral("—");
    };
    const auto muted = [](const Record &r) { return isPlan(r); };
    Column numero = Column::text(QStringLiteral("numero"), QStringLiteral("N° compte")).mutedWhen(muted);
    // Sub and none lines are indented four spaces; a centraliser gets an arrow by m_expanded and a
    // gear, e.g. "▸ 411 ⚙" closed and "▾ 411 ⚙" open.
    numero.value = [this](const Record &r) -> QVariant {
        const QString n = r.value(QStringLiteral("numero")).toString();
        const QString kind = kindOf(r);
        if (kind == u"sub" || kind == u"none")
            return QStringLiteral("    ") + n;
        if (!r.value(QStringLiteral("centralizer")).toBool())
            return n;
        const bool open = m_expanded.contains(r.value(QStringLiteral("id")).toString());
        return QStringLiteral("%1 %2 ⚙").arg(open ? QStringLiteral("▾") : QStringLiteral("▸"), n);
    };
    // A sub-account line stays with its centralising account whatever the search.
    numero.searchText = [](const Record &r) { return r.value(QStringLiteral("searchNumero")).toString(); };
    // The title searches on searchIntitule, which for a sub line is its centraliser's title, like
    // the number column.
    Column title = Column::text(QStringLiteral("intitule"), QStringLiteral("Intitulé")).mutedWhen(muted);
    title.value = [](const Record &r) -> QVariant {
        const QString t = r.value(QStringLiteral("intitule")).toString();
        if (kindOf(r) != u"tiers")
            return t;
        // Tiers rows carry a supplier or client marker after the title, chosen by the "supplier"
        // flag.
        return t + (r.value(QStringLiteral("supplier")).toBool() ? QStringLiteral("   🏭 Fournisseur") : QStringLiteral("   🏢 Client"));
    };
    title.searchText = [](const Record &r) { return r.value(QStringLiteral("searchIntitule")).toString(); };
    // The hint shows only on active rows, the only ones onClicked lets the user rename.
    title.withTooltip([](const Record &r) { return isActive(r) ? QStringLiteral("Cliquer pour modifier l'intitulé") : QString(); });
    Column classe = Column::text(QStringLiteral("classe"), QStringLiteral("Cl.")).mutedWhen(muted);
    classe.searchable = false;
    classe.value = [](const Record &r) -> QVariant {
        return kindOf(r) == u"none" ? QString() : QString::number(r.value(QStringLiteral("classe")).toInt());
    };
    Column type = Column::status(QStringLiteral("type"), QStringLiteral("Type"), [](const Record &r) {
        return isPlan(r) ? Tone::Neutral : accountTypeTone(r.value(QStringLiteral("type")).toString());
    });
    type.searchable = false;
    type.value = [](const Record &r) -> QVariant { return kindOf(r) == u"none" ? QString() : typeLabel(r.value(QStringLiteral("type")).toString()); };
    // Sub lines have no "centralizer" field, so they tone as Success; the none line does too,
    // though its text below is empty.
    Column statut = Column::status(QStringLiteral("statut"), QStringLiteral("Statut"), [](const Record &r) {
        const QString kind = kindOf(r);
        if (kind == u"tiers")
            return Tone::Info;
        if (kind == u"plan")
            return Tone::Neutral;
        return r.value(QStringLiteral("centralizer")).toBool() ? Tone::Accent : Tone::Success;
    });
    statut.searchable = false;
    statut.value = [](const Record &r) -> QVariant {
        const QString kind = kindOf(r);
        if (kind == u"tiers")
            return QStringLiteral("Tiers");
        if (kind == u"plan")
            return QStringLiteral("Plan");
        if (kind == u"none")
            return QString();
        // Sub lines therefore read "✓ Actif" like a plain active account.
        return r.value(QStringLiteral("centralizer")).toBool() ? QStringLiteral("⚙ Centralisateur") : QStringLiteral("✓ Actif");
    };
    Column debit = Column::money(QStringLiteral("debit"), QStringLiteral("Solde débit.")).mutedWhen(muted);
    debit.format = money;
    Column credit = Column::money(QStringLiteral("credit"), QStringLiteral("Solde crédit.")).mutedWhen(muted);
    credit.format = money;
    // The net balance without its sign: blue for a debit balance, red for a credit one.
    Column net = Column::money(QStringLiteral("net"), QStringLiteral("Solde net"));
    // The sign moves into the tone: -250000 shows 250000 in Danger, +250000 in Info; kNoFigure is
    // passed unchanged because negating the lowest qint64 overflows, and the format lambda then
    // blanks it.
    net.value = [](const Record &r) -> QVariant {
        const qint64 v = r.value(QStringLiteral("net")).toLongLong();
        return v == kNoFigure ? v : (v < 0 ? -v : v);
    };
    net.format = money;
    net.toned([](const Record &r) {
        const qint64 v = r.value(QStringLiteral("net")).toLongLong();
        return v == kNoFigure || v == 0 ? Tone::Neutral : (v > 0 ? Tone::Info : Tone::Danger);
    });
    Column actions = Column::actions();
    // The tooltip follows the same deletion state the row actions below use; non-active rows get
    // none.
    actions.withTooltip([](const Record &r) -> QString {
        const QString deletion = r.value(QStringLiteral("deletion")).toString();
        if (!isActive(r))
            return {};
        if (deletion == u"locked")
            return QStringLiteral("Compte système — non supprimable");
        if (deletion == u"moved")
            return QStringLiteral("Compte mouvementé — non supprimable");
        return QStringLiteral("Supprimer le compte %1").arg(r.value(QStringLiteral("numero")).toString());
    });

    m_table = new kit::DataTable({numero, title, classe, type, statut, debit, credit, net, actions}, this);
    m_table->setSearchPlaceholder(QStringLiteral("Rechercher un compte…"));
    m_table->setChipsToggle(true);
    // Nine class chips beside the search still fit a 1280 px window.
    m_table->searchBox()->setMinimumWidth(220);

    const auto id = [](const Record &r) { return r.value(QStringLiteral("id")).toString(); };
    const auto deletion = [](const Record &r) { return r.value(QStringLiteral("deletion")).toString(); };
    // An active row not in the title editor; only such rows show deletion controls, so the row
    // being edited shows just "Annuler".
    const auto settled = [this, id](const Record &r) { return isActive(r) && id(r) != m_editing; };
    m_table->addRowAction({QStringLiteral("register"), QStringLiteral("+ Enregistrer"), Tone::Brand,
                           [](const Record &r) { return kindOf(r) == u"tiers"; }});
    m_table->addRowAction({QStringLiteral("activate"), QStringLiteral("+ Activer"), Tone::Brand,
                           [](const Record &r) { return kindOf(r) == u"plan"; }});
    m_table->addRowAction({QStringLiteral("cancelEdit"), QStringLiteral("Annuler"), Tone::Neutral,
                           [this, id](const Record &r) { return isActive(r) && id(r) == m_editing; }});
    m_table->addRowAction({QStringLiteral("locked"), QStringLiteral("🔒"), Tone::Neutral,
                           [settled, deletion](const Record &r) { return settled(r) && deletion(r) == u"locked"; }});
    m_table->addRowAction({QStringLiteral("moved"), QStringLiteral("Mouvementé"), Tone::Neutral,
                           [settled, deletion](const Record &r) { return settled(r) && deletion(r) == u"moved"; }});
    // Deletion runs as a small state machine per row: "Supprimer" sets m_confirming, which swaps
    // in "✓ Confirmer" and "Annuler"; confirming sets m_deleting, showing "Suppression…" until the
    // reply clears both.
    m_table->addRowAction({QStringLiteral("delete"), QStringLiteral("Supprimer"), Tone::Danger, [this, settled, deletion, id](const Record &r) {
                               return settled(r) && deletion(r) == u"delete" && id(r) != m_confirming;
                           }});
    m_table->addRowAction({QStringLiteral("confirm"), QStringLiteral("✓ Confirmer"), Tone::Danger, [this, settled, id](const Record &r) {
                               return settled(r) && id(r) == m_confirming && id(r) != m_deleting;
                           }});
    m_table->addRowAction({QStringLiteral("deleting"), QStringLiteral("Suppression…"), Tone::Neutral,
                           [this, settled, id](const Record &r) { return settled(r) && id(r) == m_deleting; }});
    m_table->addRowAction({QStringLiteral("cancelDelete"), QStringLiteral("Annuler"), Tone::Neutral, [this, settled, id](const Record &r) {
                               return settled(r) && id(r) == m_confirming && id(r) != m_deleting;
                           }});
    // Rows stay in account-number order, sub-account lines under their centralising account; the
    // header keeps no room for a sort arrow, which leaves the titles room at 1280 px.
    m_table->view()->setSortingEnabled(false);
    m_table->view()->horizontalHeader()->setSortIndicatorShown(false);
    connect(m_table, &kit::DataTable::rowAction, this, &ComptesPage::onAction);
    connect(m_table->view(), &QTableView::clicked, this, &ComptesPage::onClicked);
    // Retypes the empty-state message as the search changes, since it quotes the search text.
    connect(m_table->searchBox(), &QLineEdit::textChanged, this, &ComptesPage::updateEmptyState);
    layout->addWidget(m_table, 1);

    // Over every company account, whatever the search, class or tab shows.
    m_footer = new QWidget(this);
    // The object name lets the style sheet's selector frame this widget alone, not its child
    // labels.
    m_footer->setObjectName(QStringLiteral("comptesFooter"));
    m_footer->setAttribute(Qt::WA_StyledBackground, true);
    m_footer->setStyleSheet(QStringLiteral("QWidget#comptesFooter { background: %1; border: 1px solid %2; border-radius: 8px; }"
                                           " QLabel { font-weight: 600; color: %3; }")
                                .arg(QColor(kit::grey::c50).name(), QColor(kit::grey::c200).name(), QColor(kit::grey::c900).name()));
    auto *footerRow = new QHBoxLayout(m_footer);
    footerRow->setContentsMargins(kit::space::md, kit::space::sm, kit::space::md, kit::space::sm);
    footerRow->addWidget(new QLabel(QStringLiteral("Total comptes actifs"), m_footer));
    footerRow->addStretch(1);
    m_footerFigures = new QLabel(m_footer);
    m_footerFigures->setTextFormat(Qt::PlainText);
    footerRow->addWidget(m_footerFigures);
    m_footer->hide();
    layout->addWidget(m_footer);

    // The store is optional: without it no tiers rows appear and nothing else triggers a rebuild.
    if (m_parties) {
        connect(m_parties, &commercial::CommercialStore::collectionChanged, this, [this](commercial::CommercialStore::Collection c) {
            // Only client and supplier changes alter the tiers rows, so other collections are
            // ignored.
            if (c == commercial::CommercialStore::Collection::Clients || c == commercial::CommercialStore::Collection::Fournisseurs)
                rebuild();
        });
    }
    load();
}

QString ComptesPage::money(qint64 cents) const
{
    // Without a company context around the page, amounts format as XAF in fr-CM.
    if (const auto *context = frame::findHolder<frame::CompanyContext>(this))
        return context->formatMoney(cents);
    return domain::formatMoney(cents, u"XAF", u"fr-CM");
}

void ComptesPage::load()
{
    // Both requests start together; rebuild stays a no-op while m_pending is above zero, and
    // whichever reply arrives last, ok or not, ends the loading and rebuilds once.
    m_pending = 2;
    m_failed = false;
    m_table->setError(QString());
    m_table->setLoading(true);
    auto done = [this] {
        if (--m_pending == 0) {
            m_table->setLoading(false);
            rebuild();
        }
    };
    kPlan.read({}, this, [this, done](const core::ApiReply &r) {
        // A failure only flags m_failed; the previous plan data is left as it was.
        if (!r.ok) {
            m_failed = true;
        } else {
            const QJsonObject plan = r.data.toObject();
            m_flag = plan.value(QStringLiteral("zoneLabel")).toObject().value(QStringLiteral("flag")).toString();
            m_label = plan.value(QStringLiteral("zoneLabel")).toObject().value(QStringLiteral("label")).toString();
            const QString zone = plan.value(QStringLiteral("zone")).toString();
            // Anything but FRANCE or IFRS, including a missing zone, counts as OHADA.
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

Record ComptesPage::recordOf(const ChartRow &r) const
{
    // Indexed by the row's source, so this array's order must follow the order of ChartRow's
    // source values.
    static const QString kinds[] = {QStringLiteral("active"), QStringLiteral("tiers"), QStringLiteral("plan")};
    Record out{{QStringLiteral("kind"), kinds[int(r.source)]},
               {QStringLiteral("numero"), r.numero},
               {QStringLiteral("intitule"), r.intitule},
               {QStringLiteral("classe"), r.classe},
               {QStringLiteral("type"), r.type},
               {QStringLiteral("supplier"), r.supplier},
               {QStringLiteral("searchNumero"), r.numero},
               {QStringLiteral("searchIntitule"), r.intitule}};
    // Only rows backed by a company account get an id, balances and deletion state; tiers and plan
    // rows lack them, so their balance cells read 0 and show "—".
    if (r.account) {
        const CompanyAccount &a = *r.account;
        // Indexed by ChartRows::deletion, so the order must follow its values.
        static const QString deletions[] = {QStringLiteral("delete"), QStringLiteral("locked"), QStringLiteral("moved")};
        out.insert(QStringLiteral("id"), a.id);
        out.insert(QStringLiteral("centralizer"), a.isCentralizer);
        out.insert(QStringLiteral("debit"), a.soldeDebiteur);
        out.insert(QStringLiteral("credit"), a.soldeCrediteur);
        out.insert(QStringLiteral("net"), a.soldeNet);
        out.insert(QStringLiteral("deletion"), deletions[int(ChartRows::deletion(a))]);
    }
    return out;
}

// The search fields take the centraliser's number and title, so a search matching the centraliser
// keeps its sub lines and a sub line never matches on its own number.
Record ComptesPage::subRecordOf(const CompanyAccount &a, const CompanyAccount &parent) const
{
    return Record{{QStringLiteral("kind"), QStringLiteral("sub")},
                  {QStringLiteral("id"), a.id},
                  {QStringLiteral("numero"), a.numero},
                  {QStringLiteral("intitule"), a.intitule},
                  {QStringLiteral("classe"), a.classe},
                  {QStringLiteral("type"), a.type},
                  {QStringLiteral("debit"), a.soldeDebiteur},
                  {QStringLiteral("credit"), a.soldeCrediteur},
                  {QStringLiteral("net"), a.soldeNet},
                  {QStringLiteral("searchNumero"), parent.numero},
                  {QStringLiteral("searchIntitule"), parent.intitule}};
}

void ComptesPage::rebuild()
{
    // Called from each reply, the tick box, the tabs and the store, so it must wait until both
    // loads are in.
    if (m_pending > 0)
        return;
    // On a failed load the table shows the error and the footer is hidden; other state is left for
    // the next load.
    if (m_failed) {
        m_table->setError(QStringLiteral("Impossible de charger les données"));
        m_footer->hide();
        return;
    }
    // Parties are read afresh from the store on every rebuild.
    const QList<PartyAccount> parties = m_parties ? PartyAccount::fromTiers(m_parties->comptesTiers()) : QList<PartyAccount>();
    const ChartRows rows(m_accounts, parties, m_chart);
    const bool central = m_tabs->currentIndex() == 1;
    m_tabs->setTabText(0, QStringLiteral("Tous les comptes (%1)").arg(rows.activeCount()));
    m_tabs->setTabText(1, QStringLiteral("Comptes centralisateurs (%1)").arg(rows.centralizerCount()));
    // The All tab is titled with the zone's flag and label, trimmed so a missing flag leaves no
    // leading space.
    m_header->setTitle(central ? QStringLiteral("Comptes centralisateurs") : (m_flag + QLatin1Char(' ') + m_label).trimmed());
    m_header->setSubtitle(rows.subtitle(central ? ChartTab::Centralizers : ChartTab::All));
    m_showPlan->setText(rows.showPlanLabel());
    m_showPlan->setVisible(!central);

    ChartRowsQuery q;
    q.tab = central ? ChartTab::Centralizers : ChartTab::All;
    q.showPlan = m_showPlan->isChecked();
    q.zone = m_zone;

    // Class chips: "Toutes classes", then one per class present; the chosen one again clears it.
    QList<kit::FilterChip> chips;
    // The centraliser tab gets an empty chip list, which clears any class chips shown.
    if (!central) {
        chips.append({QStringLiteral("all"), QStringLiteral("Toutes classes"), {}});
        for (int c : rows.classChips(q))
            chips.append({QStringLiteral("cl-%1").arg(c), QStringLiteral("Cl. %1").arg(c),
                          [c](const Record &r) { return r.value(QStringLiteral("classe")).toInt() == c; }});
    }
    QStringList chipIds, shownIds;
    for (const kit::FilterChip &c : chips)
        chipIds.append(c.id);
    for (const kit::FilterChip &c : m_table->filter()->chips())
        shownIds.append(c.id);
    // Chips are replaced only when their ids change, so a rebuild does not reset the user's class
    // choice; the chosen chip, e.g. "cl-4", is restored if class 4 is still present.
    if (chipIds != shownIds) {
        const QString active = m_table->activeChip();
        m_table->setChips(chips);
        if (chipIds.contains(active))
            m_table->setActiveChip(active);
    }

    QTableView *view = m_table->view();
    QList<Record> records;
    for (const ChartRow &r : rows.rows(q)) {
        records.append(recordOf(r));
        // Sub lines are inserted only right after an expanded centraliser that is a company
        // account.
        if (!r.account || !r.account->isCentralizer || !m_expanded.contains(r.account->id))
            continue;
        const QList<CompanyAccount> subs = rows.subAccounts(*r.account);
        for (const CompanyAccount &a : subs)
            records.append(subRecordOf(a, *r.account));
        // An expanded centraliser with no sub-account gets one placeholder line quoting its root;
        // kNoFigure in all three balances makes those cells blank rather than "—".
        if (subs.isEmpty()) {
            Record none = subRecordOf(CompanyAccount{}, *r.account);
            none.insert(QStringLiteral("kind"), QStringLiteral("none"));
            none.insert(QStringLiteral("intitule"), QStringLiteral("Aucun compte auxiliaire trouvé pour la racine « %1 »")
                                                        .arg(domain::centralizerRoot(r.account->numero)));
            for (const char *k : {"debit", "credit", "net"})
                none.insert(QLatin1String(k), kNoFigure);
            records.append(none);
        }
    }
    // The scroll position is saved and put back around setRecords so an expand or reload keeps the
    // view where it was.
    const int scrolled = view->verticalScrollBar()->value();
    m_table->setRecords(records);
    view->verticalScrollBar()->setValue(scrolled);
    updateEmptyState();

    const ChartRows::Totals t = rows.totals();
    // The totals cover every company account from rows.totals, not just the filtered rows; the
    // footer is hidden on the centraliser tab and when the company has no accounts.
    m_footer->setVisible(!central && !m_accounts.isEmpty());
    m_footerFigures->setText(QStringLiteral("Débit : %1     Crédit : %2     Écart : %3").arg(money(t.debit), money(t.credit), money(t.difference)));
    // An open title edit is placed again on the new records; if its account is no longer listed,
    // startEditing clears m_editing.
    if (!m_editing.isEmpty())
        startEditing(m_editing);
}

void ComptesPage::updateEmptyState()
{
    const QString search = m_table->searchBox()->text().trimmed();
    // The search message takes precedence over the centraliser-tab message, which takes precedence
    // over the generic one.
    if (!search.isEmpty())
        m_table->setEmptyState(QStringLiteral("Aucun compte correspondant à « %1 »").arg(search), QString(), QStringLiteral("🔍"));
    else if (m_tabs->currentIndex() == 1)
        m_table->setEmptyState(
            QStringLiteral("Aucun compte centralisateur actif — cliquez sur « Nouveau compte centralisateur » pour en créer un."));
    else
        m_table->setEmptyState(QStringLiteral("Aucun compte"));
}

void ComptesPage::refreshActions()
{
    // Row-action visibility depends on member state, not on the records, so the column is resized
    // to the new buttons and the viewport repainted to re-evaluate them.
    m_table->view()->resizeColumnToContents(kActionsColumn);
    m_table->view()->viewport()->update();
}

void ComptesPage::onClicked(const QModelIndex &index)
{
    const Record r = index.data(kit::RecordTableModel::RecordRole).toMap();
    // Clicks are ignored on non-active rows, while a title edit is open, and on the action column.
    if (!isActive(r) || !m_editing.isEmpty() || index.column() == kActionsColumn)
        return;
    const QString id = r.value(QStringLiteral("id")).toString();
    // A title click opens the editor and drops any pending delete confirmation; a click elsewhere
    // toggles a centraliser and does nothing on other accounts.
    if (index.column() == kTitleColumn) {
        m_editing = id;
        m_confirming.clear();
        startEditing(id);
    } else if (r.value(QStringLiteral("centralizer")).toBool()) {
        // remove reports whether the id was there, so one call both detects and closes an open
        // centraliser.
        if (!m_expanded.remove(id))
            m_expanded.insert(id);
        rebuild();
    }
}

void ComptesPage::onAction(const QString &action, const Record &r)
{
    const QString id = r.value(QStringLiteral("id")).toString();
    // Registering a tiers row or activating a plan row opens the creation dialog filled with that
    // row's number and title.
    if (action == u"register" || action == u"activate") {
        openCreation(false, r.value(QStringLiteral("numero")).toString(), r.value(QStringLiteral("intitule")).toString());
    } else if (action == u"cancelEdit") {
        m_editing.clear();
        rebuild();
    } else if (action == u"delete") {
        m_confirming = id;
        refreshActions();
    } else if (action == u"cancelDelete") {
        m_confirming.clear();
        refreshActions();
    } else if (action == u"confirm") {
        m_deleting = id;
        refreshActions();
        // When the reply comes, both ids are cleared and everything reloads, success or not, so
        // the row shows its real state.
        kDeleteCompte.send(idArgs(id), this, [this](const core::ApiReply &reply) {
            m_deleting.clear();
            m_confirming.clear();
            if (reply.ok)
                m_message->clear();
            else
                m_message->setMessage(kit::MessageKind::Error, reply.error.displayText(QStringLiteral("Erreur")));
            load();
        });
    }
}

void ComptesPage::startEditing(const QString &id)
{
    const kit::RecordFilterModel *filter = m_table->filter();
    QModelIndex at;
    // Searches the filtered rows in display order and stops at the first active row with that id.
    for (int row = 0; row < filter->rowCount() && !at.isValid(); ++row) {
        const Record r = filter->index(row, 0).data(kit::RecordTableModel::RecordRole).toMap();
        if (isActive(r) && r.value(QStringLiteral("id")).toString() == id)
            at = filter->index(row, kTitleColumn);
    }
    // If the row is filtered out or gone, the edit is dropped rather than left pending.
    if (!at.isValid()) {
        m_editing.clear();
        return;
    }
    auto *edit = new QLineEdit(at.data(kit::RecordTableModel::RecordRole).toMap().value(QStringLiteral("intitule")).toString());
    edit->setObjectName(QStringLiteral("titleEditor"));
    // Enter or leaving saves a non-empty title; an empty one just ends the edit; Escape ends it.
    auto finish = [this, edit, id] {
        // editingFinished fires on Enter and on focus loss; this check makes only the first run
        // act, and also makes it a no-op after Escape has already cleared m_editing.
        if (m_editing != id)
            return;
        const QString text = edit->text().trimmed();
        m_editing.clear();
        // A non-empty title saves and rebuilds through the reload; an empty one rebuilds queued,
        // after the editor's signal handler returns.
        if (!text.isEmpty())
            saveTitle(id, text);
        else
            QMetaObject::invokeMethod(this, &ComptesPage::rebuild, Qt::QueuedConnection);
    };
    connect(edit, &QLineEdit::editingFinished, this, finish);
    // WidgetShortcut limits Escape to when the editor itself has focus.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), edit, nullptr, nullptr, Qt::WidgetShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        m_editing.clear();
        QMetaObject::invokeMethod(this, &ComptesPage::rebuild, Qt::QueuedConnection);
    });
    // The view takes ownership of the editor, which stays until the next setRecords or rebuild.
    m_table->view()->setIndexWidget(at, edit);
    m_titleEditor = edit;
    refreshActions();
    edit->setFocus();
    edit->selectAll();
}

void ComptesPage::saveTitle(const QString &id, const QString &text)
{
    core::CallArgs args = idArgs(id);
    args.body = QJsonObject{{QStringLiteral("intitule"), text}};
    // The page reloads either way, so a refused title shows its old value again.
    kUpdateCompte.send(args, this, [this](const core::ApiReply &reply) {
        if (reply.ok)
            m_message->clear();
        else
            m_message->setMessage(kit::MessageKind::Error, reply.error.displayText(QStringLiteral("Erreur")));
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

    // The chart for the current zone gives the type shown in the number hint.
    const domain::ReferenceChart *chart = &domain::ReferenceChart::forZone(m_zone);
    auto refresh = [this, number, title, numberField, create, chart] {
        // The normalised number is the form checked against existing accounts and the form sent to
        // the service.
        const QString stored = domain::normalizeAccountNumber(number->text());
        bool exists = false;
        QString hint;
        for (const CompanyAccount &a : m_accounts)
            if (a.numero == stored) {
                exists = true;
                hint = QStringLiteral("Ce numéro existe déjà (%1)").arg(a.intitule);
            }
        // The stored form shows as soon as it differs from what was typed: no number changes silently.
        if (!exists && !stored.isEmpty()) {
            // E.g. typing a number whose stored form differs shows "→ Enregistré comme …",
            // otherwise the hint shows its class and type, like "Cl.4 · …".
            if (stored != number->text().trimmed())
                hint = QStringLiteral("→ Enregistré comme %1").arg(stored);
            else
                hint = QStringLiteral("Cl.%1 · %2").arg(domain::accountClass(stored)).arg(domain::accountTypeLabel(chart->typeOf(stored)));
        }
        numberField->setHint(hint);
        // "Créer" is enabled only for a new, valid number with a non-empty title.
        create->setEnabled(!exists && domain::isValidAccountNumber(stored) && !title->text().trimmed().isEmpty());
    };
    connect(number, &QLineEdit::textChanged, dialog, refresh);
    connect(title, &QLineEdit::textChanged, dialog, refresh);
    refresh();
    connect(create, &QPushButton::clicked, dialog, [this, dialog, number, title, centralizer] {
        // The request repeats the button's own validity check before sending.
        if (!dialog->primaryButton()->isEnabled())
            return;
        dialog->setBusy(true, QStringLiteral("Enregistrement…"));
        const QJsonObject body{{QStringLiteral("numero"), domain::normalizeAccountNumber(number->text())},
                               {QStringLiteral("intitule"), title->text().trimmed()},
                               {QStringLiteral("isSystem"), false},
                               {QStringLiteral("isCentralizer"), centralizer}};
        kAddCompte.send(bodyArgs(body), dialog, [this, dialog](const core::ApiReply &reply) {
            dialog->setBusy(false);
            // On failure the dialog stays open with the error; on success it is accepted, which
            // deletes it, and the page reloads.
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
    // The commercial store is looked up from the parent and may be absent, which ComptesPage
    // accepts.
    frame::ViewRegistry::instance().addView(QStringLiteral("ComptesPage"), [](const frame::ViewContext &, QWidget *parent) -> QWidget * {
        return new ComptesPage(frame::findHolder<commercial::CommercialStore>(parent), parent);
    });
}

} // namespace veltora::accounting

#include "moc_comptes_page.cpp"
