/*
 * Builds a one-row bar over a domain::PeriodBarState: a year stepper, three mode buttons, twelve
 * month chips and a week stepper. Every user action goes through setYear, setMode, setMonth or
 * stepWeek. Each of these changes m_state, calls refresh, then emits periodChanged; setYear also
 * emits yearChanged first. refresh is the one place where the widgets are made to match the state,
 * so any new change to m_state must be followed by it.
 */
#include "client/frame/context/period_bar.h"

#include "domain/calendar/french_date.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace veltora::frame {

namespace {
// The rules are scoped by the "periodBar" object name set in the constructor. The [chip="true"]
// rules match only the month buttons, which set that property. The :checked rules show the
// selected mode and month.
const char *kStyle =
    "#periodBar { background: white; border: 1px solid #e5e7eb; border-radius: 10px; }"
    "#periodBar QPushButton { border: none; border-radius: 6px; padding: 4px 10px; background: transparent; color: #374151; }"
    "#periodBar QPushButton:hover { background: #f3f4f6; }"
    "#periodBar QPushButton:disabled { color: #d1d5db; }"
    "#periodBar QPushButton:checked { background: #16a34a; color: white; font-weight: 600; }"
    "#periodBar QPushButton[chip=\"true\"] { padding: 3px 8px; border: 1px solid #e5e7eb; }"
    "#periodBar QPushButton[chip=\"true\"]:checked { background: #dcfce7; color: #15803d; border-color: #86efac; }"
    "#periodBar #periodYear { font-weight: 700; color: #111827; min-width: 40px; }"
    "#periodBar #periodWeek { color: #111827; }"
    "#periodBar #periodSep { background: #e5e7eb; }";

// The tooltip and the accessible name share the title, so a button that shows only an arrow still
// has a readable name.
QPushButton *stepper(const QString &text, const QString &title, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setToolTip(title);
    b->setAccessibleName(title);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}
} // namespace

// The state is seeded from the year and today. currentYear is kept only to cap forward stepping of
// the year.
PeriodBar::PeriodBar(int year, int currentYear, QDate today, QWidget *parent)
    : QWidget(parent)
    , m_state(domain::PeriodBarState::initial(year, today))
    , m_currentYear(currentYear)
{
    setObjectName(QStringLiteral("periodBar"));
    // A plain QWidget paints the style sheet's background and border only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromLatin1(kStyle));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(4);

    m_prevYear = stepper(QStringLiteral("‹"), QStringLiteral("Exercice précédent"), this);
    m_yearLabel = new QLabel(this);
    m_yearLabel->setObjectName(QStringLiteral("periodYear"));
    m_yearLabel->setAlignment(Qt::AlignCenter);
    m_nextYear = stepper(QStringLiteral("›"), QStringLiteral("Exercice suivant"), this);
    // Stepping back has no lower bound here; only the forward step is guarded.
    connect(m_prevYear, &QPushButton::clicked, this, [this] { setYear(m_state.year - 1); });
    connect(m_nextYear, &QPushButton::clicked, this, [this] {
        // This repeats the check that refresh uses to disable the button.
        if (domain::canStepYearForward(m_state.year, m_currentYear))
            setYear(m_state.year + 1);
    });
    row->addWidget(m_prevYear);
    row->addWidget(m_yearLabel);
    row->addWidget(m_nextYear);

    auto *sep = new QFrame(this);
    sep->setObjectName(QStringLiteral("periodSep"));
    sep->setFixedSize(1, 20);
    row->addSpacing(4);
    row->addWidget(sep);
    row->addSpacing(4);

    // The order must match the modes array in refresh, which pairs m_modes with modes by index.
    const QList<QPair<QString, domain::PeriodMode>> modes = {
        {QStringLiteral("Exercice"), domain::PeriodMode::Full}, {QStringLiteral("Mois"), domain::PeriodMode::Month}, {QStringLiteral("Semaine"), domain::PeriodMode::Week}};
    for (const auto &[label, mode] : modes) {
        auto *b = new QPushButton(label, this);
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        // This is a plain copy because the structured binding itself cannot be captured by the
        // lambda in C++17.
        const domain::PeriodMode m = mode;
        connect(b, &QPushButton::clicked, this, [this, m] { setMode(m); });
        row->addWidget(b);
        m_modes << b;
    }

    m_months = new QWidget(this);
    auto *months = new QHBoxLayout(m_months);
    months->setContentsMargins(8, 0, 0, 0);
    months->setSpacing(3);
    // m_monthButtons[i] is month i + 1; refresh relies on this to check the chip of m_state.month.
    for (int month = 1; month <= 12; ++month) {
        auto *chip = new QPushButton(domain::frenchMonthAbbreviation(month), m_months);
        chip->setProperty("chip", true);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [this, month] { setMonth(month); });
        months->addWidget(chip);
        m_monthButtons << chip;
    }
    row->addWidget(m_months);

    m_week = new QWidget(this);
    auto *week = new QHBoxLayout(m_week);
    week->setContentsMargins(8, 0, 0, 0);
    week->setSpacing(3);
    auto *prevWeek = stepper(QStringLiteral("‹"), QStringLiteral("Semaine précédente"), m_week);
    m_weekLabel = new QLabel(m_week);
    m_weekLabel->setObjectName(QStringLiteral("periodWeek"));
    m_weekLabel->setAlignment(Qt::AlignCenter);
    // Wide enough for the longest week, so that stepping does not move the buttons.
    m_weekLabel->setMinimumWidth(m_weekLabel->fontMetrics().horizontalAdvance(QStringLiteral("30 sept. – 6 oct. 2026")) + 16);
    auto *nextWeek = stepper(QStringLiteral("›"), QStringLiteral("Semaine suivante"), m_week);
    connect(prevWeek, &QPushButton::clicked, this, [this] { stepWeek(-1); });
    connect(nextWeek, &QPushButton::clicked, this, [this] { stepWeek(1); });
    week->addWidget(prevWeek);
    week->addWidget(m_weekLabel);
    week->addWidget(nextWeek);
    row->addWidget(m_week);
    // The stretch keeps all controls packed to the left when the bar is wider than they are.
    row->addStretch(1);
    // This sets the initial checked buttons and visibility. Otherwise both the month and week
    // groups would show until the first user action.
    refresh();
}

QString PeriodBar::weekLabelText() const
{
    return m_weekLabel->text();
}

void PeriodBar::setYear(int year)
{
    // The same year emits nothing. setMode, setMonth and stepWeek emit periodChanged even when
    // nothing changed.
    if (year == m_state.year)
        return;
    m_state.year = year;
    refresh();
    emit yearChanged(year);
    emit periodChanged(period());
}

void PeriodBar::setMode(domain::PeriodMode mode)
{
    m_state.mode = mode;
    refresh();
    emit periodChanged(period());
}

void PeriodBar::setMonth(int month)
{
    // Out-of-range months are clamped, e.g. 13 becomes 12 and 0 becomes 1.
    m_state.month = qBound(1, month, 12);
    refresh();
    emit periodChanged(period());
}

void PeriodBar::stepWeek(int direction)
{
    // The week arithmetic lives in PeriodBarState; the buttons pass -1 or 1.
    m_state.stepWeek(direction);
    refresh();
    emit periodChanged(period());
}

void PeriodBar::refresh()
{
    m_yearLabel->setText(QString::number(m_state.year));
    // This keeps the next-year button disabled once the year reaches the limit allowed by
    // canStepYearForward with m_currentYear.
    m_nextYear->setEnabled(domain::canStepYearForward(m_state.year, m_currentYear));
    const domain::PeriodMode modes[] = {domain::PeriodMode::Full, domain::PeriodMode::Month, domain::PeriodMode::Week};
    for (int i = 0; i < m_modes.size(); ++i)
        m_modes[i]->setChecked(modes[i] == m_state.mode);
    m_months->setVisible(m_state.mode == domain::PeriodMode::Month);
    for (int i = 0; i < m_monthButtons.size(); ++i)
        m_monthButtons[i]->setChecked(i + 1 == m_state.month);
    m_week->setVisible(m_state.mode == domain::PeriodMode::Week);
    // The label is updated even while the week group is hidden, so it is already right when week
    // mode is chosen.
    m_weekLabel->setText(m_state.weekLabel());
}

} // namespace veltora::frame

#include "moc_period_bar.cpp"
