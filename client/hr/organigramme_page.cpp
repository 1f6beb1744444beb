/*
 * Shows the staff as an org chart. The page gives the store's employees to a canvas that places
 * cards with layoutChart and paints them with elbow links to their managers, and a side editor
 * changes one person's title, department, contract and manager. In edit mode a click or Enter on
 * the canvas emits cardClicked. The page then selects that person and fills the editor, and Save
 * sends a patch through HrStore::updateEmployee. The store's changed() signal rebuilds the chips,
 * canvas and editor. The same staff is also exported or printed as SVG built by orgChartSvg.
 */
#include "client/hr/organigramme_page.h"

#include "domain/calendar/clock.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/page_header.h"
#include "client/frame/kit/theme.h"
#include "client/frame/output/views/print_facility.h"
#include "client/hr/hr_store.h"
#include "domain/hr/hr_labels.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltora::hr {

using namespace chart;

// ---- canvas ----

OrgChartCanvas::OrgChartCanvas(QWidget *parent)
    : QWidget(parent)
{
    // Focus only on a click: taking it on arrival would scroll the area to the drawing.
    setFocusPolicy(Qt::ClickFocus);
}

void OrgChartCanvas::setStaff(const QList<Employee> &staff)
{
    m_staff = staff;
    m_layout = layoutChart(staff);
    // The scroll area does not resize its widget, so a fixed size equal to the layout makes scroll
    // bars appear; an empty staff gives 0×0.
    setFixedSize(sizeHint());
    update();
}

void OrgChartCanvas::setEditing(bool editing)
{
    m_editing = editing;
    setCursor(editing ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void OrgChartCanvas::setSelected(const QString &id)
{
    m_selected = id;
    update();
}

QSize OrgChartCanvas::sizeHint() const
{
    // Layout extent plus kMargin on each side, matching the offset cardRect adds to every card.
    if (m_layout.isEmpty())
        return {0, 0};
    return {m_layout.width + 2 * kMargin, m_layout.height + 2 * kMargin};
}

QRect OrgChartCanvas::cardRect(const QString &id) const
{
    // Ids not placed by the layout give an empty rect, which contains no point, so hit tests and
    // links skip them.
    if (!m_layout.index.contains(id))
        return {};
    const CardPlace &c = m_layout.cards.at(m_layout.index.value(id));
    return QRect(kMargin + c.x, kMargin + c.y, kCardWidth, kCardHeight);
}

void OrgChartCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps ids to entries of m_staff for this paint only; the pointers are not kept past the call.
    QHash<QString, const Employee *> byId;
    for (const Employee &e : m_staff)
        byId.insert(e.id, &e);
    p.setPen(QPen(QColor(0x94a3b8), 1.5));
    // Links are painted in a first pass so that the cards painted afterwards cover the line ends.
    for (const CardPlace &c : m_layout.cards) {
        const Employee *e = byId.value(c.id);
        // Skips roots, people whose manager was not laid out, and self-managed people, whose link
        // would join a card to itself.
        if (!e || e->managerId.isEmpty() || !m_layout.index.contains(e->managerId) || e->managerId == e->id)
            continue;
        const QRect m = cardRect(e->managerId);
        const QRect r = cardRect(c.id);
        // Elbow link: down from the manager's bottom centre to halfway between the cards, across,
        // then down to the report's top. With manager top 20 and height 100 (bottom()+1 = 120) and
        // report top 180, the horizontal run is at y 150.
        const int mid = (m.bottom() + 1 + r.top()) / 2;
        // The +0.5 puts the vertical strokes on pixel centres so they render crisp.
        QPainterPath path(QPointF(m.center().x() + 0.5, m.bottom() + 1));
        path.lineTo(m.center().x() + 0.5, mid);
        path.lineTo(r.center().x() + 0.5, mid);
        path.lineTo(r.center().x() + 0.5, r.top());
        p.drawPath(path);
    }
    for (const CardPlace &c : m_layout.cards) {
        const Employee *e = byId.value(c.id);
        if (!e)
            continue;
        const DepartmentColours col = departmentColours(e->departement);
        const QRect r = cardRect(c.id);
        p.setPen(Qt::NoPen);
        // A faint shadow offset by 2,3 is drawn first, so the card body covers all but its lower
        // right edge.
        p.setBrush(QColor(15, 23, 42, 20));
        p.drawRoundedRect(r.translated(2, 3), 10, 10);
        const bool selected = c.id == m_selected;
        p.setBrush(QColor(col.fill));
        // The selected card is shown only by a thicker border in the brand colour.
        p.setPen(QPen(selected ? QColor(kit::brand::c700) : QColor(col.border), selected ? 3 : 1.5));
        p.drawRoundedRect(r, 10, 10);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(col.border));
        // Avatar circle of radius 14 centred 20 px below the top; the initials box spans 28×28
        // around that centre.
        p.drawEllipse(QPoint(r.center().x(), r.top() + 20), 14, 14);
        QFont f = font();
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(r.center().x() - 14, r.top() + 6, 28, 28), Qt::AlignCenter, e->initials());
        p.setPen(QColor(0x0f172a));
        f.setPixelSize(13);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        const QFontMetrics nameMetrics(f);
        p.drawText(QRect(r.left() + 6, r.top() + 36, r.width() - 12, 17), Qt::AlignHCenter | Qt::AlignVCenter,
                   nameMetrics.elidedText(e->fullName(), Qt::ElideRight, r.width() - 12));
        f.setPixelSize(11);
        f.setWeight(QFont::Normal);
        p.setFont(f);
        p.setPen(QColor(0x475569));
        // The title on at most two lines.
        const QFontMetrics m(f);
        QString title = e->poste;
        QString first = title;
        QString second;
        // A title too wide for one line is cut at the last space at or before half its length plus
        // 6. For "Responsable des ressources humaines" (35 chars) the search starts at 23 and
        // finds the space at 15, giving "Responsable des" / "ressources humaines". With no usable
        // space, the whole title stays on one elided line.
        if (m.horizontalAdvance(title) > r.width() - 12) {
            const int cut = title.lastIndexOf(QLatin1Char(' '), title.size() / 2 + 6);
            first = cut > 0 ? title.left(cut) : title;
            second = cut > 0 ? title.mid(cut + 1) : QString();
        }
        p.drawText(QRect(r.left() + 6, r.top() + 53, r.width() - 12, 13), Qt::AlignHCenter, m.elidedText(first, Qt::ElideRight, r.width() - 12));
        if (!second.isEmpty())
            p.drawText(QRect(r.left() + 6, r.top() + 66, r.width() - 12, 13), Qt::AlignHCenter,
                       m.elidedText(second, Qt::ElideRight, r.width() - 12));
        // Department and contract badges.
        f.setPixelSize(10);
        p.setFont(f);
        const QFontMetrics bm(f);
        const QString dep = e->departement.isEmpty() ? QStringLiteral("—") : e->departement;
        const QString contract = contractLabel(e->employmentType, LabelSet::ChartCard);
        // The department badge is capped at 110 px and elided inside; the contract badge is not
        // capped. The pair is centred under the card, 4 px apart and 18 px above its bottom.
        const int dw = std::min(bm.horizontalAdvance(dep) + 12, 110);
        const int cw = bm.horizontalAdvance(contract) + 12;
        const int bx = r.center().x() - (dw + 4 + cw) / 2;
        const QRect depRect(bx, r.bottom() - 18, dw, 15);
        const QRect conRect(bx + dw + 4, r.bottom() - 18, cw, 15);
        p.setPen(QColor(col.border));
        p.setBrush(Qt::white);
        p.drawRoundedRect(depRect, 7, 7);
        p.drawRoundedRect(conRect, 7, 7);
        p.setPen(QColor(col.text));
        p.drawText(depRect, Qt::AlignCenter, bm.elidedText(dep, Qt::ElideRight, dw - 8));
        p.drawText(conRect, Qt::AlignCenter, contract);
    }
}

void OrgChartCanvas::mousePressEvent(QMouseEvent *event)
{
    // Clicks only act in edit mode; the first card containing the point wins.
    if (!m_editing)
        return;
    for (const CardPlace &c : m_layout.cards) {
        if (cardRect(c.id).contains(event->position().toPoint())) {
            emit cardClicked(c.id);
            return;
        }
    }
}

void OrgChartCanvas::keyPressEvent(QKeyEvent *event)
{
    // Enter opens the selected card, or the first laid-out card when none is selected; other keys
    // go to the default handler so they still propagate.
    if (m_editing && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !m_layout.isEmpty()) {
        emit cardClicked(m_selected.isEmpty() ? m_layout.cards.first().id : m_selected);
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- editor ----

OrgChartEditor::OrgChartEditor(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("orgChartEditor"));
    setFixedWidth(320);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Modifier l'employé"), this);
    kit::setTextRole(title, "section");
    layout->addWidget(title);
    m_who = new QLabel(this);
    m_who->setTextFormat(Qt::PlainText);
    m_who->setWordWrap(true);
    layout->addWidget(m_who);
    auto *form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    m_poste = new QLineEdit(this);
    form->addRow(QStringLiteral("Poste / Titre"), m_poste);
    // The department is either picked from existing ones or typed as a new name; m_switch flips
    // between the two, and only one of them is visible at a time.
    auto *depRow = new QHBoxLayout;
    m_department = new QComboBox(this);
    m_departmentText = new QLineEdit(this);
    m_departmentText->setPlaceholderText(QStringLiteral("Nom du département"));
    m_departmentText->hide();
    m_switch = new QToolButton(this);
    m_switch->setText(QStringLiteral("+"));
    depRow->addWidget(m_department, 1);
    depRow->addWidget(m_departmentText, 1);
    depRow->addWidget(m_switch);
    form->addRow(QStringLiteral("Département"), depRow);
    m_type = new QComboBox(this);
    for (const QString &t : kEmploymentTypes)
        m_type->addItem(contractLabel(t, LabelSet::ChartEditor), t);
    form->addRow(QStringLiteral("Type de contrat"), m_type);
    m_manager = new QComboBox(this);
    form->addRow(QStringLiteral("Rapporte à"), m_manager);
    layout->addLayout(form);
    m_note = new QLabel(this);
    m_note->setWordWrap(true);
    kit::setTextRole(m_note, "hint");
    layout->addWidget(m_note);
    m_failure = new kit::InlineMessage(this);
    layout->addWidget(m_failure);
    auto *buttons = new QHBoxLayout;
    m_cancel = kit::makeButton(QStringLiteral("Annuler"), kit::ButtonKind::Secondary, this);
    m_save = kit::makeButton(QStringLiteral("Enregistrer"), kit::ButtonKind::Primary, this);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
    layout->addStretch();

    // Entering free text clears the typed name, so department() starts empty. Switching back shows
    // the combobox with its earlier choice untouched.
    connect(m_switch, &QToolButton::clicked, this, [this] {
        m_freeText = !m_freeText;
        m_switch->setText(m_freeText ? QStringLiteral("↩") : QStringLiteral("+"));
        m_department->setVisible(!m_freeText);
        m_departmentText->setVisible(m_freeText);
        if (m_freeText)
            m_departmentText->clear();
        refresh();
    });
    connect(m_poste, &QLineEdit::textChanged, this, &OrgChartEditor::refresh);
    connect(m_departmentText, &QLineEdit::textChanged, this, &OrgChartEditor::refresh);
    // Every input change re-checks whether anything differs, which drives the Save button.
    for (QComboBox *b : {m_department, m_type, m_manager})
        connect(b, &QComboBox::currentIndexChanged, this, &OrgChartEditor::refresh);
    // The patch is read at click time, from the fields as they stand.
    connect(m_save, &QPushButton::clicked, this, [this] { emit saveRequested(m_id, patch()); });
    connect(m_cancel, &QPushButton::clicked, this, &OrgChartEditor::closed);
}

void OrgChartEditor::edit(const Employee &person, const QList<Employee> &staff)
{
    m_original = person;
    m_id = person.id;
    m_failure->clear();
    m_who->setText(person.fullName() + (person.poste.isEmpty() ? QString() : QStringLiteral(" — ") + person.poste));
    // Blocks the inputs' signals while they are refilled, so refresh() does not run on half-filled
    // state; it runs once at the end instead.
    const QSignalBlocker b1(m_department), b2(m_type), b3(m_manager), b4(m_poste), b5(m_departmentText);
    m_freeText = false;
    m_switch->setText(QStringLiteral("+"));
    m_department->setVisible(true);
    m_departmentText->setVisible(false);
    m_poste->setText(person.poste);
    m_department->clear();
    // An empty first entry: a person with no department, or with one not in the list (findData
    // gives -1), falls back to index 0.
    m_department->addItem(QString(), QString());
    for (const QString &d : departmentList(staff))
        m_department->addItem(d, d);
    m_department->setCurrentIndex(std::max(0, m_department->findData(person.departement)));
    m_type->setCurrentIndex(std::max(0, m_type->findData(person.employmentType)));
    m_manager->clear();
    m_manager->addItem(QStringLiteral("— Aucun (racine de l'arbre)"), QString());
    // A manager not among managerCandidates falls back to the "none" entry at index 0, so saving
    // would send the root choice.
    for (const Employee &e : managerCandidates(staff, person.id))
        m_manager->addItem(QStringLiteral("%1 %2 — %3").arg(e.firstName, e.lastName, e.poste), e.id);
    m_manager->setCurrentIndex(std::max(0, m_manager->findData(person.managerId)));
    // The note is hidden when excludedNote returns no text for that descendant count.
    m_note->setText(excludedNote(int(descendants(staff, person.id).size())));
    m_note->setVisible(!m_note->text().isEmpty());
    refresh();
}

QString OrgChartEditor::department() const
{
    // Typed names are trimmed; a combobox choice comes from the list as built in edit().
    return m_freeText ? m_departmentText->text().trimmed() : m_department->currentData().toString();
}

// An empty manager choice is sent as JSON null, while the title and department are sent as
// possibly empty strings.
QJsonObject OrgChartEditor::patch() const
{
    const QString manager = m_manager->currentData().toString();
    return {{QStringLiteral("poste"), m_poste->text().trimmed()},
            {QStringLiteral("departement"), department()},
            {QStringLiteral("employmentType"), m_type->currentData().toString()},
            {QStringLiteral("managerId"), manager.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(manager)}};
}

void OrgChartEditor::refresh()
{
    m_failure->clear();
    // Save is enabled only if some field differs from the person as loaded. Retyping the same
    // title with a trailing space stays disabled, because the title is trimmed first.
    const bool differs = m_poste->text().trimmed() != m_original.poste || department() != m_original.departement
        || m_type->currentData().toString() != m_original.employmentType || m_manager->currentData().toString() != m_original.managerId;
    m_save->setEnabled(differs);
}

// ---- page ----

namespace {
// The drawing centred on a light page, as printed.
class SvgPage : public QWidget
{
public:
    // The renderer parses the SVG bytes once, at construction, and reuses them on each paint.
    SvgPage(const QByteArray &svg, QWidget *parent)
        : QWidget(parent)
        , m_renderer(svg)
    {
        setWindowTitle(QStringLiteral("Organigramme"));
        resize(1200, 800);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xf8fafc));
        QSizeF size = m_renderer.defaultSize();
        // The SVG's own size is fitted, keeping its aspect ratio, into the widget less 20 px on
        // each side, then centred. With a 1200×800 page and a 1000×500 drawing the target is
        // 1160×760, giving 1160×580 drawn at (20, 110).
        size.scale(QSizeF(width() - 40, height() - 40), Qt::KeepAspectRatio);
        m_renderer.render(&p, QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size));
    }

private:
    QSvgRenderer m_renderer;
};
} // namespace

OrganigrammeHRPage::OrganigrammeHRPage(HrStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_askPath([](QWidget *p, const QString &suggested) {
        // The default path prompt opens a save dialog in the Downloads folder with the suggested
        // file name; an empty return means cancelled.
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        return QFileDialog::getSaveFileName(p, QStringLiteral("Télécharger SVG"), folder + QLatin1Char('/') + suggested,
                                            QStringLiteral("SVG (*.svg)"));
    })
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kit::space::xl, kit::space::xl, kit::space::xl, kit::space::xl);
    layout->setSpacing(kit::space::md);
    m_header = new kit::PageHeader(QStringLiteral("Organigramme"), QString(), this);
    m_edit = m_header->addAction(QStringLiteral("Modifier"));
    m_export = m_header->addAction(QStringLiteral("Télécharger SVG"));
    m_print = m_header->addAction(QStringLiteral("Imprimer"));
    layout->addWidget(m_header);
    m_failure = new kit::InlineMessage(this);
    layout->addWidget(m_failure);
    m_chips = new QWidget(this);
    auto *chips = new QHBoxLayout(m_chips);
    chips->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_chips);
    m_editChip = new QLabel(QStringLiteral("✏ Mode édition — cliquez sur une carte pour la modifier"), this);
    m_editChip->setStyleSheet(QStringLiteral("background:#fef3c7;color:#92400e;border-radius:10px;padding:4px 10px;"));
    m_editChip->hide();
    layout->addWidget(m_editChip, 0, Qt::AlignLeft);
    m_empty = new QLabel(QStringLiteral("Aucun employé trouvé."), this);
    kit::setTextRole(m_empty, "muted");
    layout->addWidget(m_empty);

    auto *row = new QHBoxLayout;
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea{background:#f8fafc;border:none;}"));
    // Created without a parent; QScrollArea::setWidget takes ownership of it.
    m_canvas = new OrgChartCanvas;
    m_scroll->setWidget(m_canvas);
    m_scroll->viewport()->setStyleSheet(QStringLiteral("background:#f8fafc;"));
    row->addWidget(m_scroll, 1);
    m_editor = new OrgChartEditor(this);
    m_editor->hide();
    row->addWidget(m_editor);
    layout->addLayout(row, 1);

    connect(m_edit, &QPushButton::clicked, this, [this] {
        // Leaving edit mode also clears the selection and hides the editor.
        m_editing = !m_editing;
        m_edit->setText(m_editing ? QStringLiteral("Terminer l'édition") : QStringLiteral("Modifier"));
        m_edit->setMinimumWidth(m_edit->sizeHint().width());
        m_editChip->setVisible(m_editing);
        m_canvas->setEditing(m_editing);
        if (!m_editing)
            select({});
    });
    connect(m_canvas, &OrgChartCanvas::cardClicked, this, [this](const QString &id) {
        // Clicking the card already open in the editor closes it; any other card opens it.
        select(id == m_editor->personId() && m_editor->isVisible() ? QString() : id);
    });
    connect(m_editor, &OrgChartEditor::closed, this, [this] { select({}); });
    connect(m_editor, &OrgChartEditor::saveRequested, this, [this](const QString &id, const QJsonObject &patch) {
        // Save stays disabled while the request runs. The store emits changed() before done runs,
        // so on success rebuild has already refreshed the editor, and select({}) then closes it.
        m_editor->saveButton()->setEnabled(false);
        m_store->updateEmployee(id, patch, [this](const core::ApiReply &r) {
            if (!r.ok) {
                m_editor->failure()->setMessage(kit::MessageKind::Error, r.error.displayText(QStringLiteral("Erreur lors de l'enregistrement")));
                m_editor->saveButton()->setEnabled(true);
                return;
            }
            select({});
        });
    });
    connect(m_export, &QPushButton::clicked, this, [this] { exportSvg(); });
    connect(m_print, &QPushButton::clicked, this, &OrganigrammeHRPage::print);
    connect(m_store, &HrStore::changed, this, &OrganigrammeHRPage::rebuild);
    // Builds once with whatever the store holds, then loads; the empty text stays hidden until a
    // load has finished.
    rebuild();
    m_store->reload();
}

void OrganigrammeHRPage::rebuild()
{
    const QList<Employee> &staff = m_store->employees();
    m_header->setSubtitle(QStringLiteral("%1 collaborateurs").arg(staff.size()));
    QLayout *chips = m_chips->layout();
    // Chips are rebuilt from scratch. takeAt also returns the previous stretch, whose widget() is
    // null, so only chip labels are deleted.
    while (QLayoutItem *item = chips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto &[dep, count] : departmentChips(staff)) {
        const DepartmentColours col = departmentColours(dep);
        auto *chip = new QLabel(m_chips);
        chip->setTextFormat(Qt::PlainText);
        chip->setText(QStringLiteral("%1 (%2)").arg(dep).arg(count));
        chip->setStyleSheet(QStringLiteral("background:%1;color:%2;border:1px solid %3;border-radius:10px;padding:3px 10px;")
                                .arg(col.fill, col.text, col.border));
        chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        chips->addWidget(chip);
        chip->show();
    }
    // Trailing stretch keeps the chips packed to the left.
    static_cast<QHBoxLayout *>(chips)->addStretch();
    m_canvas->setStaff(staff);
    const bool empty = m_canvas->layout().isEmpty();
    // "No employees" shows only after a load has finished, so it does not flash while the first
    // load runs.
    m_empty->setVisible(empty && m_store->hasLoaded());
    m_scroll->setVisible(!empty);
    // An open editor is refilled from the new data; if its person no longer exists, the editor
    // closes.
    if (!m_editor->personId().isEmpty() && m_editor->isVisible()) {
        if (const Employee *e = m_store->employee(m_editor->personId()))
            m_editor->edit(*e, staff);
        else
            select({});
    }
}

void OrganigrammeHRPage::select(const QString &id)
{
    // An unknown id acts like an empty one: the selection is cleared, the editor is hidden and
    // reset to an empty employee, so personId() becomes empty.
    const Employee *e = id.isEmpty() ? nullptr : m_store->employee(id);
    m_canvas->setSelected(e ? id : QString());
    if (!e) {
        m_editor->hide();
        m_editor->edit(Employee{}, {});
        return;
    }
    m_editor->edit(*e, m_store->employees());
    m_editor->show();
}

bool OrganigrammeHRPage::exportSvg()
{
    const QDate today = domain::Clock::today();
    const QString svg = orgChartSvg(m_store->employees(), today);
    // With nothing to draw, returns false without opening the dialog.
    if (svg.isEmpty())
        return false;
    // The button shows a busy label and stays disabled while the dialog is open, and is restored
    // afterwards on every path.
    m_export->setText(QStringLiteral("Génération…"));
    m_export->setEnabled(false);
    const QString path = m_askPath(this, orgChartFileName(today));
    bool written = false;
    // A cancelled dialog returns false with no message; a failed write shows the file's error
    // text, and a successful one clears earlier errors.
    if (!path.isEmpty()) {
        QFile file(path);
        written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(svg.toUtf8()) >= 0 && file.flush();
        if (!written)
            m_failure->setMessage(kit::MessageKind::Error, QStringLiteral("Impossible d'enregistrer le fichier : %1").arg(file.errorString()));
        else
            m_failure->clear();
    }
    m_export->setText(QStringLiteral("Télécharger SVG"));
    m_export->setEnabled(true);
    return written;
}

void OrganigrammeHRPage::print()
{
    const QString svg = orgChartSvg(m_store->employees(), domain::Clock::today());
    if (svg.isEmpty())
        return;
    // A parentless page marked WA_DontShowOnScreen is rendered for printing without appearing, and
    // deleteLater frees it once control returns to the event loop.
    auto *page = new SvgPage(svg.toUtf8(), nullptr);
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->ensurePolished();
    output::PrintFacility::print(page, QStringLiteral("Organigramme"), this);
    page->deleteLater();
}

} // namespace veltora::hr

#include "moc_organigramme_page.cpp"
