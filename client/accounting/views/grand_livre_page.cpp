/*
 * Shows the general ledger for the fiscal years covered by the range bar, split into tabs and
 * filtered by the account search. From the list the user can letter, unletter and reassign
 * entries, or print. loadYears() fetches the years and hands them to the range bar, whose
 * rangeChanged signal drives load(). load() requests one ledger per year range and merges the
 * replies into showLedger(); for a large single year it streams groups through appendLedger() and
 * then finishLedger(). rebuild() rederives the banner, state line and model from m_accounts, the
 * tab and the search, and m_selected keeps the ticked line ids across rebuilds.
 */
#include "client/accounting/views/grand_livre_page.h"

#include "client/accounting/documents/ledger_documents.h"
#include "client/accounting/views/account_picker.h"
#include "client/accounting/views/accounting_api.h"
#include "client/accounting/views/ledger_api.h"
#include "client/accounting/views/ledger_model.h"
#include "client/accounting/views/ledger_range_bar.h"
#include "client/frame/context/company_context.h"
#include "client/frame/context/context_api.h"
#include "client/frame/context/fiscal_year_context.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/modal_dialog.h"
#include "client/frame/kit/page_header.h"
#include "client/frame/kit/theme.h"
#include "client/frame/nav/router.h"
#include "client/frame/nav/views/view_registry.h"
#include "client/frame/output/views/pdf_download.h"
#include "client/frame/output/views/pdf_print.h"
#include "domain/accounting/lettrage.h"
#include "domain/calendar/french_date.h"
#include "domain/money/money.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QApplication>
#include <QPointer>
#include <QTableView>
#include <QThreadPool>
#include <QVBoxLayout>

namespace veltora::accounting {

namespace {
// The enumerators start at LedgerModel::Check, so each value equals the model's column index.
// ColCount is the column count, used to span heading rows from Date to the last column.
enum Col { Check = LedgerModel::Check, Date, Journal, Piece, Lettre, Libelle, Debit, Credit, Solde, ColCount };
// The tab order must follow LedgerTab: tab indexes are converted with LedgerTab(t) in
// showCounts(), displayed() and appendLedger().
const QStringList kTabs{QStringLiteral("Grand Livre général"), QStringLiteral("Grand Livre clients"),
                        QStringLiteral("Grand Livre fournisseurs"), QStringLiteral("Charges et produits")};

// Above this many bytes (some 5 000 lines) the replies are read off the interface thread.
qsizetype kReadInBackground = 1'000'000;
// A large year is shown once the accounts of a first screen are read, then filled by groups.
qsizetype kFirstGroupLines = 2'000;
// These are file-scope and non-const, so setReadingSizes() changes them for every page at once.
qsizetype kGroupLines = 40'000;

QString errorText(const core::ApiReply &r, const QString &fallback)
{
    return r.error.displayText(fallback);
}
} // namespace

// A non-empty compte pre-fills the search and shows the trail back to the balance; an empty one
// leaves the trail hidden.
GrandLivrePage::GrandLivrePage(const QString &compte, QWidget *parent) : QWidget(parent), m_arrivedFrom(compte)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kit::space::xl, kit::space::xl, kit::space::xl, kit::space::xl);
    layout->setSpacing(kit::space::sm);

    m_header = new kit::PageHeader(QStringLiteral("Grand livre"), QString(), this);
    m_print = m_header->addAction(QStringLiteral("🖨 Éditer / Imprimer"));
    connect(m_print, &QPushButton::clicked, this, [this] { edit(true); });
    m_pdf = m_header->addAction(QStringLiteral("📄 PDF"));
    connect(m_pdf, &QPushButton::clicked, this, [this] { edit(false); });
    layout->addWidget(m_header);

    m_trail = new QWidget(this);
    auto *trail = new QHBoxLayout(m_trail);
    trail->setContentsMargins(0, 0, 0, 0);
    auto *back = kit::makeButton(QStringLiteral("← Balance générale"), kit::ButtonKind::Ghost, m_trail);
    // If the window has no Router child, the click does nothing.
    connect(back, &QPushButton::clicked, this, [this] {
        if (auto *router = window()->findChild<frame::Router *>())
            router->push(QStringLiteral("/app/accounting/balance"));
    });
    trail->addWidget(back);
    auto *crumb = new QLabel(QStringLiteral("› Compte %1").arg(compte), m_trail);
    crumb->setTextFormat(Qt::PlainText);
    trail->addWidget(crumb);
    auto *all = kit::makeButton(QStringLiteral("Voir tous les comptes ✕"), kit::ButtonKind::Ghost, m_trail);
    // Clearing the search fires textChanged, which calls rebuild(), so every account of the tab
    // shows again; the trail is then hidden for good.
    connect(all, &QPushButton::clicked, this, [this] {
        m_search->clear();
        m_trail->hide();
    });
    trail->addWidget(all);
    trail->addStretch(1);
    m_trail->setVisible(!compte.isEmpty());
    layout->addWidget(m_trail);

    m_range = new LedgerRangeBar(true, this);
    // Every range change reloads the ledger from the service.
    connect(m_range, &LedgerRangeBar::rangeChanged, this, &GrandLivrePage::load);
    layout->addWidget(m_range);

    m_banner = makeLedgerNotice(true, this);
    layout->addWidget(m_banner);

    auto *tools = new QHBoxLayout;
    m_tabs = new QTabBar(this);
    for (const QString &t : kTabs)
        m_tabs->addTab(t);
    // Changing tab drops the selection before rebuilding, so ticks from one tab are never carried
    // into another tab's list.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] {
        m_selected.clear();
        rebuild();
    });
    tools->addWidget(m_tabs);
    tools->addStretch(1);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("Rechercher un compte…"));
    m_search->setClearButtonEnabled(true);
    m_search->setText(compte);
    m_search->setMinimumWidth(220);
    connect(m_search, &QLineEdit::textChanged, this, &GrandLivrePage::rebuild);
    // The search box sits in the page header, while the tabs stay in the tools row below it.
    m_header->addActionWidget(m_search);
    layout->addLayout(tools);

    m_notice = new kit::TimedNotice(this);
    layout->addWidget(m_notice);

    m_state = new QLabel(this);
    m_state->setTextFormat(Qt::PlainText);
    m_state->setWordWrap(true);
    m_state->setAlignment(Qt::AlignCenter);
    // While the list is hidden the state line takes its room, so the bars above keep their place.
    layout->addWidget(m_state, 1);

    m_model = new LedgerModel(this);
    // The model formats amounts through money(), so cells follow the company's currency when a
    // company context exists.
    m_model->setMoneyFormat([this](qint64 cents) { return money(cents); });
    connect(m_model, &LedgerModel::tickToggled, this, &GrandLivrePage::onTick);
    m_table = new QTableView(this);
    m_table->setModel(m_model);
    m_table->verticalHeader()->hide();
    // Fixed row heights: the view never measures 200 000 rows.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(28);
    m_table->setWordWrap(false);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    // Libellé absorbs the width left over by the fixed-width columns.
    m_table->horizontalHeader()->setSectionResizeMode(Libelle, QHeaderView::Stretch);
    m_table->setColumnWidth(Check, 28);
    m_table->setColumnWidth(Date, 90);
    m_table->setColumnWidth(Piece, 130);
    m_table->setColumnWidth(Lettre, 60);
    m_table->setColumnWidth(Debit, 120);
    m_table->setColumnWidth(Credit, 120);
    m_table->setColumnWidth(Solde, 140);
    // A click on the Lettre cell of a lettered line unletters that line's whole code in its fiscal
    // year. Clicks are ignored in read-only mode, on non-line rows and on unlettered lines.
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() != Lettre || readOnly())
            return;
        const LedgerModel::Row ref = m_model->rowAt(index.row());
        if (ref.kind != LedgerModel::RowKind::Line)
            return;
        // ref.account indexes the model's accounts, which are the displayed ones and not
        // m_accounts.
        const LedgerLine &l = m_model->accounts().at(ref.account).lines.at(ref.line);
        if (!l.lettrage.isEmpty())
            delettrer(l.lettrage, l.fyId);
    });
    layout->addWidget(m_table, 1);

    m_selectionBar = new QFrame(this);
    m_selectionBar->setStyleSheet(QStringLiteral("QFrame { background: #1e293b; border-radius: 8px; } QLabel { color: white; }"));
    auto *bar = new QHBoxLayout(m_selectionBar);
    m_selCount = new QLabel(m_selectionBar);
    m_selSums = new QLabel(m_selectionBar);
    m_selSums->setTextFormat(Qt::PlainText);
    bar->addWidget(m_selCount);
    bar->addWidget(m_selSums);
    bar->addStretch(1);
    m_lettrer = kit::makeButton(QStringLiteral("🔗 Lettrer"), kit::ButtonKind::Primary, m_selectionBar);
    connect(m_lettrer, &QPushButton::clicked, this, &GrandLivrePage::lettrer);
    bar->addWidget(m_lettrer);
    m_reimpute = kit::makeButton(QStringLiteral("↪ Réimputer vers…"), kit::ButtonKind::Secondary, m_selectionBar);
    connect(m_reimpute, &QPushButton::clicked, this, &GrandLivrePage::openReimpute);
    bar->addWidget(m_reimpute);
    auto *cancel = kit::makeButton(QStringLiteral("✕"), kit::ButtonKind::Ghost, m_selectionBar);
    cancel->setToolTip(QStringLiteral("Annuler la sélection"));
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_selected.clear();
        rebuild();
    });
    bar->addWidget(cancel);
    // Stays hidden until updateSelectionBar() finds ticked lines in an editable range.
    m_selectionBar->hide();
    layout->addWidget(m_selectionBar);

    // The context is searched from the parent. A change of the selected year reloads the years,
    // and through the range bar the ledger too.
    if (auto *context = frame::findHolder<frame::FiscalYearContext>(parent))
        connect(context, &frame::FiscalYearContext::selectedYearChanged, this, &GrandLivrePage::loadYears);
    loadYears();
}

// The new sizes apply to every page. A single-year read that is already running keeps the group
// sizes it captured when it started, but kReadInBackground is read again each time all replies
// have arrived.
void GrandLivrePage::setReadingSizes(qsizetype backgroundBytes, qsizetype firstLines, qsizetype groupLines)
{
    kReadInBackground = backgroundBytes;
    kFirstGroupLines = firstLines;
    kGroupLines = groupLines;
}

// Without a company context, amounts are formatted in XAF with the fr-CM locale.
QString GrandLivrePage::money(qint64 cents) const
{
    if (const auto *context = frame::findHolder<frame::CompanyContext>(this))
        return context->formatMoney(cents);
    return domain::formatMoney(cents, u"XAF", u"fr-CM");
}

// A single locked or closed year in the range makes the whole view read-only, which hides the tick
// column and blocks the actions.
bool GrandLivrePage::readOnly() const
{
    for (const domain::FiscalYear &y : m_covered)
        if (domain::fiscal::isReadOnly(y.status))
            return true;
    return false;
}

void GrandLivrePage::loadYears()
{
    // A failed reply leaves m_years empty, but the range bar still receives the (empty) list.
    frame::api::kFiscalYears.read({}, this, [this](const core::ApiReply &r) {
        m_years.clear();
        if (r.ok)
            for (const QJsonValue &v : r.data.toArray())
                m_years.append(domain::FiscalYear::fromJson(v.toObject()));
        // When the context selects no year, the first year is taken and then replaced by any
        // later-listed Open year with a larger number. For example, with 2022 Closed, 2023 Open
        // and 2024 Open the result is 2024; with 2023 Open and 2024 Closed it stays 2023.
        int selected = 0;
        if (auto *context = frame::findHolder<frame::FiscalYearContext>(this))
            selected = context->selectedYear();
        if (selected == 0)
            for (const domain::FiscalYear &y : m_years)
                if (selected == 0 || (y.status == domain::FiscalYearStatus::Open && y.year > selected))
                    selected = y.year;
        m_range->setYears(m_years, selected); // emits rangeChanged → load()
    });
}

void GrandLivrePage::load()
{
    // Incrementing the generation makes every callback of an earlier load, including worker
    // results, drop itself.
    const int generation = ++m_generation;
    m_covered = m_range->covered();
    m_accounts.clear();
    m_failed = false;
    m_reading = false;
    m_filling = false;
    const QList<YearRange> ranges = yearRanges(m_covered, m_range->from(), m_range->to());
    // m_pending counts the replies still awaited, one per year range. With no range nothing is
    // requested and rebuild() shows the state at once.
    m_pending = ranges.size();
    if (m_pending == 0) {
        m_loadedOnce = true;
        rebuild();
        return;
    }
    m_state->setText(QStringLiteral("Chargement…"));
    // The replies are shared by all callbacks, and each has a fixed slot i, so the merge follows
    // the range order whatever order the replies arrive in.
    auto replies = std::make_shared<QList<YearReply>>(ranges.size());
    for (int i = 0; i < ranges.size(); ++i) {
        core::CallArgs args;
        args.params = {{QStringLiteral("fiscalYearId"), ranges[i].year.id},
                       {QStringLiteral("from"), ranges[i].from.toString(Qt::ISODate)},
                       {QStringLiteral("to"), ranges[i].to.toString(Qt::ISODate)}};
        if (ranges[i].withoutOpening)
            args.params.append({QStringLiteral("withoutOpening"), QStringLiteral("1")});
        const domain::FiscalYear year = ranges[i].year;
        kGrandLivre.read(args, this, [this, generation, replies, i, year](const core::ApiReply &r) {
            if (generation != m_generation)
                return;
            // A failure marks the whole load as failed, but the other replies are still counted
            // down so the state is shown only once all have answered.
            if (!r.ok)
                m_failed = true;
            else
                (*replies)[i] = YearReply{year, {}, r.body};
            if (--m_pending > 0)
                return;
            if (m_failed) {
                m_loadedOnce = true;
                rebuild();
                return;
            }
            qsizetype bytes = 0;
            for (const YearReply &y : std::as_const(*replies))
                bytes += y.body.size();
            // For example, bodies of 300 000 and 500 000 bytes total 800 000 and are merged here
            // on the interface thread; 600 000 plus 500 000 would go to a worker.
            if (bytes < kReadInBackground) {
                bool ok = false;
                QList<LedgerAccount> accounts = mergeLedger(*replies, &ok);
                showLedger(std::move(accounts), ok);
                return;
            }
            // A large range is read, sorted and balanced on a worker; the page keeps answering.
            m_reading = true;
            // The results are posted to qApp so they run on the interface thread. The QPointer
            // drops them if the page is deleted meanwhile, and the generation check drops them if
            // a newer load has started.
            QPointer<GrandLivrePage> self(this);
            const QList<YearReply> all = *replies;
            if (all.size() == 1) {
                // One year: its accounts are shown group by group as they are read.
                m_filling = true;
                rebuild();
                // The group sizes are captured by value, so the worker never reads the shared
                // globals.
                QThreadPool::globalInstance()->start([self, one = all.first(), generation, first = kFirstGroupLines, next = kGroupLines] {
                    // The callback runs on the worker once per group, and each group is posted to
                    // the interface thread in order.
                    const LedgerGroups read = readLedgerInGroups(one.body, one.year, first, next, [&](QList<LedgerAccount> group) {
                        QMetaObject::invokeMethod(qApp, [self, group = std::move(group), generation]() mutable {
                            if (self && generation == self->m_generation)
                                self->appendLedger(std::move(group));
                        });
                    });
                    // An OutOfOrder read falls back to a full merge. showLedger() then replaces
                    // whatever groups were already appended.
                    if (read == LedgerGroups::OutOfOrder) {
                        bool ok = false;
                        QList<LedgerAccount> accounts = mergeLedger({one}, &ok);
                        QMetaObject::invokeMethod(qApp, [self, accounts = std::move(accounts), generation, ok]() mutable {
                            if (self && generation == self->m_generation)
                                self->showLedger(std::move(accounts), ok);
                        });
                        return;
                    }
                    // Any result other than Complete is passed on as a failure.
                    QMetaObject::invokeMethod(qApp, [self, generation, ok = read == LedgerGroups::Complete] {
                        if (self && generation == self->m_generation)
                            self->finishLedger(ok);
                    });
                });
                return;
            }
            // Several years are merged in one pass on the worker, with no partial display.
            QThreadPool::globalInstance()->start([self, all, generation] {
                bool ok = false;
                QList<LedgerAccount> accounts = mergeLedger(all, &ok);
                QMetaObject::invokeMethod(qApp, [self, accounts = std::move(accounts), generation, ok]() mutable {
                    if (self && generation == self->m_generation)
                        self->showLedger(std::move(accounts), ok);
                });
            });
        });
    }
}

void GrandLivrePage::appendLedger(QList<LedgerAccount> group)
{
    // Groups that arrive after showLedger(), finishLedger() or a new load() has cleared m_filling
    // are dropped.
    if (!m_filling)
        return;
    const bool first = m_accounts.isEmpty();
    // m_accounts receives the whole group, while the model only receives the part matching the
    // current tab and search.
    m_accounts.append(group);
    // The first group replaces "Chargement…" with a full rebuild. Later groups are appended
    // without resetting the model, so the rows already shown stay in place.
    if (first) {
        rebuild();
        return;
    }
    const LedgerTab tab = LedgerTab(std::max(0, m_tabs->currentIndex()));
    QList<LedgerAccount> shown;
    for (const LedgerAccount &a : std::as_const(group))
        if (inLedgerTab(a.account, tab) && matchesSearch(a.account, a.label, m_search->text()))
            shown.append(a);
    if (m_model->accounts().isEmpty()) {
        rebuild(); // nothing kept so far: the list replaces "Chargement…"
        return;
    }
    // appendAccounts() returns the new heading rows, which are spanned the same way rebuild()
    // spans them.
    for (int row : m_model->appendAccounts(shown))
        m_table->setSpan(row, Date, 1, ColCount - 1);
    showCounts(m_model->accounts().size());
}

// Called once the streamed read ends. m_reading is cleared first so that showCounts() drops the
// "…" mark and re-enables printing.
void GrandLivrePage::finishLedger(bool ok)
{
    m_reading = false;
    m_filling = false;
    m_loadedOnce = true;
    if (!ok) {
        // A read that failed midway discards the groups already shown and displays the failure.
        showLedger({}, false);
        return;
    }
    if (m_model->accounts().isEmpty()) {
        rebuild(); // the state line says what there is
        return;
    }
    // The list already holds every account: only the counters become final.
    showCounts(m_model->accounts().size());
}

// m_accounts stays empty when ok is false, and rebuild() then shows the failure text.
void GrandLivrePage::showLedger(QList<LedgerAccount> accounts, bool ok)
{
    m_reading = false;
    m_filling = false;
    m_failed = !ok;
    m_accounts = ok ? std::move(accounts) : QList<LedgerAccount>();
    m_loadedOnce = true;
    rebuild();
}

void GrandLivrePage::onTick(int row, bool checked)
{
    const LedgerModel::Row ref = m_model->rowAt(row);
    // Row references outside the model's accounts are ignored.
    if (ref.account < 0 || ref.account >= m_model->accounts().size())
        return;
    const LedgerAccount &a = m_model->accounts().at(ref.account);
    if (ref.kind == LedgerModel::RowKind::Heading) {
        // The heading's tick takes every line of the account, or releases them all once all are taken.
        bool all = !a.lines.isEmpty();
        for (const LedgerLine &l : a.lines)
            all = all && m_selected.contains(l.id);
        for (const LedgerLine &l : a.lines)
            all ? void(m_selected.remove(l.id)) : void(m_selected.insert(l.id));
    } else if (ref.kind == LedgerModel::RowKind::Line) {
        const QString id = a.lines.at(ref.line).id;
        if (checked)
            m_selected.insert(id);
        else
            m_selected.remove(id);
    } else {
        return;
    }
    // The model is refreshed so that heading and line ticks reflect the new set.
    m_model->setSelection(m_selected);
    updateSelectionBar();
}

QList<LedgerAccount> GrandLivrePage::displayed() const
{
    // currentIndex() is -1 when there is no tab; it is clamped to the first tab.
    const LedgerTab tab = LedgerTab(std::max(0, m_tabs->currentIndex()));
    QList<LedgerAccount> out;
    for (const LedgerAccount &a : m_accounts)
        if (inLedgerTab(a.account, tab) && matchesSearch(a.account, a.label, m_search->text()))
            out.append(a);
    return out;
}

// The ids are added to the current selection, not substituted for it.
void GrandLivrePage::select(const QStringList &ids)
{
    for (const QString &id : ids)
        m_selected.insert(id);
    m_model->setSelection(m_selected);
    updateSelectionBar();
}

void GrandLivrePage::rebuild()
{
    const bool ro = readOnly();
    QStringList closed;
    // Each read-only year is named "clôturé" when Closed, otherwise "verrouillé".
    for (const domain::FiscalYear &y : m_covered)
        if (domain::fiscal::isReadOnly(y.status))
            closed.append(QStringLiteral("Exercice %1 (%2)").arg(y.year).arg(y.status == domain::FiscalYearStatus::Closed
                                                                                ? QStringLiteral("clôturé") : QStringLiteral("verrouillé")));
    m_banner->setVisible(!closed.isEmpty());
    m_banner->setText(QStringLiteral("Période(s) clôturée(s) — consultation uniquement : %1 — aucune modification n'est possible sur ces écritures.")
                          .arg(closed.join(QStringLiteral(" · "))));

    const QList<LedgerAccount> shown = displayed();
    showCounts(shown.size());

    // The branches are tried in order. For example, a streamed read whose groups so far match
    // nothing in the tab or search still shows "Chargement…", because the filling branch needs
    // shown accounts.
    QString state;
    if (m_covered.isEmpty())
        state = QStringLiteral("Aucun exercice dans cette plage\nModifiez les dates ou créez un exercice dans Paramètres.");
    else if (m_filling && !shown.isEmpty())
        state.clear(); // the accounts read so far are shown while the rest is read
    else if (m_pending > 0 || m_reading)
        state = QStringLiteral("Chargement…");
    else if (m_failed)
        state = QStringLiteral("Impossible de charger le grand livre. Vérifiez la connexion au serveur.");
    else if (shown.isEmpty())
        state = m_search->text().trimmed().isEmpty()
            ? QStringLiteral("Aucune écriture trouvée pour la période sélectionnée.")
            : QStringLiteral("Aucun compte ne correspond à « %1 » sur cette période.").arg(m_search->text().trimmed());
    m_state->setText(state);
    m_state->setVisible(!state.isEmpty());
    // The state line and the table exclude each other: the table shows only when there is no state
    // text.
    m_table->setVisible(state.isEmpty());
    m_table->setColumnHidden(Check, ro);

    // The selection is given to the model before the accounts, so the new rows are built already
    // ticked.
    m_model->setSelection(m_selected);
    m_model->setAccounts(shown, m_range->from(), ro);
    // Spans are cleared because the row positions change. Heading rows are then spanned from Date
    // to the last column.
    m_table->clearSpans();
    for (int row : m_model->headingRows())
        m_table->setSpan(row, Date, 1, ColCount - 1);
    m_table->setColumnHidden(Lettre, false);
    updateSelectionBar();
}

// The tab counts cover every account read so far in m_accounts, filtered by the search. The
// subtitle instead uses the count passed in, which is the number of accounts shown in the current
// tab.
void GrandLivrePage::showCounts(qsizetype shown)
{
    // While a large year is read the counts only grow: they say so, and nothing is printed yet.
    const bool partial = m_reading;
    const QString more = partial ? QStringLiteral("…") : QString();
    for (int t = 0; t < kTabs.size(); ++t) {
        int n = 0;
        for (const LedgerAccount &a : std::as_const(m_accounts))
            n += inLedgerTab(a.account, LedgerTab(t)) && matchesSearch(a.account, a.label, m_search->text()) ? 1 : 0;
        m_tabs->setTabText(t, QStringLiteral("%1 (%2%3)").arg(kTabs[t]).arg(n).arg(more));
    }
    QStringList years;
    for (const domain::FiscalYear &y : m_covered)
        years.append(QString::number(y.year));
    m_header->setSubtitle(m_covered.isEmpty() ? QStringLiteral("Aucun exercice dans la plage sélectionnée")
                          : partial           ? QStringLiteral("%1 compte(s) lus, chargement en cours… · exercice(s) %2").arg(shown).arg(years.join(QStringLiteral(", ")))
                                              : QStringLiteral("%1 compte(s) · exercice(s) %2").arg(shown).arg(years.join(QStringLiteral(", "))));
    // Printing stays disabled during a read and while no account is shown.
    m_print->setEnabled(!partial && shown > 0);
    m_pdf->setEnabled(!partial && shown > 0);
}

void GrandLivrePage::updateSelectionBar()
{
    // In read-only mode the bar stays hidden even when ticks remain in m_selected.
    const bool show = !m_selected.isEmpty() && !readOnly();
    m_selectionBar->setVisible(show);
    if (!show)
        return;
    qint64 debit = 0, credit = 0;
    // The sums run over every account read, not only the displayed ones.
    for (const LedgerAccount &a : m_accounts)
        for (const LedgerLine &l : a.lines)
            if (m_selected.contains(l.id)) {
                debit += l.debit;
                credit += l.credit;
            }
    m_selCount->setText(QStringLiteral("%1 écritures sélectionnées").arg(m_selected.size()));
    // Sums appear only for two or more lines with some debit. For example, debit 150 000 and
    // credit 100 000 cents show a gap of 50 000 cents, formatted by money().
    if (m_selected.size() >= 2 && debit > 0)
        m_selSums->setText(QStringLiteral("D : %1 · C : %2   %3").arg(money(debit), money(credit),
                                                                      debit == credit ? QStringLiteral("✓ Équilibré")
                                                                                      : QStringLiteral("⚠ écart %1").arg(money(std::abs(debit - credit)))));
    else
        m_selSums->clear();
    // Lettrer is enabled only when matchingRefusal() finds no objection, and its text becomes the
    // tooltip.
    const QString refusal = matchingRefusal(m_selected, displayed());
    m_lettrer->setEnabled(refusal.isEmpty());
    m_lettrer->setToolTip(refusal);
}

void GrandLivrePage::lettrer()
{
    // Only selected lines of the displayed accounts are sent. The fiscal year is taken from the
    // last of them found.
    QString fyId;
    QJsonArray ids;
    for (const LedgerAccount &a : displayed())
        for (const LedgerLine &l : a.lines)
            if (m_selected.contains(l.id)) {
                fyId = l.fyId;
                ids.append(l.id);
            }
    // The refusal is checked again here because the button could have been enabled from an earlier
    // state of the list.
    if (!matchingRefusal(m_selected, displayed()).isEmpty())
        return;
    m_lettrer->setEnabled(false);
    m_lettrer->setText(QStringLiteral("Lettrage…"));
    kLettrer.send(bodyArgs(QJsonObject{{QStringLiteral("fiscalYearId"), fyId}, {QStringLiteral("entryIds"), ids}}), this,
                  [this](const core::ApiReply &r) {
                      // The label is restored on every reply. After a failure,
                      // updateSelectionBar() works out the button's enabled state again.
                      m_lettrer->setText(QStringLiteral("🔗 Lettrer"));
                      if (!r.ok) {
                          m_notice->setDurationMs(6000);
                          m_notice->show(kit::MessageKind::Error, errorText(r, QStringLiteral("Erreur lors du lettrage")), false);
                          updateSelectionBar();
                          return;
                      }
                      const QJsonObject d = r.data.toObject();
                      m_selected.clear();
                      m_notice->setDurationMs(4000);
                      m_notice->show(kit::MessageKind::Success, QStringLiteral("✓ Lettrage %1 — %2 écriture(s) rapprochées")
                                                                    .arg(d.value(QStringLiteral("code")).toString())
                                                                    .arg(d.value(QStringLiteral("lettered")).toInt()), false);
                      // On success the selection is cleared and the whole range reloaded, so the
                      // new code appears on the lines.
                      load();
                  });
}

void GrandLivrePage::delettrer(const QString &code, const QString &fyId)
{
    // The lettering code goes into the path and the fiscal year into the query.
    core::CallArgs args;
    args.path.insert(QStringLiteral("code"), code);
    args.params = {{QStringLiteral("fiscalYearId"), fyId}};
    kDelettrer.send(args, this, [this](const core::ApiReply &r) {
        if (!r.ok) {
            m_notice->setDurationMs(6000);
            // Unlike the other actions, the raw error field is shown, with a fixed fallback when
            // it is empty.
            m_notice->show(kit::MessageKind::Error, r.error.error.isEmpty() ? QStringLiteral("Erreur lors du délettrage") : r.error.error, false);
            return;
        }
        m_notice->setDurationMs(4000);
        m_notice->show(kit::MessageKind::Success, QStringLiteral("✓ Délettrage — %1 écriture(s) délettrées")
                                                      .arg(r.data.toObject().value(QStringLiteral("unlettered")).toInt()), false);
        load();
    });
}

void GrandLivrePage::openReimpute()
{
    // The ids come from every account read, not only the displayed ones. The source accounts are
    // listed once each and sorted.
    QStringList sources;
    QJsonArray ids;
    for (const LedgerAccount &a : m_accounts)
        for (const LedgerLine &l : a.lines)
            if (m_selected.contains(l.id)) {
                ids.append(l.id);
                if (!sources.contains(a.account))
                    sources.append(a.account);
            }
    sources.sort();
    const int n = ids.size();
    auto *dialog = new kit::ModalDialog(QStringLiteral("Réimputation d'écritures"), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto addText = [dialog](const QString &text) {
        auto *label = new QLabel(text, dialog);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        dialog->addBodyWidget(label);
        return label;
    };
    addText(QStringLiteral("%1 écritures sélectionnées").arg(n));
    addText(QStringLiteral("Comptes source : %1").arg(sources.join(QStringLiteral(", "))));
    addText(QStringLiteral("Compte cible *"));
    auto *picker = new AccountPicker(dialog);
    picker->setPlaceholder(QStringLiteral("Ex. 601100 ou saisir l'intitulé…"));
    picker->load();
    dialog->addBodyWidget(picker);
    addText(QStringLiteral("Les écritures seront déplacées vers ce compte. Le lettrage sera effacé."));
    auto *warning = addText(QStringLiteral("Action irréversible\nCette opération modifie le compte des écritures sélectionnées. Elle est impossible sur un exercice clôturé."));
    warning->setStyleSheet(QStringLiteral("QLabel { background: #fee2e2; color: #991b1b; padding: 6px; border-radius: 6px; }"));
    dialog->addCancelButton();
    QPushButton *confirm = dialog->addPrimaryButton(QStringLiteral("↪ Réimputer %1 écritures").arg(n));
    confirm->setEnabled(false);
    // A target needs at least two characters after trimming; the click handler checks this again.
    connect(picker, &AccountPicker::changed, dialog, [picker, confirm] { confirm->setEnabled(picker->value().trimmed().size() >= 2); });
    connect(confirm, &QPushButton::clicked, dialog, [this, dialog, picker, confirm, ids, n] {
        const QString target = picker->value().trimmed();
        if (target.size() < 2)
            return;
        confirm->setEnabled(false);
        confirm->setText(QStringLiteral("Réimputation…"));
        // The dialog is deleted on close, so the reply touches it and its button only while the
        // guard is still set.
        QPointer<kit::ModalDialog> guard(dialog);
        kReimpute.send(bodyArgs(QJsonObject{{QStringLiteral("entryIds"), ids}, {QStringLiteral("newAccount"), target}}), this,
                       [this, guard, confirm, n](const core::ApiReply &r) {
                           if (!r.ok) {
                               if (guard) {
                                   confirm->setEnabled(true);
                                   confirm->setText(QStringLiteral("↪ Réimputer %1 écritures").arg(n));
                                   guard->showMessage(kit::MessageKind::Error, errorText(r, QStringLiteral("Erreur lors de la réimputation")));
                               }
                               return;
                           }
                           const QJsonObject d = r.data.toObject();
                           const int updated = d.value(QStringLiteral("updated")).toInt();
                           m_selected.clear();
                           m_notice->setDurationMs(5000);
                           m_notice->show(kit::MessageKind::Success,
                                          updated <= 1 ? QStringLiteral("✓ %1 écriture réimputée vers le compte %2").arg(updated).arg(d.value(QStringLiteral("newAccount")).toString())
                                                       : QStringLiteral("✓ %1 écritures réimputées vers le compte %2").arg(updated).arg(d.value(QStringLiteral("newAccount")).toString()),
                                          false);
                           // The selection is cleared and the range reloaded even if the dialog
                           // was already closed.
                           if (guard)
                               guard->accept();
                           load();
                       });
    });
    dialog->open();
}

// Without a company context the header is built from an empty object and an empty country. A
// partial edition keeps only the unmatched lines of the displayed accounts.
QByteArray GrandLivrePage::printedLedger(bool partial) const
{
    QJsonObject company;
    QString country;
    if (const auto *context = frame::findHolder<frame::CompanyContext>(this)) {
        company = context->company().value_or(QJsonObject());
        country = context->country();
    }
    LedgerDocumentHeader header = LedgerDocumentHeader::fromCompany(company, country);
    header.from = m_range->from();
    header.to = m_range->to();
    QStringList years;
    for (const domain::FiscalYear &y : m_covered)
        years.append(QString::number(y.year));
    header.years = years.join(QStringLiteral(", "));
    header.readOnly = readOnly();
    // value() returns an empty title when no tab is current.
    return ledgerPdf(header, kTabs.value(m_tabs->currentIndex()), partial ? unmatchedOnly(displayed()) : displayed(), partial);
}

// The full/partial choice is offered only when a displayed account is a party account. Otherwise
// the full edition is produced at once.
void GrandLivrePage::edit(bool toPrinter)
{
    bool party = false;
    for (const LedgerAccount &a : displayed())
        party = party || isPartyAccount(a.account);
    auto produce = [this, toPrinter](bool partial) {
        const QByteArray bytes = printedLedger(partial);
        if (toPrinter) {
            output::PdfPrint::run(this, bytes, QStringLiteral("Grand livre"),
                                  [this](const QString &error) { m_notice->show(kit::MessageKind::Error, error, false); });
            return;
        }
        // An empty render is reported through the download's error text.
        output::PdfDownload::run(this, [bytes](QString *error) {
            if (bytes.isEmpty() && error)
                *error = QString::fromUtf8(output::PdfDownload::kRenderFailed);
            return bytes;
        }, ledgerFileName(QStringLiteral("grand-livre"), m_range->from(), m_range->to()), [this](const QString &error) {
            if (!error.isEmpty())
                m_notice->show(kit::MessageKind::Error, error, false);
        });
    };
    if (!party) {
        produce(false);
        return;
    }
    auto *dialog = new kit::ModalDialog(QStringLiteral("Mode d'édition"), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setSubtitle(QStringLiteral("Pour les comptes de tiers (classe 4)"));
    auto *full = new QRadioButton(QStringLiteral("📄 Édition complète\nToutes les écritures, lettrées et non lettrées"), dialog);
    auto *partial = new QRadioButton(QStringLiteral("🔍 Édition partielle (impayés)\nSans les écritures lettrées — affiche le solde restant dû"), dialog);
    full->setChecked(true);
    dialog->addBodyWidget(full);
    dialog->addBodyWidget(partial);
    dialog->addCancelButton();
    // The choice is read before accept() closes the dialog, which is deleted on close; produce()
    // is captured by value, so it does not depend on the dialog.
    connect(dialog->addPrimaryButton(QStringLiteral("🖨 Éditer")), &QPushButton::clicked, dialog, [dialog, partial, produce] {
        const bool p = partial->isChecked();
        dialog->accept();
        produce(p);
    });
    dialog->open();
}

} // namespace veltora::accounting

#include "moc_grand_livre_page.cpp"
