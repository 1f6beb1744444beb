#pragma once

#include <QStringList>
#include <QWidget>
#include <optional>

class QGridLayout;
class QLabel;
class QStackedLayout;

namespace veltora::kit {
class AmountField;
}

namespace veltora::fiscal {

// The screen table conventions of tax forms: green section headings, light-green column
// headings, alternating white and pale-green rows, a narrow grey line-number column, mid-green
// bold totals, green result rows with white text, amounts grouped in a monospace face.
namespace formstyle {
inline constexpr const char *kGreen = "#006633";
QFont arial(int px, bool bold = false, bool italic = false);
QFont mono(int px, bool bold = false);
// "SECTION A — …" on a green bar.
QLabel *sectionHeading(const QString &text, QWidget *parent);
// A tinted note box (the yellow notices of the forms).
QLabel *note(const QString &text, const QString &background, const QString &border, QWidget *parent);
// French grouping with the screen separator.
QString grouped(qint64 value);
} // namespace formstyle

// An amount the user types: a 130 px number field with a green border, shown as plain text once
// the return is declared or paid.
class TaxAmountInput : public QWidget
{
    Q_OBJECT

public:
    explicit TaxAmountInput(QWidget *parent = nullptr);
    qint64 value() const { return m_value; }
    void setValue(qint64 value); // does not emit edited()
    void setLocked(bool locked);
    bool isLocked() const { return m_locked; }
    kit::AmountField *field() const { return m_field; }
    QLabel *plain() const { return m_plain; }

signals:
    void edited(qint64 value);

private:
    kit::AmountField *m_field;
    QLabel *m_plain;
    QStackedLayout *m_stack;
    qint64 m_value = 0;
    bool m_locked = false;
};

// A table of form lines.
class TaxFormGrid : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { Line, Total, Result, ResultLarge, Warning };

    // The first column is the line number; `titles` empty: no heading row.
    explicit TaxFormGrid(const QStringList &titles, QWidget *parent = nullptr);
    // `cells` after the number: texts (QLabel) or widgets. Returns the row index.
    int addRow(Kind kind, const QString &ref, const QList<QWidget *> &cells);
    // A text cell of the grid's look (amounts right-aligned in monospace).
    QLabel *textCell(const QString &text, bool amount = false);
    // The cell widget at (row, column), column 0 being the number.
    QWidget *cell(int row, int column) const;
    int rows() const { return m_rows; }

private:
    QGridLayout *m_grid;
    int m_rows = 0;
    int m_lines = 0;
    int m_gridRow = 0;
    QList<QList<QWidget *>> m_cells;
};

} // namespace veltora::fiscal
