/*
 * A two-step modal dialog for creating a sales invoice: first a grid of invoice kinds, then a form
 * with client, agency, dates, order reference, article lines, notes, payment terms and totals.
 * m_lines holds the draft lines as typed text and is the source of truth. rebuildRows() recreates
 * every row widget from it, readRow() copies edits back into it, and refresh() derives the line
 * totals, invoice totals, error banner and the state of the submit button. Submitting always
 * stores a draft first. If validation was asked for, a second write sets the status to Envoyée,
 * and created carries the stored invoice plus any refusal text before the dialog accepts.
 */
#include "client/commercial/invoices/invoice_dialog.h"

#include "client/commercial/article_picker.h"
#include "client/commercial/commercial_store.h"
#include "client/frame/kit/date_field.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/theme.h"
#include "domain/commercial/commercial_mappers.h"
#include "domain/money/french_number.h"
#include "domain/money/money.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace veltora::commercial {

namespace cm = domain::commercial;

namespace {
QLabel *caption(const QString &text, QWidget *parent)
{
    // A caption label styled through the "label" text role.
    auto *l = new QLabel(text, parent);
    kit::setTextRole(l, "label");
    return l;
}
} // namespace

InvoiceDialog::InvoiceDialog(CommercialStore *store, const InvoiceTerms &terms, QWidget *parent)
    : kit::ModalDialog(QStringLiteral("Nouvelle facture — Choisir un modèle"), parent), m_store(store), m_terms(terms)
{
    setMinimumWidth(980);
    // Two pages shown one at a time, so that the first step keeps its own small size.
    m_kindsPage = buildKinds();
    // The form must exist before addLine() below, because rebuildRows() fills m_grid and refresh()
    // reads the form's widgets.
    m_formPage = buildForm();
    m_formPage->hide();
    addBodyWidget(m_kindsPage);
    addBodyWidget(m_formPage);
    addCancelButton();
    m_submit = addPrimaryButton(QStringLiteral("Créer et comptabiliser"));
    // The primary button stays hidden on the kinds step; showStep(2) reveals it.
    m_submit->hide();
    connect(m_submit, &QPushButton::clicked, this, &InvoiceDialog::submit);
    // The form opens with one empty line; this needs m_submit to exist because addLine() ends in
    // refresh().
    addLine();
    refresh();
}

int InvoiceDialog::step() const
{
    // The step is derived from the form's own hidden flag, with no separate state; isHidden()
    // works even before the dialog is shown.
    return m_formPage->isHidden() ? 1 : 2;
}

void InvoiceDialog::showStep(int step)
{
    m_kindsPage->setVisible(step == 1);
    m_formPage->setVisible(step == 2);
    m_submit->setVisible(step == 2);
    setTitle(step == 1 ? QStringLiteral("Nouvelle facture — Choisir un modèle") : QStringLiteral("Nouvelle facture"));
    adjustSize();
    // The second step is taller: kept inside the window and centred on it again.
    if (const QWidget *w = parentWidget() ? parentWidget()->window() : nullptr; w && isVisible()) {
        const QRect area = w->geometry();
        resize(width(), qMin(height(), area.height() - 16));
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

QWidget *InvoiceDialog::buildKinds()
{
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    grid->setSpacing(12);
    const QList<cm::InvoiceKind> &kinds = cm::invoiceKinds();
    for (int i = 0; i < kinds.size(); ++i) {
        // Each kind becomes a card placed two per row (row i/2, column i%2), so the fifth kind
        // lands in row 2, column 0.
        const cm::InvoiceKind &k = kinds.at(i);
        // A button holding wrapped labels: the descriptions are longer than half the dialog.
        auto *card = new QPushButton(page);
        card->setAccessibleName(k.label);
        // The style sheet's button height would win over setMinimumHeight.
        card->setStyleSheet(QStringLiteral("QPushButton { min-height: 76px; }"));
        card->setAutoDefault(false);
        auto *inside = new QVBoxLayout(card);
        inside->setContentsMargins(14, 10, 14, 10);
        auto *title = new QLabel(k.icon + QStringLiteral("  ") + k.label, card);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        auto *description = new QLabel(k.description, card);
        description->setWordWrap(true);
        kit::setTextRole(description, "hint");
        for (QLabel *l : {title, description}) {
            // The labels let clicks pass through to the button that holds them.
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
            inside->addWidget(l);
        }
        // The kind code is copied for the lambda; chooseKind() looks the kind up again from it.
        const QString modele = k.modele;
        connect(card, &QPushButton::clicked, this, [this, modele] { chooseKind(modele); });
        grid->addWidget(card, i / 2, i % 2);
        m_cards.append(card);
    }
    grid->setRowStretch(2, 1);
    return page;
}

QWidget *InvoiceDialog::buildForm()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    auto *back = kit::makeButton(QStringLiteral("←"), kit::ButtonKind::Ghost, page);
    back->setAccessibleName(QStringLiteral("Retour au choix du modèle"));
    back->setAutoDefault(false);
    connect(back, &QPushButton::clicked, this, [this] { showStep(1); });
    m_kindTitle = new QLabel(page);
    kit::setTextRole(m_kindTitle, "title");
    top->addWidget(back);
    top->addWidget(m_kindTitle, 1);
    v->addLayout(top);

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(12);
    fields->addWidget(caption(QStringLiteral("Client *"), page), 0, 0);
    const QList<QJsonObject> &clients = m_store->clients();
    // Exactly one of m_clientEdit and m_clientBox is created, and clientName() reads whichever
    // exists. The combo box's placeholder item has empty data, so no client counts as chosen until
    // a real one is picked.
    if (clients.isEmpty()) {
        m_clientEdit = new QLineEdit(page);
        m_clientEdit->setPlaceholderText(QStringLiteral("Nom du client"));
        connect(m_clientEdit, &QLineEdit::textChanged, this, &InvoiceDialog::refresh);
        fields->addWidget(m_clientEdit, 1, 0);
    } else {
        m_clientBox = new QComboBox(page);
        m_clientBox->addItem(QStringLiteral("— Sélectionner —"), QString());
        for (const QJsonObject &c : clients)
            m_clientBox->addItem(c.value(QStringLiteral("nom")).toString(), c.value(QStringLiteral("nom")).toString());
        connect(m_clientBox, &QComboBox::currentIndexChanged, this, &InvoiceDialog::refresh);
        fields->addWidget(m_clientBox, 1, 0);
    }
    fields->addWidget(caption(QStringLiteral("Agence"), page), 0, 1);
    // A user with an agency has it fixed as text; otherwise a combo box offers the agencies, or
    // just "Siège" when there are none.
    if (!m_terms.userAgency.isEmpty()) {
        m_agency = m_terms.userAgency;
        auto *fixed = new QLabel(m_agency, page);
        fixed->setTextFormat(Qt::PlainText);
        fields->addWidget(fixed, 1, 1);
    } else {
        m_agencyBox = new QComboBox(page);
        m_agencyBox->addItems(m_terms.agencies.isEmpty() ? QStringList{QStringLiteral("Siège")} : m_terms.agencies);
        fields->addWidget(m_agencyBox, 1, 1);
    }
    fields->addWidget(caption(QStringLiteral("Date"), page), 0, 2);
    m_date = new kit::DateField(page);
    m_date->setMinimumWidth(140);
    // The date defaults to today and the due date to 30 days later.
    m_date->setValue(QDate::currentDate());
    fields->addWidget(m_date, 1, 2);
    fields->addWidget(caption(QStringLiteral("Échéance"), page), 0, 3);
    m_due = new kit::DateField(page);
    m_due->setMinimumWidth(140);
    m_due->setValue(QDate::currentDate().addDays(30));
    fields->addWidget(m_due, 1, 3);
    fields->addWidget(caption(QStringLiteral("Commande (optionnel)"), page), 0, 4);
    m_order = new QLineEdit(page);
    m_order->setPlaceholderText(QStringLiteral("CMD-xxxx"));
    fields->addWidget(m_order, 1, 4);
    v->addLayout(fields);

    v->addWidget(caption(QStringLiteral("Lignes d'articles"), page));
    m_linesBox = new QWidget(page);
    m_grid = new QGridLayout(m_linesBox);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setColumnStretch(0, 1);
    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_linesBox);
    scroll->setFrameShape(QFrame::NoFrame);
    // The lines scroll inside the form and keep at least 130 px of height.
    scroll->setMinimumHeight(130);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->addWidget(scroll, 1);
    auto *add = kit::makeButton(QStringLiteral("+ Ajouter une ligne"), kit::ButtonKind::Secondary, page);
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &InvoiceDialog::addLine);
    auto *addRow = new QHBoxLayout;
    addRow->addWidget(add);
    addRow->addStretch(1);
    v->addLayout(addRow);

    auto *bottom = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(caption(QStringLiteral("Notes"), page));
    m_notes = new QPlainTextEdit(page);
    m_notes->setMaximumHeight(70);
    left->addWidget(m_notes);
    left->addWidget(caption(QStringLiteral("Conditions de paiement"), page));
    m_termsBox = new QComboBox(page);
    m_termsBox->addItems(cm::paymentTerms());
    left->addWidget(m_termsBox);
    bottom->addLayout(left, 3);
    auto *totals = new QFrame(page);
    totals->setFrameShape(QFrame::StyledPanel);
    auto *tf = new QFormLayout(totals);
    tf->setLabelAlignment(Qt::AlignRight);
    m_ht = new QLabel(totals);
    m_vat = new QLabel(totals);
    m_ttc = new QLabel(totals);
    for (QLabel *l : {m_ht, m_vat, m_ttc})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = m_ttc->font();
    bold.setBold(true);
    m_ttc->setFont(bold);
    tf->addRow(QStringLiteral("Total HT"), m_ht);
    tf->addRow(QStringLiteral("TVA"), m_vat);
    tf->addRow(QStringLiteral("Total TTC"), m_ttc);
    bottom->addWidget(totals, 2);
    v->addLayout(bottom);

    m_validate = new QCheckBox(QStringLiteral("Valider et comptabiliser immédiatement"), page);
    // Checked by default; toggling it changes the submit label through refresh().
    m_validate->setChecked(true);
    connect(m_validate, &QCheckBox::toggled, this, &InvoiceDialog::refresh);
    v->addWidget(m_validate);
    auto *explain = new QLabel(QStringLiteral("La facture passera en statut Envoyée et sera enregistrée dans le journal des ventes (VTE). "
                                              "Décochez pour la conserver en Brouillon."),
                               page);
    explain->setWordWrap(true);
    kit::setTextRole(explain, "hint");
    v->addWidget(explain);
    m_banner = new QLabel(page);
    m_banner->setTextFormat(Qt::PlainText);
    m_banner->setWordWrap(true);
    kit::setTextRole(m_banner, "error");
    // Hidden until refresh() finds a problem with the lines.
    m_banner->hide();
    v->addWidget(m_banner);
    return page;
}

QString InvoiceDialog::rateText(double rate) const
{
    // The rate is shown with two decimals followed by a percent sign; the combo box item keeps the
    // raw number as its data.
    return domain::frenchNumber(rate, 2) + QStringLiteral(" %");
}

void InvoiceDialog::chooseKind(const QString &modele)
{
    const cm::InvoiceKind &k = cm::invoiceKind(modele);
    // The code is taken from the looked-up kind, not from the argument.
    m_modele = k.modele;
    // Choosing a kind overwrites the notes and payment terms with that kind's defaults.
    m_notes->setPlainText(k.notes);
    m_termsBox->setCurrentText(k.terms);
    m_kindTitle->setText(k.icon + QLatin1Char(' ') + k.label);
    showStep(2);
    // Line problems depend on m_modele, so the rows are checked again under the new kind.
    refresh();
}

void InvoiceDialog::addLine()
{
    cm::DraftLine line;
    // A new line's rate is the terms' default rate written as text; every row is then rebuilt.
    line.tvaRate = QString::number(m_terms.defaultRate);
    m_lines.append(line);
    rebuildRows();
    refresh();
}

void InvoiceDialog::rebuildRows()
{
    // The row widgets are deleted first, then the loop empties whatever the grid still holds, such
    // as the header captions.
    for (const Row &r : std::as_const(m_rows))
        for (QWidget *w : std::initializer_list<QWidget *>{r.picker, r.quantity, r.unit, r.price, r.rate, r.total, r.remove})
            delete w;
    m_rows.clear();
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QStringList heads{QStringLiteral("Article"), QStringLiteral("Qté"), QStringLiteral("Unité"), QStringLiteral("P.U. HT"),
                            QStringLiteral("TVA %"), QStringLiteral("Total HT"), QString()};
    for (int c = 0; c < heads.size(); ++c)
        m_grid->addWidget(caption(heads.at(c), m_linesBox), 0, c);
    // The rate choices are the terms' rates, plus the default rate in front and 0 at the end if
    // missing. For example, rates {10, 20} with default 5.5 become {5.5, 10, 20, 0}.
    QList<double> rates = m_terms.rates;
    if (!rates.contains(m_terms.defaultRate))
        rates.prepend(m_terms.defaultRate);
    if (!rates.contains(0.0))
        rates.append(0.0);
    for (int i = 0; i < m_lines.size(); ++i) {
        const cm::DraftLine &l = m_lines.at(i);
        Row r;
        r.picker = new ArticlePicker(m_linesBox);
        r.picker->setPlaceholder(QStringLiteral("Tapez les premières lettres…"));
        r.picker->setMoney(m_terms.currency, [terms = m_terms](qint64 cents) { return terms.amount(cents); });
        r.picker->setArticles(m_store->articles());
        r.picker->setQuantity(cm::typedNumber(l.quantite));
        if (!l.articleId.isEmpty())
            r.picker->setArticleId(l.articleId);
        else
            r.picker->setText(l.description);
        r.quantity = new QLineEdit(l.quantite, m_linesBox);
        r.quantity->setMaximumWidth(70);
        r.unit = new QComboBox(m_linesBox);
        r.unit->addItems(cm::invoiceUnits());
        // A unit outside the standard list is added so the line's own unit can still be shown.
        if (r.unit->findText(l.unite) < 0)
            r.unit->addItem(l.unite);
        r.unit->setCurrentText(l.unite);
        r.price = new QLineEdit(l.prixUnitaireHT, m_linesBox);
        r.price->setMaximumWidth(120);
        r.price->setAlignment(Qt::AlignRight);
        r.rate = new QComboBox(m_linesBox);
        for (double rate : std::as_const(rates))
            r.rate->addItem(rateText(rate), rate);
        // findData gives -1 for a rate not in the list, and qMax then selects the first choice.
        r.rate->setCurrentIndex(qMax(0, r.rate->findData(cm::typedNumber(l.tvaRate))));
        r.total = new QLabel(m_linesBox);
        r.total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        r.total->setMinimumWidth(110);
        r.remove = kit::makeButton(QStringLiteral("🗑"), kit::ButtonKind::Ghost, m_linesBox);
        r.remove->setAccessibleName(QStringLiteral("Supprimer la ligne %1").arg(i + 1));
        r.remove->setAutoDefault(false);
        const int row = i + 1;
        m_grid->addWidget(r.picker, row, 0, Qt::AlignTop);
        m_grid->addWidget(r.quantity, row, 1, Qt::AlignTop);
        m_grid->addWidget(r.unit, row, 2, Qt::AlignTop);
        m_grid->addWidget(r.price, row, 3, Qt::AlignTop);
        m_grid->addWidget(r.rate, row, 4, Qt::AlignTop);
        m_grid->addWidget(r.total, row, 5, Qt::AlignTop);
        m_grid->addWidget(r.remove, row, 6, Qt::AlignTop);
        m_rows.append(r);

        // The handlers capture the index i. This holds because any change to the number of lines
        // rebuilds all rows and reconnects them.
        connect(r.picker, &ArticlePicker::articleChosen, this, [this, i](const QJsonObject &a) {
            cm::DraftLine &line = m_lines[i];
            line.articleId = a.value(QStringLiteral("id")).toString();
            line.description = a.value(QStringLiteral("nom")).toString();
            line.unite = a.value(QStringLiteral("unite")).toString();
            // The article's sale price goes through cents and is written as a two-decimal number.
            line.prixUnitaireHT = domain::frenchNumber(domain::centsToAmount(domain::toCents(a.value(QStringLiteral("prixVenteHT")))), 2);
            const Row &row = m_rows.at(i);
            if (row.unit->findText(line.unite) < 0)
                row.unit->addItem(line.unite);
            row.unit->setCurrentText(line.unite);
            // Setting the text fires textChanged, so readRow() copies the price back into the line
            // as well.
            row.price->setText(line.prixUnitaireHT);
            refresh();
        });
        connect(r.picker, &ArticlePicker::textTyped, this, [this, i](const QString &text) {
            // Typed text becomes a free description and drops any chosen article.
            m_lines[i].description = text;
            m_lines[i].articleId.clear();
            refresh();
        });
        connect(r.quantity, &QLineEdit::textChanged, this, [this, i] { readRow(i); });
        connect(r.price, &QLineEdit::textChanged, this, [this, i] { readRow(i); });
        connect(r.unit, &QComboBox::currentTextChanged, this, [this, i] { readRow(i); });
        connect(r.rate, &QComboBox::currentIndexChanged, this, [this, i] { readRow(i); });
        connect(r.remove, &QPushButton::clicked, this, [this, i] {
            // Removing rebuilds the rows, this button included: leave its handler first.
            QMetaObject::invokeMethod(this, [this, i] {
                // The queued call checks the index again, since the lines may have changed before
                // it runs.
                if (i < m_lines.size()) {
                    m_lines.removeAt(i);
                    rebuildRows();
                    refresh();
                }
            }, Qt::QueuedConnection);
        });
    }
    // The stretch row below the last line keeps the rows packed at the top.
    m_grid->setRowStretch(int(m_lines.size()) + 1, 1);
}

void InvoiceDialog::readRow(int i)
{
    // Signals can arrive while the rows are being rebuilt; an index with no row is ignored.
    if (i >= m_rows.size())
        return;
    const Row &r = m_rows.at(i);
    cm::DraftLine &l = m_lines[i];
    l.quantite = r.quantity->text();
    l.prixUnitaireHT = r.price->text();
    l.unite = r.unit->currentText();
    // The rate is stored as the number text of the selected item's data, the same form addLine()
    // uses.
    l.tvaRate = QString::number(r.rate->currentData().toDouble());
    r.picker->setQuantity(cm::typedNumber(l.quantite));
    refresh();
}

QString InvoiceDialog::clientName() const
{
    // The name is trimmed, so a name made only of spaces counts as empty and blocks submission.
    return (m_clientEdit ? m_clientEdit->text() : m_clientBox->currentData().toString()).trimmed();
}

void InvoiceDialog::refresh()
{
    const QList<QJsonObject> &articles = m_store->articles();
    for (int i = 0; i < m_rows.size(); ++i) {
        const cm::DraftLine &l = m_lines.at(i);
        // The line's HT total is the typed quantity times the parsed price; a price that cannot be
        // parsed counts as 0.
        const qint64 ht = cm::lineAmountCents(cm::typedNumber(l.quantite), domain::parseUserAmount(l.prixUnitaireHT).value_or(0));
        m_rows.at(i).total->setText(m_terms.amount(ht));
        // A line with a problem gets a red tint on its quantity, price and article fields.
        const bool bad = !cm::lineProblem(l, articles, m_modele).isEmpty();
        for (QWidget *w : std::initializer_list<QWidget *>{m_rows.at(i).quantity, m_rows.at(i).price, m_rows.at(i).picker->lineEdit()})
            w->setStyleSheet(bad ? QStringLiteral("background: #fef2f2;") : QString());
    }
    // The totals come from the draft lines, the default rate and the terms' decimals; submit()
    // computes them again the same way.
    const cm::InvoiceTotals t = cm::draftTotals(m_lines, m_terms.defaultRate, m_terms.decimals);
    m_ht->setText(m_terms.amount(t.ht));
    m_vat->setText(m_terms.amount(t.vat));
    m_ttc->setText(m_terms.amount(t.ttc));
    const QString banner = cm::linesBanner(m_lines, articles, m_modele);
    m_banner->setText(banner);
    m_banner->setVisible(!banner.isEmpty());
    // Submission is blocked by any line problem, an empty client, or no lines at all.
    const bool blocked = !banner.isEmpty() || clientName().isEmpty() || m_lines.isEmpty();
    // While saving, the label and enabled state are left alone so the busy state holds.
    if (!m_saving) {
        m_submit->setText(m_validate->isChecked() ? QStringLiteral("Créer et comptabiliser") : QStringLiteral("Enregistrer en brouillon"));
        m_submit->setEnabled(!blocked);
    }
    m_submit->setToolTip(blocked ? QStringLiteral("Corrigez les erreurs ci-dessous avant de soumettre") : QString());
}

void InvoiceDialog::submit()
{
    // This blocks a second submission during a save, a disabled button, and any call on the kinds
    // step.
    if (m_saving || !m_submit->isEnabled() || step() != 2)
        return;
    const cm::InvoiceTotals t = cm::draftTotals(m_lines, m_terms.defaultRate, m_terms.decimals);
    // The amounts go out as currency units converted from cents; tva carries the default rate, and
    // statut is always Brouillon here.
    const QJsonObject invoice{
        {QStringLiteral("modele"), m_modele},
        {QStringLiteral("commande"), m_order->text().trimmed()},
        {QStringLiteral("client"), clientName()},
        {QStringLiteral("agence"), m_agencyBox ? m_agencyBox->currentText() : m_agency},
        {QStringLiteral("date"), m_date->isoValue()},
        {QStringLiteral("echeance"), m_due->isoValue()},
        {QStringLiteral("montantHT"), domain::centsToAmount(t.ht)},
        {QStringLiteral("tva"), m_terms.defaultRate},
        {QStringLiteral("montantTTC"), domain::centsToAmount(t.ttc)},
        {QStringLiteral("statut"), QStringLiteral("Brouillon")},
        {QStringLiteral("lignes"), cm::draftLinesJson(m_lines)},
        {QStringLiteral("notes"), m_notes->toPlainText()},
        {QStringLiteral("conditionsPaiement"), m_termsBox->currentText()},
    };
    const bool validate = m_validate->isChecked();
    // m_saving is set before the request so refresh() keeps the button untouched until the reply
    // arrives.
    m_saving = true;
    clearMessage();
    setBusy(true, QStringLiteral("Enregistrement…"));
    QPointer<InvoiceDialog> self(this);
    m_store->addFactureVente(invoice, [self, validate](const core::ApiReply &r) {
        if (!self)
            return;
        if (!r.ok) {
            // On failure nothing was stored: the flag is reset and refresh() re-enables the button
            // before the error is shown.
            self->m_saving = false;
            self->setBusy(false);
            self->refresh();
            self->showMessage(kit::MessageKind::Error,
                              QStringLiteral("Impossible d'enregistrer la facture : ") + r.error.displayText(QStringLiteral("Erreur inconnue")));
            return;
        }
        // The service's reply is converted to the store's shape, which gives id and serviceId.
        const QJsonObject stored = cm::salesInvoiceFromService(r.data.toObject());
        if (!validate) {
            // A draft-only submission reports no refusal.
            emit self->created(stored, {});
            self->accept();
            return;
        }
        // The draft is stored; its validation is a second write the service may refuse (stock,
        // closed year): the invoice then stays a draft, and the user is told.
        self->m_store->updateFactureVenteStatut(stored.value(QStringLiteral("serviceId")).toString(), QStringLiteral("Envoyée"),
                                                [self, stored](const core::ApiReply &v) {
                                                    if (!self)
                                                        return;
                                                    QString refusal;
                                                    // If validation is refused, the stored draft is what
                                                    // the page is given to show.
                                                    QJsonObject shown = stored;
                                                    if (v.ok) {
                                                        shown = cm::salesInvoiceFromService(v.data.toObject());
                                                    } else {
                                                        refusal = v.error.displayText(QStringLiteral("Erreur inconnue"));
                                                        qWarning() << "validation refused for" << stored.value(QStringLiteral("id")).toString() << refusal;
                                                    }
                                                    emit self->created(shown, refusal);
                                                    self->accept();
                                                });
    });
}

} // namespace veltora::commercial

#include "moc_invoice_dialog.cpp"
