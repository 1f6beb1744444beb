#pragma once

#include <QWidget>

class QLabel;

namespace veltora::kit {
class StatCard;
}

namespace veltora::hr {

class HrStore;
class ContractBar;

// "Ressources humaines": head count, payroll, leaves and the contract-type split.
class HRDashboard : public QWidget
{
    Q_OBJECT
public:
    explicit HRDashboard(HrStore *store, QWidget *parent = nullptr);

    kit::StatCard *card(int i) const { return m_cards.at(i); }
    ContractBar *bar() const { return m_bar; }
    QLabel *emptyText() const { return m_empty; }
    QWidget *legend() const { return m_legend; }
    QList<QLabel *> totals() const { return m_totals; }

private:
    void rebuild();

    HrStore *m_store;
    QList<kit::StatCard *> m_cards;
    ContractBar *m_bar;
    QLabel *m_empty;
    QWidget *m_legend;
    QList<QLabel *> m_totals;
};

// One bar split in proportion to the count of each contract type.
class ContractBar : public QWidget
{
    Q_OBJECT
public:
    explicit ContractBar(QWidget *parent = nullptr);
    void setParts(const QList<QPair<QString, int>> &parts);
    const QList<QPair<QString, int>> &parts() const { return m_parts; }
    static QColor colourOf(const QString &type);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<QPair<QString, int>> m_parts;
};

} // namespace veltora::hr
