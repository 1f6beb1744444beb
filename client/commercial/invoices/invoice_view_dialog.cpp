/*
 * Builds a read-only modal view of one stored sales invoice from its JSON object: a header form, a
 * six-column lines table, a totals form and optional notes. Every amount goes through
 * InvoiceTerms::money, so the company's formatter or the fallback grouping applies to all of them.
 * All widgets are created in the constructor, and the lines table is the only one kept, exposed
 * through linesTable().
 */
#include "client/commercial/invoices/invoice_view_dialog.h"

#include "client/frame/kit/status_chip.h"
#include "client/frame/kit/theme.h"
#include "domain/calendar/french_date.h"
#include "domain/commercial/commercial_totals.h"
#include "domain/commercial/sales_invoice_rules.h"
#include "domain/money/french_number.h"
#include "domain/money/money.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace veltora::commercial {

namespace cm = domain::commercial;

namespace {
// Labels use plain text so stored values such as client names or notes are shown literally rather
// than read as rich-text markup, and stay selectable for copying.
QLabel *plain(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

InvoiceViewDialog::InvoiceViewDialog(const QJsonObject &f, const InvoiceTerms &terms, QWidget *parent)
    : kit::ModalDialog(QString(), parent)
{
    // The kind is looked up from the invoice's "modele" field; its title, icon and label feed the
    // dialog's title and subtitle.
    const cm::InvoiceKind &kind = cm::invoiceKind(f.value(QStringLiteral("modele")).toString());
    setTitle(kind.title + QLatin1Char(' ') + f.value(QStringLiteral("id")).toString());
    setSubtitle(kind.icon + QLatin1Char(' ') + kind.label);
    setMinimumWidth(760);

    auto *head = new QWidget(this);
    auto *form = new QFormLayout(head);
    form->addRow(QStringLiteral("N° facture"), plain(f.value(QStringLiteral("id")).toString(), head));
    form->addRow(QStringLiteral("Client"), plain(f.value(QStringLiteral("client")).toString(), head));
    form->addRow(QStringLiteral("Agence"), plain(f.value(QStringLiteral("agence")).toString(), head));
    const QString commande = f.value(QStringLiteral("commande")).toString();
    // An empty or missing order reference shows a dash instead of a blank row.
    form->addRow(QStringLiteral("Commande"), plain(commande.isEmpty() ? QStringLiteral("—") : commande, head));
    form->addRow(QStringLiteral("Date"), plain(domain::frenchDateOrDash(f.value(QStringLiteral("date")).toString()), head));
    form->addRow(QStringLiteral("Échéance"), plain(domain::frenchDateOrDash(f.value(QStringLiteral("echeance")).toString()), head));
    const QString statut = f.value(QStringLiteral("statut")).toString();
    // Status picks the chip tone: Payée is success, En retard and Annulée danger, Envoyée info,
    // and any other value, empty included, neutral.
    auto *chip = new kit::StatusChip(statut, statut == u"Payée" ? kit::Tone::Success
                                             : statut == u"En retard" || statut == u"Annulée" ? kit::Tone::Danger
                                             : statut == u"Envoyée" ? kit::Tone::Info : kit::Tone::Neutral, head);
    form->addRow(QStringLiteral("Statut"), chip);
    addBodyWidget(head);

    const QJsonArray lines = f.value(QStringLiteral("lignes")).toArray();
    // One row per stored line and six fixed columns; the header labels below must stay in the same
    // order as the column indices passed to set().
    m_lines = new QTableWidget(int(lines.size()), 6, this);
    m_lines->setHorizontalHeaderLabels({QStringLiteral("Description"), QStringLiteral("Qté"), QStringLiteral("Unité"), QStringLiteral("P.U. HT"),
                                        QStringLiteral("TVA %"), QStringLiteral("Total HT")});
    // No edit trigger, so the user cannot change cell text.
    m_lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lines->verticalHeader()->hide();
    m_lines->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int i = 0; i < lines.size(); ++i) {
        const QJsonObject l = lines.at(i).toObject();
        // Creates the item for one cell of row i and hands it to the table, which owns it; numeric
        // columns are right aligned.
        const auto set = [&](int col, const QString &text, bool right) {
            auto *item = new QTableWidgetItem(text);
            if (right)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_lines->setItem(i, col, item);
        };
        set(0, l.value(QStringLiteral("description")).toString(), false);
        set(1, domain::frenchNumber(cm::numberOf(l.value(QStringLiteral("quantite")))), true);
        set(2, l.value(QStringLiteral("unite")).toString(), false);
        set(3, terms.money(domain::toCents(l.value(QStringLiteral("prixUnitaireHT")))), true);
        set(4, domain::frenchNumber(cm::numberOf(l.value(QStringLiteral("tvaRate"))), 2) + QStringLiteral(" %"), true);
        set(5, terms.money(domain::toCents(l.value(QStringLiteral("montantHT")))), true);
    }
    // Height fits the header plus up to seven rows at 30 pixels each, then stops growing: 3 lines
    // give (3+1)*30+8 = 128, 20 lines give 8*30+8 = 248.
    m_lines->setMinimumHeight(qMin(8, int(lines.size()) + 1) * 30 + 8);
    addBodyWidget(m_lines);

    // Totals come from the invoice's stored HT and TTC amounts, not from summing the lines shown
    // above.
    const qint64 ht = domain::toCents(f.value(QStringLiteral("montantHT")));
    const qint64 ttc = domain::toCents(f.value(QStringLiteral("montantTTC")));
    auto *totals = new QWidget(this);
    auto *tf = new QFormLayout(totals);
    tf->setLabelAlignment(Qt::AlignRight);
    tf->addRow(QStringLiteral("Total HT"), plain(terms.money(ht), totals));
    // VAT is the difference of the stored totals in cents: 100000 HT and 119250 TTC give 19250.
    tf->addRow(QStringLiteral("TVA"), plain(terms.money(ttc - ht), totals));
    auto *ttcLabel = plain(terms.money(ttc), totals);
    // Copies the label's current font so only the weight changes; the TTC total is the only bold
    // figure.
    QFont bold = ttcLabel->font();
    bold.setBold(true);
    ttcLabel->setFont(bold);
    tf->addRow(QStringLiteral("Total TTC"), ttcLabel);
    addBodyWidget(totals);

    const QString notes = f.value(QStringLiteral("notes")).toString();
    const QString conditions = f.value(QStringLiteral("conditionsPaiement")).toString();
    // Notes and payment conditions are added only when non-empty.
    if (!notes.isEmpty())
        addBodyWidget(plain(QStringLiteral("Notes : ") + notes, this));
    if (!conditions.isEmpty())
        addBodyWidget(plain(QStringLiteral("Conditions de paiement : ") + conditions, this));
    // A single cancel-style button labelled Fermer closes the dialog; nothing is saved.
    addCancelButton(QStringLiteral("Fermer"));
}

} // namespace veltora::commercial

#include "moc_invoice_view_dialog.cpp"
