/*
 * Supplies the shared look of tax-form tables and the two widgets built on it. formstyle holds the
 * fonts, section headings, note boxes and digit grouping. TaxAmountInput switches between an
 * editable amount field and a read-only label that carry the same value. TaxFormGrid stacks
 * numbered rows in a grid layout, wrapping each cell in a bordered holder coloured by the row's
 * Kind. For each row it keeps the widgets it was given, so cell() can reach them later by data-row
 * index, whether or not a heading row exists.
 */
#include "client/fiscal/form_frame/tax_form_table.h"

#include "client/frame/kit/amount_field.h"
#include "domain/money/french_number.h"

#include <QGridLayout>
#include <QLabel>
#include <QStackedLayout>

namespace veltora::fiscal {

namespace formstyle {

QFont arial(int px, bool bold, bool italic)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(px);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

QFont mono(int px, bool bold)
{
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

QLabel *sectionHeading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(arial(10, true));
    l->setStyleSheet(QStringLiteral("background: %1; color: white; padding: 4px 6px; margin-top: 8px;").arg(QLatin1String(kGreen)));
    return l;
}

QLabel *note(const QString &text, const QString &background, const QString &border, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setFont(arial(9));
    l->setStyleSheet(QStringLiteral("background: %1; border-left: 3px solid %2; padding: 5px 8px; color: #5b3a00;").arg(background, border));
    return l;
}

QString grouped(qint64 value)
{
    return domain::groupDigits(value, domain::Medium::Screen);
}

} // namespace formstyle

// The stacked layout holds the field at index 0, shown by default, and the plain label at index 1.
// Both keep a fixed 130 px width, so locking does not shift the column.
TaxAmountInput::TaxAmountInput(QWidget *parent) : QWidget(parent)
{
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_field = new kit::AmountField(this);
    m_field->setDecimals(0);
    m_field->setFixedWidth(130);
    m_field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_field->setFont(formstyle::mono(10));
    m_field->setStyleSheet(QStringLiteral("border: 1px solid %1; border-radius: 2px; padding: 1px 4px; background: white;")
                               .arg(QLatin1String(formstyle::kGreen)));
    m_field->setValue(0);
    m_plain = new QLabel(this);
    m_plain->setTextFormat(Qt::PlainText);
    m_plain->setFont(formstyle::mono(10));
    m_plain->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_plain->setFixedWidth(130);
    m_stack->addWidget(m_field);
    m_stack->addWidget(m_plain);
    // Typing keeps m_value and the plain label current, so a later setLocked(true) shows what was
    // typed. A cleared field counts as 0.
    connect(m_field, &kit::AmountField::valueChanged, this, [this](std::optional<qint64> v) {
        m_value = v.value_or(0);
        m_plain->setText(formstyle::grouped(m_value));
        emit edited(m_value);
    });
    m_plain->setText(QStringLiteral("0"));
}

void TaxAmountInput::setValue(qint64 value)
{
    // Leave the field alone while it already holds the value (it may be being typed).
    if (value == m_value && m_field->value().value_or(0) == value)
        return;
    // Signals are blocked while the field is set, so a value set from code never reaches the
    // valueChanged handler and never emits edited().
    m_value = value;
    const QSignalBlocker block(m_field);
    m_field->setValue(value);
    m_plain->setText(formstyle::grouped(value));
}

void TaxAmountInput::setLocked(bool locked)
{
    m_locked = locked;
    // The static_cast gives both branches of the conditional the same pointer type.
    m_stack->setCurrentWidget(locked ? static_cast<QWidget *>(m_plain) : m_field);
}

// Column 0, the line number, is at least 30 px wide, and column 1, the label, takes all extra
// width. Without titles no heading row is added and data rows start at grid row 0; with titles
// they start at row 1.
TaxFormGrid::TaxFormGrid(const QStringList &titles, QWidget *parent) : QWidget(parent)
{
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(0);
    m_grid->setVerticalSpacing(0);
    m_grid->setColumnMinimumWidth(0, 30);
    m_grid->setColumnStretch(1, 1);
    if (titles.isEmpty())
        return;
    QStringList all = titles;
    all.prepend(QStringLiteral("N°"));
    for (int c = 0; c < all.size(); ++c) {
        auto *h = new QLabel(all[c], this);
        h->setTextFormat(Qt::PlainText);
        h->setFont(formstyle::arial(9, true));
        // Each heading aligns like the cells under it: the number centred, the label left and the
        // amounts right.
        h->setAlignment(c == 0 ? Qt::AlignCenter : (c == 1 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter));
        h->setStyleSheet(QStringLiteral("background: #E8F5E9; border: 1px solid #9E9E9E; padding: 4px 6px;"));
        m_grid->addWidget(h, 0, c);
    }
    m_grid->setColumnStretch(1, 1);
    m_gridRow = 1;
}

QLabel *TaxFormGrid::textCell(const QString &text, bool amount)
{
    auto *l = new QLabel(text, this);
    l->setTextFormat(Qt::PlainText);
    l->setFont(amount ? formstyle::mono(10) : formstyle::arial(9));
    l->setAlignment(amount ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    l->setWordWrap(!amount);
    return l;
}

// Colours come from the row's Kind. Only Line rows advance m_lines, so the white and pale-green
// stripes run over lines alone and a Total between them does not shift the pattern. The first Line
// is white (0 % 2 == 0), the second pale green.
int TaxFormGrid::addRow(Kind kind, const QString &ref, const QList<QWidget *> &cells)
{
    QString background = QStringLiteral("white"), color = QStringLiteral("black");
    bool bold = false;
    int px = 9;
    switch (kind) {
    case Kind::Line:
        background = (m_lines++ % 2 == 1) ? QStringLiteral("#F1F8E9") : QStringLiteral("white");
        break;
    case Kind::Total:
        background = QStringLiteral("#C8E6C9");
        bold = true;
        break;
    case Kind::Result:
        background = QLatin1String(formstyle::kGreen);
        color = QStringLiteral("white");
        bold = true;
        break;
    case Kind::ResultLarge:
        background = QLatin1String(formstyle::kGreen);
        color = QStringLiteral("white");
        bold = true;
        px = 12;
        break;
    case Kind::Warning:
        background = QStringLiteral("#FFF9C4");
        bold = true;
        break;
    }
    QList<QWidget *> row;
    auto *number = new QLabel(ref, this);
    number->setTextFormat(Qt::PlainText);
    number->setAlignment(Qt::AlignCenter);
    number->setFont(formstyle::arial(9));
    // An ordinary line's number cell is grey whatever its stripe; other kinds paint it in the
    // row's own colours.
    number->setStyleSheet(QStringLiteral("background: %1; color: %2; border: 1px solid #BDBDBD; padding: 3px;")
                              .arg(kind == Kind::Line ? QStringLiteral("#EEEEEE") : background,
                                   kind == Kind::Line ? QStringLiteral("#616161") : color));
    m_grid->addWidget(number, m_gridRow, 0);
    row.append(number);
    int column = 1;
    for (QWidget *w : cells) {
        auto *holder = new QWidget(this);
        holder->setObjectName(QStringLiteral("cell"));
        holder->setAttribute(Qt::WA_StyledBackground);
        holder->setStyleSheet(QStringLiteral("#cell { background: %1; border: 1px solid #BDBDBD; }").arg(background));
        auto *lay = new QHBoxLayout(holder);
        lay->setContentsMargins(6, 3, 6, 3);
        // Only QLabel cells take the row's weight, colour and size; other widgets, such as inputs,
        // keep their own look. Bold is only ever added, never removed. For ResultLarge, Arial
        // labels become 12 px and Courier labels 13 px.
        if (auto *l = qobject_cast<QLabel *>(w)) {
            QFont f = l->font();
            f.setBold(bold || f.bold());
            if (px != 9)
                f.setPixelSize(px + (f.family().contains(QLatin1String("Courier")) ? 1 : 0));
            l->setFont(f);
            l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color));
        }
        // Reparenting places the widget inside its bordered holder. m_cells still records the
        // widget itself, not the holder, so cell() returns what the caller passed in.
        w->setParent(holder);
        // The label column takes the width left; amounts keep theirs, on the right.
        if (column == 1)
            lay->addWidget(w, 1);
        else
            lay->addWidget(w, 1, Qt::AlignRight | Qt::AlignVCenter);
        m_grid->addWidget(holder, m_gridRow, column++);
        row.append(w);
    }
    m_cells.append(row);
    ++m_gridRow;
    // The returned index counts data rows from 0. It is one less than the grid row when a heading
    // row exists.
    return m_rows++;
}

QWidget *TaxFormGrid::cell(int row, int column) const
{
    // An out-of-range row or column gives nullptr. Column 0 is the number label, so column c holds
    // cells[c - 1] as passed to addRow().
    if (row < 0 || row >= m_cells.size() || column < 0 || column >= m_cells[row].size())
        return nullptr;
    return m_cells[row][column];
}

} // namespace veltora::fiscal

#include "moc_tax_form_table.cpp"
