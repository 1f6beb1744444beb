#pragma once

#include <QComboBox>

namespace veltora::kit {

// A list to choose from that narrows as the user types (any part of the label, ignoring case).
// Leaving it with text that names no entry goes back to the chosen entry.
class SearchableComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit SearchableComboBox(QWidget *parent = nullptr);

    struct Item
    {
        QString label;
        QVariant data;
    };
    void setItems(const QList<Item> &items);
    // A first entry meaning "none", e.g. "— Sélectionner —"; its data is invalid.
    void setNoneText(const QString &text);
    void setPlaceholderText(const QString &text);

    QVariant selectedData() const;
    bool selectData(const QVariant &data);

signals:
    void selectionChanged(const QVariant &data);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void rebuild();

    QList<Item> m_items;
    QString m_none;
};

} // namespace veltora::kit
