#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QFrame;

namespace veltora::auth {

// The country of a registration: a button showing the chosen country (or "Sélectionner un pays"
// with a globe) that opens a searchable list under it; each row shows flag, name and code.
class CountryPicker : public QWidget
{
    Q_OBJECT
public:
    explicit CountryPicker(QWidget *parent = nullptr);

    QString country() const { return m_code; }
    // A choice of the program (default, guess); the user's own choice comes through the list.
    void setCountry(const QString &code);
    bool chosenByUser() const { return m_byUser; }

    void open();
    void close();
    bool isOpen() const;
    void setQuery(const QString &text);
    // Picks the row's country as the user's choice.
    bool pick(const QString &code);

    QPushButton *button() const { return m_button; }
    QLineEdit *searchField() const { return m_search; }
    QListWidget *list() const { return m_list; }
    QLabel *emptyLabel() const { return m_empty; }
    QStringList shownCodes() const;

signals:
    void countryChanged(const QString &code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refill();
    void refreshButton();

    QString m_code;
    bool m_byUser = false;
    QPushButton *m_button;
    QFrame *m_panel;
    QLineEdit *m_search;
    QListWidget *m_list;
    QLabel *m_empty;
};

} // namespace veltora::auth
