/*
 * Loads the financial statements of the fiscal year selected in the surrounding fiscal-year
 * context and shows them as tabs whose set depends on the accounting zone the server reports. The
 * constructor builds a scrolling page with a header, a tab bar and a holder whose layout always
 * carries one content widget, `m_content`, which `showState` and `fillContent` replace. `reload`
 * fetches the statements into `m_reply`, then `rebuildTabs` picks a tab and `fillContent`
 * dispatches to a builder for that zone and tab. An empty `m_reply` means nothing is loaded, and a
 * serial number drops replies that arrive after a newer reload. The notes and interim-situation
 * builders issue their own reads, guarded so late replies do nothing once their widget is gone.
 */
#include "client/accounting/views/etats_financiers_page.h"

#include "client/accounting/rules/statement_rules.h"
#include "client/accounting/rules/statement_tables.h"
#include "client/accounting/views/closing_dialog.h"
#include "client/accounting/views/register_views.h"
#include "client/accounting/views/statements_api.h"
#include "client/core/local_settings.h"
#include "client/frame/context/company_context.h"
#include "client/frame/context/fiscal_year_context.h"
#include "client/frame/kit/date_field.h"
#include "client/frame/kit/empty_state.h"
#include "client/frame/kit/page_header.h"
#include "client/frame/kit/stat_card.h"
#include "client/frame/kit/theme.h"
#include "client/frame/nav/router.h"
#include "client/frame/nav/views/view_registry.h"
#include "domain/calendar/clock.h"
#include "domain/calendar/french_date.h"
#include "domain/money/money.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace veltora::accounting {

using namespace statements;

namespace {

// The tab shown last, kept while the program runs; a zone without it falls back to its first.
QString &rememberedTab()
{
    // A function-local static, so every page instance shares it for the life of the program; it
    // stays empty until `showTab` first runs.
    static QString tab;
    return tab;
}

// Plain-text format keeps server or user text from being read as rich text; wrapping lets long
// labels fit the page width.
QLabel *plainLabel(const QString &text, QWidget *parent, bool bold = false)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

// A table sized to its rows (the page scrolls, not the table).
QTableWidget *makeTable(const QStringList &headers, int rows, QWidget *parent)
{
    // Scroll bars are off because `fitHeight` gives the table its full height; the outer scroll
    // area scrolls instead, and the table can be neither edited, selected nor focused.
    auto *table = new QTableWidget(rows, headers.size(), parent);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return table;
}

// Height is the header, the frame on both sides and each row's height, e.g. a 30-pixel header, a
// 1-pixel frame and three 24-pixel rows give 30 + 2 + 72 = 104; callers run it after filling the
// table.
void fitHeight(QTableWidget *table)
{
    int h = table->horizontalHeader()->sizeHint().height() + 2 * table->frameWidth();
    for (int r = 0; r < table->rowCount(); ++r)
        h += table->rowHeight(r);
    table->setFixedHeight(h);
}

// Left-aligned and vertically centred unless the caller passes another alignment.
QTableWidgetItem *statementCell(const QString &text, bool bold = false, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(align);
    if (bold) {
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
    }
    return item;
}

// Amounts are right-aligned text from `statementNumber`; a negative value is shown in red unless
// its text is the dash, which keeps the default colour.
QTableWidgetItem *amountCell(double value, bool bold)
{
    QTableWidgetItem *item = statementCell(statementNumber(value), bold, Qt::AlignRight | Qt::AlignVCenter);
    if (value < 0 && statementNumber(value) != u"–")
        item->setForeground(QColor(0xdc2626));
    return item;
}

// Header texts for the current-year and previous-year columns, plus whether the reply carries
// previous-year figures at all.
struct Columns
{
    QString n;
    QString nm1;
    bool hasPrev = false;
};

// With `hasPrevYear` true, year 2024 and prevYear 2023 give "N (2024)" and "N-1 (2023)"; without
// it the second header is plain "N-1" and `hasPrev` is false, which makes callers put a dash in
// that column.
Columns columnsOf(const QJsonObject &reply)
{
    const bool hasPrev = reply.value(QStringLiteral("hasPrevYear")).toBool();
    if (!hasPrev)
        return {QStringLiteral("N (%1)").arg(reply.value(QStringLiteral("year")).toInt()), QStringLiteral("N-1"), false};
    return {QStringLiteral("N (%1)").arg(reply.value(QStringLiteral("year")).toInt()),
            QStringLiteral("N-1 (%1)").arg(reply.value(QStringLiteral("prevYear")).toInt()), true};
}

// Builds a titled box holding one table; the currency tag, when present, is appended to the title
// after a middle dot.
QWidget *statementTable(const StatementTable &t, const QJsonObject &reply, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    QString title = t.title;
    if (!t.currencyTag.isEmpty())
        title += QStringLiteral("  ·  ") + t.currencyTag;
    layout->addWidget(plainLabel(title, box, true));

    // A "Réf." column appears only if at least one row has a reference, so the label and amount
    // columns shift right by one when it does.
    bool refs = false;
    for (const StatementRow &r : t.rows)
        refs = refs || !r.ref.isEmpty();
    const Columns c = columnsOf(reply);
    QStringList headers;
    if (refs)
        headers << QStringLiteral("Réf.");
    headers << QStringLiteral("Libellé") << c.n << c.nm1;
    if (t.variation)
        headers << QStringLiteral("Variation");
    QTableWidget *table = makeTable(headers, t.rows.size(), box);
    const int labelColumn = refs ? 1 : 0;
    for (int i = 0; i < t.rows.size(); ++i) {
        const StatementRow &r = t.rows.at(i);
        // Every row kind other than a plain line is bold.
        const bool bold = r.kind != RowKind::Line;
        if (refs)
            table->setItem(i, 0, statementCell(r.ref, bold));
        table->setItem(i, labelColumn, statementCell(r.label, bold));
        // Section rows carry only their reference and label; empty cells are added in the other
        // columns so the grey background covers the whole row, and `continue` skips the amounts.
        if (r.kind == RowKind::Section) {
            for (int col = 0; col < headers.size(); ++col) {
                if (!table->item(i, col))
                    table->setItem(i, col, statementCell(QString()));
                table->item(i, col)->setBackground(QColor(kit::grey::c100));
            }
            continue;
        }
        // `valueAt` looks the row's field path up in the reply and yields the current and
        // previous-year figures.
        const StatementValue v = valueAt(reply, r.field);
        table->setItem(i, labelColumn + 1, amountCell(v.n, bold));
        // Without a previous year the N-1 column shows a bold-or-plain dash instead of an amount.
        table->setItem(i, labelColumn + 2,
                       c.hasPrev ? amountCell(v.nm1, bold) : statementCell(QStringLiteral("—"), bold, Qt::AlignRight | Qt::AlignVCenter));
        // The variation text is computed only when a previous year exists; otherwise the cell is
        // left blank, and it is never bold.
        if (t.variation)
            table->setItem(i, labelColumn + 3, statementCell(c.hasPrev ? variationText(v.n, v.nm1) : QString(), false, Qt::AlignRight | Qt::AlignVCenter));
        // Grand-total rows tint every cell that exists in the row with the brand colour.
        if (r.kind == RowKind::Grand)
            for (int col = 0; col < headers.size(); ++col)
                if (QTableWidgetItem *it = table->item(i, col))
                    it->setBackground(QColor(kit::brand::c100));
    }
    // The label column takes the spare width while the others keep their content size; the height
    // is fixed only after all items are set.
    table->horizontalHeader()->setSectionResizeMode(labelColumn, QHeaderView::Stretch);
    fitHeight(table);
    layout->addWidget(table);
    return box;
}

} // namespace

// Widgets are built first and the year context is connected before the first `reload`, so the
// header, tabs and holder exist when the reply arrives.
EtatsFinanciersPage::EtatsFinanciersPage(QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Everything sits inside a frameless, resizable scroll area, which is why the tables
    // themselves never scroll.
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *inner = new QWidget(scroll);
    scroll->setWidget(inner);
    auto *layout = new QVBoxLayout(inner);
    layout->setContentsMargins(kit::space::xl, kit::space::xl, kit::space::xl, kit::space::xl);
    layout->setSpacing(kit::space::md);

    m_header = new kit::PageHeader(QStringLiteral("États financiers"), QString(), inner);
    // The closing action stays hidden until a reply reports the year as OPEN.
    m_close = m_header->addAction(QStringLiteral("🔒 Clôturer l'exercice"), kit::ButtonKind::Danger);
    m_close->hide();
    // Needs a fiscal-year context with a current year; once the dialog reports the year closed,
    // the context reloads its years and the page reloads its statements.
    connect(m_close, &QPushButton::clicked, this, [this] {
        frame::FiscalYearContext *ctx = years();
        if (!ctx || !ctx->current())
            return;
        auto *dialog = new ClosingDialog(*ctx->current(), this);
        connect(dialog, &ClosingDialog::closed, this, [this] {
            if (frame::FiscalYearContext *c = years())
                c->reload();
            reload();
        });
        dialog->open();
    });
    layout->addWidget(m_header);

    m_tabs = new QTabBar(inner);
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(true);
    // Clearing the tabs can report index -1, which is ignored; otherwise the key stored as tab
    // data is shown.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0)
            showTab(m_tabs->tabData(index).toString());
    });
    layout->addWidget(m_tabs);

    // `m_contentLayout` holds exactly one content widget at a time, and the stretch factor lets it
    // take the page's remaining height.
    auto *holder = new QWidget(inner);
    m_contentLayout = new QVBoxLayout(holder);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(holder, 1);

    // A change of selected year always reloads; a general context change reloads only while no
    // statements are held, so loaded statements are not discarded by every context update.
    if (frame::FiscalYearContext *ctx = years()) {
        connect(ctx, &frame::FiscalYearContext::selectedYearChanged, this, &EtatsFinanciersPage::reload);
        connect(ctx, &frame::FiscalYearContext::changed, this, [this] {
            if (m_reply.isEmpty())
                reload();
        });
    }
    reload();
}

// Searches up from this widget for a fiscal-year context; callers handle a null result.
frame::FiscalYearContext *EtatsFinanciersPage::years() const
{
    return frame::findHolder<frame::FiscalYearContext>(this);
}

// Units are converted to cents and formatted by the company context when one is found; otherwise
// the amount is formatted as XAF with the fr-CM locale.
QString EtatsFinanciersPage::money(double units) const
{
    const qint64 cents = domain::toCents(units);
    if (const auto *context = frame::findHolder<frame::CompanyContext>(this))
        return context->formatMoney(cents);
    return domain::formatMoney(cents, u"XAF", u"fr-CM");
}

// Replaces the current content with an empty-state panel; the optional button navigates to the
// journal only when a navigator has been set.
void EtatsFinanciersPage::showState(const QString &title, const QString &text, bool journalLink)
{
    if (m_content) {
        m_content->hide(); // gone at once, not at the next turn of the loop
        m_content->deleteLater();
    }
    auto *state = new kit::EmptyState(title, text, QStringLiteral("📊"), m_contentLayout->parentWidget());
    if (journalLink) {
        QPushButton *link = state->setAction(QStringLiteral("Ouvrir le journal"));
        connect(link, &QPushButton::clicked, this, [this] {
            if (m_navigate)
                m_navigate(QStringLiteral("/app/accounting/journal"));
        });
    }
    m_content = state;
    m_contentLayout->addWidget(state);
    state->show();
}

// Resets the page before any request: the reply is cleared, the closing action hidden and the
// previous badge removed, so nothing from the old year stays visible.
void EtatsFinanciersPage::reload()
{
    frame::FiscalYearContext *ctx = years();
    const std::optional<domain::FiscalYear> year = ctx ? ctx->current() : std::nullopt;
    // Clearing the reply marks the page as unloaded, so `showTab` will not build content and the
    // context's `changed` signal may trigger a reload.
    m_reply = {};
    m_close->hide();
    if (m_badge) {
        m_badge->deleteLater();
        m_badge = nullptr;
    }
    // Without a current year the tabs are hidden and a prompt to pick a year replaces the content.
    if (!year) {
        m_header->setTitle(QStringLiteral("États financiers"));
        m_header->setSubtitle(QStringLiteral("Aucun exercice sélectionné"));
        m_tabs->hide();
        showState(QStringLiteral("Sélectionnez un exercice comptable"), QStringLiteral("Utilisez le sélecteur d'exercice en haut de page."));
        return;
    }
    m_header->setSubtitle(QStringLiteral("Exercice %1").arg(year->year));
    // A provisional badge from the year's own status shows while the statements load; the reply
    // replaces it.
    m_badge = m_header->addBadge(statusBadge(domain::fiscalYearStatusKey(year->status)));
    showState(QStringLiteral("Chargement…"), QString());
    // Each reload bumps the serial and the reply checks it, e.g. two quick year switches give
    // serials 1 and 2, and the reply for 1, arriving when `m_loadSerial` is 2, is dropped.
    const int serial = ++m_loadSerial;
    kFinancialStatements.read(yearArgs(year->id), this, [this, serial](const core::ApiReply &r) {
        if (serial != m_loadSerial)
            return;
        // A failed request hides the tabs and leaves an error message as the only content.
        if (!r.ok) {
            m_tabs->hide();
            showState(QStringLiteral("Impossible de charger les états financiers. Vérifiez la connexion au serveur."), QString());
            return;
        }
        m_reply = r.data.toObject();
        // The normalised zone decides the heading, the tab set and which builder `fillContent`
        // uses.
        m_zone = normalizedZone(m_reply.value(QStringLiteral("zone")).toString());
        const int y = m_reply.value(QStringLiteral("year")).toInt();
        const QString status = m_reply.value(QStringLiteral("status")).toString();
        m_header->setTitle(headingFor(m_zone));
        m_header->setSubtitle(QStringLiteral("Exercice %1 · comparatif N / N-1 (%2)").arg(y).arg(m_reply.value(QStringLiteral("prevYear")).toInt()));
        // The provisional badge is swapped for one from the reply's status, in the success tone
        // only for OPEN.
        if (m_badge)
            m_badge->deleteLater();
        m_badge = m_header->addBadge(statusBadge(status), status == u"OPEN" ? kit::Tone::Success : kit::Tone::Neutral);
        m_close->setVisible(status == u"OPEN");
        // A year with no entries gets a message with a link to the journal instead of empty
        // statements.
        if (m_reply.value(QStringLiteral("entryCount")).toInt() == 0) {
            m_tabs->hide();
            showState(QStringLiteral("Aucune écriture pour %1").arg(y),
                      QStringLiteral("Saisissez des écritures dans le journal comptable pour générer les états financiers."), true);
            return;
        }
        rebuildTabs();
    });
}

// The requested tab is the one asked for on this page, else the one remembered across pages;
// `tabOrFirst` falls back to the zone's first tab when the zone lacks it.
void EtatsFinanciersPage::rebuildTabs()
{
    QString asked = m_tab.isEmpty() ? rememberedTab() : m_tab;
    // A request for "cr" becomes "pl" when the zone is IFRS.
    if (m_zone == u"IFRS" && asked == u"cr")
        asked = QStringLiteral("pl");
    const QString wanted = tabOrFirst(m_zone, asked);
    // Signals are blocked while the tabs are removed and re-added, so `showTab` does not run for
    // each change and overwrite the remembered tab; content is filled directly afterwards.
    const QSignalBlocker block(m_tabs);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    // Index 0 is kept when the wanted key is not among the zone's tabs.
    int index = 0;
    for (const StatementTab &t : tabsFor(m_zone)) {
        const int i = m_tabs->addTab(t.label);
        m_tabs->setTabData(i, t.key);
        if (t.key == wanted)
            index = i;
    }
    m_tabs->setCurrentIndex(index);
    m_tabs->show();
    // Only `showTab` writes the remembered tab, so a tab chosen here by fallback does not replace
    // the user's last choice.
    m_tab = wanted;
    fillContent();
}

// Records the key both on this page and program-wide, moves the tab bar to it with signals blocked
// to avoid re-entering, and builds content only once a reply is held.
void EtatsFinanciersPage::showTab(const QString &key)
{
    m_tab = key;
    rememberedTab() = key;
    for (int i = 0; i < m_tabs->count(); ++i)
        if (m_tabs->tabData(i).toString() == key && m_tabs->currentIndex() != i) {
            const QSignalBlocker block(m_tabs);
            m_tabs->setCurrentIndex(i);
        }
    if (!m_reply.isEmpty())
        fillContent();
}

// Removes the old content and dispatches on zone and tab; any pair not matched below is drawn by
// `tablesTab`.
void EtatsFinanciersPage::fillContent()
{
    if (m_content) {
        m_content->hide(); // gone at once, not at the next turn of the loop
        m_content->deleteLater();
    }
    QWidget *w = nullptr;
    if (m_zone == u"OHADA" && m_tab == u"notes")
        w = notesTab();
    else if (m_zone == u"OHADA" && m_tab == u"situation")
        w = situationTab();
    else if (m_zone == u"FRANCE" && m_tab == u"affec")
        w = allocationTab();
    else if (m_zone == u"FRANCE" && (m_tab == u"annexe" || m_tab == u"rapport"))
        w = textTab();
    else if (m_zone == u"IFRS" && m_tab == u"notes")
        w = ifrsNotesTab();
    else
        w = tablesTab();
    m_content = w;
    m_contentLayout->addWidget(w);
    w->show();
}

// Builds the numeric statement tables for the current tab, preceded on balance-sheet tabs by a
// balance check.
QWidget *EtatsFinanciersPage::tablesTab()
{
    auto *w = new QWidget(m_contentLayout->parentWidget());
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kit::space::lg);
    const QList<StatementTable> tables = tablesFor(m_zone, m_tab);
    // A group the reply lacks leaves its tab empty.
    const QString group = tables.isEmpty() ? QString() : tables.first().rows.constLast().field.section(u'.', 0, 0);
    // The group is the first segment of the last row's field in the first table, e.g.
    // "bilan.passif.totalPassif" gives "bilan"; `constLast` needs that table to have at least one
    // row.
    if (tables.isEmpty() || !hasGroup(m_reply, group)) {
        layout->addStretch();
        return w;
    }
    // Both balance-sheet tabs get the assets-versus-liabilities check; only "bilan" also gets the
    // four summary cards.
    const bool balanceSheet = m_tab == u"bilan" || m_tab == u"sofp";
    if (balanceSheet) {
        if (m_tab == u"bilan") {
            const bool ohada = m_zone == u"OHADA";
            auto *cards = new QHBoxLayout;
            auto addCard = [&](const QString &label, double value, const QString &sub) {
                auto *card = new kit::StatCard(label, money(value), w);
                if (!sub.isEmpty())
                    card->setSubLine(sub);
                cards->addWidget(card);
            };
            // The net-result field is "resultat" under OHADA and "resultatNet" otherwise, and the
            // cash figure likewise uses a zone-specific path.
            const double result = valueAt(m_reply, ohada ? QStringLiteral("compteDeResultat.resultat") : QStringLiteral("compteDeResultat.resultatNet")).n;
            addCard(QStringLiteral("Total bilan"), valueAt(m_reply, QStringLiteral("bilan.actif.totalActif")).n,
                    QStringLiteral("Exercice %1").arg(m_reply.value(QStringLiteral("year")).toInt()));
            addCard(QStringLiteral("Capitaux propres"), valueAt(m_reply, QStringLiteral("bilan.passif.totalCapitauxPropres")).n, {});
            // A result of exactly zero is labelled as a profit.
            addCard(QStringLiteral("Résultat net"), result, result >= 0 ? QStringLiteral("Bénéfice") : QStringLiteral("Perte"));
            addCard(QStringLiteral("Trésorerie"),
                    valueAt(m_reply, ohada ? QStringLiteral("bilan.actif.totalTresorerie") : QStringLiteral("bilan.actif.tresorerie")).n, {});
            layout->addLayout(cards);
        }
        // The totals compared come from the IFRS statement of financial position on "sofp" and
        // from the balance sheet otherwise.
        const double assets = valueAt(m_reply, m_tab == u"sofp" ? QStringLiteral("statementOfFinancialPosition.assets.totalAssets")
                                                               : QStringLiteral("bilan.actif.totalActif")).n;
        const double liabilities =
            valueAt(m_reply, m_tab == u"sofp" ? QStringLiteral("statementOfFinancialPosition.equityAndLiabilities.totalEquityAndLiabilities")
                                             : QStringLiteral("bilan.passif.totalPassif")).n;
        // `balanceCheck` gets the page's money formatter for its text; a balanced sheet shows a
        // check mark in green, otherwise a warning in red.
        const BalanceCheck check = balanceCheck(assets, liabilities, [this](double v) { return money(v); });
        QLabel *checkLabel = plainLabel((check.balanced ? QStringLiteral("✓ ") : QStringLiteral("⚠ ")) + check.text, w, true);
        checkLabel->setObjectName(QStringLiteral("balanceCheck"));
        checkLabel->setStyleSheet(check.balanced ? QStringLiteral("color:#15803d") : QStringLiteral("color:#dc2626"));
        layout->addWidget(checkLabel);
    }
    for (const StatementTable &t : tables)
        layout->addWidget(statementTable(t, m_reply, w));
    layout->addStretch();
    return w;
}

// Builds the result-allocation table from the net result, capital and legal reserve, all passed to
// `allocate` in cents.
QWidget *EtatsFinanciersPage::allocationTab()
{
    auto *w = new QWidget(m_contentLayout->parentWidget());
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    const StatementValue r = valueAt(m_reply, QStringLiteral("compteDeResultat.resultatNet"));
    const StatementValue ran = valueAt(m_reply, QStringLiteral("bilan.passif.reportANouveau"));
    const qint64 result = domain::toCents(r.n);
    const Allocation a = allocate(result, domain::toCents(valueAt(m_reply, QStringLiteral("bilan.passif.capital")).n),
                                  domain::toCents(valueAt(m_reply, QStringLiteral("bilan.passif.reserveLegale")).n));
    const Columns c = columnsOf(m_reply);
    layout->addWidget(plainLabel(QStringLiteral("Affectation du résultat"), w, true));
    struct Row
    {
        QString label;
        std::optional<double> n;
        std::optional<double> nm1;
        bool bold;
    };
    // Rows with no N value are headings; the total to allocate is the net result alone, without
    // the carried-forward balance, and statutory reserves and dividends are fixed at zero.
    const QList<Row> rows = {
        {QStringLiteral("ORIGINE"), std::nullopt, std::nullopt, true},
        {QStringLiteral("Résultat net de l'exercice"), r.n, r.nm1, false},
        {QStringLiteral("Report à nouveau antérieur"), ran.n, std::nullopt, false},
        {QStringLiteral("Total à affecter"), r.n, std::nullopt, true},
        {QStringLiteral("AFFECTATION"), std::nullopt, std::nullopt, true},
        {QStringLiteral("Réserve légale (5 %)"), domain::centsToAmount(a.legalReserve), std::nullopt, false},
        {QStringLiteral("Réserves statutaires"), 0.0, std::nullopt, false},
        {QStringLiteral("Dividendes distribués"), 0.0, std::nullopt, false},
        {QStringLiteral("Report à nouveau"), domain::centsToAmount(a.reportANouveau), std::nullopt, false},
    };
    QTableWidget *table = makeTable({QStringLiteral("Libellé"), c.n, c.nm1}, rows.size(), w);
    for (int i = 0; i < rows.size(); ++i) {
        const Row &row = rows.at(i);
        table->setItem(i, 0, statementCell(row.label, row.bold));
        // Heading rows leave both amount cells empty; only the net-result row can show an N-1
        // amount, and only when a previous year exists, while the other value rows show a dash.
        if (row.n)
            table->setItem(i, 1, amountCell(*row.n, row.bold));
        if (row.n)
            table->setItem(i, 2, row.nm1 && c.hasPrev ? amountCell(*row.nm1, row.bold) : statementCell(QStringLiteral("—"), false, Qt::AlignRight | Qt::AlignVCenter));
    }
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    fitHeight(table);
    layout->addWidget(table);
    layout->addWidget(plainLabel(QStringLiteral("« Report à nouveau antérieur » est déjà en capitaux propres : il n'entre pas dans le total à affecter."), w));
    layout->addStretch();
    return w;
}

// "annexe" shows a fixed list of annex contents; any other tab routed here shows two revenue and
// result cards followed by the management-report checklist.
QWidget *EtatsFinanciersPage::textTab()
{
    auto *w = new QWidget(m_contentLayout->parentWidget());
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_tab == u"annexe") {
        layout->addWidget(plainLabel(QStringLiteral("Annexe aux états financiers (PCG)"), w, true));
        layout->addWidget(plainLabel(QStringLiteral("L'annexe complète les informations du bilan et du compte de résultat :"), w));
        for (const char *item : {"Méthodes comptables et principes retenus", "Tableau des immobilisations et amortissements", "État des provisions",
                                 "Tableau des créances et des dettes", "Tableau des filiales et participations", "Engagements hors bilan",
                                 "Approbation des comptes et affectation du résultat"})
            layout->addWidget(plainLabel(QStringLiteral("• ") + QString::fromUtf8(item), w));
        layout->addWidget(plainLabel(QStringLiteral("Générée automatiquement à la clôture de l'exercice."), w));
    } else {
        auto *cards = new QHBoxLayout;
        const StatementValue ca = valueAt(m_reply, QStringLiteral("compteDeResultat.produits.ventesEtProductions"));
        const StatementValue rn = valueAt(m_reply, QStringLiteral("compteDeResultat.resultatNet"));
        auto *c1 = new kit::StatCard(QStringLiteral("Chiffre d'affaires N"), money(ca.n), w);
        // The previous-year revenue line appears only when it is positive, whereas the
        // previous-year result appears for any non-zero value, loss included.
        if (ca.nm1 > 0)
            c1->setSubLine(QStringLiteral("N-1 : %1").arg(money(ca.nm1)));
        auto *c2 = new kit::StatCard(QStringLiteral("Résultat net N"), money(rn.n), w);
        if (rn.nm1 != 0)
            c2->setSubLine(QStringLiteral("N-1 : %1").arg(money(rn.nm1)));
        cards->addWidget(c1);
        cards->addWidget(c2);
        layout->addLayout(cards);
        layout->addWidget(plainLabel(QStringLiteral("Informations obligatoires du rapport de gestion"), w, true));
        for (const char *item : {"Situation et activité de la société durant l'exercice", "Résultats, évolution prévisible et perspectives",
                                 "Événements importants postérieurs à la clôture", "Activités en matière de recherche et développement",
                                 "Risques financiers : taux d'intérêt, change, liquidité", "Tableau des résultats des cinq derniers exercices"})
            layout->addWidget(plainLabel(QStringLiteral("• ") + QString::fromUtf8(item), w));
    }
    layout->addStretch();
    return w;
}

// A fixed list of ten note titles with no figures from the reply.
QWidget *EtatsFinanciersPage::ifrsNotesTab()
{
    auto *w = new QWidget(m_contentLayout->parentWidget());
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plainLabel(QStringLiteral("Notes to the Financial Statements (IAS 1 / IFRS)"), w, true));
    for (const char *item : {"Note 1 — Basis of preparation and accounting policies", "Note 2 — Significant judgements and estimates",
                             "Note 3 — Property, plant and equipment", "Note 4 — Intangible assets",
                             "Note 5 — Financial instruments and risk management", "Note 6 — Employee benefits", "Note 7 — Income taxes (IAS 12)",
                             "Note 8 — Related party transactions (IAS 24)", "Note 9 — Contingent liabilities and commitments",
                             "Note 10 — Events after the reporting period (IAS 10)"})
        layout->addWidget(plainLabel(QString::fromUtf8(item), w));
    layout->addStretch();
    return w;
}

// Builds one collapsible entry per OHADA note, with pre-filled text and an observations editor
// saved locally per fiscal year under `notesKey`.
QWidget *EtatsFinanciersPage::notesTab()
{
    auto *w = new QWidget(m_contentLayout->parentWidget());
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plainLabel(QStringLiteral("Informations pré-remplies depuis les modules Comptabilité et RH — conformes SYSCOHADA révisé. "
                                                "Complétez chaque note avec vos observations additionnelles."),
                                 w));
    const QString fiscalYearId = m_reply.value(QStringLiteral("fiscalYearId")).toString();
    const QString key = notesKey(fiscalYearId);
    core::LocalSettings &store = core::LocalSettings::instance();
    // Stored observations are one JSON object keyed by note; missing or unreadable text yields an
    // empty object, and the shared pointer lets every editor update the same object.
    auto observations = std::make_shared<QJsonObject>(QJsonDocument::fromJson(store.value(key).toUtf8()).object());

    // The note input is shared with the reply handlers below, so later data lands in the same
    // structure that `refill` reads.
    auto input = std::make_shared<NoteInput>();
    input->year = m_reply.value(QStringLiteral("year")).toInt();
    if (hasGroup(m_reply, QStringLiteral("tafire")))
        input->tafire = m_reply.value(QStringLiteral("tafire")).toObject();
    // Note text formats cents through the page's own money formatting.
    input->money = [this](qint64 cents) { return money(domain::centsToAmount(cents)); };

    QList<std::pair<QString, QLabel *>> filled;
    QList<QWidget *> bodies;
    QList<QPushButton *> heads;
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Object names derived from the note key ("-text", "-obs") identify each note's pieces; the
    // pre-filled text uses a fixed-width font without wrapping so its columns line up.
    for (const NoteDef &note : ohadaNotes()) {
        auto *head = kit::makeButton(QStringLiteral("▸ ") + note.title, kit::ButtonKind::Ghost, w);
        head->setObjectName(note.key);
        head->setStyleSheet(QStringLiteral("text-align:left"));
        layout->addWidget(head);
        auto *body = new QWidget(w);
        auto *b = new QVBoxLayout(body);
        b->setContentsMargins(kit::space::lg, 0, 0, kit::space::md);
        b->addWidget(plainLabel(QStringLiteral("Données pré-remplies"), body, true));
        QLabel *text = plainLabel(noteText(note.key, *input), body);
        text->setFont(mono);
        text->setWordWrap(false);
        text->setObjectName(note.key + QStringLiteral("-text"));
        b->addWidget(text);
        b->addWidget(plainLabel(QStringLiteral("Observations complémentaires"), body, true));
        auto *edit = new QPlainTextEdit(body);
        edit->setObjectName(note.key + QStringLiteral("-obs"));
        edit->setPlaceholderText(QStringLiteral("Ajoutez vos observations..."));
        edit->setPlainText(observations->value(note.key).toString());
        edit->setFixedHeight(90);
        const QString noteKey = note.key;
        // Every edit writes the whole observations object back as compact JSON, so one note's
        // change keeps the others.
        connect(edit, &QPlainTextEdit::textChanged, edit, [edit, observations, key, noteKey] {
            observations->insert(noteKey, edit->toPlainText());
            core::LocalSettings::instance().setValue(key, QString::fromUtf8(QJsonDocument(*observations).toJson(QJsonDocument::Compact)));
        });
        b->addWidget(edit);
        layout->addWidget(body);
        filled.append({note.key, text});
        bodies.append(body);
        heads.append(head);
    }
    // One note open at a time, the first one open at first.
    auto open = [bodies, heads](int which) {
        for (int i = 0; i < bodies.size(); ++i) {
            // Clicking the open note's heading closes it, since a body is shown only if it was
            // hidden; `isVisibleTo` reads the body's own flag even while the page is not on
            // screen.
            const bool on = i == which && !bodies[i]->isVisibleTo(bodies[i]->parentWidget());
            bodies[i]->setVisible(on);
            // The first two characters are the arrow and its space, replaced by the open or closed
            // arrow.
            QString t = heads[i]->text().mid(2);
            heads[i]->setText((on ? QStringLiteral("▾ ") : QStringLiteral("▸ ")) + t);
        }
    };
    for (int i = 0; i < heads.size(); ++i)
        connect(heads[i], &QPushButton::clicked, w, [open, i] { open(i); });
    // All bodies are hidden first, so `open(0)` finds the first one hidden and opens it.
    for (QWidget *b : bodies)
        b->setVisible(false);
    open(0);

    // The balance and the HR figures arrive later; the notes that read them are refilled then.
    auto refill = [filled, input] {
        // Each label is recomputed from the shared input, so notes pick up whatever data has
        // arrived so far.
        for (const auto &[k, label] : filled)
            label->setText(noteText(k, *input));
    };
    // Replies are tied to `w` and ignored once it is destroyed, e.g. after switching tabs, and
    // failed replies leave the notes as first filled.
    QPointer<QWidget> guard(w);
    kYearAccounts.read(yearArgs(fiscalYearId), w, [input, refill, guard](const core::ApiReply &r) {
        if (!guard || !r.ok)
            return;
        input->balance = balanceRowsFromAccounts(r.data).rows;
        refill();
    });
    // HR figures come from the active count, the active monthly total converted to cents and one
    // count per employment type.
    kEmployeeStats.read({}, w, [input, refill, guard](const core::ApiReply &r) {
        if (!guard || !r.ok)
            return;
        const QJsonObject o = r.data.toObject();
        HrStats hr;
        hr.activeCount = o.value(QStringLiteral("active")).toObject().value(QStringLiteral("count")).toInt();
        hr.monthlyPayroll = domain::toCents(o.value(QStringLiteral("active")).toObject().value(QStringLiteral("totalMonthly")));
        for (const QJsonValue &t : o.value(QStringLiteral("byType")).toArray())
            hr.byType.append({t[QStringLiteral("employmentType")].toString(), t[QStringLiteral("_count")].toInt()});
        input->hr = hr;
        refill();
    });
    layout->addStretch();
    return w;
}

// Builds an interim situation for a chosen period inside the fiscal year, computed from the year's
// journal lines and titled with the year's account names.
QWidget *EtatsFinanciersPage::situationTab()
{
    auto *w = new QWidget(m_contentLayout->parentWidget());
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString fiscalYearId = m_reply.value(QStringLiteral("fiscalYearId")).toString();
    // Only the first ten characters are parsed, e.g. "2024-01-01T00:00:00Z" becomes "2024-01-01".
    const QDate start = domain::parseIsoDate(m_reply.value(QStringLiteral("startDate")).toString().left(10));
    const QDate end = domain::parseIsoDate(m_reply.value(QStringLiteral("endDate")).toString().left(10));
    // Default bounds come from the year's start and end and today's date.
    const auto [du, au] = interimDefaults(start, end, domain::Clock::today());

    auto *bar = new QHBoxLayout;
    bar->addWidget(plainLabel(QStringLiteral("Du"), w));
    auto *from = new kit::DateField(w);
    from->setObjectName(QStringLiteral("du"));
    from->setValue(du);
    from->setMinimumWidth(150);
    bar->addWidget(from);
    bar->addWidget(plainLabel(QStringLiteral("Au"), w));
    auto *to = new kit::DateField(w);
    to->setObjectName(QStringLiteral("au"));
    to->setValue(au);
    to->setMinimumWidth(150);
    bar->addWidget(to);
    bar->addStretch();
    layout->addLayout(bar);
    QLabel *banner = plainLabel(QString(), w, true);
    banner->setObjectName(QStringLiteral("situationBanner"));
    layout->addWidget(banner);
    auto *tables = new QWidget(w);
    auto *tablesLayout = new QVBoxLayout(tables);
    tablesLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tables);
    layout->addStretch();

    auto lines = std::make_shared<QList<statements::LedgerLine>>();
    auto titles = std::make_shared<QHash<QString, QString>>();
    // Two reads must finish before the first render; the counter starts at 2 and each reply lowers
    // it.
    auto pending = std::make_shared<int>(2);
    auto render = [this, from, to, banner, tables, tablesLayout, lines, titles, start, end] {
        // The chosen dates are clamped to the fiscal year before use; lines are copied so titles
        // can be attached without changing the shared list.
        const auto [f, t] = clampRange(from->value(), to->value(), start, end);
        QList<statements::LedgerLine> titled = *lines;
        for (statements::LedgerLine &l : titled)
            l.title = titles->value(l.account);
        const Interim s = interimStatement(titled, f, t);
        // Previous tables and labels are deleted before drawing, so each render starts from an
        // empty area.
        while (QLayoutItem *item = tablesLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        banner->setText(QStringLiteral("Résultat de la période (%1 → %2) : %3")
                            .arg(domain::frenchDate(f), domain::frenchDate(t), money(domain::centsToAmount(s.result))));
        // The banner still shows the period's result, but an empty period shows a message instead
        // of tables.
        if (s.empty()) {
            QLabel *none = plainLabel(QStringLiteral("Aucune écriture sur la période sélectionnée."), tables);
            tablesLayout->addWidget(none);
            none->show();
            return;
        }
        auto addTable = [&](const QString &title, const QList<std::pair<QString, QList<InterimRow>>> &sections,
                            const QList<std::pair<QString, qint64>> &totals, std::optional<qint64> grand) {
            // Rows are one heading plus its lines per section, then totals and the optional grand
            // line, e.g. sections of 3 and 2 lines with no totals give 2 + 5 = 7.
            int count = 0;
            for (const auto &sec : sections)
                count += 1 + sec.second.size();
            count += totals.size() + (grand ? 1 : 0);
            QTableWidget *table = makeTable({QStringLiteral("Libellé"), QStringLiteral("N"), QStringLiteral("N-1")}, count, tables);
            int row = 0;
            int totalIndex = 0;
            for (const auto &sec : sections) {
                table->setItem(row, 0, statementCell(sec.first, true));
                table->item(row, 0)->setBackground(QColor(kit::grey::c100));
                ++row;
                for (const InterimRow &r : sec.second) {
                    table->setItem(row, 0, statementCell(r.label));
                    table->setItem(row, 1, amountCell(domain::centsToAmount(r.value), false));
                    // Interim figures have no comparison, so the N-1 column always shows a dash.
                    table->setItem(row, 2, statementCell(QStringLiteral("—"), false, Qt::AlignRight | Qt::AlignVCenter));
                    ++row;
                }
                // Totals pair with sections by position, so the first total follows the first
                // section and so on.
                if (totalIndex < totals.size()) {
                    table->setItem(row, 0, statementCell(totals[totalIndex].first, true));
                    table->setItem(row, 1, amountCell(domain::centsToAmount(totals[totalIndex].second), true));
                    table->setItem(row, 2, statementCell(QStringLiteral("—"), true, Qt::AlignRight | Qt::AlignVCenter));
                    ++row;
                    ++totalIndex;
                }
            }
            if (grand) {
                table->setItem(row, 0, statementCell(QStringLiteral("RÉSULTAT DE LA PÉRIODE"), true));
                table->setItem(row, 1, amountCell(domain::centsToAmount(*grand), true));
                table->setItem(row, 2, statementCell(QStringLiteral("—"), true, Qt::AlignRight | Qt::AlignVCenter));
            }
            table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
            fitHeight(table);
            QLabel *heading = plainLabel(title, tables, true);
            tablesLayout->addWidget(heading);
            tablesLayout->addWidget(table);
            heading->show();
            table->show();
        };
        // The balance table has no totals or result line; the income table adds both totals and
        // the period result.
        addTable(QStringLiteral("Situation du bilan — au %1").arg(domain::frenchDate(t)),
                 {{QStringLiteral("ACTIF"), s.actif}, {QStringLiteral("PASSIF"), s.passif}}, {}, std::nullopt);
        addTable(QStringLiteral("Compte de résultat intermédiaire — du %1 au %2").arg(domain::frenchDate(f), domain::frenchDate(t)),
                 {{QStringLiteral("PRODUITS (classe 7)"), s.produits}, {QStringLiteral("CHARGES (classe 6)"), s.charges}},
                 {{QStringLiteral("Total produits"), s.totalProduits}, {QStringLiteral("Total charges"), s.totalCharges}}, s.result);
    };
    // Renders only when the last of the two reads finishes.
    auto done = [pending, render] {
        if (--*pending == 0)
            render();
    };
    QPointer<QWidget> guard(w);
    // Each journal entry becomes a ledger line with account, an empty title, date, and debit and
    // credit in cents; a failed read shows its error and never calls `done`, so no render happens.
    kYearJournal.read(yearArgs(fiscalYearId), w, [lines, done, guard, banner](const core::ApiReply &r) {
        if (!guard)
            return;
        if (!r.ok) {
            banner->setText(r.error.displayText(QStringLiteral("Impossible de charger le grand livre.")));
            return;
        }
        for (const QJsonValue &v : r.data.toObject().value(QStringLiteral("entries")).toArray())
            lines->append({v[QStringLiteral("account")].toString(), QString(), v[QStringLiteral("date")].toString(),
                           domain::toCents(v[QStringLiteral("debit")]), domain::toCents(v[QStringLiteral("credit")])});
        done();
    });
    // A failed account read still calls `done`, leaving the lines without titles.
    kYearAccounts.read(yearArgs(fiscalYearId), w, [titles, done, guard](const core::ApiReply &r) {
        if (!guard)
            return;
        if (r.ok)
            for (const QJsonValue &v : r.data.toArray())
                titles->insert(v[QStringLiteral("numero")].toString(), v[QStringLiteral("intitule")].toString());
        done();
    });
    // Date changes before both reads have finished are ignored, since the first render will read
    // the fields anyway.
    connect(from, &kit::DateField::valueChanged, w, [render, pending] {
        if (*pending == 0)
            render();
    });
    connect(to, &kit::DateField::valueChanged, w, [render, pending] {
        if (*pending == 0)
            render();
    });
    return w;
}

// Registers the settings tab and the statements page, whose navigator pushes paths through the
// router only while that router still exists.
void registerStatementsViews()
{
    registerSettingsTab();
    frame::ViewRegistry::instance().addView(QStringLiteral("EtatsFinanciersPage"), [](const frame::ViewContext &context, QWidget *parent) -> QWidget * {
        auto *page = new EtatsFinanciersPage(parent);
        QPointer<frame::Router> router = context.router;
        page->setNavigator([router](const QString &path) {
            if (router)
                router->push(path);
        });
        return page;
    });
    // The two routes outside the menu show the selected year's real balance sheet and income statement.
    for (const auto &[view, tab] : {std::pair{"BilanPage", "bilan"}, std::pair{"ResultatPage", "cr"}}) {
        // These two extra views ask for a specific tab but get no navigator.
        const QString key = QString::fromLatin1(tab);
        frame::ViewRegistry::instance().addView(QString::fromLatin1(view), [key](const frame::ViewContext &, QWidget *parent) -> QWidget * {
            auto *page = new EtatsFinanciersPage(parent);
            page->preferTab(key);
            return page;
        });
    }
}

} // namespace veltora::accounting

#include "moc_etats_financiers_page.cpp"
