/*
 * Declares the organigramme screen as three widgets. OrgChartCanvas draws the staff as a tree from
 * a ChartLayout, keeps an editing flag and a selected id, and reports card clicks through
 * cardClicked. OrgChartEditor edits one person and emits saveRequested with that person's id and a
 * JSON patch, or closed. OrganigrammeHRPage holds an HrStore pointer, the canvas, the editor and
 * the header buttons, and returns each child widget through an accessor. The SVG target path comes
 * from a replaceable AskPath callback.
 */
#pragma once

#include "domain/hr/org_chart.h"

#include <QWidget>
#include <functional>

namespace veltora::hr {
// The staff rules shared with the service.
using namespace domain::hr;
}

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace veltora::kit {
class InlineMessage;
class PageHeader;
}

namespace veltora::hr {

class HrStore;

// The tree drawn from the same layout as the SVG drawing.
class OrgChartCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit OrgChartCanvas(QWidget *parent = nullptr);
    // Takes the whole staff list, which is stored in m_staff.
    void setStaff(const QList<Employee> &staff);
    void setEditing(bool editing);
    // Takes the id of the card to mark, which is stored in m_selected.
    void setSelected(const QString &id);
    const ChartLayout &layout() const { return m_layout; }
    // The card's rectangle on the canvas (empty when absent).
    QRect cardRect(const QString &id) const;
    QSize sizeHint() const override;

signals:
    // Carries the id of the person whose card was clicked.
    void cardClicked(const QString &id);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QList<Employee> m_staff;
    // Returned by reference from layout(), so callers read the canvas's own copy and must not keep
    // it past the next change to the canvas.
    ChartLayout m_layout;
    bool m_editing = false;
    QString m_selected;
};

// "Modifier l'employé": title, department, contract type and manager of one person.
class OrgChartEditor : public QWidget
{
    Q_OBJECT
public:
    explicit OrgChartEditor(QWidget *parent = nullptr);
    // Receives the full staff list as well as the person being edited.
    void edit(const Employee &person, const QList<Employee> &staff);
    QString personId() const { return m_id; }

    QLineEdit *posteField() const { return m_poste; }
    QComboBox *departmentBox() const { return m_department; }
    QLineEdit *departmentField() const { return m_departmentText; }
    QToolButton *departmentSwitch() const { return m_switch; }
    QComboBox *typeBox() const { return m_type; }
    QComboBox *managerBox() const { return m_manager; }
    QLabel *cycleNote() const { return m_note; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    kit::InlineMessage *failure() const { return m_failure; }
    // Builds the JSON object of the same kind that saveRequested carries next to the person's id.
    QJsonObject patch() const;

signals:
    void saveRequested(const QString &id, const QJsonObject &patch);
    void closed();

private:
    void refresh();
    QString department() const;

    Employee m_original;
    QString m_id;
    // Flag that sits beside the two department inputs, the m_department combo and the
    // m_departmentText free-text field, with m_switch as the toggle between them.
    bool m_freeText = false;
    QLabel *m_who;
    QLineEdit *m_poste;
    QComboBox *m_department;
    QLineEdit *m_departmentText;
    QToolButton *m_switch;
    QComboBox *m_type;
    QComboBox *m_manager;
    QLabel *m_note;
    QPushButton *m_save;
    QPushButton *m_cancel;
    kit::InlineMessage *m_failure;
};

// "Organigramme": the tree, department chips, edit mode, SVG export and printing.
class OrganigrammeHRPage : public QWidget
{
    Q_OBJECT
public:
    explicit OrganigrammeHRPage(HrStore *store, QWidget *parent = nullptr);

    // Where the SVG goes; the default asks with the save-as dialog. Tests answer in its place.
    using AskPath = std::function<QString(QWidget *parent, const QString &suggested)>;
    void setAskPath(AskPath ask) { m_askPath = std::move(ask); }

    kit::PageHeader *header() const { return m_header; }
    OrgChartCanvas *canvas() const { return m_canvas; }
    OrgChartEditor *editor() const { return m_editor; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *exportButton() const { return m_export; }
    QPushButton *printButton() const { return m_print; }
    QLabel *editChip() const { return m_editChip; }
    QLabel *emptyText() const { return m_empty; }
    QWidget *chips() const { return m_chips; }
    kit::InlineMessage *failure() const { return m_failure; }
    // Returns a bool; the file target comes from m_askPath.
    bool exportSvg();

private:
    void rebuild();
    void select(const QString &id);
    void print();

    HrStore *m_store;
    kit::PageHeader *m_header;
    QPushButton *m_edit;
    QPushButton *m_export;
    QPushButton *m_print;
    QLabel *m_editChip;
    QWidget *m_chips;
    QLabel *m_empty;
    QScrollArea *m_scroll;
    OrgChartCanvas *m_canvas;
    OrgChartEditor *m_editor;
    kit::InlineMessage *m_failure;
    bool m_editing = false;
    // Set only through setAskPath.
    AskPath m_askPath;
};

} // namespace veltora::hr
