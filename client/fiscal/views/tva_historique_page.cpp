/*
 * Shows one year's VAT declarations in a read-only table, with a year picker, a total of declared
 * amounts and an empty state. The year buttons call setYear(), which calls load(). load()
 * highlights the chosen year and fetches the history, and only the reply for the latest request is
 * passed to showRows(), which rebuilds the table and totals from scratch. A failed load shows the
 * error and the empty state.
 */
#include "client/fiscal/views/tva_historique_page.h"

#include "client/fiscal/views/fiscal_api.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/page_header.h"
#include "client/frame/kit/theme.h"
#include "domain/calendar/clock.h"
#include "domain/calendar/french_date.h"
#include "domain/money/french_number.h"
#include "domain/money/rounding.h"
#include "domain/tax/vat_return.h"

#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace veltora::fiscal {

namespace tax = domain::tax;

namespace {
QString money(qint64 v)
{
    return domain::groupDigits(v) + QStringLiteral(" F CFA");
}
} // namespace

// Sums taxAmount over rows whose status is DECLARED or PAID; other statuses add nothing, and an
// empty array gives 0. For example, PAID 50 000, PENDING 20 000 and DECLARED 30 000 give 80 000.
qint64 TvaHistoriquePage::declaredTotal(const QJsonArray &rows)
{
    qint64 total = 0;
    for (const QJsonValue &r : rows) {
        const QString s = r[QStringLiteral("status")].toString();
        if (s == QLatin1String("DECLARED") || s == QLatin1String("PAID"))
            total += api::francs(r[QStringLiteral("taxAmount")]);
    }
    return total;
}

// The year starts at the current calendar year. If that lies outside kFirstYear..kLastYear no year
// button is highlighted, and setYear still accepts only years in that range.
TvaHistoriquePage::TvaHistoriquePage(QWidget *parent) : QWidget(parent), m_year(domain::Clock::today().year())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kit::space::xl, kit::space::lg, kit::space::xl, kit::space::lg);
    auto *header = new kit::PageHeader(QStringLiteral("Historique TVA"), QStringLiteral("Toutes les déclarations TVA de l'exercice sélectionné"), this);
    layout->addWidget(header);

    auto *row = new QHBoxLayout;
    // One button per year in the fixed range; load() finds the button for m_year by its offset
    // from kFirstYear.
    for (int y = kFirstYear; y <= kLastYear; ++y) {
        auto *b = kit::makeButton(QString::number(y), kit::ButtonKind::Secondary, this);
        connect(b, &QPushButton::clicked, this, [this, y] { setYear(y); });
        row->addWidget(b);
        m_yearButtons.append(b);
    }
    row->addStretch();
    m_total = new QLabel(this);
    m_total->setTextFormat(Qt::PlainText);
    m_total->setStyleSheet(QStringLiteral("font-weight: 600; color: #15803d;"));
    row->addWidget(m_total);
    layout->addLayout(row);

    m_message = new kit::InlineMessage(this);
    layout->addWidget(m_message);
    m_loadingLabel = new QLabel(QStringLiteral("Chargement…"), this);
    layout->addWidget(m_loadingLabel);

    m_table = new QTableWidget(0, 6, this);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Période"), QStringLiteral("Base HT"), QStringLiteral("TVA collectée"),
                                        QStringLiteral("TVA nette versée"), QStringLiteral("Statut"), QStringLiteral("Date déclaration")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    layout->addWidget(m_table, 1);

    // The empty state shares the stretch slot with the table, and showRows() shows exactly one of
    // the two.
    m_empty = new QWidget(this);
    auto *emptyLayout = new QVBoxLayout(m_empty);
    m_emptyTitle = new QLabel(m_empty);
    m_emptyTitle->setTextFormat(Qt::PlainText);
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m_emptyTitle->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 15px;"));
    auto *emptyHint = new QLabel(QStringLiteral("Les déclarations apparaissent ici après validation depuis l'onglet TVA"), m_empty);
    emptyHint->setAlignment(Qt::AlignCenter);
    emptyHint->setStyleSheet(QStringLiteral("color: #6b7280;"));
    emptyLayout->addWidget(m_emptyTitle);
    emptyLayout->addWidget(emptyHint);
    m_empty->hide();
    layout->addWidget(m_empty, 1);

    auto *closing = new QLabel(QStringLiteral("Les déclarations sont créées automatiquement lorsque vous validez la TVA mensuelle dans l'onglet "
                                              "<b>TVA → Déclaration</b>"),
                               this);
    closing->setTextFormat(Qt::RichText); // fixed text
    closing->setStyleSheet(QStringLiteral("color: #6b7280;"));
    layout->addWidget(closing);
    load();
}

// Out-of-range and unchanged years are ignored, so clicking the current year does not reload.
void TvaHistoriquePage::setYear(int year)
{
    if (year < kFirstYear || year > kLastYear || year == m_year)
        return;
    m_year = year;
    load();
}

void TvaHistoriquePage::load()
{
    for (int i = 0; i < m_yearButtons.size(); ++i)
        kit::setButtonKind(m_yearButtons[i], kFirstYear + i == m_year ? kit::ButtonKind::Primary : kit::ButtonKind::Secondary);
    // A reply is applied only if no newer load has started since it was sent.
    const quint64 request = ++m_request;
    m_loading = true;
    m_loadingLabel->show();
    api::kTvaHistory.read(api::query({{QStringLiteral("year"), QString::number(m_year)}}), this, [this, request](const core::ApiReply &r) {
        if (request != m_request)
            return;
        m_loading = false;
        m_loadingLabel->hide();
        if (!r.ok) {
            m_message->setMessage(kit::MessageKind::Error, r.error.displayText(QStringLiteral("Impossible de charger l'historique TVA.")));
            // On failure the table is cleared, and the empty state and a zero total are shown next
            // to the error.
            showRows(QJsonArray());
        } else {
            m_message->clear();
            showRows(r.data.toArray());
        }
        emit loaded();
    });
}

// Rebuilds everything from rows: the header total, the empty title with the year, which of the
// table or the empty state is visible, and all table rows.
void TvaHistoriquePage::showRows(const QJsonArray &rows)
{
    const qint64 total = declaredTotal(rows);
    m_total->setText(QStringLiteral("Total déclaré : %1").arg(money(total)));
    m_emptyTitle->setText(QStringLiteral("Aucune déclaration TVA pour %1").arg(m_year));
    m_empty->setVisible(rows.isEmpty());
    m_table->setVisible(!rows.isEmpty());
    // Dropping the old rows first keeps rows from an earlier year from lingering.
    m_table->setRowCount(0);
    auto item = [](const QString &text, bool right = false) {
        auto *i = new QTableWidgetItem(text);
        if (right)
            i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return i;
    };
    for (const QJsonValue &v : rows) {
        const int r = m_table->rowCount();
        m_table->insertRow(r);
        const int month = v[QStringLiteral("month")].toInt();
        const QString declaredAt = v[QStringLiteral("declaredAt")].toString();
        // Collected VAT as filed (zero-rated and exempt bases carry none).
        const QJsonValue collected = v[QStringLiteral("tvaCollectee")];
        // When tvaCollectee is absent or not a number, collected VAT is estimated from the base at
        // 19.25%, rounded half away from zero. For example, a base of 100 000 gives 19 250, and 10
        // gives 2 (1.925 rounded).
        const qint64 tva = collected.isDouble() ? api::francs(collected) : domain::roundHalfAwayFromZero(api::francs(v[QStringLiteral("baseAmount")]) * 0.1925);
        m_table->setItem(r, 0, item(QStringLiteral("%1 %2 (%3)").arg(tax::shortMonth(month)).arg(m_year).arg(v[QStringLiteral("period")].toString())));
        m_table->setItem(r, 1, item(money(api::francs(v[QStringLiteral("baseAmount")])), true));
        m_table->setItem(r, 2, item(money(tva), true));
        m_table->setItem(r, 3, item(money(api::francs(v[QStringLiteral("taxAmount")])), true));
        m_table->setItem(r, 4, item(tax::vatHistoryStatus(v[QStringLiteral("status")].toString())));
        // An empty declaredAt shows an em dash; otherwise the timestamp is converted to a local
        // date and written in French.
        m_table->setItem(r, 5, item(declaredAt.isEmpty() ? QStringLiteral("—") : domain::frenchDate(domain::localDate(declaredAt))));
    }
    // The footer row is added only when there are data rows, and it fills just the label and the
    // net-paid column. Its sum is the same declared-only total as the header, so amounts in that
    // column from rows with other statuses are not counted.
    if (!rows.isEmpty()) {
        const int r = m_table->rowCount();
        m_table->insertRow(r);
        auto *foot = item(QStringLiteral("TOTAL %1").arg(m_year));
        QFont f = foot->font();
        f.setBold(true);
        foot->setFont(f);
        m_table->setItem(r, 0, foot);
        auto *sum = item(money(total), true);
        sum->setFont(f);
        m_table->setItem(r, 3, sum);
    }
}

} // namespace veltora::fiscal

#include "moc_tva_historique_page.cpp"
