/*
 * Holds the date range shared by the ledger and the trial balance, kept in m_from and m_to. Typed
 * dates, shortcut buttons and setYears all go through setRange. setRange writes the fields under
 * the m_setting guard, marks the buttons whose bounds match, rebuilds the year chips and emits
 * rangeChanged. setYears rebuilds the shortcut buttons before it sets the range, so the
 * highlighting always works on the current buttons.
 */
#include "client/accounting/views/ledger_range_bar.h"

#include "client/accounting/rules/ledger_rules.h"
#include "client/frame/kit/date_field.h"
#include "client/frame/kit/theme.h"
#include "domain/calendar/french_date.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltora::accounting {

namespace {
// Only the first ten characters are parsed, so any time part after the date is ignored.
QDate day(const QString &iso)
{
    return domain::parseIsoDate(QStringView(iso).left(10));
}
void clear(QLayout *layout)
{
    // Removes the widgets together with their layout items, including stretches added earlier, so
    // a rebuild starts empty.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}
} // namespace

LedgerRangeBar::LedgerRangeBar(bool ledgerStyle, QWidget *parent) : QWidget(parent), m_ledgerStyle(ledgerStyle)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Du"), this));
    m_fromField = new kit::DateField(this);
    row->addWidget(m_fromField);
    row->addWidget(new QLabel(QStringLiteral("Au"), this));
    m_toField = new kit::DateField(this);
    row->addWidget(m_toField);
    m_shortcuts = new QHBoxLayout;
    m_shortcuts->setSpacing(4);
    row->addLayout(m_shortcuts);
    row->addStretch(1);
    outer->addLayout(row);
    m_chips = new QHBoxLayout;
    m_chips->setSpacing(6);
    outer->addLayout(m_chips);

    // Until setYears is called, the range is the current calendar year.
    const QDate today = QDate::currentDate();
    m_from = QDate(today.year(), 1, 1);
    m_to = QDate(today.year(), 12, 31);
    m_fromField->setValue(m_from);
    m_toField->setValue(m_to);
    auto typed = [this] {
        // Skipped while setRange writes the fields itself, so its own setValue calls do not start
        // a second setRange.
        if (m_setting)
            return;
        QDate f = m_fromField->value(), t = m_toField->value();
        if (!f.isValid() || !t.isValid())
            return;
        if (t < f) // "Au" never before "Du"
            t = f;
        setRange(f, t);
    };
    connect(m_fromField, &kit::DateField::valueChanged, this, typed);
    connect(m_toField, &kit::DateField::valueChanged, this, typed);
    rebuildShortcuts();
    rebuildChips();
}

void LedgerRangeBar::setYears(const domain::FiscalYearList &years, int selectedYear)
{
    m_years = years;
    m_selected = selectedYear;
    // When several years share the selected number, the last one found gives the bounds. When none
    // matches, the current calendar year is used.
    QDate f, t;
    for (const domain::FiscalYear &y : years)
        if (y.year == selectedYear) {
            f = day(y.startDate);
            t = day(y.endDate);
        }
    if (!f.isValid()) {
        const int year = QDate::currentDate().year();
        f = QDate(year, 1, 1);
        t = QDate(year, 12, 31);
    }
    // The buttons are rebuilt first, so the highlight done inside setRange marks the new buttons.
    rebuildShortcuts();
    setRange(f, t);
}

void LedgerRangeBar::setRange(const QDate &from, const QDate &to)
{
    m_from = from;
    // An end before the start is moved up to the start, the same rule the typed lambda follows.
    m_to = to < from ? from : to;
    m_setting = true;
    m_fromField->setValue(m_from);
    m_toField->setValue(m_to);
    m_setting = false;
    highlight();
    rebuildChips();
    emit rangeChanged();
}

QList<domain::FiscalYear> LedgerRangeBar::covered() const
{
    return coveredYears(m_years, m_from, m_to);
}

QPushButton *LedgerRangeBar::shortcut(const QString &text) const
{
    // Matches the exact label, including any lock prefix, and returns the first button found.
    for (const auto &b : m_buttons)
        if (b.first->text() == text)
            return b.first;
    return nullptr;
}

void LedgerRangeBar::rebuildShortcuts()
{
    clear(m_shortcuts);
    m_buttons.clear();
    std::optional<domain::FiscalYear> selected;
    for (const domain::FiscalYear &y : m_years)
        if (y.year == m_selected)
            selected = y;
    // The quarters T1–T4 are calendar quarters of this number, whatever the fiscal year's own
    // bounds.
    const int number = selected ? selected->year : QDate::currentDate().year();
    auto add = [this](const QString &text, const QDate &f, const QDate &t) {
        auto *b = kit::makeButton(text, kit::ButtonKind::Ghost, this);
        b->setCheckable(true);
        connect(b, &QPushButton::clicked, this, [this, f, t] { setRange(f, t); });
        m_shortcuts->addWidget(b);
        m_buttons.append({b, {f, t}});
    };
    if (selected)
        add(m_ledgerStyle ? QStringLiteral("Exercice en cours") : QStringLiteral("Exercice"), day(selected->startDate), day(selected->endDate));
    add(QStringLiteral("T1"), QDate(number, 1, 1), QDate(number, 3, 31));
    add(QStringLiteral("T2"), QDate(number, 4, 1), QDate(number, 6, 30));
    add(QStringLiteral("T3"), QDate(number, 7, 1), QDate(number, 9, 30));
    add(QStringLiteral("T4"), QDate(number, 10, 1), QDate(number, 12, 31));
    bool other = false;
    for (const domain::FiscalYear &y : m_years)
        other = other || y.year != m_selected;
    // Outside the ledger style the per-year group is always shown. In the ledger style it appears
    // only when some year other than the selected one exists, and in both cases only when there
    // are years at all. The buttons are ordered newest first.
    if (!m_years.isEmpty() && (!m_ledgerStyle || other)) {
        m_shortcuts->addWidget(new QLabel(QStringLiteral("Exercices :"), this));
        domain::FiscalYearList newest = m_years;
        std::sort(newest.begin(), newest.end(), [](const auto &a, const auto &b) { return a.year > b.year; });
        for (const domain::FiscalYear &y : newest)
            add((domain::fiscal::isReadOnly(y.status) ? QStringLiteral("🔒 ") : QString()) + QString::number(y.year),
                day(y.startDate), day(y.endDate));
    }
    highlight();
}

void LedgerRangeBar::highlight()
{
    // The button whose bounds are the range stands out.
    for (const auto &b : m_buttons) {
        // Only exact bounds count. After setYears, both the selected year's shortcut and that
        // year's own button match, so both are shown as Primary.
        const bool on = b.second.first == m_from && b.second.second == m_to;
        b.first->setChecked(on);
        kit::setButtonKind(b.first, on ? kit::ButtonKind::Primary : kit::ButtonKind::Ghost);
    }
}

void LedgerRangeBar::rebuildChips()
{
    clear(m_chips);
    // One chip per year that coveredYears reports for the range. The stretch added after them
    // keeps the chips to the left.
    for (const domain::FiscalYear &y : covered()) {
        QString text = (domain::fiscal::isReadOnly(y.status) ? QStringLiteral("🔒 ") : QStringLiteral("✓ ")) + QString::number(y.year);
        if (m_ledgerStyle)
            text += QStringLiteral(" (%1 – %2)").arg(domain::frenchDate(day(y.startDate)), domain::frenchDate(day(y.endDate)));
        auto *chip = new QLabel(text, this);
        chip->setTextFormat(Qt::PlainText);
        chip->setStyleSheet(QStringLiteral("QLabel { background: #eef2ff; border-radius: 8px; padding: 2px 8px; }"));
        m_chips->addWidget(chip);
    }
    m_chips->addStretch(1);
}

// The notice starts hidden with empty plain text; callers fill it and show it.
QLabel *makeLedgerNotice(bool warning, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(warning ? QStringLiteral("QLabel { background: #fef3c7; color: #92400e; padding: 6px 10px; border-radius: 6px; }")
                                 : QStringLiteral("QLabel { background: #eff6ff; color: #1e40af; padding: 6px 10px; border-radius: 6px; }"));
    label->hide();
    return label;
}

} // namespace veltora::accounting

#include "moc_ledger_range_bar.cpp"
