/*
 * Declares the page that shows every treasury place of one PlaceKind held by a TreasuryStore and
 * the selected place's movements. The place kind picks the AccountViewTexts the page reads, and
 * the user's agency is kept beside the store. The confirmation question and the file chooser are
 * held as replaceable functions, so a caller can set them before any deletion or import runs. The
 * accessors hand out the inner widgets, so outside code can read the table, labels and date
 * filters.
 */
#pragma once

#include "client/treasury/treasury_store.h"
#include "domain/treasury/treasury_texts.h"

#include <QDialog>
#include <QJsonObject>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
class QComboBox;
class QLineEdit;

namespace veltora::kit {
class AmountField;
class DateField;
class InlineMessage;
class ModalDialog;
class TimedNotice;
}

namespace veltora::treasury {

// Bank accounts, cash registers and wallets: one layout, the differences taken from the kind's
// texts. A side list of the places the user may see, the selected one's header and balance, its
// movements with a period filter, entry, edit, deletion, documents and (banks) statement import.
class AccountPage : public QWidget
{
    Q_OBJECT
public:
    AccountPage(TreasuryStore *store, PlaceKind kind, const QString &userAgency, QWidget *parent = nullptr);

    using Confirm = std::function<bool(QWidget *parent, const QString &question)>;
    // Replaces the yes/no step with the given function; it receives the parent widget and the
    // question and returns whether to go on.
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }
    using PickFile = std::function<QString(QWidget *parent, const QString &filter)>;
    // Replaces the file-choosing step with the given function; it receives the parent widget and a
    // file-dialog filter and returns a path.
    void setPickFile(PickFile pick) { m_pickFile = std::move(pick); }

    QString selectedId() const { return m_selected; }
    void select(const QString &placeId);
    QTableWidget *table() const { return m_table; }
    QWidget *sideList() const { return m_side; }
    QLabel *balanceLabel() const { return m_balance; }
    QLabel *countLabel() const { return m_count; }
    QLabel *footLabel() const { return m_foot; }
    kit::InlineMessage *failure() const { return m_failure; }
    kit::TimedNotice *notice() const { return m_notice; }
    kit::DateField *fromField() const { return m_from; }
    kit::DateField *toField() const { return m_to; }

    // With no id, the dialog opens on an empty operation; with a movement id, it opens on that
    // movement. The dialog is returned to the caller.
    QDialog *openOperation(const QString &movementId = {});
    QDialog *openCreation();
    QDialog *openImport();
    void removeMovement(const QString &movementId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showRowActions(int row);
    void rebuild();
    void rebuildSide();
    void rebuildTable();
    QList<Place> visiblePlaces() const;

    TreasuryStore *m_store;
    PlaceKind m_kind;
    // Held by reference, so the texts object it is bound to must outlive the page.
    const domain::treasury::AccountViewTexts &m_texts;
    QString m_userAgency;
    QString m_selected;
    Confirm m_confirm;
    PickFile m_pickFile;

    QWidget *m_side;
    QVBoxLayout *m_sideItems;
    QLabel *m_sideTotal;
    QWidget *m_main;
    QWidget *m_locked;
    QLabel *m_headerTitle;
    QLabel *m_headerLines;
    QLabel *m_balance;
    QLabel *m_statement;
    QLabel *m_count;
    kit::DateField *m_from;
    kit::DateField *m_to;
    QPushButton *m_resetFilter;
    QPushButton *m_entry;
    // The only widget pointer given a default, so it can stay null and must be checked before use.
    QPushButton *m_import = nullptr;
    QTableWidget *m_table;
    QLabel *m_foot;
    kit::InlineMessage *m_failure;
    kit::TimedNotice *m_notice;
};

} // namespace veltora::treasury
