/*
 * Drives the tax settings page: it builds its cards inside a scroll area, loads the company, the
 * tax config and the IGS scale, and shows either the first-year regime proposal or next year's
 * reevaluation, depending on the config. load() starts three independent reads, and seed() is the
 * one place that copies a config into the widgets and decides which cards show; it runs again
 * after each regime confirmation and each save. updateProposal() recomputes the Section 1 proposal
 * and the scale table from the inputs and m_bareme, and regimeToSend() repeats that computation so
 * the regime sent is the one shown. confirm() and save() share m_busy, so only one write runs at a
 * time.
 */
#include "client/fiscal/views/fiscalite_page.h"

#include "client/fiscal/views/fiscal_api.h"
#include "client/frame/context/context_api.h"
#include "client/frame/kit/amount_field.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/page_header.h"
#include "client/frame/kit/theme.h"
#include "domain/calendar/clock.h"
#include "domain/money/french_number.h"
#include "domain/money/rounding.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace veltora::fiscal {

namespace tax = domain::tax;

namespace {
// Plain-text format keeps service texts from being read as rich text; word wrap lets long lines
// fit the card width.
QLabel *plain(const QString &text, QWidget *parent, const QString &style = QString())
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (!style.isEmpty())
        l->setStyleSheet(style);
    return l;
}
QString fcfa(qint64 v)
{
    return domain::groupDigits(v) + QStringLiteral(" F CFA");
}
// Section 1 confirms for this year and Section 2 for the next, both taken from domain::Clock.
int currentYear()
{
    return domain::Clock::today().year();
}
const char *kMuted = "color: #6b7280;";
} // namespace

FiscalitePage::FiscalitePage(QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    m_content = new QVBoxLayout(content);
    m_content->setContentsMargins(kit::space::xl, kit::space::lg, kit::space::xl, kit::space::xl);
    m_content->setSpacing(kit::space::lg);
    auto *header = new kit::PageHeader(QStringLiteral("Fiscalité"), QString(), content);
    m_content->addWidget(header);
    m_header = header;
    header->setSubtitle(QStringLiteral("Configuration fiscale — Cameroun · DGI · SYSCOHADA"));
    m_message = new kit::InlineMessage(content);
    m_content->addWidget(m_message);
    m_placeholder = plain(QStringLiteral("Chargement de la configuration fiscale…"), content, QString::fromLatin1(kMuted));
    m_content->addWidget(m_placeholder);
    // Built in display order, since card() appends each card to m_content as it is made;
    // buildRates also adds the save row, so the stretch comes last.
    buildSection0();
    buildSection1();
    buildSection2();
    buildIdentification();
    buildRates();
    m_content->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // The regime and identification cards stay hidden until seed() knows the country and the
    // first-year flag; the rates and thresholds cards show at once.
    for (QWidget *w : {m_section0, m_section1, m_section2, m_identification})
        w->hide();
    // Called last because its reply handlers write to widgets the build steps create.
    load();
}

// Each card's layout holds the title label first and, when a subtitle is given, that label second;
// seed() relies on this to find the identification form.
QWidget *FiscalitePage::card(const QString &title, const QString &subtitle)
{
    auto *frame = new QFrame(this);
    kit::makeCard(frame);
    auto *l = new QVBoxLayout(frame);
    l->setContentsMargins(kit::space::lg, kit::space::md, kit::space::lg, kit::space::md);
    auto *t = plain(title, frame, QStringLiteral("font-weight: 700; font-size: 15px;"));
    t->setObjectName(QStringLiteral("cardTitle"));
    l->addWidget(t);
    if (!subtitle.isEmpty())
        l->addWidget(plain(subtitle, frame, QString::fromLatin1(kMuted)));
    m_content->addWidget(frame);
    return frame;
}

void FiscalitePage::buildSection0()
{
    m_section0 = card(QStringLiteral("Section 0 — État du régime fiscal actuel"));
    // The static cast holds because card() always installs a QVBoxLayout.
    auto *l = static_cast<QVBoxLayout *>(m_section0->layout());
    auto *row = new QHBoxLayout;
    row->addWidget(plain(QStringLiteral("Régime actif"), m_section0, QString::fromLatin1(kMuted)));
    m_activeRegime = plain(QString(), m_section0, QStringLiteral("font-weight: 700; color: #15803d;"));
    row->addWidget(m_activeRegime, 1);
    l->addLayout(row);
    m_liberalLine = plain(QStringLiteral("Profession libérale — Réel Normal obligatoire"), m_section0, QStringLiteral("color: #b45309;"));
    l->addWidget(m_liberalLine);
    m_igsClassLine = plain(QString(), m_section0);
    l->addWidget(m_igsClassLine);
    l->addWidget(plain(QStringLiteral("Historique des régimes"), m_section0, QStringLiteral("font-weight: 600; margin-top: 6px;")));
    m_history = plain(QString(), m_section0);
    l->addWidget(m_history);
}

void FiscalitePage::buildSection1()
{
    m_section1 = card(QStringLiteral("Section 1 — Configuration du régime fiscal — Premier exercice"),
                      QStringLiteral("Sélectionnez votre régime en fonction de votre chiffre d'affaires prévisionnel. Ce choix sera "
                                     "automatiquement réévalué à chaque clôture d'exercice."));
    auto *l = static_cast<QVBoxLayout *>(m_section1->layout());
    auto *inputs = new QHBoxLayout;
    auto *forecastCol = new QVBoxLayout;
    forecastCol->addWidget(plain(QStringLiteral("CA prévisionnel annuel"), m_section1));
    m_forecast = new kit::AmountField(m_section1);
    m_forecast->setDecimals(0);
    m_forecast->setAllowNegative(false);
    m_forecast->setSuffix(QStringLiteral("F CFA"));
    forecastCol->addWidget(m_forecast);
    inputs->addLayout(forecastCol, 1);
    auto *liberalCol = new QVBoxLayout;
    liberalCol->addWidget(plain(QStringLiteral("Profession libérale ?"), m_section1));
    auto *yesNo = new QHBoxLayout;
    m_liberalYes = new QRadioButton(QStringLiteral("Oui"), m_section1);
    m_liberalNo = new QRadioButton(QStringLiteral("Non"), m_section1);
    // "Non" starts checked, so the forecast is treated as non-liberal until the user says
    // otherwise.
    m_liberalNo->setChecked(true);
    auto *group = new QButtonGroup(m_section1);
    group->addButton(m_liberalYes);
    group->addButton(m_liberalNo);
    yesNo->addWidget(m_liberalYes);
    yesNo->addWidget(m_liberalNo);
    yesNo->addStretch();
    liberalCol->addLayout(yesNo);
    inputs->addLayout(liberalCol, 1);
    l->addLayout(inputs);

    m_proposal = new QWidget(m_section1);
    auto *p = new QVBoxLayout(m_proposal);
    p->setContentsMargins(0, kit::space::sm, 0, 0);
    m_proposalTitle = plain(QString(), m_proposal, QStringLiteral("font-weight: 700; font-size: 14px;"));
    p->addWidget(m_proposalTitle);
    m_proposalDetails = plain(QString(), m_proposal);
    p->addWidget(m_proposalDetails);
    m_igsOptions = new QWidget(m_proposal);
    auto *o = new QVBoxLayout(m_igsOptions);
    o->setContentsMargins(0, 0, 0, 0);
    m_cga = new QCheckBox(QStringLiteral("Adhérent CGA (Centre de Gestion Agréé) — réduction 30%"), m_igsOptions);
    o->addWidget(m_cga);
    m_annual = new QRadioButton(QStringLiteral("Annuel — avant le 30 avril"), m_igsOptions);
    // Its label carries the quarterly amount, so updateProposal() sets it.
    m_quarterly = new QRadioButton(m_igsOptions);
    m_annual->setChecked(true);
    auto *modes = new QButtonGroup(m_igsOptions);
    modes->addButton(m_annual);
    modes->addButton(m_quarterly);
    o->addWidget(m_annual);
    o->addWidget(m_quarterly);
    p->addWidget(m_igsOptions);
    m_simplifiedBox = new QFrame(m_proposal);
    m_simplifiedBox->setObjectName(QStringLiteral("simplified"));
    m_simplifiedBox->setStyleSheet(QStringLiteral("#simplified { background: #eff6ff; border: 1px solid #bfdbfe; border-radius: 8px; }"));
    auto *s = new QVBoxLayout(m_simplifiedBox);
    s->addWidget(plain(QStringLiteral("Option Réel Simplifié disponible"), m_simplifiedBox, QStringLiteral("font-weight: 700;")));
    s->addWidget(plain(QStringLiteral("TVA non applicable · IS sur bénéfices réels · Patente applicable · Comptabilité OHADA minimale"),
                       m_simplifiedBox));
    m_optSimplifie = kit::makeButton(QStringLiteral("Opter pour le Réel Simplifié"), kit::ButtonKind::Secondary, m_simplifiedBox);
    m_optSimplifie->setCheckable(true);
    // Qt flips the checked state on click; the flag is flipped too, and updateProposal() writes it
    // back with setChecked, so the button and m_simplifiedTicked stay in step.
    connect(m_optSimplifie, &QPushButton::clicked, this, [this] {
        m_simplifiedTicked = !m_simplifiedTicked;
        updateProposal();
    });
    s->addWidget(m_optSimplifie, 0, Qt::AlignLeft);
    s->addWidget(plain(QStringLiteral("💡 Si votre CA risque de dépasser 50M, anticipez avec le Réel Normal."), m_simplifiedBox));
    p->addWidget(m_simplifiedBox);
    m_confirm = kit::makeButton(QStringLiteral("Confirmer et enregistrer le régime"), kit::ButtonKind::Primary, m_proposal);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // An empty forecast counts as 0.
        const qint64 forecast = m_forecast->value().value_or(0);
        confirm(currentYear(), regimeToSend(), true, forecast);
    });
    p->addWidget(m_confirm, 0, Qt::AlignLeft);
    l->addWidget(m_proposal);
    m_confirmed = plain(QStringLiteral("✅ Régime fiscal enregistré"), m_section1, QStringLiteral("color: #15803d; font-weight: 600;"));
    m_confirmed->hide();
    l->addWidget(m_confirmed);

    m_scaleToggle = kit::makeButton(QStringLiteral("Voir le barème IGS 2026 complet"), kit::ButtonKind::Ghost, m_section1);
    l->addWidget(m_scaleToggle, 0, Qt::AlignLeft);
    m_scale = new QTableWidget(0, 4, m_section1);
    m_scale->setHorizontalHeaderLabels({QStringLiteral("Classe"), QStringLiteral("CA max"), QStringLiteral("IGS"), QStringLiteral("Avec CGA")});
    m_scale->verticalHeader()->hide();
    m_scale->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_scale->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_scale->setMinimumHeight(330);
    m_scale->hide();
    l->addWidget(m_scale);
    // Only toggles visibility; the table's rows are rebuilt by updateProposal().
    connect(m_scaleToggle, &QPushButton::clicked, this, [this] { m_scale->setVisible(!m_scale->isVisible()); });

    connect(m_forecast, &kit::AmountField::valueChanged, this, [this] { updateProposal(); });
    // The yes button alone is enough: both answers share an exclusive group, so it emits toggled
    // both when checked and when "Non" takes over. The payment-mode buttons are not connected,
    // since they change no shown text.
    connect(m_liberalYes, &QRadioButton::toggled, this, [this] { updateProposal(); });
    connect(m_cga, &QCheckBox::toggled, this, [this] { updateProposal(); });
    updateProposal();
}

QString FiscalitePage::regimeToSend() const
{
    // Recomputes the proposal from the inputs updateProposal() reads, then lets regimeToConfirm
    // apply the Réel Simplifié choice, so the regime sent matches the screen.
    const tax::RegimeProposal p = tax::proposeRegime(m_forecast->value().value_or(0), m_liberalYes->isChecked(), m_bareme);
    return tax::regimeToConfirm(p, m_simplifiedTicked);
}

void FiscalitePage::updateProposal()
{
    const qint64 forecast = m_forecast->value().value_or(0);
    const tax::RegimeProposal p = tax::proposeRegime(forecast, m_liberalYes->isChecked(), m_bareme);
    // An empty regime from proposeRegime hides the whole proposal, the confirm button included.
    m_proposal->setVisible(!p.regime.isEmpty());
    m_optSimplifie->setChecked(m_simplifiedTicked);
    const auto current = p.igsClass;
    if (p.regime == QLatin1String(tax::kIgs)) {
        m_proposalTitle->setText(p.twoOptions ? QStringLiteral("⚡ Deux options disponibles") : QStringLiteral("✅ Régime recommandé : IGS"));
        const bool cga = m_cga->isChecked();
        const qint64 amount = tax::igsAmountFor(m_bareme, forecast, cga);
        // The yearly amount split in four, halves rounded away from zero: 150 000 gives 37 500,
        // and 50 001 gives 12 500 (from 12 500.25).
        const qint64 quarter = domain::roundHalfAwayFromZero(double(amount) / 4.0);
        QStringList lines;
        if (current)
            lines << QStringLiteral("Classe IGS %1 (CA %2M – %3M)").arg(current->classe).arg(tax::millions(current->caMin), tax::millions(current->caMax));
        lines << QStringLiteral("Montant IGS : %1 F CFA/an%2").arg(domain::groupDigits(amount), cga ? QStringLiteral(" (réduction CGA 30%)") : QString());
        lines << QStringLiteral("ou %1 F CFA/trimestre").arg(domain::groupDigits(quarter));
        lines << QStringLiteral("Libératoire de :") << QStringLiteral("✓ Patente · ✓ TVA · ✓ IRPP BIC/BNC");
        m_proposalDetails->setText(lines.join(QLatin1Char('\n')));
        m_quarterly->setText(QStringLiteral("Trimestriel — 4 versements de %1 F CFA").arg(domain::groupDigits(quarter)));
        m_igsOptions->show();
        // The Réel Simplifié box shows only when the proposal offers two options.
        m_simplifiedBox->setVisible(p.twoOptions);
    } else if (p.regime == QLatin1String(tax::kReelNormal)) {
        const bool liberal = m_liberalYes->isChecked();
        m_proposalTitle->setText(liberal ? QStringLiteral("⚖️ Régime obligatoire : RÉEL NORMAL") : QStringLiteral("🏛 Régime obligatoire : RÉEL NORMAL"));
        QStringList lines{liberal ? QStringLiteral("Les professions libérales sont assujetties au Réel Normal quelque soit leur CA, conformément au CGI Cameroun.")
                                  : QStringLiteral("Votre CA prévisionnel dépasse 50 000 000 F CFA → Régime Réel Normal obligatoire."),
                          QStringLiteral("Obligations :"), QStringLiteral("✓ TVA mensuelle (19,25%) · ✓ IS mensuel (acompte 2,2% CA)"),
                          QStringLiteral("✓ Patente annuelle · ✓ DSF annuelle · ✓ Comptabilité SYSCOHADA complète")};
        m_proposalDetails->setText(lines.join(QLatin1Char('\n')));
        m_igsOptions->hide();
        m_simplifiedBox->hide();
    }
    // The scale, the current class highlighted.
    m_scale->setRowCount(m_bareme.size());
    for (int r = 0; r < m_bareme.size(); ++r) {
        const tax::IgsClass &c = m_bareme[r];
        const QStringList cells{QString::number(c.classe), tax::millions(c.caMax) + QStringLiteral("M"), domain::groupDigits(c.montantBase),
                                domain::groupDigits(c.montantCga)};
        for (int k = 0; k < cells.size(); ++k) {
            auto *item = new QTableWidgetItem(cells[k]);
            if (current && current->classe == c.classe)
                item->setBackground(QColor(0xdcfce7));
            m_scale->setItem(r, k, item);
        }
    }
}

void FiscalitePage::buildSection2()
{
    // Read once at build time, so the subtitle and button text keep the year the page was built
    // in.
    const int y = currentYear();
    m_section2 = card(QStringLiteral("Section 2 — Réévaluation automatique du régime"),
                      QStringLiteral("Analyse de l'exercice %1 → détermination du régime %2").arg(y).arg(y + 1));
    auto *l = static_cast<QVBoxLayout *>(m_section2->layout());
    m_s2Title = plain(QString(), m_section2, QStringLiteral("font-weight: 700; font-size: 14px;"));
    l->addWidget(m_s2Title);
    m_s2Body = plain(QStringLiteral("Chargement…"), m_section2);
    l->addWidget(m_s2Body);
    auto *buttons = new QHBoxLayout;
    m_stayIgs = kit::makeButton(QStringLiteral("Rester en IGS"), kit::ButtonKind::Secondary, m_section2);
    m_optReal = kit::makeButton(QStringLiteral("Opter pour le Réel Normal →"), kit::ButtonKind::Primary, m_section2);
    m_confirmChange = kit::makeButton(QStringLiteral("Confirmer le changement de régime pour %1").arg(y + 1), kit::ButtonKind::Primary, m_section2);
    for (QPushButton *b : {m_stayIgs, m_optReal, m_confirmChange}) {
        b->hide();
        buttons->addWidget(b);
    }
    buttons->addStretch();
    l->addLayout(buttons);
    m_s2Done = plain(QStringLiteral("✅ Régime fiscal enregistré"), m_section2, QStringLiteral("color: #15803d; font-weight: 600;"));
    m_s2Done->hide();
    l->addWidget(m_s2Done);
    // Staying in IGS is recorded as next year's regime, like any other choice.
    connect(m_stayIgs, &QPushButton::clicked, this, [this] { confirm(currentYear() + 1, QString::fromLatin1(tax::kIgs), true, api::francs(m_detection.value(QStringLiteral("caActuel")))); });
    // Opting for Réel Normal sends no IGS details, so no turnover is passed.
    connect(m_optReal, &QPushButton::clicked, this, [this] { confirm(currentYear() + 1, QString::fromLatin1(tax::kReelNormal), false, 0); });
    connect(m_confirmChange, &QPushButton::clicked, this, [this] {
        // An absent nextRegime reads as an empty text, which confirm() ignores.
        const QString next = m_detection.value(QStringLiteral("nextRegime")).toString();
        confirm(currentYear() + 1, next, true, api::francs(m_detection.value(QStringLiteral("caActuel"))));
    });
}

void FiscalitePage::buildIdentification()
{
    m_identification = card(QStringLiteral("Identification fiscale"));
    auto *l = static_cast<QVBoxLayout *>(m_identification->layout());
    auto *form = new QFormLayout;
    m_niu = new QLineEdit(m_identification);
    m_niu->setPlaceholderText(QStringLiteral("Numéro d'Identifiant Unique"));
    form->addRow(QStringLiteral("NIU *"), m_niu);
    m_rccm = new QLineEdit(m_identification);
    form->addRow(QStringLiteral("RCCM *"), m_rccm);
    m_office = new QComboBox(m_identification);
    // The first entry carries an empty value, so saveBody() sends null for the office until one is
    // picked.
    m_office->addItem(QStringLiteral("Sélectionner…"), QString());
    for (const QString &o : tax::taxOffices())
        m_office->addItem(o, o);
    m_officeRow = m_office;
    form->addRow(QStringLiteral("Centre des impôts *"), m_office);
    m_activity = new QLineEdit(m_identification);
    form->addRow(QStringLiteral("Code activité CEMAC"), m_activity);
    m_liberal = new QCheckBox(QStringLiteral("Oui (médecin, avocat, expert-comptable, consultant…) → Réel Normal obligatoire"), m_identification);
    form->addRow(QStringLiteral("Profession libérale"), m_liberal);
    l->addLayout(form);
}

void FiscalitePage::buildRates()
{
    QWidget *rates = card(QStringLiteral("Taux légaux applicables"), QStringLiteral("Les taux légaux CGI 2026 sont non modifiables."));
    auto *l = static_cast<QVBoxLayout *>(rates->layout());
    // Each row shows a label, a bold value and a grey "fixe" tag; only the CNPS rate below is
    // editable.
    auto fixedRow = [&](QWidget *parent, QVBoxLayout *into, const QString &label, const QString &value) {
        auto *row = new QHBoxLayout;
        row->addWidget(plain(label, parent), 1);
        row->addWidget(plain(value, parent, QStringLiteral("font-weight: 600;")));
        row->addWidget(plain(QStringLiteral("fixe"), parent, QStringLiteral("color: #6b7280; background: #f3f4f6; border-radius: 6px; padding: 1px 6px;")));
        into->addLayout(row);
    };
    fixedRow(rates, l, QStringLiteral("TVA standard"), QStringLiteral("19,25%"));
    fixedRow(rates, l, QStringLiteral("IS Réel Normal"), QStringLiteral("33%"));
    fixedRow(rates, l, QStringLiteral("IS minimum"), QStringLiteral("1% du CA HT"));
    fixedRow(rates, l, QStringLiteral("Acompte IS mensuel"), QStringLiteral("2,2% du CA HT mensuel"));
    fixedRow(rates, l, QStringLiteral("RAS prestataires"), QStringLiteral("5,5% (5% + 0,5% CAC)"));
    auto *cnpsRow = new QHBoxLayout;
    cnpsRow->addWidget(plain(QStringLiteral("CNPS patronal"), rates), 1);
    m_cnps = new kit::PercentField(rates);
    m_cnps->setFixedWidth(150);
    cnpsRow->addWidget(m_cnps);
    cnpsRow->addWidget(plain(QStringLiteral("Configurable"), rates, QStringLiteral("color: #15803d; background: #dcfce7; border-radius: 6px; padding: 1px 6px;")));
    l->addLayout(cnpsRow);

    QWidget *thresholds = card(QStringLiteral("Seuils de régime — CGI 2026"));
    auto *t = static_cast<QVBoxLayout *>(thresholds->layout());
    fixedRow(thresholds, t, QStringLiteral("Seuil IGS → Réel Normal"), QStringLiteral("50 000 000 F CFA"));
    fixedRow(thresholds, t, QStringLiteral("IGS Classe 10 (max)"), QStringLiteral("30M – 50M F CFA"));
    fixedRow(thresholds, t, QStringLiteral("Seuil assujettissement TVA"), QStringLiteral("50 000 000 F CFA"));
    fixedRow(thresholds, t, QStringLiteral("Pénalité IGS non-paiement"), QStringLiteral("50% + fermeture + 1 000 000 F CFA"));

    auto *saveRow = new QHBoxLayout;
    // Parented to the page rather than a card, since the save row sits under the last card.
    m_success = plain(QStringLiteral("✅ Configuration fiscale sauvegardée"), this, QStringLiteral("color: #15803d; font-weight: 600;"));
    m_success->hide();
    saveRow->addWidget(m_success, 1);
    m_save = kit::makeButton(QStringLiteral("Sauvegarder la configuration"), kit::ButtonKind::Primary, this);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    saveRow->addWidget(m_save);
    m_content->addLayout(saveRow);
}

bool FiscalitePage::isCameroon() const
{
    // The company's country wins over the config's.
    const QString country = m_companyCountry.isEmpty() ? m_config.value(QStringLiteral("country")).toString() : m_companyCountry;
    // An empty country counts as Cameroon, so before any reply arrives the page reads as Cameroon.
    return country.isEmpty() || country == QLatin1String("CM");
}

QString FiscalitePage::subtitleText() const
{
    return QStringLiteral("Configuration fiscale — ") + (isCameroon() ? QStringLiteral("Cameroun · DGI · SYSCOHADA") : QStringLiteral("France · DGFiP"));
}

void FiscalitePage::load()
{
    // The three reads are independent and may answer in any order. If the company replies after
    // the config, seed() runs again on the stored config so the country-dependent subtitle and
    // cards follow it; if it replies first, the later seed() picks it up.
    frame::api::kCompany.read({}, this, [this](const core::ApiReply &r) {
        if (r.ok)
            m_companyCountry = r.data.toObject().value(QStringLiteral("country")).toString();
        if (m_loaded)
            seed(m_config);
    });
    api::kConfig.read({}, this, [this](const core::ApiReply &r) {
        if (!r.ok) {
            // The placeholder stays and every card seed() would show stays hidden.
            m_message->setMessage(kit::MessageKind::Error, r.error.displayText(QStringLiteral("Impossible de charger la configuration fiscale.")));
            return;
        }
        seed(r.data.toObject());
        emit configLoaded();
    });
    api::kIgsBareme.read({}, this, [this](const core::ApiReply &r) {
        // A failed read keeps the scale already held.
        if (!r.ok)
            return;
        QList<tax::IgsClass> scale;
        for (const QJsonValue &v : r.data.toArray())
            scale.append({v[QStringLiteral("classe")].toInt(), api::francs(v[QStringLiteral("caMin")]), api::francs(v[QStringLiteral("caMax")]),
                          api::francs(v[QStringLiteral("montantBase")]), api::francs(v[QStringLiteral("montantCga")])});
        // An empty array also keeps the scale already held instead of clearing it.
        if (!scale.isEmpty())
            m_bareme = scale;
        // Run once the scale arrives, since the proposal, its amounts and the table all depend on
        // it.
        updateProposal();
    });
}

void FiscalitePage::seed(const QJsonObject &config)
{
    m_config = config;
    m_loaded = true;
    m_placeholder->hide();
    const bool cm = isCameroon();
    m_header->setSubtitle(subtitleText());
    // A missing isFirstYear counts as the first year, and so does a non-boolean value, since
    // toBool(true) then returns its default.
    const bool firstYear = !config.contains(QStringLiteral("isFirstYear")) || config.value(QStringLiteral("isFirstYear")).toBool(true);
    m_section0->setVisible(cm);
    // Sections 1 and 2 exclude each other: the first year shows the proposal, later years the
    // reevaluation; outside Cameroon neither shows.
    m_section1->setVisible(cm && firstYear);
    m_section2->setVisible(cm && !firstYear);
    m_identification->show();
    m_office->setVisible(cm);
    // Item 1 of the identification card is the form because that card has no subtitle; hiding a
    // row hides its label too.
    if (auto *form = qobject_cast<QFormLayout *>(m_identification->layout()->itemAt(1)->layout())) {
        form->setRowVisible(m_office, cm);
        form->setRowVisible(m_liberal, cm);
    }
    m_niu->setText(config.value(QStringLiteral("niu")).toString());
    m_rccm->setText(config.value(QStringLiteral("rccm")).toString());
    const int office = m_office->findData(config.value(QStringLiteral("centerImpots")).toString());
    // An office not in the list, or none, falls back to the "Sélectionner…" entry.
    m_office->setCurrentIndex(office < 0 ? 0 : office);
    m_activity->setText(config.value(QStringLiteral("codeActivite")).toString());
    m_liberal->setChecked(config.value(QStringLiteral("professionLiberale")).toBool());
    const QJsonValue rate = config.value(QStringLiteral("cnpsRate"));
    // The config holds a fraction and the field a percentage rounded to two decimals, so 0.0425
    // shows as 4.25; a missing or non-number rate uses kDefaultCnpsRate.
    m_cnps->setPercent(domain::roundHalfUpTo((rate.isDouble() ? rate.toDouble() : tax::kDefaultCnpsRate) * 100.0, 2));
    updateSection0();
    // Detection is fetched only when Section 2 shows, and again on each later seed, so its buttons
    // follow the regime history just loaded.
    if (cm && !firstYear)
        loadDetection();
}

void FiscalitePage::updateSection0()
{
    // A missing or non-string value gives Réel Normal; the next line maps an empty text the same
    // way for the label.
    const QString regime = m_config.value(QStringLiteral("taxRegime")).toString(QString::fromLatin1(tax::kReelNormal));
    m_activeRegime->setText(tax::regimeSettingsLabel(regime.isEmpty() ? QString::fromLatin1(tax::kReelNormal) : regime));
    m_liberalLine->setVisible(m_config.value(QStringLiteral("professionLiberale")).toBool());
    const QJsonValue cls = m_config.value(QStringLiteral("igsClass"));
    // The class line shows only for IGS with a numeric class.
    m_igsClassLine->setVisible(regime == QLatin1String(tax::kIgs) && cls.isDouble());
    m_igsClassLine->setText(QStringLiteral("Classe IGS : %1").arg(cls.toInt()));
    const QJsonObject history = m_config.value(QStringLiteral("regimeHistory")).toObject();
    QList<int> years;
    // History keys are years as text; a key that is not a number becomes 0.
    for (const QString &k : history.keys())
        years.append(k.toInt());
    // Newest first, at most four: with five years recorded, the oldest one is left out.
    std::sort(years.begin(), years.end(), std::greater<int>());
    QStringList lines;
    for (int i = 0; i < years.size() && i < 4; ++i)
        lines << QStringLiteral("Exercice %1 : %2").arg(years[i]).arg(tax::regimeSettingsLabel(history.value(QString::number(years[i])).toString()));
    m_history->setText(lines.isEmpty() ? QStringLiteral("—") : lines.join(QLatin1Char('\n')));
}

void FiscalitePage::loadDetection()
{
    const int y = currentYear();
    // Asks for the analysis of the current year; the reply describes next year's regime.
    api::kRegimeDetection.read(api::query({{QStringLiteral("year"), QString::number(y)}}), this, [this](const core::ApiReply &r) {
        if (!r.ok) {
            m_s2Body->setText(r.error.displayText(QStringLiteral("Impossible de lire la réévaluation du régime.")));
            return;
        }
        showDetection(r.data.toObject());
        emit detectionLoaded();
    });
}

void FiscalitePage::showDetection(const QJsonObject &d)
{
    m_detection = d;
    const int y = currentYear();
    const bool changed = d.value(QStringLiteral("hasChanged")).toBool();
    const QString current = d.value(QStringLiteral("currentRegime")).toString();
    const QString next = d.value(QStringLiteral("nextRegime")).toString();
    m_s2Title->setText(changed ? QStringLiteral("⚠️ CHANGEMENT DE RÉGIME DÉTECTÉ pour %1").arg(y + 1)
                               : QStringLiteral("✅ Régime %1 confirmé : %2").arg(y + 1).arg(tax::regimeSettingsLabel(next)));
    const qint64 ca = api::francs(d.value(QStringLiteral("caActuel")));
    QStringList lines{d.value(QStringLiteral("changeReason")).toString(),
                      QStringLiteral("CA %1 : %2M F CFA").arg(y).arg(tax::millions(ca)),
                      QStringLiteral("Seuil Réel Normal : 50M F CFA"),
                      QStringLiteral("Régime %1 : %2").arg(y).arg(tax::regimeSettingsLabel(current)),
                      QStringLiteral("Régime %1 : %2").arg(y + 1).arg(tax::regimeSettingsLabel(next))};
    // When IGS is kept, the class and amount are recomputed from the client's scale at this year's
    // turnover; the previous amount is added only when it differs.
    if (!changed && next == QLatin1String(tax::kIgs)) {
        if (const auto cls = tax::igsClassFor(m_bareme, ca)) {
            const qint64 was = api::francs(d.value(QStringLiteral("igsAmount")));
            lines << QStringLiteral("Classe IGS %1 : Classe %2").arg(y + 1).arg(cls->classe);
            lines << QStringLiteral("Montant : %1 F CFA").arg(domain::groupDigits(cls->montantBase))
                         + (was != cls->montantBase ? QStringLiteral(" (était : %1 F CFA)").arg(domain::groupDigits(was)) : QString());
        }
    }
    const QJsonArray obligations = d.value(QStringLiteral("newObligations")).toArray();
    // New obligations are listed only when the regime changes.
    if (changed && !obligations.isEmpty()) {
        lines << QStringLiteral("Nouvelles obligations dès le 01/01/%1 :").arg(y + 1);
        for (const QJsonValue &o : obligations)
            lines << QStringLiteral("✓ ") + o.toString();
    }
    for (const QJsonValue &w : d.value(QStringLiteral("warnings")).toArray())
        lines << QStringLiteral("⚠️ ") + w.toString();
    // The voluntary Réel Normal option is offered only to a company staying in IGS.
    const bool igsKept = current == QLatin1String(tax::kIgs) && !changed;
    if (igsKept)
        lines << QStringLiteral("💡 Option disponible") << QStringLiteral("Vous êtes en IGS. Vous pouvez opter volontairement pour le Réel Normal.")
              << QStringLiteral("⚠️ Cette option est irréversible tant que le CA reste ≥ 50M.");
    m_s2Body->setText(lines.join(QLatin1Char('\n')));
    // Once next year's regime is recorded, the choice is made: say which instead of asking again.
    const QString recorded = m_config.value(QStringLiteral("regimeHistory")).toObject().value(QString::number(y + 1)).toString();
    // Once a year is recorded, the choice buttons hide and the recorded regime shows instead; the
    // history comes from m_config, so after a confirm its config re-read reseeds the page and
    // hides them.
    m_stayIgs->setVisible(igsKept && recorded.isEmpty());
    m_optReal->setVisible(igsKept && recorded.isEmpty());
    m_confirmChange->setVisible(changed && recorded.isEmpty());
    m_s2Done->setVisible(!recorded.isEmpty());
    if (!recorded.isEmpty())
        m_s2Done->setText(QStringLiteral("✅ Régime %1 enregistré : %2").arg(y + 1).arg(tax::regimeSettingsLabel(recorded)));
}

void FiscalitePage::confirm(int year, const QString &regime, bool withIgsDetails, qint64 turnover)
{
    // m_busy is shared with save(), so a confirmation is dropped while either write runs; an empty
    // regime sends nothing.
    if (m_busy || regime.isEmpty())
        return;
    QJsonObject body{{QStringLiteral("year"), year}, {QStringLiteral("regime"), regime}};
    // IGS details go only with IGS and only when asked for; a turnover in no class of the scale
    // leaves igsClass out. Payment mode and CGA come from the Section 1 controls in both sections.
    if (regime == QLatin1String(tax::kIgs) && withIgsDetails) {
        if (const auto cls = tax::igsClassFor(m_bareme, turnover))
            body.insert(QStringLiteral("igsClass"), cls->classe);
        body.insert(QStringLiteral("paymentMode"), m_quarterly->isChecked() ? QStringLiteral("TRIMESTRIEL") : QStringLiteral("ANNUEL"));
        body.insert(QStringLiteral("adherentCga"), m_cga->isChecked());
    }
    m_busy = true;
    // The Section 1 button shows the progress even when the call comes from Section 2; both status
    // lines hide until the reply.
    m_confirm->setEnabled(false);
    m_confirm->setText(QStringLiteral("Enregistrement…"));
    m_confirmed->hide();
    m_s2Done->hide();
    m_message->clear();
    api::kConfirmRegime.send(api::body(body), this, [this](const core::ApiReply &r) {
        // Reset before the result is checked, so a failure leaves the page ready for another try.
        m_busy = false;
        m_confirm->setEnabled(true);
        m_confirm->setText(QStringLiteral("Confirmer et enregistrer le régime"));
        if (!r.ok) {
            m_message->setMessage(kit::MessageKind::Error, r.error.displayText(QStringLiteral("Le régime n'a pas pu être enregistré.")));
            return;
        }
        // Only the status line of the section that is showing appears.
        m_confirmed->setVisible(m_section1->isVisibleTo(this));
        m_s2Done->setVisible(m_section2->isVisibleTo(this));
        // The form takes the confirmed regime, so that a later save never sends the old one back.
        api::kConfig.read({}, this, [this](const core::ApiReply &reply) {
            if (reply.ok) {
                // seed() overwrites every field with the service's values, so the unsaved ones are
                // captured first and put back after.
                const QString niu = m_niu->text(), rccm = m_rccm->text(), activity = m_activity->text();
                const int office = m_office->currentIndex();
                const bool liberal = m_liberal->isChecked();
                const auto cnps = m_cnps->percent();
                seed(reply.data.toObject());
                // What the user typed but has not saved yet stays.
                m_niu->setText(niu);
                m_rccm->setText(rccm);
                m_activity->setText(activity);
                m_office->setCurrentIndex(office);
                m_liberal->setChecked(liberal);
                m_cnps->setPercent(cnps);
            }
            // Emitted even when the re-read fails.
            emit regimeConfirmed();
        });
    });
}

QJsonObject FiscalitePage::saveBody() const
{
    // Blank or whitespace-only values become JSON null; others are sent trimmed.
    auto orNull = [](const QString &v) { return v.trimmed().isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(v.trimmed()); };
    QString niu = m_niu->text();
    // Spaces are removed and the NIU is uppercased below, so "m 012345678901 a" is sent as
    // "M012345678901A".
    niu.remove(QLatin1Char(' '));
    const std::optional<double> percent = m_cnps->percent();
    // Regime, VAT regime and liability are not on this form: they go back as last loaded, with
    // defaults when the config lacks them.
    const QJsonValue regime = m_config.value(QStringLiteral("taxRegime"));
    const QJsonValue vat = m_config.value(QStringLiteral("vatRegime"));
    const QJsonValue liable = m_config.value(QStringLiteral("isAssujetti"));
    // The CNPS percent goes back to a fraction rounded to four decimals: 11.5 gives 1150, then
    // 0.115; an empty field sends kDefaultCnpsRate.
    return {{QStringLiteral("niu"), orNull(niu.toUpper())},
            {QStringLiteral("rccm"), orNull(m_rccm->text())},
            {QStringLiteral("centerImpots"), orNull(m_office->currentData().toString())},
            {QStringLiteral("codeActivite"), orNull(m_activity->text())},
            {QStringLiteral("taxRegime"), regime.isString() ? regime.toString() : QString::fromLatin1(tax::kReelNormal)},
            {QStringLiteral("vatRegime"), vat.isString() ? vat.toString() : QStringLiteral("MENSUEL")},
            {QStringLiteral("cnpsRate"), percent ? domain::roundHalfUp(*percent * 100.0) / 10'000.0 : tax::kDefaultCnpsRate},
            {QStringLiteral("isAssujetti"), liable.isBool() ? liable.toBool() : true},
            {QStringLiteral("professionLiberale"), m_liberal->isChecked()}};
}

void FiscalitePage::save()
{
    if (m_busy)
        return;
    m_success->hide();
    const QJsonObject body = saveBody();
    // Checked here before anything is sent (the service checks again).
    const QString niu = body.value(QStringLiteral("niu")).toString();
    // A blank NIU is null in the body, reads as an empty text here, and passes.
    if (!niu.isEmpty() && !tax::isValidNiu(niu)) {
        m_message->setMessage(kit::MessageKind::Error, QStringLiteral("NIU invalide : une lettre, 12 chiffres et une lettre (ex. M012345678901A)."));
        return;
    }
    const QString office = body.value(QStringLiteral("centerImpots")).toString();
    // Only offices from the list pass; the empty first entry is null and passes.
    if (!office.isEmpty() && !tax::taxOffices().contains(office)) {
        m_message->setMessage(kit::MessageKind::Error, QStringLiteral("Centre des impôts : valeur non reconnue."));
        return;
    }
    // From here until the reply, confirm() and further saves are ignored.
    m_busy = true;
    m_save->setEnabled(false);
    m_save->setText(QStringLiteral("Sauvegarde…"));
    m_message->clear();
    api::kUpdateConfig.send(api::body(body), this, [this](const core::ApiReply &r) {
        m_busy = false;
        m_save->setEnabled(true);
        m_save->setText(QStringLiteral("Sauvegarder la configuration"));
        if (!r.ok) {
            m_message->setMessage(kit::MessageKind::Error, r.error.displayText(QStringLiteral("La configuration n'a pas pu être sauvegardée.")));
            return;
        }
        // Shown before the re-read; seed() then replaces the fields with what the service stored.
        m_success->show();
        api::kConfig.read({}, this, [this](const core::ApiReply &reply) {
            if (reply.ok)
                seed(reply.data.toObject());
            // Emitted whether or not the re-read succeeds.
            emit saved();
        });
    });
}

} // namespace veltora::fiscal

#include "moc_fiscalite_page.cpp"
