/*
 * Builds and drives the monthly VAT return form: two sheets inside a TaxFormViewer, a month
 * picker, a status chip and an inline message. Typed amounts go into m_form, and recompute() runs
 * the domain liquidation over it and writes every computed cell and input back from that one
 * struct. load() fetches the month's status, book figures and any filed declaration; a request
 * counter ensures only the latest reply applies. refreshControls() then locks inputs and shows or
 * hides the prefill and declare actions according to the status. declare() posts m_form and
 * reloads the month on success, and the PDF is rendered from m_form plus the identity read from
 * two settings endpoints.
 */
#include "client/fiscal/views/tva_fiscal_page.h"

#include "client/fiscal/documents/tva_pdf.h"
#include "client/fiscal/form_frame/tax_form_header.h"
#include "client/fiscal/form_frame/tax_form_table.h"
#include "client/fiscal/form_frame/tax_form_viewer.h"
#include "client/fiscal/views/fiscal_api.h"
#include "client/frame/kit/amount_field.h"
#include "client/frame/kit/labels.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/status_chip.h"
#include "client/frame/kit/theme.h"
#include "client/frame/output/file_names.h"
#include "client/frame/output/views/pdf_download.h"
#include "domain/calendar/clock.h"
#include "domain/money/rounding.h"
#include "domain/tax/cameroon_tax.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace veltora::fiscal {

namespace tax = domain::tax;
using formstyle::grouped;

namespace {

// Maps a month status to a chip colour: filed months (PAID, DECLARED) are success and LATE is
// danger. Every other value, including PENDING or an unknown string, falls back to warning.
kit::Tone chipTone(const QString &status)
{
    if (status == QLatin1String("PAID") || status == QLatin1String("DECLARED"))
        return kit::Tone::Success;
    if (status == QLatin1String("LATE"))
        return kit::Tone::Danger;
    return kit::Tone::Warning;
}

} // namespace

// The period starts from the domain default for today's date. The order matters: both sheets must
// exist before recompute() and refreshControls() touch their widgets, and the first load runs only
// once everything is wired.
TvaFiscalPage::TvaFiscalPage(QWidget *parent) : QWidget(parent), m_period(tax::defaultVatPeriod(domain::Clock::today()))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_viewer = new TaxFormViewer(QStringLiteral("I/TVA-IR"), QStringLiteral("Déclaration mensuelle TVA"),
                                 QStringLiteral("DÉCLARATION MENSUELLE TVA"), this);
    m_viewer->setExtraControls(buildControls());
    layout->addWidget(m_viewer);
    buildPage1();
    buildPage2();
    // The PDF is rendered synchronously before the download starts. An empty byte array is
    // reported to PdfDownload as a render failure, and the viewer's done callback is passed
    // through unchanged.
    m_viewer->setPdfAction([this](const std::function<void(const QString &)> &done) {
        const QByteArray bytes = renderPdf();
        output::PdfDownload::run(this, [bytes](QString *error) {
            if (bytes.isEmpty() && error)
                *error = QString::fromUtf8(output::PdfDownload::kRenderFailed);
            return bytes;
        }, pdfFileName(), done);
    });
    // This initial mark action is replaced by refreshControls(), which keeps it only while the
    // status allows declaring.
    m_viewer->setMarkAction([this] { declare(); });
    connect(m_viewer, &TaxFormViewer::pdfFailed, this, [this](const QString &text) { m_message->setMessage(kit::MessageKind::Error, text); });
    recompute();
    refreshControls();
    loadIdentity();
    load();
}

// Builds the strip above the form: arrows that step one month back or forward, and three buttons
// for the previous, current and next month whose labels are filled in by refreshControls(). It
// also holds the status chip, hidden until a status is known, and the inline message used for
// load, declare and PDF errors.
QWidget *TvaFiscalPage::buildControls()
{
    auto *box = new QWidget(this);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    m_prevMonth = kit::makeButton(QStringLiteral("←"), kit::ButtonKind::Secondary, box);
    connect(m_prevMonth, &QPushButton::clicked, this, [this] { setPeriod(tax::shiftPeriod(m_period, -1)); });
    row->addWidget(m_prevMonth);
    // Offsets are relative to the period at click time, so the buttons keep working as m_period
    // moves. The middle button (offset 0) calls setPeriod with the same period, which returns
    // early without reloading.
    for (int i = -1; i <= 1; ++i) {
        auto *b = kit::makeButton(QString(), kit::ButtonKind::Secondary, box);
        connect(b, &QPushButton::clicked, this, [this, i] { setPeriod(tax::shiftPeriod(m_period, i)); });
        row->addWidget(b);
        m_monthButtons.append(b);
    }
    m_nextMonth = kit::makeButton(QStringLiteral("→"), kit::ButtonKind::Secondary, box);
    connect(m_nextMonth, &QPushButton::clicked, this, [this] { setPeriod(tax::shiftPeriod(m_period, 1)); });
    row->addWidget(m_nextMonth);
    row->addStretch();
    m_chip = new kit::StatusChip(QString(), kit::Tone::Neutral, box);
    m_chip->hide();
    row->addWidget(m_chip);
    col->addLayout(row);
    m_message = new kit::InlineMessage(box);
    col->addWidget(m_message);
    return box;
}

// First sheet: the header block, a loading hint, the seven-row identification grid, and Section B
// with one editable base per collected line plus its computed VAT and the total A.
void TvaFiscalPage::buildPage1()
{
    TaxFormSheet *sheet = m_viewer->addPage(QStringLiteral("Identification & TVA collectée"));
    QVBoxLayout *body = sheet->body();
    m_header = new TaxFormHeaderWidget({QStringLiteral("I/TVA-IR"), QStringLiteral("DECLARATION MENSUELLE DE LA TAXE SUR LA VALEUR AJOUTEE (TVA)"),
                                        QString(), QString(), QString(), QString()},
                                       sheet);
    body->addWidget(m_header);
    m_loadingLabel = kit::wrappedLabel(QStringLiteral("Chargement des données fiscales…"), sheet);
    m_loadingLabel->setStyleSheet(QStringLiteral("color: #757575; font-style: italic;"));
    body->addWidget(m_loadingLabel);

    body->addWidget(formstyle::sectionHeading(QStringLiteral("SECTION A — IDENTIFICATION DU CONTRIBUABLE"), sheet));
    auto *ident = new QWidget(sheet);
    auto *grid = new QGridLayout(ident);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    const QStringList labels{QStringLiteral("Raison sociale / Nom"), QStringLiteral("N° Identifiant Unique (NIU)"), QStringLiteral("RCCM"),
                             QStringLiteral("Adresse"), QStringLiteral("Code d'activité"), QStringLiteral("Régime d'imposition"),
                             QStringLiteral("PERIODE DE DECLARATION")};
    // Each row appends its value label to m_identValues in this order, and applyIdentity() fills
    // them by the same index, so the two lists must stay aligned. Row 1 (NIU) gets a monospace
    // font and row 6 (period) bold green.
    for (int r = 0; r < labels.size(); ++r) {
        QLabel *l = kit::wrappedLabel(labels[r], ident);
        l->setFont(formstyle::arial(10));
        l->setStyleSheet(QStringLiteral("background: #E8F5E9; border: 1px solid #BDBDBD; padding: 3px 6px;"));
        l->setFixedWidth(200);
        QLabel *v = kit::wrappedLabel(QStringLiteral("—"), ident);
        v->setFont(formstyle::arial(10));
        v->setStyleSheet(QStringLiteral("border: 1px solid #BDBDBD; padding: 3px 6px;"));
        if (r == 1)
            v->setFont(formstyle::mono(10));
        if (r == 6) {
            v->setFont(formstyle::arial(10, true));
            v->setStyleSheet(v->styleSheet() + QStringLiteral(" color: #006633;"));
        }
        grid->addWidget(l, r, 0);
        grid->addWidget(v, r, 1);
        m_identValues.append(v);
    }
    body->addWidget(ident);

    body->addWidget(formstyle::sectionHeading(QStringLiteral("SECTION B — CHIFFRES D'AFFAIRES TAXABLES ET TVA COLLECTÉE"), sheet));
    auto *table = new TaxFormGrid({QStringLiteral("LIBELLÉ"), QStringLiteral("BASE HT (F CFA)"), QStringLiteral("TVA 19,25% (F CFA)")}, sheet);
    for (int i = 0; i < tax::kCollectedLines; ++i) {
        m_bases[i] = new TaxAmountInput(table);
        // Edits only update m_form and call recompute(); the VAT cells are never written from here
        // directly.
        connect(m_bases[i], &TaxAmountInput::edited, this, [this, i](qint64 v) {
            m_form.bases[i] = v;
            recompute();
        });
        m_lineVat[i] = table->textCell(QStringLiteral("0"), true);
        // Collected rows are numbered from 1 in the first column.
        table->addRow(TaxFormGrid::Kind::Line, QString::number(i + 1), {table->textCell(tax::collectedLabel(i)), m_bases[i], m_lineVat[i]});
    }
    m_totalA = table->textCell(QStringLiteral("0"), true);
    table->addRow(TaxFormGrid::Kind::Total, QString(), {table->textCell(QStringLiteral("TOTAL TVA BRUTE COLLECTÉE (A)")), table->textCell(QString()), m_totalA});
    body->addWidget(table);

    // Prefill copies the book figures of the loaded month into the form; refreshControls() decides
    // when the button is shown and enabled.
    m_prefill = kit::makeButton(QStringLiteral("📥 Pré-remplir depuis les données comptables"), kit::ButtonKind::Secondary, sheet);
    connect(m_prefill, &QPushButton::clicked, this, [this] { prefill(); });
    body->addWidget(m_prefill, 0, Qt::AlignLeft);
    body->addStretch();
}

// Second sheet: deductible VAT (Section C), liquidation with penalties and the credit line
// (Section D), payment mode and bank fields (Section E), and the attestation with the declare
// button (Section F).
void TvaFiscalPage::buildPage2()
{
    TaxFormSheet *sheet = m_viewer->addPage(QStringLiteral("TVA déductible & Liquidation"));
    QVBoxLayout *body = sheet->body();
    body->addWidget(formstyle::sectionHeading(QStringLiteral("SECTION C — TVA DÉDUCTIBLE"), sheet));
    auto *table = new TaxFormGrid({QStringLiteral("LIBELLÉ"), QStringLiteral("MONTANT TVA (F CFA)")}, sheet);
    // Deductible rows continue the form's numbering at i + 7. Negative amounts are refused here
    // and for penalties.
    for (int i = 0; i < tax::kDeductibleLines; ++i) {
        m_deductible[i] = new TaxAmountInput(table);
        m_deductible[i]->field()->setAllowNegative(false);
        connect(m_deductible[i], &TaxAmountInput::edited, this, [this, i](qint64 v) {
            m_form.deductible[i] = v;
            recompute();
        });
        table->addRow(TaxFormGrid::Kind::Line, QString::number(i + 7), {table->textCell(tax::deductibleLabel(i)), m_deductible[i]});
    }
    m_totalB = table->textCell(QStringLiteral("(0)"), true);
    table->addRow(TaxFormGrid::Kind::Total, QString(), {table->textCell(QStringLiteral("TOTAL TVA DÉDUCTIBLE (B)")), m_totalB});
    body->addWidget(table);
    body->addWidget(formstyle::note(QStringLiteral("ℹ Charges non déductibles — Art. 149 CGI : Logement, hôtel, restaurant, location véhicule "
                                                   "tourisme → à exclure de la ligne 7."),
                                    QStringLiteral("#FFF9C4"), QStringLiteral("#F9A825"), sheet));

    body->addWidget(formstyle::sectionHeading(QStringLiteral("SECTION D — LIQUIDATION DE LA TVA"), sheet));
    auto *liq = new TaxFormGrid({}, sheet);
    m_liqA = liq->textCell(QStringLiteral("0"), true);
    m_liqB = liq->textCell(QStringLiteral("(0)"), true);
    m_net = liq->textCell(QStringLiteral("0"), true);
    m_penalties = new TaxAmountInput(liq);
    m_penalties->field()->setAllowNegative(false);
    connect(m_penalties, &TaxAmountInput::edited, this, [this](qint64 v) {
        m_form.penalties = v;
        recompute();
    });
    m_toPay = liq->textCell(QStringLiteral("0"), true);
    liq->addRow(TaxFormGrid::Kind::Line, QString(), {liq->textCell(QStringLiteral("TVA brute collectée (A)")), m_liqA});
    liq->addRow(TaxFormGrid::Kind::Line, QString(), {liq->textCell(QStringLiteral("TVA déductible (B)")), m_liqB});
    liq->addRow(TaxFormGrid::Kind::Result, QStringLiteral("11"), {liq->textCell(QStringLiteral("TVA NETTE (A — B)")), m_net});
    liq->addRow(TaxFormGrid::Kind::Line, QStringLiteral("12"), {liq->textCell(QStringLiteral("Pénalités de retard")), m_penalties});
    liq->addRow(TaxFormGrid::Kind::ResultLarge, QString(), {liq->textCell(QStringLiteral("TOTAL À PAYER")), m_toPay});
    body->addWidget(liq);
    auto *creditGrid = new TaxFormGrid({}, sheet);
    // The credit line lives in its own grid so recompute() can hide the whole grid when there is
    // no credit to carry forward.
    m_credit = creditGrid->textCell(QStringLiteral("0"), true);
    creditGrid->addRow(TaxFormGrid::Kind::Warning, QStringLiteral("13"), {creditGrid->textCell(QStringLiteral("CRÉDIT DE TVA À REPORTER")), m_credit});
    m_creditRow = creditGrid;
    body->addWidget(creditGrid);

    body->addWidget(formstyle::sectionHeading(QStringLiteral("SECTION E — MODE DE PAIEMENT"), sheet));
    body->addWidget(formstyle::note(QStringLiteral("⚠ Tout paiement supérieur à %1 F CFA doit être effectué par virement bancaire (art. 94 CGI Cameroun).")
                                        .arg(grouped(tax::kVatPaymentThreshold)),
                                    QStringLiteral("#FFF3E0"), QStringLiteral("#EF6C00"), sheet));
    auto *modes = new QHBoxLayout;
    m_payment = new QButtonGroup(this);
    // Each radio button carries its payment key in the dynamic "mode" property, and a click writes
    // that key into m_form.paymentMode. recompute() re-checks whichever button matches the form,
    // for example after a stored declaration sets the mode.
    const QList<QPair<QString, QString>> choices{{QString::fromLatin1(tax::kPaymentVirement), QStringLiteral("Virement bancaire")},
                                                 {QString::fromLatin1(tax::kPaymentCheque), QStringLiteral("Chèque certifié")},
                                                 {QString::fromLatin1(tax::kPaymentEspeces), QStringLiteral("Espèces (≤ 100 000 F CFA)")}};
    for (const auto &[key, label] : choices) {
        auto *r = new QRadioButton(label, sheet);
        r->setProperty("mode", key);
        r->setChecked(key == m_form.paymentMode);
        m_payment->addButton(r);
        modes->addWidget(r);
    }
    modes->addStretch();
    connect(m_payment, &QButtonGroup::buttonClicked, this, [this](QAbstractButton *b) { m_form.paymentMode = b->property("mode").toString(); });
    body->addLayout(modes);
    auto *bankRow = new QHBoxLayout;
    bankRow->addWidget(kit::wrappedLabel(QStringLiteral("Banque"), sheet));
    m_bank = new QLineEdit(sheet);
    bankRow->addWidget(m_bank, 1);
    bankRow->addWidget(kit::wrappedLabel(QStringLiteral("N° compte Trésor"), sheet));
    m_treasuryAccount = new QLineEdit(sheet);
    bankRow->addWidget(m_treasuryAccount, 1);
    body->addLayout(bankRow);

    body->addWidget(formstyle::sectionHeading(QStringLiteral("SECTION F — ATTESTATION ET SIGNATURE"), sheet));
    // The blanks are runs of non-breaking spaces (40, 24 and 16) inside underline tags. This makes
    // the signer's name, place and date show as underlined gaps that rich text does not collapse.
    auto *attest = new QLabel(QStringLiteral("Je soussigné(e) <u>%1</u> certifie l'exactitude des informations portées dans la présente déclaration.<br>"
                                             "Fait à <u>%2</u>, le <u>%3</u>")
                                  .arg(QString(40, QChar(0x00A0)), QString(24, QChar(0x00A0)), QString(16, QChar(0x00A0))),
                              sheet);
    attest->setTextFormat(Qt::RichText); // fixed text, nothing from outside
    attest->setWordWrap(true);
    body->addWidget(attest);
    auto *signature = kit::wrappedLabel(QStringLiteral("Signature et cachet du contribuable"), sheet);
    signature->setAlignment(Qt::AlignCenter);
    signature->setMinimumHeight(70);
    signature->setStyleSheet(QStringLiteral("border: 1px dashed #9E9E9E; color: #9E9E9E;"));
    body->addWidget(signature);
    m_declare = kit::makeButton(QStringLiteral("✅ Marquer comme déclarée"), kit::ButtonKind::Primary, sheet);
    connect(m_declare, &QPushButton::clicked, this, [this] { declare(); });
    body->addWidget(m_declare, 0, Qt::AlignRight);
    body->addStretch();
}

// Switching month clears the status and the loaded flag, so nothing is locked and the declare
// button is hidden until the new month's reply arrives. Identity and month data are then requested
// again.
void TvaFiscalPage::setPeriod(tax::VatPeriod period)
{
    if (period == m_period)
        return;
    m_period = period;
    // The amounts typed stay; the pre-fill is offered again for the new month.
    m_prefilledFor.reset();
    m_status.clear();
    m_monthLoaded = false;
    refreshControls();
    loadIdentity();
    load();
}

// Reads config and company info independently, and each reply rebuilds the identity from both
// objects. Whichever reply arrives first is shown at once, and a failed read keeps the previous
// object.
void TvaFiscalPage::loadIdentity()
{
    api::kConfig.read({}, this, [this](const core::ApiReply &r) {
        if (r.ok)
            m_config = r.data.toObject();
        applyIdentity();
    });
    api::kCompanyInfo.read({}, this, [this](const core::ApiReply &r) {
        if (r.ok)
            m_companyInfo = r.data.toObject();
        applyIdentity();
    });
}

// Rebuilds the header and the identification values from the two JSON objects and the current
// period. Empty values show as an em dash, and an empty tax regime is not passed to
// regimeFormLabel.
void TvaFiscalPage::applyIdentity()
{
    m_identity = TaxIdentity::from(m_config, m_companyInfo);
    const QString period = tax::periodLabel(m_period);
    m_header->setHeader({QStringLiteral("I/TVA-IR"), QStringLiteral("DECLARATION MENSUELLE DE LA TAXE SUR LA VALEUR AJOUTEE (TVA)"),
                         QStringLiteral("Période de déclaration : %1  |  Réf : I/TVA-IR  |  Échéance : le 15 du mois suivant").arg(period),
                         m_identity.centerImpots, m_identity.niu, QString()});
    const QStringList values{m_identity.nom, m_identity.niu, m_identity.rccm, m_identity.fullAddress(), m_identity.codeActivite,
                             m_identity.taxRegime.isEmpty() ? QString() : tax::regimeFormLabel(m_identity.taxRegime), period.toUpper()};
    for (int i = 0; i < values.size(); ++i)
        m_identValues[i]->setText(values[i].isEmpty() ? QStringLiteral("—") : values[i]);
}

// Each call takes a new request number, and a reply whose number no longer matches m_request was
// overtaken by a later load and is dropped. For example, stepping forward twice quickly sends
// requests 1 and 2; if 1 answers last, it changes nothing.
void TvaFiscalPage::load()
{
    const quint64 request = ++m_request;
    const tax::VatPeriod period = m_period;
    m_loading = true;
    m_loadingLabel->show();
    api::kTva.read(api::query({{QStringLiteral("year"), QString::number(period.year)}, {QStringLiteral("month"), QString::number(period.month)}}),
                   this, [this, request](const core::ApiReply &r) {
                       if (request != m_request)
                           return;
                       m_loading = false;
                       m_loadingLabel->hide();
                       if (!r.ok) {
                           // The form keeps its values; no chip without a status.
                           m_status.clear();
                           m_message->setMessage(kit::MessageKind::Error,
                                                 r.error.displayText(QStringLiteral("Impossible de charger les données TVA du mois.")));
                       } else {
                           m_message->clear();
                           applyMonth(r.data.toObject());
                       }
                       refreshControls();
                       emit monthLoaded();
                   });
    // Runs right away, before the reply, so the header and the period row show the new month
    // immediately.
    applyIdentity();
}

// Takes the status and resets then refills the book figures used by prefill. When the month holds
// a filed declaration, its stored amounts overwrite the form; without one, the amounts already
// typed are left as they are.
void TvaFiscalPage::applyMonth(const QJsonObject &month)
{
    m_status = month.value(QStringLiteral("status")).toString();
    m_monthLoaded = true;
    m_figures = {};
    for (const QJsonValue &v : month.value(QStringLiteral("collectee")).toArray())
        m_figures.collectee.append({v[QStringLiteral("label")].toString(), api::francs(v[QStringLiteral("baseHT")])});
    m_figures.totalDeductible = api::francs(month.value(QStringLiteral("totalDeductible")));
    m_figures.creditReporte = api::francs(month.value(QStringLiteral("creditReporte")));
    // A declared month shows what was filed.
    const QJsonObject stored = month.value(QStringLiteral("declaration")).toObject().value(QStringLiteral("form")).toObject();
    if (!stored.isEmpty()) {
        const QJsonArray bases = stored.value(QStringLiteral("bases")).toArray();
        const QJsonArray deductible = stored.value(QStringLiteral("deductible")).toArray();
        // Stored arrays shorter than the form only overwrite their leading lines, and the
        // remaining lines keep their current values. A missing payment mode keeps the current one.
        for (int i = 0; i < tax::kCollectedLines && i < bases.size(); ++i)
            m_form.bases[i] = api::francs(bases[i]);
        for (int i = 0; i < tax::kDeductibleLines && i < deductible.size(); ++i)
            m_form.deductible[i] = api::francs(deductible[i]);
        m_form.penalties = api::francs(stored.value(QStringLiteral("penalites")));
        m_form.paymentMode = stored.value(QStringLiteral("paymentMode")).toString(m_form.paymentMode);
    }
    recompute();
}

// Ignored until a month reply has been applied, since m_figures would otherwise be empty.
// Remembering the period hides the button for this month until setPeriod clears it.
void TvaFiscalPage::prefill()
{
    if (!m_monthLoaded)
        return;
    tax::prefill(m_form, m_figures);
    m_prefilledFor = m_period;
    recompute();
    refreshControls();
}

// Filed months (DECLARED or PAID) are read-only; an empty or unknown status leaves the form
// editable.
bool TvaFiscalPage::isLocked() const
{
    return m_status == QLatin1String("DECLARED") || m_status == QLatin1String("PAID");
}

// This is the single place where computed values reach the screen. The liquidation is derived from
// m_form, inputs are set back from m_form so prefill and stored declarations appear, and
// deductible totals show in parentheses. Exempt collected lines show an em dash, and the line at
// index 4 always shows 0.
void TvaFiscalPage::recompute()
{
    const tax::VatLiquidation l = tax::liquidate(m_form);
    for (int i = 0; i < tax::kCollectedLines; ++i) {
        m_bases[i]->setValue(m_form.bases[i]);
        m_lineVat[i]->setText(tax::collectedExempt(i) ? QStringLiteral("—") : (i == 4 ? QStringLiteral("0") : grouped(l.lineVat[i])));
    }
    for (int i = 0; i < tax::kDeductibleLines; ++i)
        m_deductible[i]->setValue(m_form.deductible[i]);
    m_penalties->setValue(m_form.penalties);
    m_totalA->setText(grouped(l.totalCollected));
    m_totalB->setText(QStringLiteral("(%1)").arg(grouped(l.totalDeductible)));
    m_liqA->setText(grouped(l.totalCollected));
    m_liqB->setText(QStringLiteral("(%1)").arg(grouped(l.totalDeductible)));
    m_net->setText(grouped(l.net));
    m_toPay->setText(grouped(l.toPay));
    m_credit->setText(grouped(l.credit));
    // Only a positive credit shows the row; creditText() relies on this hidden state.
    m_creditRow->setVisible(l.credit > 0);
    for (QAbstractButton *b : m_payment->buttons())
        b->setChecked(b->property("mode").toString() == m_form.paymentMode);
}

// Derives every control state from m_period, m_status, m_loading, m_monthLoaded, m_declaring and
// m_prefilledFor, so call it after any of them changes.
void TvaFiscalPage::refreshControls()
{
    for (int i = 0; i < m_monthButtons.size(); ++i) {
        const tax::VatPeriod p = tax::shiftPeriod(m_period, i - 1);
        m_monthButtons[i]->setText(tax::periodLabel(p));
        kit::setButtonKind(m_monthButtons[i], i == 1 ? kit::ButtonKind::Primary : kit::ButtonKind::Secondary);
    }
    m_viewer->setPeriodLabel(tax::periodLabel(m_period));
    // No chip is shown while loading, and a status that maps to no chip text also hides it.
    const QString chip = m_loading ? QString() : tax::vatStatusChip(m_status);
    m_chip->setVisible(!chip.isEmpty());
    if (!chip.isEmpty())
        m_chip->setStatus(chip, chipTone(m_status));
    const bool locked = isLocked();
    for (TaxAmountInput *in : m_bases)
        in->setLocked(locked);
    for (TaxAmountInput *in : m_deductible)
        in->setLocked(locked);
    m_penalties->setLocked(locked);
    for (QAbstractButton *b : m_payment->buttons())
        b->setEnabled(!locked);
    // The prefill button stays visible unless the form was already prefilled for this same period.
    // It is enabled only once the month is loaded and not locked.
    m_prefill->setVisible(!m_prefilledFor || !(*m_prefilledFor == m_period));
    m_prefill->setEnabled(m_monthLoaded && !locked);
    // Only PENDING or LATE months can be declared. Both the page button and the viewer's mark
    // action follow this rule, and the viewer action is cleared otherwise.
    const bool canDeclare = m_status == QLatin1String("PENDING") || m_status == QLatin1String("LATE");
    m_declare->setVisible(canDeclare);
    m_declare->setEnabled(!m_declaring);
    m_declare->setText(m_declaring ? QStringLiteral("En cours…") : QStringLiteral("✅ Marquer comme déclarée"));
    m_viewer->setDeclared(locked, m_status == QLatin1String("PAID"));
    m_viewer->setMarkAction(canDeclare ? std::function<void()>([this] { declare(); }) : std::function<void()>());
    m_viewer->setMarkRunning(m_declaring);
}

// Guarded against a second click while a call runs and against statuses that cannot be declared.
// The button shows a running state until the reply arrives.
void TvaFiscalPage::declare()
{
    if (m_declaring || !(m_status == QLatin1String("PENDING") || m_status == QLatin1String("LATE")))
        return;
    m_declaring = true;
    refreshControls();
    // The service files exactly the figures shown here.
    QJsonArray bases, deductible;
    // Amounts are written as JSON numbers in line order, matching the arrays applyMonth() reads
    // back from a stored declaration.
    for (qint64 v : m_form.bases)
        bases.append(double(v));
    for (qint64 v : m_form.deductible)
        deductible.append(double(v));
    core::CallArgs args = api::body({{QStringLiteral("bases"), bases},
                                     {QStringLiteral("deductible"), deductible},
                                     {QStringLiteral("penalites"), double(m_form.penalties)},
                                     {QStringLiteral("paymentMode"), m_form.paymentMode}});
    // Year and month go into the request path, not the body.
    args.path.insert(QStringLiteral("year"), m_period.year);
    args.path.insert(QStringLiteral("month"), m_period.month);
    api::kDeclareTva.send(args, this, [this](const core::ApiReply &r) {
        m_declaring = false;
        if (!r.ok) {
            m_message->setMessage(kit::MessageKind::Error, r.error.displayText(QStringLiteral("La déclaration n'a pas pu être enregistrée.")));
            refreshControls();
            return;
        }
        m_message->setMessage(kit::MessageKind::Success, QStringLiteral("Déclaration TVA de %1 enregistrée.").arg(tax::periodLabel(m_period)));
        emit declared();
        // Reloading fetches the new status, which locks the form and refreshes the chip and
        // buttons.
        load();
    });
}

QString TvaFiscalPage::lineVatText(int i) const { return m_lineVat[i]->text(); }
QString TvaFiscalPage::totalCollectedText() const { return m_totalA->text(); }
QString TvaFiscalPage::totalDeductibleText() const { return m_totalB->text(); }
QString TvaFiscalPage::netText() const { return m_net->text(); }
QString TvaFiscalPage::toPayText() const { return m_toPay->text(); }
QString TvaFiscalPage::creditText() const { return m_creditRow->isHidden() ? QString() : m_credit->text(); }
// An out-of-range row makes value() return a null pointer, so an empty string is returned instead.
QString TvaFiscalPage::identificationValue(int row) const { return m_identValues.value(row) ? m_identValues[row]->text() : QString(); }

// Rendered from m_form and the identity rather than the cell texts, stamped with the current time.
QByteArray TvaFiscalPage::renderPdf() const
{
    return renderTvaPdf(tvaPdfData(tax::periodLabel(m_period), m_identity, m_form, domain::Clock::now()));
}

// The file name is built from the period label and the NIU.
QString TvaFiscalPage::pdfFileName() const
{
    return output::FileNames::tva(tax::periodLabel(m_period), m_identity.niu, output::FileNames::Cleaning::TaxViews);
}

} // namespace veltora::fiscal

#include "moc_tva_fiscal_page.cpp"
