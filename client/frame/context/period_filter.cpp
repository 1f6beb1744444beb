/*
 * Provides a date-range filter row: a title, three preset buttons, optional "Du" and "au" date
 * fields, a clear button and a count label. The period is read directly from the two fields as ISO
 * strings. setPeriod writes both fields while the m_setting flag makes onEdited ignore their
 * change signals, then emits changed once. A user edit of either field emits changed on its own.
 * refresh only decides whether the clear button shows.
 */
#include "client/frame/context/period_filter.h"

#include "domain/calendar/clock.h"
#include "client/frame/kit/date_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace veltora::frame {

PeriodFilter::PeriodFilter(const QString &label, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("periodFilter"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "#periodFilter { background: white; border: 1px solid #e5e7eb; border-radius: 10px; }"
        "#periodFilter QPushButton[preset=\"true\"] { border: 1px solid #e5e7eb; border-radius: 6px; padding: 4px 10px; background: #f9fafb; color: #374151; }"
        "#periodFilter QPushButton[preset=\"true\"]:hover { background: #f0fdf4; border-color: #86efac; }"
        "#periodFilter #periodClear { border: none; color: #6b7280; font-size: 14pt; padding: 0 6px; background: transparent; }"
        "#periodFilter #periodClear:hover { color: #dc2626; }"
        "#periodFilter #periodLabel { font-weight: 600; color: #374151; }"
        "#periodFilter #periodCount { color: #6b7280; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(6);
    auto *title = new QLabel(label, this);
    title->setObjectName(QStringLiteral("periodLabel"));
    title->setTextFormat(Qt::PlainText);
    row->addWidget(title);
    const QList<QPair<QString, domain::PeriodPreset>> presets = {
        {QStringLiteral("Mois"), domain::PeriodPreset::Month}, {QStringLiteral("Trimestre"), domain::PeriodPreset::Quarter}, {QStringLiteral("Année"), domain::PeriodPreset::Year}};
    for (const auto &[text, preset] : presets) {
        auto *b = new QPushButton(text, this);
        b->setProperty("preset", true);
        b->setCursor(Qt::PointingHandCursor);
        const domain::PeriodPreset p = preset;
        connect(b, &QPushButton::clicked, this, [this, p] { applyPreset(p); });
        row->addWidget(b);
    }
    row->addSpacing(6);
    row->addWidget(new QLabel(QStringLiteral("Du"), this));
    m_from = new kit::DateField(this);
    m_from->setOptional(true);
    // Both bounds start empty, so the filter initially keeps every item and refresh hides the
    // clear button.
    m_from->clearValue();
    m_from->setMinimumWidth(130);
    row->addWidget(m_from);
    row->addWidget(new QLabel(QStringLiteral("au"), this));
    m_to = new kit::DateField(this);
    m_to->setOptional(true);
    m_to->clearValue();
    m_to->setMinimumWidth(130);
    row->addWidget(m_to);
    m_clear = new QPushButton(QStringLiteral("×"), this);
    m_clear->setObjectName(QStringLiteral("periodClear"));
    m_clear->setToolTip(QStringLiteral("Effacer le filtre"));
    m_clear->setAccessibleName(QStringLiteral("Effacer le filtre"));
    m_clear->setCursor(Qt::PointingHandCursor);
    connect(m_clear, &QPushButton::clicked, this, &PeriodFilter::clear);
    row->addWidget(m_clear);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("periodCount"));
    m_count->setTextFormat(Qt::PlainText);
    m_count->hide();
    row->addWidget(m_count);
    row->addStretch(1);
    // These are connected after the fields were cleared above, so construction emits no changed
    // signal.
    connect(m_from, &kit::DateField::valueChanged, this, &PeriodFilter::onEdited);
    connect(m_to, &kit::DateField::valueChanged, this, &PeriodFilter::onEdited);
    refresh();
}

QString PeriodFilter::from() const
{
    return m_from->isoValue();
}

QString PeriodFilter::to() const
{
    return m_to->isoValue();
}

void PeriodFilter::setPeriod(const domain::Period &period)
{
    // Without this flag each field's valueChanged would emit changed. The first of those would
    // carry the new "from" with the old "to".
    m_setting = true;
    m_from->setIsoValue(period.from);
    m_to->setIsoValue(period.to);
    m_setting = false;
    refresh();
    // This emits even when the period is the same as before.
    emit changed(this->period());
}

void PeriodFilter::applyPreset(domain::PeriodPreset preset)
{
    // The preset range is computed relative to today's date from the domain clock.
    setPeriod(domain::presetPeriod(preset, domain::Clock::today()));
}

void PeriodFilter::clear()
{
    // This goes through setPeriod, so clearing emits exactly one changed signal and updates the
    // clear button.
    setPeriod({});
}

void PeriodFilter::setCountText(const QString &text)
{
    m_count->setText(text);
    // Empty text hides the count, so the view clears it by passing an empty string.
    m_count->setVisible(!text.isEmpty());
}

void PeriodFilter::onEdited()
{
    // This skips signals caused by setPeriod's own writes; setPeriod emits once itself.
    if (m_setting)
        return;
    refresh();
    emit changed(period());
}

void PeriodFilter::refresh()
{
    // The clear button shows while at least one bound is set.
    m_clear->setVisible(!from().isEmpty() || !to().isEmpty());
}

} // namespace veltora::frame

#include "moc_period_filter.cpp"
