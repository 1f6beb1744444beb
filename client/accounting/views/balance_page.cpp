/*
 * Shows a trial balance over a chosen date range that may span several fiscal years, in five tabs:
 * general, client accounts (41), supplier accounts (40), and client and supplier ageing. loadYears
 * reads the fiscal years and passes them to the range bar, whose rangeChanged signal starts load.
 * load sends two reads for each covered year, one for the balance of the range and one for the
 * whole year's ledger, and merges the replies into m_rows and m_open once the last one is back.
 * rebuild draws the page from these cached rows, so changing the tab, grouping or search never
 * sends a new request. printed renders the current tab as a PDF for printing and download, and
 * registerLedgerViews makes this page and the ledger page known to the view registry.
 */
#include "client/accounting/views/balance_page.h"

#include "client/accounting/documents/ledger_documents.h"
#include "client/accounting/views/grand_livre_page.h"
#include "client/accounting/views/ledger_api.h"
#include "client/accounting/views/ledger_range_bar.h"
#include "client/frame/context/company_context.h"
#include "client/frame/context/context_api.h"
#include "client/frame/context/fiscal_year_context.h"
#include "client/frame/kit/page_header.h"
#include "client/frame/kit/stat_card.h"
#include "client/frame/kit/theme.h"
#include "client/frame/nav/router.h"
#include "client/frame/nav/views/view_registry.h"
#include "client/frame/output/views/pdf_download.h"
#include "client/frame/output/views/pdf_print.h"
#include "client/frame/kit/message_box.h"
#include "domain/calendar/french_date.h"
#include "domain/money/money.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace veltora::accounting {

namespace {
// The order must follow the tab indexes used below: General, Clients and Suppliers come first, and
// every index from AgeingClients up counts as an ageing tab. printed() also uses the tab's text as
// the document title.
const QStringList kTabs{QStringLiteral("Balance générale"), QStringLiteral("Balance clients"), QStringLiteral("Balance fournisseurs"),
                        QStringLiteral("Âgée clients"), QStringLiteral("Âgée fournisseurs")};

// Items carry only ItemIsEnabled, so they can be neither selected one by one nor edited; right
// alignment is used for money columns.
QTableWidgetItem *cell(const QString &text, bool right = false)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    item->setTextAlignment(right ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    return item;
}

// Gives the share with one decimal and a comma separator, e.g. part 250 and total 1000 give
// "25.0", written "25,0"; a zero total returns "0" and avoids dividing by zero.
QString percent(qint64 part, qint64 total)
{
    if (total == 0)
        return QStringLiteral("0");
    return QString::number(double(part) * 100.0 / double(total), 'f', 1).replace(u'.', u',');
}
} // namespace

BalancePage::BalancePage(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kit::space::xl, kit::space::xl, kit::space::xl, kit::space::xl);
    layout->setSpacing(kit::space::sm);

    m_header = new kit::PageHeader(QStringLiteral("Balance"), QString(), this);
    m_print = m_header->addAction(QStringLiteral("🖨 Éditer / Imprimer"));
    // Renders the current tab through printed() at click time; a print failure is shown in the
    // notice.
    connect(m_print, &QPushButton::clicked, this, [this] {
        output::PdfPrint::run(this, printed(), QStringLiteral("Balance"),
                              [this](const QString &error) { m_notice->show(kit::MessageKind::Error, error, false); });
    });
    m_pdf = m_header->addAction(QStringLiteral("📄 PDF"));
    connect(m_pdf, &QPushButton::clicked, this, [this] {
        // The bytes are rendered once, before the download dialog runs; an empty result is
        // reported as a render failure through the error pointer.
        const QByteArray bytes = printed();
        // The ageing tabs save under the "balance-agee" prefix, the others under "balance", with
        // the range's start and end dates added to the name.
        const bool ageingTab = m_tabs->currentIndex() >= AgeingClients;
        output::PdfDownload::run(this, [bytes](QString *error) {
            if (bytes.isEmpty() && error)
                *error = QString::fromUtf8(output::PdfDownload::kRenderFailed);
            return bytes;
        }, ledgerFileName(ageingTab ? QStringLiteral("balance-agee") : QStringLiteral("balance"), m_range->from(), m_range->to()),
           [this](const QString &error) {
               // The callback also runs with an empty error, so only a non-empty one reaches the
               // notice.
               if (!error.isEmpty())
                   m_notice->show(kit::MessageKind::Error, error, false);
           });
    });
    layout->addWidget(m_header);
    m_notice = new kit::TimedNotice(this);
    layout->addWidget(m_notice);

    m_range = new LedgerRangeBar(false, this);
    // Each change of range reloads both the balance and the ledger from the server.
    connect(m_range, &LedgerRangeBar::rangeChanged, this, &BalancePage::load);
    layout->addWidget(m_range);

    // The banner lists the read-only years of the range; the note explains a range of several
    // years, or gives the ageing date on the ageing tabs.
    m_banner = makeLedgerNotice(true, this);
    layout->addWidget(m_banner);
    m_note = makeLedgerNotice(false, this);
    layout->addWidget(m_note);

    auto *tools = new QHBoxLayout;
    m_tabs = new QTabBar(this);
    // The bold selected tab is wider than the bar measured: no scroll arrows, the row makes room.
    m_tabs->setUsesScrollButtons(false);
    for (const QString &t : kTabs)
        m_tabs->addTab(t);
    // Tab, grouping and search only redraw from the rows already loaded.
    connect(m_tabs, &QTabBar::currentChanged, this, &BalancePage::rebuild);
    tools->addWidget(m_tabs);
    tools->addStretch(1);
    m_group = new QCheckBox(QStringLiteral("Grouper par classe"), this);
    connect(m_group, &QCheckBox::toggled, this, &BalancePage::rebuild);
    tools->addWidget(m_group);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("Rechercher un compte…"));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(220);
    connect(m_search, &QLineEdit::textChanged, this, &BalancePage::rebuild);
    m_header->addActionWidget(m_search);
    layout->addLayout(tools);

    m_cards = new QWidget(this);
    m_cardLayout = new QHBoxLayout(m_cards);
    m_cardLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_cards);

    m_check = new QLabel(this);
    m_check->setTextFormat(Qt::PlainText);
    layout->addWidget(m_check);

    m_state = new QLabel(this);
    m_state->setTextFormat(Qt::PlainText);
    m_state->setWordWrap(true);
    m_state->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_state);

    m_table = new QTableWidget(0, 0, this);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // m_rowAccounts runs in step with the table rows and is empty for class headings, subtotals,
    // totals and ageing rows, so clicks on those rows do nothing. The account is percent-encoded
    // into the `compte` query, which the ledger view decodes again when it is registered below.
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int) {
        const QString account = m_rowAccounts.value(row);
        if (account.isEmpty() || m_tabs->currentIndex() >= AgeingClients)
            return;
        if (auto *router = window()->findChild<frame::Router *>())
            router->push(QStringLiteral("/app/accounting/grand-livre?compte=%1").arg(QString::fromUtf8(QUrl::toPercentEncoding(account))));
    });
    layout->addWidget(m_table, 1);

    // The years are read once here and again whenever the selected fiscal year changes.
    if (auto *context = frame::findHolder<frame::FiscalYearContext>(parent))
        connect(context, &frame::FiscalYearContext::selectedYearChanged, this, &BalancePage::loadYears);
    loadYears();
}

// Without a company context, amounts fall back to XAF in the fr-CM format.
QString BalancePage::money(qint64 cents) const
{
    if (const auto *context = frame::findHolder<frame::CompanyContext>(this))
        return context->formatMoney(cents);
    return domain::formatMoney(cents, u"XAF", u"fr-CM");
}

void BalancePage::loadYears()
{
    // A failed read leaves m_years empty. When the context selects no year, the first year of the
    // list is taken, then replaced by any open year with a higher number: for 2022 closed, 2024
    // open and 2023 open, 2022 is taken first, then 2024, and 2023 is not higher, so 2024 wins.
    frame::api::kFiscalYears.read({}, this, [this](const core::ApiReply &r) {
        m_years.clear();
        if (r.ok)
            for (const QJsonValue &v : r.data.toArray())
                m_years.append(domain::FiscalYear::fromJson(v.toObject()));
        int selected = 0;
        if (auto *context = frame::findHolder<frame::FiscalYearContext>(this))
            selected = context->selectedYear();
        if (selected == 0)
            for (const domain::FiscalYear &y : m_years)
                if (selected == 0 || (y.status == domain::FiscalYearStatus::Open && y.year > selected))
                    selected = y.year;
        m_range->setYears(m_years, selected);
    });
}

void BalancePage::load()
{
    // Each load raises the generation, and the reply handlers drop any answer from an older one,
    // so quick range changes never mix years from two requests. The dropped replies do not count
    // down m_pending, which this call resets.
    const int generation = ++m_generation;
    m_covered = m_range->covered();
    m_rows.clear();
    m_open.clear();
    m_failed = false;
    const QList<YearRange> ranges = yearRanges(m_covered, m_range->from(), m_range->to());
    // Two requests per year range, one balance and one ledger. With no range there is nothing to
    // request, and rebuild runs at once on the cleared rows.
    m_pending = ranges.size() * 2;
    if (m_pending == 0) {
        m_loadedOnce = true;
        rebuild();
        return;
    }
    m_state->setText(QStringLiteral("Chargement…"));
    // Replies land at their range's index, so they may arrive in any order and still merge in year
    // order; the shared pointers keep both lists alive until the last callback.
    auto balances = std::make_shared<QList<YearReply>>(ranges.size());
    auto ledgers = std::make_shared<QList<YearReply>>(ranges.size());
    // The merge runs only when the last reply is back. If any reply failed, nothing is merged, the
    // rows stay empty and rebuild shows the failure; mergeLedger can also report a failure through
    // ok.
    auto finish = [this, balances, ledgers] {
        if (--m_pending > 0)
            return;
        if (!m_failed) {
            m_rows = mergeBalance(*balances);
            bool ok = false;
            m_open = mergeLedger(*ledgers, &ok);
            m_failed = !ok;
        }
        m_loadedOnce = true;
        rebuild();
    };
    for (int i = 0; i < ranges.size(); ++i) {
        const domain::FiscalYear year = ranges[i].year;
        core::CallArgs args;
        args.params = {{QStringLiteral("fiscalYearId"), year.id},
                       {QStringLiteral("from"), ranges[i].from.toString(Qt::ISODate)},
                       {QStringLiteral("to"), ranges[i].to.toString(Qt::ISODate)}};
        if (ranges[i].withoutOpening)
            args.params.append({QStringLiteral("withoutOpening"), QStringLiteral("1")});
        kBalance.read(args, this, [this, generation, balances, i, year, finish](const core::ApiReply &r) {
            if (generation != m_generation)
                return;
            // A failed reply still counts down through finish, so one failure never leaves the
            // page stuck on loading.
            if (!r.ok)
                m_failed = true;
            else
                (*balances)[i] = YearReply{year, r.data.toObject()};
            finish();
        });
        // The ageing takes every line of the covered years, whatever their day.
        core::CallArgs whole;
        whole.params = {{QStringLiteral("fiscalYearId"), year.id}};
        if (ranges[i].withoutOpening)
            whole.params.append({QStringLiteral("withoutOpening"), QStringLiteral("1")});
        // The ledger keeps the raw reply body rather than its data, because mergeLedger reads the
        // body.
        kGrandLivre.read(whole, this, [this, generation, ledgers, i, year, finish](const core::ApiReply &r) {
            if (generation != m_generation)
                return;
            if (!r.ok)
                m_failed = true;
            else
                (*ledgers)[i] = YearReply{year, {}, r.body};
            finish();
        });
    }
}

// The client and supplier tabs keep only accounts starting with 41 and 40; every tab then applies
// the search on account and label.
QList<BalanceRow> BalancePage::displayedRows() const
{
    const int tab = m_tabs->currentIndex();
    QList<BalanceRow> out;
    for (const BalanceRow &r : m_rows) {
        if (tab == Clients && !r.account.startsWith(QStringLiteral("41")))
            continue;
        if (tab == Suppliers && !r.account.startsWith(QStringLiteral("40")))
            continue;
        if (matchesSearch(r.account, r.label, m_search->text()))
            out.append(r);
    }
    return out;
}

// Balance labels give the ageing rows their titles, and the ageing is computed at the range's end
// date. The client tab keeps every type except "fournisseur", while the supplier tab keeps only
// "fournisseur".
QList<AgeingRow> BalancePage::displayedAgeing() const
{
    QHash<QString, QString> titles;
    for (const BalanceRow &r : m_rows)
        titles.insert(r.account, r.label);
    const bool clients = m_tabs->currentIndex() == AgeingClients;
    QList<AgeingRow> out;
    for (const AgeingRow &r : ageing(m_open, m_range->to(), titles))
        if (clients ? r.type != QLatin1String("fournisseur") : r.type == QLatin1String("fournisseur"))
            out.append(r);
    return out;
}

// Old cards are taken out of the layout and deleted. The text before the first newline is the
// card's value and the rest its sub-line, e.g. "1 000 XAF\nSolde débiteur comptes 41x"; an empty
// list hides the row of cards.
void BalancePage::setCards(const QList<QPair<QString, QString>> &cards)
{
    while (QLayoutItem *item = m_cardLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto &c : cards) {
        auto *card = new kit::StatCard(c.first, c.second.section(u'\n', 0, 0), m_cards);
        card->setSubLine(c.second.section(u'\n', 1));
        m_cardLayout->addWidget(card);
    }
    m_cards->setVisible(!cards.isEmpty());
}

// Resets banners, cards, the check line and the table on every call. The state message follows a
// fixed precedence: no year in the range, then loading, then a failed load; only without a message
// is the table drawn.
void BalancePage::rebuild()
{
    QStringList years, closed;
    for (const domain::FiscalYear &y : m_covered) {
        years.append(QString::number(y.year));
        if (domain::fiscal::isReadOnly(y.status))
            closed.append(QStringLiteral("Exercice %1 (%2)").arg(y.year).arg(y.status == domain::FiscalYearStatus::Closed
                                                                                ? QStringLiteral("clôturé") : QStringLiteral("verrouillé")));
    }
    m_banner->setVisible(!closed.isEmpty());
    m_banner->setText(QStringLiteral("Période(s) clôturée(s) — consultation uniquement : %1").arg(closed.join(QStringLiteral(" · "))));
    m_note->setVisible(m_covered.size() > 1);
    m_note->setText(QStringLiteral("La balance couvre %1 exercices (%2). Les mouvements et soldes sont cumulés par compte sur l'ensemble de la période.")
                        .arg(m_covered.size()).arg(years.join(QStringLiteral(", "))));
    const int tab = m_tabs->currentIndex();
    // Grouping applies only to the general tab, and the ageing tabs do not search.
    m_group->setVisible(tab == General);
    m_search->setVisible(tab < AgeingClients);
    m_check->setVisible(false);
    setCards({});
    m_rowAccounts.clear();
    m_table->setRowCount(0);

    QString state;
    if (m_covered.isEmpty())
        state = QStringLiteral("Aucun exercice dans cette plage\nModifiez les dates ou créez un exercice dans Paramètres.");
    else if (m_pending > 0)
        state = QStringLiteral("Chargement…");
    else if (m_failed)
        state = QStringLiteral("Impossible de charger la balance. Vérifiez la connexion au serveur.");
    m_state->setText(state);
    m_state->setVisible(!state.isEmpty());
    m_table->setVisible(state.isEmpty());
    m_header->setSubtitle(m_covered.isEmpty() ? QString() : QStringLiteral("Exercice(s) %1 · %2").arg(years.join(QStringLiteral(", ")),
                                                                                                    isBalanced(m_rows) ? QStringLiteral("✓ Équilibrée")
                                                                                                                       : QStringLiteral("✗ Déséquilibrée")));
    // While a state message shows, there is nothing to print, so both output actions are disabled.
    if (!state.isEmpty()) {
        m_print->setEnabled(false);
        m_pdf->setEnabled(false);
        return;
    }
    if (tab >= AgeingClients)
        showAgeing();
    else
        showBalance();
}

void BalancePage::showBalance()
{
    const int tab = m_tabs->currentIndex();
    const QList<BalanceRow> rows = displayedRows();
    const QString du = domain::frenchDate(m_range->from());
    m_table->clear();
    m_table->setColumnCount(7);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Compte"), QStringLiteral("Intitulé"), QStringLiteral("Solde au %1").arg(du),
                                        QStringLiteral("Mouvements\nDébit"), QStringLiteral("Mouvements\nCrédit"),
                                        QStringLiteral("Soldes\nDébiteur D"), QStringLiteral("Soldes\nCréditeur C")});
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->setColumnWidth(0, 100);
    for (int c : {2, 3, 4, 5, 6})
        m_table->setColumnWidth(c, 140);
    m_table->horizontalHeaderItem(3)->setToolTip(QStringLiteral("Mouvements de la période"));
    m_table->horizontalHeaderItem(4)->setToolTip(QStringLiteral("Mouvements de la période"));
    m_print->setEnabled(!rows.isEmpty());
    m_pdf->setEnabled(!rows.isEmpty());
    // Zero amounts stay blank so sparse rows read easily.
    auto figure = [this](qint64 v) { return v == 0 ? QString() : money(v); };
    QFont bold = m_table->font();
    bold.setBold(true);
    // Each call appends one entry to m_rowAccounts for the new row. The opening column shows the
    // net opening amount without its sign, followed by its side, e.g. opening debit 500 and credit
    // 800 give 300 with the credit side. Strong rows leave the account column empty, and
    // emptyBalances false, used only for TOTAL, writes the balance columns even when they are
    // zero.
    auto addRow = [&](const BalanceRow &r, const QString &account, const QString &label, bool strong, const QColor &fill, bool emptyBalances) {
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        m_rowAccounts.append(account);
        const qint64 opening = r.openingDebit - r.openingCredit;
        QList<QTableWidgetItem *> items{cell(strong ? QString() : r.account), cell(label),
                                        cell(opening == 0 ? QString() : QStringLiteral("%1 %2").arg(money(std::abs(opening)), side(opening)), true),
                                        cell(figure(r.debit), true), cell(figure(r.credit), true),
                                        cell(emptyBalances ? figure(r.balanceDebit) : money(r.balanceDebit), true),
                                        cell(emptyBalances ? figure(r.balanceCredit) : money(r.balanceCredit), true)};
        if (!strong) {
            items[3]->setText(figure(r.debit));
            items[5]->setText(figure(r.balanceDebit));
            items[6]->setText(figure(r.balanceCredit));
        }
        for (int c = 0; c < items.size(); ++c) {
            if (strong)
                items[c]->setFont(bold);
            if (fill.isValid())
                items[c]->setBackground(fill);
            if (!account.isEmpty())
                items[c]->setToolTip(QStringLiteral("Voir le détail du compte %1").arg(account));
            m_table->setItem(row, c, items[c]);
        }
        // The comma joins two calls: a labelled strong row spans its first two columns and shows
        // the label there.
        if (strong && !label.isEmpty())
            m_table->setSpan(row, 0, 1, 2), m_table->item(row, 0)->setText(label);
    };
    // Empty results get a message that fits the tab or the search, instead of a table holding only
    // a total row.
    if (rows.isEmpty()) {
        m_state->setVisible(true);
        m_table->setVisible(false);
        if (tab == Clients)
            m_state->setText(QStringLiteral("Aucun compte client (41x) dans cet exercice\nLes comptes clients sont identifiés par les numéros commençant par 41."));
        else if (tab == Suppliers)
            m_state->setText(QStringLiteral("Aucun compte fournisseur (40x) dans cet exercice\nLes comptes fournisseurs sont identifiés par les numéros commençant par 40."));
        else
            m_state->setText(m_search->text().trimmed().isEmpty() ? QStringLiteral("Aucune écriture pour cet exercice.")
                                                                  : QStringLiteral("Aucun compte ne correspond à « %1 ».").arg(m_search->text().trimmed()));
        return;
    }
    // Groups by the first character of the account, in order of first appearance: rows 401, 521
    // and 411 give class 4 (401, 411) and then class 5. Each class gets a heading spanning all
    // seven columns, its rows, and a subtotal from balanceTotal.
    if (tab == General && m_group->isChecked()) {
        QList<QChar> order;
        for (const BalanceRow &r : rows)
            if (!order.contains(r.account.at(0)))
                order.append(r.account.at(0));
        for (QChar c : order) {
            QList<BalanceRow> group;
            for (const BalanceRow &r : rows)
                if (r.account.at(0) == c)
                    group.append(r);
            const int head = m_table->rowCount();
            m_table->insertRow(head);
            m_rowAccounts.append(QString());
            auto *title = cell(classTitle(c));
            title->setFont(bold);
            title->setBackground(QColor(0xeef2ff));
            m_table->setItem(head, 0, title);
            m_table->setSpan(head, 0, 1, 7);
            for (const BalanceRow &r : group)
                addRow(r, r.account, r.label, false, QColor(), true);
            addRow(balanceTotal(group), QString(), QStringLiteral("Sous-total %1").arg(c), true, QColor(0xf1f5f9), true);
        }
    } else {
        for (const BalanceRow &r : rows)
            addRow(r, r.account, r.label, false, QColor(), true);
    }
    // The grand total covers the displayed rows only, so a search narrows it as well.
    const BalanceRow total = balanceTotal(rows);
    addRow(total, QString(), QStringLiteral("TOTAL"), true, QColor(0xe2e8f0), false);

    // The check line always quotes the total debit; when it is unbalanced it adds the gap, e.g.
    // debit 150000 and credit 140000 give a gap of money(10000).
    if (tab == General) {
        const bool ok = isBalanced(rows);
        QString text = ok ? QStringLiteral("✓ Balance équilibrée") : QStringLiteral("✗ Balance déséquilibrée");
        if (!m_search->text().trimmed().isEmpty())
            text += QStringLiteral(" (sur la sélection)");
        text += QStringLiteral("   Σ Débit = Σ Crédit = %1").arg(money(total.debit));
        if (!ok)
            text += QStringLiteral(" · Écart : %1").arg(money(std::abs(total.debit - total.credit)));
        m_check->setText(text);
        m_check->setStyleSheet(ok ? QStringLiteral("QLabel { color: #15803d; font-weight: bold; }") : QStringLiteral("QLabel { color: #b91c1c; font-weight: bold; }"));
        m_check->setVisible(true);
    } else {
        // The cards add up the balance sides of the displayed accounts; the net is the absolute
        // difference, named by the larger side, e.g. debits 500 and credits 200 give 300 net debit
        // on the client tab.
        qint64 debits = 0, credits = 0;
        for (const BalanceRow &r : rows) {
            debits += r.balanceDebit;
            credits += r.balanceCredit;
        }
        if (tab == Clients)
            setCards({{QStringLiteral("Total créances clients"), money(debits) + QStringLiteral("\nSolde débiteur comptes 41x")},
                      {QStringLiteral("Règlements reçus"), money(credits) + QStringLiteral("\nSolde créditeur comptes 41x")},
                      {QStringLiteral("Net à recouvrer"), money(std::abs(debits - credits)) +
                                                              (debits >= credits ? QStringLiteral("\nSolde net débiteur") : QStringLiteral("\nSolde net créditeur"))}});
        else
            setCards({{QStringLiteral("Total dettes fournisseurs"), money(credits) + QStringLiteral("\nSolde créditeur comptes 40x")},
                      {QStringLiteral("Paiements effectués"), money(debits) + QStringLiteral("\nSolde débiteur comptes 40x")},
                      {QStringLiteral("Net à régler"), money(std::abs(credits - debits)) +
                                                           (credits >= debits ? QStringLiteral("\nSolde net créditeur") : QStringLiteral("\nSolde net débiteur"))}});
    }
}

void BalancePage::showAgeing()
{
    const bool clients = m_tabs->currentIndex() == AgeingClients;
    const QList<AgeingRow> rows = displayedAgeing();
    m_table->clear();
    // The eight columns hold account and label, BucketCount bucket columns starting at column 2,
    // and the total in column 7, so they agree only while BucketCount is five.
    m_table->setColumnCount(8);
    QStringList headers{QStringLiteral("Compte"), QStringLiteral("Intitulé")};
    for (int b = 0; b < BucketCount; ++b)
        headers.append(bucketLabel(b));
    headers.append(QStringLiteral("Total ouvert"));
    m_table->setHorizontalHeaderLabels(headers);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->setColumnWidth(0, 100);
    for (int c = 2; c < 8; ++c)
        m_table->setColumnWidth(c, 115);
    m_print->setEnabled(!rows.isEmpty());
    m_pdf->setEnabled(!rows.isEmpty());
    // On the ageing tabs the note gives the ageing date, replacing the text rebuild set for a
    // range of several years.
    m_note->setVisible(true);
    m_note->setText(clients ? QStringLiteral("Créances non lettrées (comptes 41x) vieillies au %1").arg(domain::frenchDate(m_range->to()))
                            : QStringLiteral("Dettes non lettrées (comptes 40x) vieillies au %1").arg(domain::frenchDate(m_range->to())));
    if (rows.isEmpty()) {
        m_state->setVisible(true);
        m_table->setVisible(false);
        m_state->setText(QStringLiteral("Aucune écriture non lettrée\nToutes les écritures sont lettrées, ou aucune écriture n'existe pour cette période."));
        return;
    }
    // An amount within one unit of zero, such as 1 or -1, shows as a dash; every other amount
    // shows without its sign.
    auto figure = [this](qint64 v) { return std::abs(v) <= 1 ? QStringLiteral("—") : money(std::abs(v)); };
    // Column sums and the grand total cover every displayed row, while the cards below count only
    // the rows of the matching type.
    std::array<qint64, BucketCount> sums{};
    qint64 grand = 0;
    // Cards over the client (or supplier) rows only.
    qint64 cTotal = 0, cCurrent = 0, cLate = 0, cCritical = 0;
    int cCount = 0;
    for (const AgeingRow &r : rows) {
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        m_rowAccounts.append(QString());
        m_table->setItem(row, 0, cell(r.account));
        m_table->setItem(row, 1, cell(r.label));
        for (int b = 0; b < BucketCount; ++b) {
            m_table->setItem(row, 2 + b, cell(figure(r.buckets[b]), true));
            sums[b] += std::abs(r.buckets[b]);
        }
        m_table->setItem(row, 7, cell(figure(r.total), true));
        grand += std::abs(r.total);
        if (r.type == (clients ? QLatin1String("client") : QLatin1String("fournisseur"))) {
            ++cCount;
            cTotal += std::abs(r.total);
            cCurrent += std::abs(r.buckets[Current]);
            // Late holds every bucket after 30 days and critical only the one over 90 days, so
            // critical is part of late: 100, 50 and 200 in the three late buckets give 350 late
            // and 200 critical.
            cLate += std::abs(r.buckets[Days31To60]) + std::abs(r.buckets[Days61To90]) + std::abs(r.buckets[Over90]);
            cCritical += std::abs(r.buckets[Over90]);
        }
    }
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    m_rowAccounts.append(QString());
    QFont bold = m_table->font();
    bold.setBold(true);
    // The total row names the number of displayed accounts and spans the two title columns.
    m_table->setItem(row, 0, cell(QStringLiteral("TOTAL — %1 comptes").arg(rows.size())));
    m_table->setSpan(row, 0, 1, 2);
    for (int b = 0; b < BucketCount; ++b)
        m_table->setItem(row, 2 + b, cell(figure(sums[b]), true));
    m_table->setItem(row, 7, cell(figure(grand), true));
    for (int c = 0; c < 8; ++c)
        if (auto *it = m_table->item(row, c))
            it->setFont(bold), it->setBackground(QColor(0xe2e8f0));
    // Each figure column takes the width of its widest figure, the bold totals included, so that
    // no amount is cut; the title column gives up the room.
    for (int c = 2; c < 8; ++c)
        m_table->setColumnWidth(c, qMax(static_cast<const QAbstractItemView *>(m_table)->sizeHintForColumn(c) + 8,
                                        m_table->horizontalHeader()->sectionSizeHint(c)));
    // The cards appear only when at least one row has the matching type; the late share is
    // percent(cLate, cTotal), e.g. 300 of 1200 shows "25,0".
    if (cCount > 0) {
        if (clients)
            setCards({{QStringLiteral("Total encours clients"), money(cTotal) + QStringLiteral("\n%1 compte(s) ouverts").arg(cCount)},
                      {QStringLiteral("Non échu"), money(cCurrent) + QStringLiteral("\nCréances dans les délais")},
                      {QStringLiteral("En retard > 30 j"), money(cLate) + QStringLiteral("\n%1% du total encours").arg(percent(cLate, cTotal))},
                      {QStringLiteral("Critique > 90 j"), money(cCritical) + QStringLiteral("\nÀ relancer en priorité")}});
        else
            setCards({{QStringLiteral("Total dettes fournisseurs"), money(cTotal) + QStringLiteral("\n%1 compte(s) ouverts").arg(cCount)},
                      {QStringLiteral("Non échu"), money(cCurrent) + QStringLiteral("\nDettes dans les délais")},
                      {QStringLiteral("Échu > 30 j"), money(cLate) + QStringLiteral("\n%1% du total dettes").arg(percent(cLate, cTotal))},
                      {QStringLiteral("Urgent > 90 j"), money(cCritical) + QStringLiteral("\nPaiement en retard critique")}});
    }
}

// The header comes from the company context, or from an empty object without one. It is marked
// read-only when any covered year is read-only, and the document follows the current tab and its
// search.
QByteArray BalancePage::printed() const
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
    bool ro = false;
    for (const domain::FiscalYear &y : m_covered) {
        years.append(QString::number(y.year));
        ro = ro || domain::fiscal::isReadOnly(y.status);
    }
    header.years = years.join(QStringLiteral(", "));
    header.readOnly = ro;
    const int tab = m_tabs->currentIndex();
    if (tab >= AgeingClients)
        return ageingPdf(header, kTabs[tab], displayedAgeing());
    return balancePdf(header, kTabs[tab], displayedRows(), m_covered.size(), tab == General);
}

// Maps view names to factories; the ledger page receives the `compte` query fully decoded, the
// counterpart of the encoding used when a balance row is clicked.
void registerLedgerViews()
{
    frame::ViewRegistry::instance().addView(QStringLiteral("GrandLivrePage"), [](const frame::ViewContext &context, QWidget *parent) -> QWidget * {
        return new GrandLivrePage(context.match.query.queryItemValue(QStringLiteral("compte"), QUrl::FullyDecoded), parent);
    });
    frame::ViewRegistry::instance().addView(QStringLiteral("BalancePage"), [](const frame::ViewContext &, QWidget *parent) -> QWidget * {
        return new BalancePage(parent);
    });
}

} // namespace veltora::accounting

#include "moc_balance_page.cpp"
