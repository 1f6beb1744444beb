#pragma once

#include <QJsonArray>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

namespace veltora::kit {
class InlineMessage;
}

namespace veltora::fiscal {

// The VAT returns of a year as the service stored them.
class TvaHistoriquePage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kFirstYear = 2024;
    static constexpr int kLastYear = 2026;

    explicit TvaHistoriquePage(QWidget *parent = nullptr);
    int year() const { return m_year; }
    void setYear(int year);
    bool isLoading() const { return m_loading; }

    QList<QPushButton *> yearButtons() const { return m_yearButtons; }
    QTableWidget *table() const { return m_table; }
    QLabel *totalLabel() const { return m_total; }
    QLabel *emptyTitle() const { return m_emptyTitle; }
    QLabel *loadingLabel() const { return m_loadingLabel; }
    kit::InlineMessage *message() const { return m_message; }

    // The sum of the net VAT paid over the declared and paid returns.
    static qint64 declaredTotal(const QJsonArray &rows);

signals:
    void loaded();

private:
    void load();
    void showRows(const QJsonArray &rows);

    int m_year;
    bool m_loading = false;
    quint64 m_request = 0;
    QList<QPushButton *> m_yearButtons;
    QLabel *m_total;
    QTableWidget *m_table;
    QWidget *m_empty;
    QLabel *m_emptyTitle;
    QLabel *m_loadingLabel;
    kit::InlineMessage *m_message;
};

} // namespace veltora::fiscal
