/*
 * Draws the staff overview: four figure cards, a bar of contract types with its legend, and three
 * totals, all refreshed from the store. ContractBar is a painted strip that splits its width among
 * (type, count) pairs in list order, each coloured by type. HRDashboard builds the widgets once
 * and fills them in rebuild, which takes every figure from dashboardFigures over the store's
 * employees, leaves and today's date, and runs again whenever the store emits changed.
 */
#include "client/hr/hr_dashboard.h"

#include "domain/calendar/clock.h"
#include "client/frame/kit/page_header.h"
#include "client/frame/kit/stat_card.h"
#include "client/frame/kit/theme.h"
#include "domain/money/french_number.h"
#include "client/hr/hr_store.h"
#include "domain/hr/hr_dashboard_figures.h"
#include "domain/hr/hr_labels.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace veltora::hr {

ContractBar::ContractBar(QWidget *parent)
    : QWidget(parent)
{
    // Equal minimum and maximum fix the bar at 20 pixels high.
    setMinimumHeight(20);
    setMaximumHeight(20);
}

void ContractBar::setParts(const QList<QPair<QString, int>> &parts)
{
    m_parts = parts;
    update();
}

// Any other type, an empty one included, gets the last colour; the legend calls this too, so its
// dots match the bar.
QColor ContractBar::colourOf(const QString &type)
{
    if (type == QLatin1String("FULL_TIME"))
        return QColor(0x16a34a);
    if (type == QLatin1String("PART_TIME"))
        return QColor(0x3b82f6);
    if (type == QLatin1String("CONTRACT"))
        return QColor(0xf59e0b);
    return QColor(0x8b5cf6);
}

void ContractBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Counts are summed first so each part's width is its share; with 3 full-time and 1 part-time
    // on a 400-pixel bar, the parts are 300 and 100 pixels wide.
    int total = 0;
    for (const auto &part : m_parts)
        total += part.second;
    // The rounded clip is set before any fill, so both the grey track and the coloured parts get
    // rounded ends.
    QPainterPath clip;
    clip.addRoundedRect(rect(), 8, 8);
    p.setClipPath(clip);
    p.fillRect(rect(), QColor(kit::grey::c100));
    // With no counts only the grey track is painted, which also keeps the width division below
    // from dividing by zero.
    if (total <= 0)
        return;
    // The running left edge stays a double, so each part starts exactly where the previous one
    // ended, without rounding gaps.
    double x = 0;
    for (const auto &part : m_parts) {
        const double w = width() * double(part.second) / total;
        p.fillRect(QRectF(x, 0, w, height()), colourOf(part.first));
        x += w;
    }
}

HRDashboard::HRDashboard(HrStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kit::space::xl, kit::space::xl, kit::space::xl, kit::space::xl);
    layout->setSpacing(kit::space::lg);
    layout->addWidget(new kit::PageHeader(QStringLiteral("Ressources humaines"), QStringLiteral("Vue d'ensemble des effectifs"), this));
    auto *cards = new QGridLayout;
    cards->setSpacing(kit::space::md);
    const QStringList labels{QStringLiteral("Effectif actif"), QStringLiteral("Masse salariale / mois"), QStringLiteral("Congés en attente"),
                             QStringLiteral("Jours approuvés ce mois")};
    // This order is the index order rebuild uses with m_cards, so a new label needs a matching
    // setValue there.
    for (int i = 0; i < labels.size(); ++i) {
        auto *card = new kit::StatCard(labels.at(i), QStringLiteral("—"), this);
        card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        m_cards.append(card);
        cards->addWidget(card, 0, i);
    }
    layout->addLayout(cards);

    auto *split = new QFrame(this);
    kit::makeCard(split);
    auto *splitLayout = new QVBoxLayout(split);
    splitLayout->setContentsMargins(kit::space::lg, kit::space::lg, kit::space::lg, kit::space::lg);
    auto *title = new QLabel(QStringLiteral("Répartition par type de contrat"), split);
    kit::setTextRole(title, "section");
    splitLayout->addWidget(title);
    m_bar = new ContractBar(split);
    splitLayout->addWidget(m_bar);
    m_empty = new QLabel(QStringLiteral("Aucune donnée de répartition disponible"), split);
    kit::setTextRole(m_empty, "muted");
    splitLayout->addWidget(m_empty);
    m_legend = new QWidget(split);
    // The layout is not kept in a member; rebuild reaches it through m_legend->layout().
    new QHBoxLayout(m_legend);
    m_legend->layout()->setContentsMargins(0, 0, 0, 0);
    splitLayout->addWidget(m_legend);
    auto *totals = new QHBoxLayout;
    // Three labels that rebuild fills by index with the total, full-time and other counts.
    for (int i = 0; i < 3; ++i) {
        auto *l = new QLabel(split);
        m_totals.append(l);
        totals->addWidget(l);
    }
    totals->addStretch();
    splitLayout->addLayout(totals);
    layout->addWidget(split);
    layout->addStretch();

    connect(m_store, &HrStore::changed, this, &HRDashboard::rebuild);
    rebuild();
    m_store->reload();
}

void HRDashboard::rebuild()
{
    const DashboardFigures f = dashboardFigures(m_store->employees(), m_store->leaves(), domain::Clock::today());
    m_cards[0]->setValue(QString::number(f.activeCount));
    m_cards[1]->setValue(fcfa(f.monthlyPayrollCents));
    m_cards[2]->setValue(QString::number(f.pendingLeaves));
    m_cards[3]->setValue(QString::number(f.approvedDaysThisMonth));

    // The bar, the legend and the empty notice all follow f.total, so they switch together.
    const bool any = f.total > 0;
    m_bar->setVisible(any);
    m_empty->setVisible(!any);
    m_bar->setParts(f.byType);
    QLayout *legend = m_legend->layout();
    // Deleting each item's widget and the item clears the previous chips and also the stretch
    // added last time, which has no widget.
    while (QLayoutItem *item = legend->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto &[type, count] : f.byType) {
        auto *chip = new QLabel(m_legend);
        chip->setTextFormat(Qt::RichText);
        // Only the contract label is escaped; the colour name and the count need no escaping.
        chip->setText(QStringLiteral("<span style=\"color:%1\">●</span> %2 : <b>%3</b>")
                          .arg(ContractBar::colourOf(type).name(), contractLabel(type, LabelSet::Dashboard).toHtmlEscaped())
                          .arg(count));
        chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        legend->addWidget(chip);
        // Widgets added to a parent that is already visible stay hidden until shown, so each new
        // chip is shown explicitly.
        chip->show();
    }
    // The stretch goes after the chips so they stay packed to the left.
    static_cast<QHBoxLayout *>(legend)->addStretch();
    m_legend->setVisible(any);
    m_totals[0]->setText(QStringLiteral("Total effectif : %1").arg(f.total));
    m_totals[1]->setText(QStringLiteral("Temps plein : %1").arg(f.fullTime));
    m_totals[2]->setText(QStringLiteral("Autres contrats : %1").arg(f.others()));
}

} // namespace veltora::hr

#include "moc_hr_dashboard.cpp"
