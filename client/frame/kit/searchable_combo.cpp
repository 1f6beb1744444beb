/*
 * A combo box whose editable text narrows its entries through a completer that matches any part of
 * a label, ignoring case. setItems and setNoneText both rebuild the list without emitting
 * selectionChanged, keeping the chosen entry by its data where that data still exists. Any other
 * change of current index emits selectionChanged with the chosen data. That data is invalid for
 * the "none" entry or when no entry is chosen.
 */
#include "client/frame/kit/searchable_combo.h"

#include <QCompleter>
#include <QLineEdit>

namespace veltora::kit {

SearchableComboBox::SearchableComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(true);
    // With NoInsert, typed text is never added as an entry; it only narrows the completer's popup.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(12);
    auto *completer = new QCompleter(model(), this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    setCompleter(completer);
    connect(this, &QComboBox::currentIndexChanged, this, [this] { emit selectionChanged(selectedData()); });
}

void SearchableComboBox::setItems(const QList<Item> &items)
{
    m_items = items;
    rebuild();
}

void SearchableComboBox::setNoneText(const QString &text)
{
    m_none = text;
    rebuild();
}

void SearchableComboBox::setPlaceholderText(const QString &text)
{
    QComboBox::setPlaceholderText(text);
    lineEdit()->setPlaceholderText(text);
}

void SearchableComboBox::rebuild()
{
    const QVariant keep = selectedData();
    // Signals stay blocked while the list is cleared and refilled, so the rebuild never emits
    // selectionChanged, even when the previous choice is lost.
    const QSignalBlocker block(this);
    clear();
    if (!m_none.isEmpty())
        addItem(m_none, QVariant());
    for (const Item &item : std::as_const(m_items))
        addItem(item.label, item.data);
    if (!selectData(keep))
        setCurrentIndex(m_none.isEmpty() ? -1 : 0);
    if (currentIndex() < 0)
        lineEdit()->clear();
}

QVariant SearchableComboBox::selectedData() const
{
    return currentIndex() >= 0 ? currentData() : QVariant();
}

bool SearchableComboBox::selectData(const QVariant &data)
{
    // Invalid data, such as the "none" entry's data, never selects anything and returns false.
    if (!data.isValid())
        return false;
    const int i = findData(data);
    if (i < 0)
        return false;
    setCurrentIndex(i);
    return true;
}

void SearchableComboBox::focusOutEvent(QFocusEvent *event)
{
    // MatchFixedString compares the whole text ignoring case, so a label typed in other capitals
    // still selects its entry. Any other text is replaced by the current entry's label, or
    // cleared.
    const int exact = findText(lineEdit()->text().trimmed(), Qt::MatchFixedString);
    if (exact >= 0)
        setCurrentIndex(exact);
    else
        setEditText(currentIndex() >= 0 ? itemText(currentIndex()) : QString());
    QComboBox::focusOutEvent(event);
}

} // namespace veltora::kit

#include "moc_searchable_combo.cpp"
