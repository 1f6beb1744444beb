/*
 * Shows the store's sales invoices for the user's agency, narrowed by status, search text and
 * period and sorted newest first, with four figure cards above the table. The constructor builds
 * the widgets and wires each filter, and the store's FacturesVentes change signal, to refresh(),
 * which rebuilds the figures and the whole table from the current records. m_shown keeps the
 * invoices in table row order, so a clicked row maps straight to its invoice. A status picked in a
 * row is written through the store under the invoice's serviceId; a refusal shows the error and
 * redraws the stored status. Every dialog is deleted on close and is announced through
 * dialogOpened just before it opens.
 */
#include "client/commercial/invoices/factures_ventes_page.h"

#include "client/commercial/commercial_store.h"
#include "client/commercial/invoices/invoice_dialog.h"
#include "client/commercial/invoices/invoice_import_dialog.h"
#include "client/commercial/invoices/invoice_view_dialog.h"
#include "client/frame/context/period_filter.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/page_header.h"
#include "client/frame/kit/stat_card.h"
#include "client/frame/kit/theme.h"
#include "domain/calendar/french_date.h"
#include "domain/commercial/sales_invoice_rules.h"
#include "domain/money/money.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace veltora::commercial {

namespace cm = domain::commercial;


FacturesVentesPage::FacturesVentesPage(CommercialStore *store, const InvoiceTerms &terms, QWidget *parent)
    : QWidget(parent), m_store(store), m_terms(terms)
{
    auto *v = new QVBoxLayout(this);
    auto *header = new kit::PageHeader(QStringLiteral("Factures ventes"), QString(), this);
    // The badge appears only for a user tied to one agency; a user without one gets an Agence
    // column in the table instead.
    if (!m_terms.userAgency.isEmpty())
        header->addBadge(QStringLiteral("🏢 ") + m_terms.userAgency);
    m_import = header->addAction(QStringLiteral("↑ Importer"));
    m_new = header->addAction(QStringLiteral("+ Nouvelle facture"), kit::ButtonKind::Primary);
    connect(m_import, &QPushButton::clicked, this, &FacturesVentesPage::openImport);
    connect(m_new, &QPushButton::clicked, this, &FacturesVentesPage::openCreation);
    v->addWidget(header);

    auto *cards = new QHBoxLayout;
    for (const QString &label : {QStringLiteral("Montant TTC total"), QStringLiteral("Payées"), QStringLiteral("En retard"), QStringLiteral("Brouillons")}) {
        auto *card = new kit::StatCard(label, QStringLiteral("—"), this);
        cards->addWidget(card);
        m_figures.append(card);
    }
    // The indices follow the label order above (0 total TTC, 1 paid, 2 late, 3 drafts), and
    // refresh() fills the cards by the same indices.
    m_figures.at(1)->setEdge(kit::Tone::Success);
    m_figures.at(2)->setEdge(kit::Tone::Danger);
    m_figures.at(3)->setEdge(kit::Tone::Neutral);
    v->addLayout(cards);

    auto *filters = new QHBoxLayout;
    m_status = new QComboBox(this);
    // Empty item data stands for "no status filter"; refresh() passes currentData() straight to
    // filterInvoices.
    m_status->addItem(QStringLiteral("Tous les statuts"), QString());
    for (const QString &s : cm::salesInvoiceStatuses())
        m_status->addItem(s, s);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("Client, N° facture, N° commande…"));
    m_search->setClearButtonEnabled(true);
    m_period = new frame::PeriodFilter(QStringLiteral("Période"), this);
    filters->addWidget(m_search, 2);
    filters->addWidget(m_status);
    filters->addWidget(m_period);
    v->addLayout(filters);

    m_message = new kit::InlineMessage(this);
    v->addWidget(m_message);

    m_table = new QTableWidget(this);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->setAlternatingRowColors(true);
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int) {
        // The row indexes m_shown, which refresh() keeps in the same order as the table rows.
        if (row >= 0 && row < m_shown.size())
            openInvoice(m_shown.at(row));
    });
    v->addWidget(m_table, 1);
    m_empty = new QLabel(QStringLiteral("Aucune facture trouvée"), this);
    m_empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_empty->setContentsMargins(0, 24, 0, 0);
    kit::setTextRole(m_empty, "hint");
    // Without rows the empty text takes the table's room, so that the figures keep their height.
    v->addWidget(m_empty, 1);

    connect(m_status, &QComboBox::currentIndexChanged, this, &FacturesVentesPage::refresh);
    connect(m_search, &QLineEdit::textChanged, this, &FacturesVentesPage::refresh);
    connect(m_period, &frame::PeriodFilter::changed, this, &FacturesVentesPage::refresh);
    // Changes to other collections are ignored; only sales invoices affect this page.
    connect(m_store, &CommercialStore::collectionChanged, this, [this](CommercialStore::Collection c) {
        if (c == CommercialStore::Collection::FacturesVentes)
            refresh();
    });
    refresh();
}

QComboBox *FacturesVentesPage::rowStatus(int row) const
{
    // The status combo box always sits in the last column, whose index depends on whether the
    // Agence column is present.
    const int column = m_table->columnCount() - 1;
    return qobject_cast<QComboBox *>(m_table->cellWidget(row, column));
}

void FacturesVentesPage::refresh()
{
    // Agency, status and search are applied first, then the newest-first sort, and the period
    // filter last.
    QList<QJsonObject> list = cm::invoicesNewestFirst(
        cm::filterInvoices(m_store->facturesVentes(), m_terms.userAgency, m_status->currentData().toString(), m_search->text()));
    // The count text appears only while a period bound is set; for example 1 match gives "1
    // résultat" and 3 give "3 résultats".
    const bool period = !m_period->from().isEmpty() || !m_period->to().isEmpty();
    list = m_period->filter(list, [](const QJsonObject &f) { return f.value(QStringLiteral("date")).toString(); });
    m_period->setCountText(period ? QStringLiteral("%1 %2").arg(list.size()).arg(list.size() > 1 ? QStringLiteral("résultats") : QStringLiteral("résultat"))
                                  : QString());
    m_shown = list;

    // The figures are computed from the filtered list, so they follow every filter.
    const cm::InvoiceFigures f = cm::invoiceFigures(list);
    m_figures.at(0)->setValue(m_terms.money(f.totalTtcCents));
    m_figures.at(1)->setValue(QString::number(f.paid));
    m_figures.at(2)->setValue(QString::number(f.late));
    m_figures.at(3)->setValue(QString::number(f.drafts));

    // Without a fixed agency the user sees every agency's invoices, so each row names its agency.
    const bool withAgency = m_terms.userAgency.isEmpty();
    QStringList heads{QStringLiteral("N° facture"), QStringLiteral("Modèle"), QStringLiteral("Commande"), QStringLiteral("Client")};
    if (withAgency)
        heads << QStringLiteral("Agence");
    heads << QStringLiteral("Date") << QStringLiteral("Échéance") << QStringLiteral("Montant TTC") << QStringLiteral("Statut");
    m_table->clear();
    m_table->setColumnCount(int(heads.size()));
    m_table->setHorizontalHeaderLabels(heads);
    m_table->setRowCount(int(list.size()));
    for (int row = 0; row < list.size(); ++row) {
        const QJsonObject &inv = list.at(row);
        const cm::InvoiceKind &kind = cm::invoiceKind(inv.value(QStringLiteral("modele")).toString());
        const QString commande = inv.value(QStringLiteral("commande")).toString();
        // cells holds every column except Statut, so the combo box goes into column cells.size(),
        // the last header. For example, with the Agence column there are 9 text cells and the
        // combo box sits in column 9 of 10.
        QStringList cells{inv.value(QStringLiteral("id")).toString(), kind.icon + QLatin1Char(' ') + kind.label,
                          commande.isEmpty() ? QStringLiteral("—") : commande, inv.value(QStringLiteral("client")).toString()};
        if (withAgency)
            cells << inv.value(QStringLiteral("agence")).toString();
        cells << domain::frenchDateOrDash(inv.value(QStringLiteral("date")).toString()) << domain::frenchDateOrDash(inv.value(QStringLiteral("echeance")).toString())
              << m_terms.money(domain::toCents(inv.value(QStringLiteral("montantTTC"))));
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            // The last text cell is always the TTC amount, so it is right-aligned.
            if (c == cells.size() - 1)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(row, c, item);
        }
        auto *status = new QComboBox(m_table);
        status->addItems(cm::salesInvoiceStatuses());
        status->setCurrentText(inv.value(QStringLiteral("statut")).toString());
        status->setAccessibleName(QStringLiteral("Statut de %1").arg(cells.first()));
        // The combo box keys the write by serviceId, not by the displayed reference, because
        // references need not be unique.
        const QString serviceId = inv.value(QStringLiteral("serviceId")).toString();
        // textActivated fires only on a user choice, so the setCurrentText above does not trigger
        // a write.
        connect(status, &QComboBox::textActivated, this, [this, serviceId](const QString &statut) { changeStatus(serviceId, statut); });
        m_table->setCellWidget(row, int(cells.size()), status);
    }
    m_table->resizeColumnsToContents();
    // Column 3 is Client in both layouts; it takes the spare width.
    m_table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    m_table->setVisible(!list.isEmpty());
    m_empty->setVisible(list.isEmpty());
}

void FacturesVentesPage::changeStatus(const QString &serviceId, const QString &statut)
{
    // Any earlier message is cleared before the new attempt.
    m_message->clear();
    // The reply can arrive after the page has been destroyed; the guard drops it.
    QPointer<FacturesVentesPage> self(this);
    m_store->updateFactureVenteStatut(serviceId, statut, [self](const core::ApiReply &r) {
        if (!self || r.ok)
            return;
        // The store kept the stored status: the list shows it again.
        self->m_message->setMessage(kit::MessageKind::Error, r.error.displayText(QStringLiteral("Erreur inconnue")));
        // refresh() recreates the combo boxes from the store's records, which puts the stored
        // status back in place of the refused one.
        self->refresh();
    });
}

void FacturesVentesPage::openCreation()
{
    auto *dialog = new InvoiceDialog(m_store, m_terms, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &InvoiceDialog::created, this, [this](const QJsonObject &invoice, const QString &refusal) {
        // A non-empty refusal means the invoice was stored as a draft but its validation was
        // refused.
        if (!refusal.isEmpty())
            m_message->setMessage(kit::MessageKind::Warning,
                                  QStringLiteral("La facture %1 est enregistrée en brouillon : sa validation a été refusée (%2).")
                                      .arg(invoice.value(QStringLiteral("id")).toString(), refusal));
        else
            m_message->clear();
        // InvoiceDialog accepts right after emitting created, so the view is queued to open only
        // once the creation dialog has closed.
        QMetaObject::invokeMethod(this, [this, invoice] { openInvoice(invoice); }, Qt::QueuedConnection);
    });
    emit dialogOpened(dialog);
    dialog->open();
}

void FacturesVentesPage::openImport()
{
    auto *dialog = new InvoiceImportDialog(m_store, m_terms, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &InvoiceImportDialog::finished, this, [this](const QString &report, bool all) {
        // all selects a success message; otherwise the report is shown as a warning.
        m_message->setMessage(all ? kit::MessageKind::Success : kit::MessageKind::Warning, report);
    });
    emit dialogOpened(dialog);
    dialog->open();
}

void FacturesVentesPage::openInvoice(const QJsonObject &invoice)
{
    // The view is built from the given JSON alone and is not tied to the store.
    auto *dialog = new InvoiceViewDialog(invoice, m_terms, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    emit dialogOpened(dialog);
    dialog->open();
}

} // namespace veltora::commercial

#include "moc_factures_ventes_page.cpp"
