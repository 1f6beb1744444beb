/*
 * Builds the treasury page from the store's places: a header, an agency badge and access notice
 * when the user belongs to an agency, an inline error line, a balance panel and a four-column
 * table of places. The constructor lays out the widgets once and connects the store's changed
 * signal to rebuild. It then draws once from whatever the store already holds and asks the store
 * to reload. Each rebuild redraws the labels and refills the table from scratch. The page only
 * reads the store; the access link is handed to whoever listens to navigateRequested.
 */
#include "client/treasury/tresorerie_page.h"

#include "client/frame/kit/labels.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/page_header.h"
#include "client/frame/kit/theme.h"
#include "client/treasury/treasury_store.h"
#include "domain/money/money.h"
#include "domain/treasury/treasury_texts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace veltora::treasury {

using namespace domain::treasury;

namespace {


// Each place kind gets its emoji. The return after the switch covers an enum value outside the
// three listed cases.
QString icon(PlaceKind kind)
{
    switch (kind) {
    case PlaceKind::Banque: return QStringLiteral("🏦");
    case PlaceKind::Caisse: return QStringLiteral("💵");
    case PlaceKind::MobileMoney: return QStringLiteral("📱");
    }
    return QStringLiteral("💰");
}

// Collects one (currency, cents) pair per place and lets totalsByCurrency merge them. Each
// CurrencyTotal it returns becomes one formatted amount, and the amounts are joined with a middle
// dot. The panel and the table footer both use this, so the two totals always read the same.
QString totals(const QList<Place> &places)
{
    QList<QPair<QString, qint64>> balances;
    for (const Place &p : places)
        balances.append({p.devise, p.soldeCents});
    QStringList parts;
    for (const CurrencyTotal &t : totalsByCurrency(balances))
        parts << placeMoney(t.cents, t.currency);
    // With no places, or no totals, the label shows zero in XAF rather than staying blank.
    return parts.isEmpty() ? placeMoney(0, QStringLiteral("XAF")) : parts.join(QStringLiteral("  ·  "));
}
} // namespace

TresoreriePage::TresoreriePage(TreasuryStore *store, const QString &userAgency, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_agency(userAgency)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kit::space::xl, kit::space::xl, kit::space::xl, kit::space::xl);
    layout->setSpacing(kit::space::lg);
    auto *header = new kit::PageHeader(QStringLiteral("Trésorerie"), QStringLiteral("Solde actuel par compte"), this);
    layout->addWidget(header);
    // An empty agency means the consolidated view, so only an agency-bound user sees the badge and
    // the restricted-view notice.
    if (!m_agency.isEmpty()) {
        auto *badge = kit::plainLabel(QStringLiteral("🏢 ") + m_agency, this);
        badge->setStyleSheet(QStringLiteral("background:#e0f2fe;color:#075985;border-radius:10px;padding:3px 10px;"));
        layout->addWidget(badge, 0, Qt::AlignLeft);
        auto *notice = new QWidget(this);
        auto *nl = new QHBoxLayout(notice);
        auto *text = kit::plainLabel(QStringLiteral("Vue restreinte — seuls les comptes de l'agence %1 sont affichés.").arg(m_agency), notice);
        nl->addWidget(text, 1);
        auto *link = kit::makeButton(QStringLiteral("Gérer les accès →"), kit::ButtonKind::Ghost, notice);
        nl->addWidget(link);
        notice->setStyleSheet(QStringLiteral("background:#fffbeb;border-radius:8px;"));
        // The link only emits navigateRequested with the users settings path. The page itself does
        // not switch views.
        connect(link, &QPushButton::clicked, this, [this] { emit navigateRequested(QStringLiteral("/app/settings/utilisateurs")); });
        layout->addWidget(notice);
    }
    // rebuild writes the store's load error here when there is one.
    m_failure = new kit::InlineMessage(this);
    layout->addWidget(m_failure);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("balancePanel"));
    // The object-name selector keeps the dark background on the panel alone, while the QLabel rule
    // turns every label inside it white.
    panel->setStyleSheet(QStringLiteral("QWidget#balancePanel{background:#14532d;border-radius:12px;} QLabel{color:white;}"));
    auto *pl = new QVBoxLayout(panel);
    pl->addWidget(kit::plainLabel(m_agency.isEmpty() ? QStringLiteral("Solde consolidé (toutes agences)") : QStringLiteral("Solde — ") + m_agency, panel));
    m_balance = kit::plainLabel(QString(), panel);
    m_balance->setObjectName(QStringLiteral("balance"));
    m_balance->setStyleSheet(QStringLiteral("font-size:28px;font-weight:700;"));
    pl->addWidget(m_balance);
    m_updated = kit::plainLabel(QString(), panel);
    pl->addWidget(m_updated);
    layout->addWidget(panel);

    m_accountsTitle = kit::plainLabel(QString(), this, "section");
    layout->addWidget(m_accountsTitle);
    // Columns are icon, account label, agency and balance. The account column stretches, and
    // rebuild sizes the other three to their contents.
    m_table = new QTableWidget(0, 4, this);
    m_table->setHorizontalHeaderLabels({QString(), QStringLiteral("Compte"), QStringLiteral("Agence"), QStringLiteral("Solde")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setShowGrid(false);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(m_table, 1);

    // The connection is made before the first rebuild and before reload(). Any changed signal that
    // follows the reload therefore redraws the page.
    connect(m_store, &TreasuryStore::changed, this, &TresoreriePage::rebuild);
    // This first draw runs before any load, so it shows "Chargement…" and skips the empty-state
    // row.
    rebuild();
    m_store->reload();
}

void TresoreriePage::rebuild()
{
    // The message is set only when the store reports an error text.
    if (!m_store->loadError().isEmpty())
        m_failure->setMessage(kit::MessageKind::Error, m_store->loadError());
    const QList<Place> &places = m_store->places();
    m_balance->setText(totals(places));
    // The time is printed as hours, "h", minutes; for example 14:05 becomes "14h05".
    m_updated->setText(m_store->loadedAt().isValid()
                           ? QStringLiteral("Mis à jour aujourd'hui à %1").arg(m_store->loadedAt().toString(QStringLiteral("HH'h'mm")))
                           : QStringLiteral("Chargement…"));
    // With an agency, the title counts the places and agrees the noun: 1 gives "(1 compte)", 3
    // gives "(3 comptes)".
    m_accountsTitle->setText(m_agency.isEmpty() ? QStringLiteral("Soldes par compte")
                                                : QStringLiteral("Soldes par compte (%1 %2)")
                                                      .arg(places.size())
                                                      .arg(places.size() == 1 ? QStringLiteral("compte") : QStringLiteral("comptes")));
    // The span from a previous empty-state row is removed first. Otherwise it would merge the
    // cells of the new first row.
    m_table->clearSpans();
    m_table->setRowCount(0);
    // The empty-state message appears only after a completed load. Before that, an empty list
    // falls through, and the table shows just the footer row with a zero total.
    if (places.isEmpty() && m_store->hasLoaded()) {
        m_table->setRowCount(1);
        auto *item = new QTableWidgetItem(m_agency.isEmpty() ? QStringLiteral("Aucun compte de trésorerie") : QStringLiteral("Aucun compte pour cette agence"));
        item->setTextAlignment(Qt::AlignCenter);
        m_table->setItem(0, 0, item);
        m_table->setSpan(0, 0, 1, 4);
        return;
    }
    // There is one row per place plus one footer row. After the loop, r equals places.size(),
    // which is the footer's index.
    m_table->setRowCount(int(places.size()) + 1);
    int r = 0;
    for (const Place &p : places) {
        m_table->setItem(r, 0, new QTableWidgetItem(icon(p.kind)));
        m_table->setItem(r, 1, new QTableWidgetItem(p.label));
        m_table->setItem(r, 2, new QTableWidgetItem(p.agenceNom));
        QString balance = placeMoney(p.soldeCents, p.devise);
        // The statement's closing balance is added beside the book balance only when a statement
        // exists and the gap is nonzero. A matching statement adds nothing.
        if (p.hasStatement && p.statementGapCents != 0)
            balance += QStringLiteral("  (relevé : %1)").arg(placeMoney(p.statementClosingCents, p.devise));
        auto *amount = new QTableWidgetItem(balance);
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(r, 3, amount);
        ++r;
    }
    // The footer fills only the label and amount columns; the icon and agency cells stay empty.
    auto *foot = new QTableWidgetItem(m_agency.isEmpty() ? QStringLiteral("Total consolidé") : QStringLiteral("Total — ") + m_agency);
    QFont bold = foot->font();
    bold.setBold(true);
    foot->setFont(bold);
    m_table->setItem(r, 1, foot);
    auto *total = new QTableWidgetItem(totals(places));
    total->setFont(bold);
    total->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_table->setItem(r, 3, total);
    // Column 1 stretches, so only the other three columns are fitted to their contents.
    m_table->resizeColumnToContents(0);
    m_table->resizeColumnToContents(2);
    m_table->resizeColumnToContents(3);
}

} // namespace veltora::treasury

#include "moc_tresorerie_page.cpp"
