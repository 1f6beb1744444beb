/*
 * Runs one month's payroll against the service: pick a year and month, calculate, then post, pay
 * and send payslips in order. State lives in plain fields: the selected period, an optional picked
 * run id, the run list from GET /payroll and the shown run's detail from GET /payroll/<id>.
 * rebuild() redraws every widget from those fields and is called after each change. Actions post
 * to the service and then call reload(). m_busy counts requests in flight so that step buttons
 * stay disabled meanwhile, and m_generation drops run-list replies that a newer reload has
 * superseded.
 */
#include "client/hr/paie_page.h"

#include "client/core/api_client.h"
#include "client/frame/kit/confirm_dialog.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/page_header.h"
#include "client/frame/kit/stat_card.h"
#include "client/frame/kit/status_chip.h"
#include "client/frame/kit/theme.h"
#include "domain/calendar/clock.h"
#include "domain/money/money.h"
#include "domain/payroll/payroll_rules.h"
#include "domain/payroll/payroll_run.h"

#include <QButtonGroup>
#include <QColor>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace veltora::hr {

namespace pr = domain::payroll;

namespace {

// Converts the JSON value to cents with domain::toCents, then formats those cents with pr::fcfa.
QString amount(const QJsonValue &v)
{
    return pr::fcfa(domain::toCents(v));
}

// Pads the month to two digits, so month 3 gives the year, a dash and "03".
QString periodKey(int year, int month)
{
    return QStringLiteral("%1-%2").arg(year).arg(month, 2, 10, QChar(u'0'));
}

// Only the four listed statuses get their own tone; any other string, including an empty one,
// falls through to Danger.
kit::Tone statusTone(const QString &status)
{
    if (status == u"DRAFT")
        return kit::Tone::Neutral;
    if (status == u"POSTED")
        return kit::Tone::Info;
    if (status == u"PAID")
        return kit::Tone::Success;
    if (status == u"SENT")
        return kit::Tone::Accent;
    return kit::Tone::Danger;
}

// The item is created without an owner; the table takes ownership once it is passed to setItem.
// Amount columns pass right = true.
QTableWidgetItem *item(const QString &text, bool right = false)
{
    auto *i = new QTableWidgetItem(text);
    if (right)
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

// Builds a read-only table without selection: the first column stretches and the others size to
// their contents.
QTableWidget *makeTable(const QStringList &headers, QWidget *parent)
{
    auto *t = new QTableWidget(0, int(headers.size()), parent);
    t->setHorizontalHeaderLabels(headers);
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->setShowGrid(false);
    t->setWordWrap(false);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    t->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    return t;
}

} // namespace

// m_client may be null; client() then falls back to ApiClient::current(). The initial period is
// today's year and month.
PaiePage::PaiePage(QWidget *parent, core::ApiClient *client)
    : QWidget(parent)
    , m_client(client)
    , m_confirm([](QWidget *p, const QString &q) {
        return kit::ConfirmDialog::ask(p, QStringLiteral("Payer les salaires"), q, QStringLiteral("Payer"), false);
    })
    , m_yearValue(domain::Clock::today().year())
    , m_monthValue(domain::Clock::today().month())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kit::space::xl, kit::space::xl, kit::space::xl, kit::space::xl);
    layout->setSpacing(kit::space::md);
    m_header = new kit::PageHeader(QStringLiteral("Paie mensuelle"),
                                   QStringLiteral("Calculer · Comptabiliser · Payer · Envoyer — Calcul CNPS + IRPP + CAC (Cameroun)"),
                                   this);
    layout->addWidget(m_header);

    auto *period = new QHBoxLayout;
    m_year = new QSpinBox(this);
    m_year->setRange(2020, 2030);
    // The spin box only accepts 2020..2030, so qBound keeps the displayed year inside that range.
    m_year->setValue(qBound(2020, m_yearValue, 2030));
    m_year->setAccessibleName(QStringLiteral("Année"));
    m_year->setMinimumWidth(96);
    period->addWidget(m_year);
    m_months = new QButtonGroup(this);
    m_months->setExclusive(true);
    for (int m = 1; m <= 12; ++m) {
        auto *b = kit::makeButton(pr::monthButtonLabel(m), kit::ButtonKind::Ghost, this);
        b->setCheckable(true);
        // Each button's id is its month number, 1..12. That lets idClicked hand the month straight
        // to setPeriod and lets rebuild() find the button with m_months->button(m_monthValue).
        m_months->addButton(b, m);
        period->addWidget(b);
    }
    period->addStretch(1);
    layout->addLayout(period);
    // On its own line: twelve months and the button do not fit beside each other at 1280 px.
    auto *action = new QHBoxLayout;
    // The text is left empty here because rebuild() sets it from the state (calculating,
    // recalculate or calculate).
    m_calculate = kit::makeButton(QString(), kit::ButtonKind::Primary, this);
    action->addWidget(m_calculate);
    action->addStretch(1);
    layout->addLayout(action);

    m_notice = new kit::TimedNotice(this);
    m_notice->setDurationMs(4500);
    layout->addWidget(m_notice);

    m_runPanel = new QWidget(this);
    auto *run = new QVBoxLayout(m_runPanel);
    run->setContentsMargins(0, 0, 0, 0);
    auto *steps = new QHBoxLayout;
    m_chip = new kit::StatusChip(QString(), kit::Tone::Neutral, m_runPanel);
    steps->addWidget(m_chip);
    // rebuild() walks these four labels by index and compares index + 1 with the status step, so
    // their order must match steps 1..4.
    for (const char *label : {"Calcul", "Comptabilisation", "Paiement", "Envoi"}) {
        auto *l = new QLabel(QString::fromUtf8(label), m_runPanel);
        m_stepLabels << l;
        steps->addWidget(l);
    }
    steps->addStretch(1);
    run->addLayout(steps);
    auto *buttons = new QHBoxLayout;
    m_post = kit::makeButton(QStringLiteral("② Comptabiliser"), kit::ButtonKind::Secondary, m_runPanel);
    buttons->addWidget(m_post);
    auto *placeLabel = new QLabel(QStringLiteral("Compte trésorerie"), m_runPanel);
    buttons->addWidget(placeLabel);
    m_places = new QComboBox(m_runPanel);
    m_places->setAccessibleName(QStringLiteral("Compte trésorerie"));
    m_places->setMinimumWidth(260);
    buttons->addWidget(m_places);
    m_pay = kit::makeButton(QStringLiteral("③ Payer"), kit::ButtonKind::Secondary, m_runPanel);
    buttons->addWidget(m_pay);
    m_send = kit::makeButton(QStringLiteral("④ Envoyer bulletins"), kit::ButtonKind::Secondary, m_runPanel);
    buttons->addWidget(m_send);
    buttons->addStretch(1);
    run->addLayout(buttons);

    auto *figures = new QHBoxLayout;
    // rebuild() writes these five cards by index 0..4, so the order here fixes which figure lands
    // in which card.
    for (const char *label : {"Employés", "Brut total", "Net à payer", "Cotis. + impôts", "Coût employeur"}) {
        auto *card = new kit::StatCard(QString::fromUtf8(label), QStringLiteral("—"), m_runPanel);
        m_figures << card;
        figures->addWidget(card);
    }
    run->addLayout(figures);
    m_payslips = makeTable({QStringLiteral("Employé"), QStringLiteral("Mode paiement"), QStringLiteral("Jours absent"),
                            QStringLiteral("Brut"), QStringLiteral("Cotis. sal."), QStringLiteral("IRPP+CAC"),
                            QStringLiteral("Net à payer"), QStringLiteral("Statut")},
                           m_runPanel);
    // Fixed row height; the status column can hold a second line for the email mark.
    m_payslips->verticalHeader()->setDefaultSectionSize(44);
    run->addWidget(m_payslips, 1);
    layout->addWidget(m_runPanel, 2);

    auto *historyTitle = new QLabel(QStringLiteral("Historique des paies"), this);
    QFont f = historyTitle->font();
    f.setBold(true);
    historyTitle->setFont(f);
    layout->addWidget(historyTitle);
    m_historyState = new QLabel(this);
    layout->addWidget(m_historyState);
    m_history = makeTable({QStringLiteral("Période"), QStringLiteral("Statut"), QStringLiteral("Employés"), QStringLiteral("Brut"),
                           QStringLiteral("Net"), QStringLiteral("")},
                          this);
    m_history->setMaximumHeight(200);
    layout->addWidget(m_history, 1);
    // Without a run or a history, the page keeps its rows at the top instead of spreading them.
    layout->addStretch(1);

    // Fires both on user edits and on programmatic changes, which is why rebuild() blocks this
    // signal while it syncs the spin box.
    connect(m_year, &QSpinBox::valueChanged, this, [this](int y) { setPeriod(y, m_monthValue); });
    connect(m_months, &QButtonGroup::idClicked, this, [this](int m) { setPeriod(m_yearValue, m); });
    connect(m_calculate, &QPushButton::clicked, this, &PaiePage::calculate);
    connect(m_post, &QPushButton::clicked, this, [this] {
        // Posts with an empty body. The success text shows the returned line count and at most the
        // first 18 characters of pieceId.
        runStep(QStringLiteral("/payroll/%1/post").arg(shownRunId()), {}, [](const QJsonObject &d) {
            return QStringLiteral("✓ Comptabilisée : %1 lignes (pièce %2…)")
                .arg(d.value(QStringLiteral("lines")).toInt())
                .arg(d.value(QStringLiteral("pieceId")).toString().left(18));
        });
    });
    connect(m_pay, &QPushButton::clicked, this, &PaiePage::pay);
    connect(m_send, &QPushButton::clicked, this, [this] {
        runStep(QStringLiteral("/payroll/%1/send").arg(shownRunId()), {}, [](const QJsonObject &d) {
            return QStringLiteral("✓ %1 bulletin(s) envoyé(s) par email (%2 sans email)")
                .arg(d.value(QStringLiteral("sent")).toInt())
                .arg(d.value(QStringLiteral("skipped")).toInt());
        });
    });
    // The row index maps directly into m_runs because fillHistory writes the rows in m_runs order.
    // The fields are set directly instead of through setPeriod so that m_pickedId survives;
    // runOfPeriod then matches by id rather than by period.
    connect(m_history, &QTableWidget::cellClicked, this, [this](int row, int) {
        const QJsonObject r = m_runs.at(row).toObject();
        m_yearValue = r.value(QStringLiteral("year")).toInt();
        m_monthValue = r.value(QStringLiteral("month")).toInt();
        m_pickedId = r.value(QStringLiteral("id")).toString();
        loadDetail();
    });

    rebuild();
    reload();
}

core::ApiClient &PaiePage::client() const
{
    return m_client ? *m_client : *core::ApiClient::current();
}

void PaiePage::setPeriod(int year, int month)
{
    // Re-selecting the shown period does nothing, so no detail request is sent.
    if (year == m_yearValue && month == m_monthValue)
        return;
    m_yearValue = year;
    m_monthValue = month;
    // Clearing the picked id makes runOfPeriod look up the run by year and month again.
    m_pickedId.clear();
    loadDetail();
}

QJsonObject PaiePage::runOfPeriod() const
{
    // Returns the first matching run, or an empty object when none matches, which loadDetail
    // treats as no run.
    for (const QJsonValue &v : m_runs) {
        const QJsonObject r = v.toObject();
        if (m_pickedId.isEmpty() ? (r.value(QStringLiteral("year")).toInt() == m_yearValue
                                    && r.value(QStringLiteral("month")).toInt() == m_monthValue)
                                 : r.value(QStringLiteral("id")).toString() == m_pickedId)
            return r;
    }
    return {};
}

void PaiePage::reload()
{
    // Each GET increments m_busy before it starts, and its reply decrements it first, even when
    // the reply is then discarded, so the counter stays balanced.
    ++m_busy;
    const int generation = ++m_generation;
    client().get(QStringLiteral("/payroll"), this, [this, generation](const core::ApiReply &reply) {
        --m_busy;
        // Only the latest reload's run list is applied; a slower earlier reply would otherwise
        // overwrite newer data.
        if (generation != m_generation)
            return;
        if (!reply.ok) {
            fail(reply.error.displayText(QStringLiteral("Erreur")));
            return;
        }
        m_runs = reply.data.toArray();
        m_runsLoaded = true;
        loadDetail();
    });
    ++m_busy;
    // This request has no generation check; every reply refills the combo.
    client().get(QStringLiteral("/treasury/accounts"), this, [this](const core::ApiReply &reply) {
        --m_busy;
        // Remembers the chosen account so a refill keeps the same selection.
        const QString kept = m_places->currentData().toString();
        // If the request fails, the combo stays empty after this clear and no error is shown;
        // pay() then refuses because there is no account.
        m_places->clear();
        if (reply.ok)
            for (const QJsonValue &v : reply.data.toObject().value(QStringLiteral("items")).toArray()) {
                const QJsonObject p = v.toObject();
                const QString account = p.value(QStringLiteral("accountTresorerie")).toString();
                m_places->addItem(QStringLiteral("%1 — %2").arg(account, p.value(QStringLiteral("name")).toString()), account);
            }
        // The first bank account by default, as the "521" class suggests.
        int pick = m_places->findData(kept);
        // Runs only when the kept account is gone, and scans in list order.
        for (int i = 0; pick < 0 && i < m_places->count(); ++i)
            if (m_places->itemData(i).toString().startsWith(QLatin1String("521")))
                pick = i;
        // Falls back to the first entry. With an empty combo no item can be selected and
        // currentData() stays empty.
        m_places->setCurrentIndex(pick < 0 ? 0 : pick);
        rebuild();
    });
}

void PaiePage::loadDetail()
{
    const QJsonObject summary = runOfPeriod();
    const QString id = summary.value(QStringLiteral("id")).toString();
    // No run for the period: the empty detail makes rebuild() hide the run panel and empty the
    // payslip table.
    if (id.isEmpty()) {
        m_detail = {};
        rebuild();
        return;
    }
    m_detail = summary; // the summary until the payslips come
    rebuild();
    ++m_busy;
    client().get(QStringLiteral("/payroll/%1").arg(id), this, [this, id](const core::ApiReply &reply) {
        --m_busy;
        // If the user moved to another run while this request was in flight, the late reply is
        // dropped instead of replacing the newer detail.
        if (shownRunId() != id)
            return;
        if (!reply.ok) {
            fail(reply.error.displayText(QStringLiteral("Erreur")));
            return;
        }
        m_detail = reply.data.toObject();
        rebuild();
    });
}

void PaiePage::fail(const QString &error)
{
    // An empty message is replaced with a generic one, so the notice never shows only the warning
    // sign.
    m_notice->show(kit::MessageKind::Error, QStringLiteral("⚠️ ") + (error.isEmpty() ? QStringLiteral("Erreur") : error), false);
}

void PaiePage::calculate()
{
    // Disables the calculate button and shows the in-progress text until the reply arrives; this
    // request does not touch m_busy.
    m_calculating = true;
    rebuild();
    // The period is captured at click time, so the success notice names the month that was
    // calculated even if the selection changes meanwhile.
    const int year = m_yearValue, month = m_monthValue;
    client().post(QStringLiteral("/payroll/calculate"), QJsonObject{{QStringLiteral("year"), year}, {QStringLiteral("month"), month}}, this,
                  [this, year, month](const core::ApiReply &reply) {
                      m_calculating = false;
                      if (!reply.ok) {
                          fail(reply.error.displayText(QStringLiteral("Erreur")));
                          rebuild();
                          return;
                      }
                      const QJsonObject d = reply.data.toObject();
                      m_notice->show(kit::MessageKind::Success,
                                     QStringLiteral("✓ Paie %1 calculée : %2 bulletin(s)")
                                         .arg(periodKey(year, month))
                                         .arg(d.value(QStringLiteral("employeesCount")).toInt()),
                                     false);
                      // Selecting the new run by id makes loadDetail, after reload, show the run
                      // that was just calculated.
                      m_pickedId = d.value(QStringLiteral("id")).toString();
                      reload();
                  });
}

void PaiePage::pay()
{
    const QString account = m_places->currentData().toString();
    // No treasury account is selected, so the run is not paid and no question is asked.
    if (account.isEmpty()) {
        fail(QStringLiteral("Aucun compte de trésorerie : créez d'abord un compte bancaire, une caisse ou un portefeuille."));
        return;
    }
    const QString question = QStringLiteral("Payer %1 net à %2 salarié(s) depuis le compte %3 ?")
                                 .arg(amount(m_detail.value(QStringLiteral("totalNet"))))
                                 .arg(m_detail.value(QStringLiteral("employeesCount")).toInt())
                                 .arg(m_places->currentText());
    // Cancelling the confirmation sends nothing.
    if (!m_confirm(this, question))
        return;
    runStep(QStringLiteral("/payroll/%1/pay").arg(shownRunId()), QJsonObject{{QStringLiteral("treasuryAccount"), account}},
            [account](const QJsonObject &d) {
                // Prefers the account the service reports back, and falls back to the one that was
                // sent.
                const QString used = d.value(QStringLiteral("treasuryAccount")).toString();
                return QStringLiteral("✓ Paiements effectués : %1 bulletin(s), %2 décaissés depuis %3")
                    .arg(d.value(QStringLiteral("paid")).toInt())
                    .arg(amount(d.value(QStringLiteral("totalPaid"))))
                    .arg(used.isEmpty() ? account : used);
            });
}

void PaiePage::runStep(const QString &path, const QJsonObject &body, std::function<QString(const QJsonObject &)> success)
{
    // Bumping m_busy before rebuild() disables the step buttons while the request is in flight, so
    // a step cannot be posted twice.
    ++m_busy;
    rebuild();
    client().post(path, body, this, [this, success = std::move(success)](const core::ApiReply &reply) {
        --m_busy;
        if (!reply.ok)
            fail(reply.error.displayText(QStringLiteral("Erreur")));
        else
            m_notice->show(kit::MessageKind::Success, success(reply.data.toObject()), false);
        // Reloads whether the step succeeded or failed so that the status and buttons reflect the
        // service's current state.
        reload();
    });
}

void PaiePage::rebuild()
{
    // Syncs the spin box under a QSignalBlocker; otherwise valueChanged would call setPeriod from
    // inside rebuild().
    if (m_year->value() != m_yearValue) {
        const QSignalBlocker block(m_year);
        m_year->setValue(m_yearValue);
    }
    // The exclusive group unchecks the previous month when this one is checked.
    if (QAbstractButton *b = m_months->button(m_monthValue))
        b->setChecked(true);

    const QString status = shownStatus();
    const bool hasRun = !shownRunId().isEmpty();
    m_calculate->setText(m_calculating ? QStringLiteral("Calcul…")
                                       : hasRun ? QStringLiteral("↻ Recalculer") : QStringLiteral("⚙ Calculer la paie"));
    // Passes nullopt when no run is shown. A returned reason disables the button and becomes its
    // tooltip.
    const auto refusal = pr::refuseCalculate(hasRun ? std::optional(status) : std::nullopt);
    m_calculate->setEnabled(!m_calculating && !refusal);
    m_calculate->setToolTip(refusal.value_or(QString()));

    m_runPanel->setVisible(hasRun);
    if (hasRun) {
        m_chip->setStatus(pr::statusLabel(status), statusTone(status));
        const int step = pr::statusStep(status);
        for (int i = 0; i < m_stepLabels.size(); ++i) {
            const QString base = QStringList{QStringLiteral("Calcul"), QStringLiteral("Comptabilisation"),
                                             QStringLiteral("Paiement"), QStringLiteral("Envoi")}[i];
            QLabel *l = m_stepLabels[i];
            // Steps up to the status step get a check mark and only the current one is bold. For
            // example, step 2 gives "✓ Calcul" and a bold "✓ Comptabilisation", while the last two
            // stay plain.
            l->setText(i + 1 <= step ? QStringLiteral("✓ ") + base : base);
            l->setStyleSheet(i + 1 == step ? QStringLiteral("font-weight: bold; color: palette(highlight);") : QString());
        }
        const auto apply = [&](QPushButton *b, int n, const QString &label, const QString &hint) {
            const pr::StepButton s = pr::stepButton(n, label, hint, status);
            b->setText(s.text);
            // pr::stepButton decides the text, the enabled state and the hover text from the
            // status; the button is also held disabled while m_busy is non-zero.
            b->setEnabled(s.enabled && m_busy == 0);
            b->setToolTip(s.hover);
        };
        apply(m_post, 2, QStringLiteral("② Comptabiliser"), QStringLiteral("Génère les écritures dans le journal PAY"));
        apply(m_pay, 3, QStringLiteral("③ Payer"), QStringLiteral("Effectue les paiements + débit trésorerie"));
        apply(m_send, 4, QStringLiteral("④ Envoyer bulletins"), QStringLiteral("Email à chaque salarié"));
        // The account can be chosen only at step 2, the step just before payment.
        m_places->setEnabled(step == 2);

        const QJsonObject &d = m_detail;
        // Totals are summed in cents before formatting, so each card is rounded once.
        const qint64 gross = domain::toCents(d.value(QStringLiteral("totalGross")));
        const qint64 emp = domain::toCents(d.value(QStringLiteral("totalCnpsEmp")));
        m_figures[0]->setValue(QString::number(d.value(QStringLiteral("employeesCount")).toInt()));
        m_figures[1]->setValue(pr::fcfa(gross));
        m_figures[2]->setValue(amount(d.value(QStringLiteral("totalNet"))));
        // Contributions and taxes add employee CNPS, employer CNPS, IRPP and CAC.
        m_figures[3]->setValue(pr::fcfa(domain::toCents(d.value(QStringLiteral("totalCnpsSal"))) + emp
                                        + domain::toCents(d.value(QStringLiteral("totalIrpp")))
                                        + domain::toCents(d.value(QStringLiteral("totalCac")))));
        // Employer cost is gross plus employer CNPS; for example, 500000 plus 60000 gives 560000.
        m_figures[4]->setValue(pr::fcfa(gross + emp));
    }
    // Both tables are refilled even when no run is shown; the payslip table then gets zero rows.
    fillPayslips();
    fillHistory();
}

void PaiePage::fillPayslips()
{
    // A bare summary or an empty detail has no "payslips" array, which yields zero rows until the
    // full detail arrives.
    const QJsonArray slips = m_detail.value(QStringLiteral("payslips")).toArray();
    m_payslips->setRowCount(int(slips.size()));
    for (int r = 0; r < slips.size(); ++r) {
        const QJsonObject p = slips[r].toObject();
        m_payslips->setItem(r, 0, item(p.value(QStringLiteral("employeeName")).toString()));
        m_payslips->setItem(r, 1, item(pr::paymentMethodLabel(p.value(QStringLiteral("paymentMethod")).toString())));
        const int absent = p.value(QStringLiteral("daysAbsentUnpaid")).toInt();
        // Zero or missing absence shows a dash; otherwise the day count gets a "j" suffix and its
        // own text color.
        auto *absentItem = item(absent > 0 ? QStringLiteral("%1j").arg(absent) : QStringLiteral("—"));
        if (absent > 0)
            absentItem->setForeground(QColor(0xc0, 0x1f, 0x2f));
        m_payslips->setItem(r, 2, absentItem);
        m_payslips->setItem(r, 3, item(amount(p.value(QStringLiteral("grossSalary"))), true));
        m_payslips->setItem(r, 4, item(QStringLiteral("−") + amount(p.value(QStringLiteral("cnpsSal"))), true));
        // IRPP and CAC are added in cents and shown as a single deduction.
        m_payslips->setItem(r, 5, item(QStringLiteral("−") + pr::fcfa(domain::toCents(p.value(QStringLiteral("irpp")))
                                                                    + domain::toCents(p.value(QStringLiteral("cac")))),
                                       true));
        m_payslips->setItem(r, 6, item(amount(p.value(QStringLiteral("netToPay"))), true));
        const QString pay = p.value(QStringLiteral("paymentStatus")).toString();
        // Any payment status other than PAID or FAILED is shown as pending.
        QString state = pay == u"PAID" ? QStringLiteral("✓ Payé") : pay == u"FAILED" ? QStringLiteral("✗ Échec") : QStringLiteral("⏳ En attente");
        if (!p.value(QStringLiteral("emailSentAt")).toString().isEmpty())
            state += QStringLiteral("\n📧 Envoyé");
        m_payslips->setItem(r, 7, item(state));
    }
}

void PaiePage::fillHistory()
{
    // Before the first list arrives the label shows loading text; an empty list shows the no-runs
    // text; the table is visible only when there are rows.
    m_historyState->setVisible(!m_runsLoaded || m_runs.isEmpty());
    m_historyState->setText(!m_runsLoaded ? QStringLiteral("Chargement…") : QStringLiteral("Aucune paie traitée."));
    m_history->setVisible(m_runsLoaded && !m_runs.isEmpty());
    m_history->setRowCount(int(m_runs.size()));
    for (int r = 0; r < m_runs.size(); ++r) {
        const QJsonObject run = m_runs[r].toObject();
        m_history->setItem(r, 0, item(periodKey(run.value(QStringLiteral("year")).toInt(), run.value(QStringLiteral("month")).toInt())));
        m_history->setItem(r, 1, item(pr::statusLabel(run.value(QStringLiteral("status")).toString())));
        m_history->setItem(r, 2, item(QString::number(run.value(QStringLiteral("employeesCount")).toInt()), true));
        m_history->setItem(r, 3, item(amount(run.value(QStringLiteral("totalGross"))), true));
        m_history->setItem(r, 4, item(amount(run.value(QStringLiteral("totalNet"))), true));
        m_history->setItem(r, 5, item(QStringLiteral("→")));
    }
}

} // namespace veltora::hr

#include "moc_paie_page.cpp"
