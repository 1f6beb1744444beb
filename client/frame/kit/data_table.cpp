/*
 * Assembles a list widget around a record model and a filtering proxy: the search box and the
 * exclusive chips feed the proxy, the table view shows the proxy's rows through a custom delegate,
 * and a stacked widget switches between the rows, loading, empty and error pages. A totals row
 * under the view reads per-column totals from the proxy and follows the header geometry as it
 * changes. Row actions are painted and hit-tested by the delegate, offered again in a context
 * menu, and both paths end in triggerRowAction, which turns a visible row back into its record.
 * Filter and model-reset signals drive the refresh of chip labels, the current page and the
 * totals.
 */
#include "client/frame/kit/data_table.h"

#include "client/frame/kit/empty_state.h"
#include "client/frame/kit/icons.h"
#include "client/frame/kit/loading_state.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/status_chip.h"

#include <QAction>
#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QFontInfo>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace veltora::kit {

namespace {

// Shared by the row sections, every size hint and the totals row, so rows and totals line up.
constexpr int kRowHeight = 40;
// Inset on each side of a cell, used alike by the delegate's text, the action positions and the
// totals row so their edges match.
constexpr int kCellPadding = 10;
// Space after each action label; sizeHint adds it after the last label too.
constexpr int kActionGap = 14;

// Derived from the cell font; actionRects measures with it and paint draws with it, so hit areas
// match the drawn labels.
QFont actionFont(QFont font)
{
    font.setWeight(QFont::DemiBold);
    font.setPixelSize(13);
    return font;
}

// Draws chips, toned values and the row actions; hit-tests clicks on the actions.
class TableDelegate : public QStyledItemDelegate
{
public:
    TableDelegate(DataTable *table)
        : QStyledItemDelegate(table)
        , m_table(table)
    {
    }

    // Lays out the record's visible actions left to right from the padded left edge, each as wide
    // as its label and as tall as the cell. Example: labels of 40 and 60 px in a cell starting at
    // x=100 give rects at x=110 and x=164. An empty visible predicate counts as shown. The
    // pointers refer into the table's action list.
    QList<QPair<QRect, const RowAction *>> actionRects(const QStyleOptionViewItem &option, const Record &record) const
    {
        QList<QPair<QRect, const RowAction *>> out;
        const QFontMetrics fm(actionFont(option.font));
        int x = option.rect.left() + kCellPadding;
        for (const RowAction &a : m_table->rowActions()) {
            if (a.visible && !a.visible(record))
                continue;
            const int w = fm.horizontalAdvance(a.label);
            out.append({QRect(x, option.rect.top(), w, option.rect.height()), &a});
            x += w + kActionGap;
        }
        return out;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto kind = ColumnKind(index.data(RecordTableModel::KindRole).toInt());
        const QVariant tone = index.data(RecordTableModel::ToneRole);
        // Hover and selection across the whole cell; the text is drawn inset on top.
        QStyleOptionViewItem bg(option);
        // The copied option is filled from the index and its text cleared, so the style draws only
        // background, hover and selection across the whole cell.
        initStyleOption(&bg, index);
        bg.text.clear();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &bg, painter, option.widget);
        // Every kind except Status and Actions is drawn as text here and returns.
        if (kind != ColumnKind::Status && kind != ColumnKind::Actions) {
            // Drawn by hand so that cells, headers and totals share one padding.
            const QRect r = option.rect.adjusted(kCellPadding, 0, -kCellPadding, 0);
            const int align = index.data(Qt::TextAlignmentRole).toInt();
            const QString full = index.data().toString();
            painter->save();
            painter->setFont(option.font);
            // A ToneRole value picks that tone's solid colour; without one the text is dark grey.
            painter->setPen(tone.isValid() ? toneColours(Tone(tone.toInt())).solid : QColor(grey::c800));
            const int newline = int(full.indexOf(QLatin1Char('\n')));
            // Text with a newline is split: the first line fills the upper half aligned to its
            // bottom, the rest the lower half aligned to its top, so both meet at the middle.
            if (newline >= 0) {
                // A second line (a description under a name) in small grey type.
                const int horizontal = (align ? align : int(Qt::AlignLeft)) & Qt::AlignHorizontal_Mask;
                const int half = r.height() / 2;
                painter->drawText(r.adjusted(0, 0, 0, -half), horizontal | Qt::AlignBottom,
                                  option.fontMetrics.elidedText(full.left(newline), Qt::ElideRight, r.width()));
                QFont small = option.font;
                // Two pixels below the cell font, never under 9 px: a 13 px font gives 11, a 10 px
                // font gives 9.
                small.setPixelSize(qMax(9, QFontInfo(option.font).pixelSize() - 2));
                painter->setFont(small);
                painter->setPen(QColor(grey::c500));
                // simplified() folds any further newlines and whitespace runs into single spaces,
                // keeping the remainder on one line.
                painter->drawText(r.adjusted(0, half, 0, 0), horizontal | Qt::AlignTop,
                                  QFontMetrics(small).elidedText(full.mid(newline + 1).simplified(), Qt::ElideRight, r.width()));
            } else {
                const QString text = option.fontMetrics.elidedText(full, Qt::ElideRight, r.width());
                // Without an alignment role the single line is left-aligned and vertically
                // centred.
                painter->drawText(r, align ? align : int(Qt::AlignLeft | Qt::AlignVCenter), text);
            }
            painter->restore();
            return;
        }
        if (kind == ColumnKind::Status) {
            const QString text = index.data(Qt::DisplayRole).toString();
            // An empty status draws no chip, only the background.
            if (text.isEmpty())
                return;
            const QSize s = StatusChip::chipSize(option.font, text);
            // The chip starts after the left padding and is centred on the cell's height.
            const QRectF r(option.rect.left() + kCellPadding, option.rect.center().y() - s.height() / 2.0 + 0.5, s.width(),
                           s.height());
            // A missing tone falls back to Neutral.
            StatusChip::paintChip(*painter, r, text, tone.isValid() ? Tone(tone.toInt()) : Tone::Neutral, option.font);
            return;
        }
        // Actions column: the record decides which actions are shown, and each label is drawn at
        // its actionRects rect in its tone's colour, so painting and clicks use the same geometry.
        const Record record = index.data(RecordTableModel::RecordRole).toMap();
        painter->save();
        painter->setFont(actionFont(option.font));
        for (const auto &[rect, action] : actionRects(option, record)) {
            painter->setPen(toneColours(action->tone).solid);
            painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, action->label);
        }
        painter->restore();
    }

    // Width is the widest line of the text, or the chip width for a status, or the sum of the
    // shown actions for the actions column, plus padding on both sides; height is always
    // kRowHeight. Every line is measured with the full cell font, even the smaller second one.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto kind = ColumnKind(index.data(RecordTableModel::KindRole).toInt());
        int textWidth = 0;
        for (const QString &line : index.data().toString().split(QLatin1Char('\n')))
            textWidth = qMax(textWidth, option.fontMetrics.horizontalAdvance(line));
        QSize s(textWidth, kRowHeight);
        if (kind == ColumnKind::Status)
            s.setWidth(StatusChip::chipSize(option.font, index.data().toString()).width());
        if (kind == ColumnKind::Actions) {
            // The actions this row offers: rows offering different ones share no wasted width.
            const Record record = index.data(RecordTableModel::RecordRole).toMap();
            const QFontMetrics fm(actionFont(option.font));
            int w = 0;
            // Each shown action adds its label width plus kActionGap, the same predicate rule as
            // actionRects.
            for (const RowAction &a : m_table->rowActions()) {
                if (!a.visible || a.visible(record))
                    w += fm.horizontalAdvance(a.label) + kActionGap;
            }
            s.setWidth(w);
        }
        // The height of s is dropped; the returned height is fixed.
        return QSize(s.width() + 2 * kCellPadding, kRowHeight);
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        // Only a mouse release in the Actions column is examined here; everything else goes to the
        // base delegate.
        if (event->type() == QEvent::MouseButtonRelease
            && ColumnKind(index.data(RecordTableModel::KindRole).toInt()) == ColumnKind::Actions) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const Record record = index.data(RecordTableModel::RecordRole).toMap();
            for (const auto &[rect, action] : actionRects(option, record)) {
                // Each rect is widened by 4 px on both sides so clicks just beside a label still
                // hit it; the first hit wins.
                if (rect.adjusted(-4, 0, 4, 0).contains(mouse->position().toPoint())) {
                    // index.row() is the proxy row, which is what triggerRowAction expects.
                    m_table->triggerRowAction(action->id, index.row());
                    // Returning true consumes the click so the base class does not handle it.
                    return true;
                }
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    DataTable *m_table;
};

// Keys of the list: Enter activates the current row; the menu key opens the row actions.
class KitTableView : public QTableView
{
public:
    using QTableView::QTableView;
    // Set by DataTable; when empty, Enter falls through to the normal key handling.
    std::function<void(const QModelIndex &)> onActivate;
    std::function<void(const QModelIndex &, const QPoint &)> onMenu;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Enter or Return on a valid current index is consumed and not passed to QTableView.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid() && onActivate) {
            onActivate(currentIndex());
            return;
        }
        QTableView::keyPressEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        // A mouse-opened menu targets the row under the pointer; a keyboard-opened one targets the
        // current index.
        QModelIndex index = event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
        // With no valid index or no handler nothing happens, and the event is not passed on.
        if (index.isValid() && onMenu)
            onMenu(index, event->globalPos());
    }
};

} // namespace

// The totals under the rows, aligned with the columns as they are resized and scrolled.
class TotalsRow : public QWidget
{
public:
    // Repaints on column resize, column move and horizontal scroll, because paintEvent recomputes
    // every cell position from the header each time.
    TotalsRow(DataTable *table, QTableView *view)
        : QWidget(table)
        , m_table(table)
        , m_view(view)
    {
        setFixedHeight(kRowHeight);
        setAttribute(Qt::WA_StyledBackground, true);
        setObjectName(QStringLiteral("totalsRow"));
        setStyleSheet(QStringLiteral("QWidget#totalsRow { background: %1; border-top: 1px solid %2; }")
                          .arg(QColor(grey::c50).name(), QColor(grey::c200).name()));
        auto repaint = [this] { update(); };
        connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, repaint);
        connect(view->horizontalHeader(), &QHeaderView::sectionMoved, this, repaint);
        connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    }

    // Drawn in the first visible column whose total text is empty; setTotalsLabel replaces it.
    QString label = QStringLiteral("Total");

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QWidget::paintEvent(event);
        QPainter p(this);
        QFont bold = font();
        bold.setWeight(QFont::Bold);
        p.setFont(bold);
        p.setPen(QColor(grey::c900));
        const QHeaderView *header = m_view->horizontalHeader();
        // Left edge of the view's viewport in this widget's coordinates; added to
        // sectionViewportPosition, which is viewport-relative and already includes scrolling, it
        // puts each total under its column.
        const int offset = mapFromGlobal(m_view->viewport()->mapToGlobal(QPoint(0, 0))).x();
        const RecordTableModel *model = m_table->model();
        bool labelled = false;
        for (int c = 0; c < model->columnCount(); ++c) {
            // Hidden columns get nothing, and cannot receive the label.
            if (header->isSectionHidden(c))
                continue;
            const QRect cell(offset + header->sectionViewportPosition(c) + kCellPadding, 0,
                             header->sectionSize(c) - 2 * kCellPadding, height());
            const QString text = m_table->totalText(c);
            // Example: with Name (no total), Qty (total "12") and Price (no total), "Total" goes
            // under Name, "12" right-aligned under Qty and Price stays blank.
            if (!text.isEmpty()) {
                p.drawText(cell, Qt::AlignRight | Qt::AlignVCenter, text);
            } else if (!labelled) {
                p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, label);
                labelled = true;
            }
        }
    }

private:
    DataTable *m_table;
    QTableView *m_view;
};

DataTable::DataTable(QList<Column> columns, QWidget *parent)
    : QWidget(parent)
    , m_model(new RecordTableModel(std::move(columns), this))
    , m_filter(new RecordFilterModel(this))
    , m_search(new QLineEdit(this))
    , m_toolbar(new QHBoxLayout)
    , m_chipRow(new QHBoxLayout)
    , m_chipGroup(new QButtonGroup(this))
    , m_bulkBar(new QWidget(this))
    , m_bulkCount(new QLabel(m_bulkBar))
    , m_bulkActions(new QHBoxLayout)
    , m_stack(new QStackedWidget(this))
    , m_view(new KitTableView(this))
    , m_loading(new LoadingState(QStringLiteral("Chargement…"), this))
    , m_empty(new EmptyState(QStringLiteral("Aucun élément"), QString(), QStringLiteral("📭"), this))
    , m_error(new InlineMessage(this))
{
    setObjectName(QStringLiteral("dataTable"));
    // The view is attached to the proxy, never to m_model directly, so all indices it hands out
    // are proxy indices.
    m_filter->setSourceModel(m_model);

    m_search->setPlaceholderText(QStringLiteral("Rechercher…"));
    m_search->setAccessibleName(QStringLiteral("Rechercher"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(icon(QStringLiteral("search"), QColor(grey::c400)), QLineEdit::LeadingPosition);
    m_search->setMinimumWidth(300);
    // Every keystroke goes straight to the filter.
    connect(m_search, &QLineEdit::textChanged, m_filter, &RecordFilterModel::setSearchText);

    m_chipGroup->setExclusive(true);
    // With toggling on and a non-empty chip list, clicking the active chip again goes back to the
    // first chip through setActiveChip, which also checks its button; otherwise the clicked chip
    // becomes the filter's active one.
    connect(m_chipGroup, &QButtonGroup::buttonClicked, this, [this](QAbstractButton *b) {
        const QString id = b->property("chipId").toString();
        if (m_chipsToggle && id == m_filter->activeChip() && !m_filter->chips().isEmpty())
            setActiveChip(m_filter->chips().first().id);
        else
            m_filter->setActiveChip(id);
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(space::md);
    m_toolbar->setSpacing(space::sm);
    m_toolbar->addWidget(m_search);
    m_chipRow->setSpacing(space::xs + 2);
    m_toolbar->addLayout(m_chipRow);
    m_toolbar->addStretch(1);
    column->addLayout(m_toolbar);

    m_bulkBar->setObjectName(QStringLiteral("bulkBar"));
    m_bulkBar->setAttribute(Qt::WA_StyledBackground, true);
    m_bulkBar->setStyleSheet(QStringLiteral("QWidget#bulkBar { background: %1; border: 1px solid %2; border-radius: 8px; }"
                                            " QLabel { color: %3; font-weight: 600; }")
                                 .arg(QColor(brand::c50).name(), QColor(brand::c200).name(), QColor(brand::c800).name()));
    auto *bulkRow = new QHBoxLayout(m_bulkBar);
    bulkRow->setContentsMargins(space::md, space::xs + 2, space::md, space::xs + 2);
    bulkRow->addWidget(m_bulkCount);
    bulkRow->addSpacing(space::md);
    m_bulkActions->setSpacing(space::sm);
    bulkRow->addLayout(m_bulkActions);
    bulkRow->addStretch(1);
    QPushButton *unselect = makeButton(QStringLiteral("Tout désélectionner"), ButtonKind::Ghost, m_bulkBar);
    unselect->setAccessibleName(QStringLiteral("Tout désélectionner"));
    connect(unselect, &QPushButton::clicked, this, &DataTable::clearSelection);
    bulkRow->addWidget(unselect);
    // Hidden until updateBulkBar finds a selection in selectable mode.
    m_bulkBar->hide();
    column->addWidget(m_bulkBar);

    auto *card = new QWidget(this);
    makeCard(card);
    card->setObjectName(QStringLiteral("tableCard"));
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(1, 1, 1, 1);
    cardColumn->setSpacing(0);
    cardColumn->addWidget(m_stack, 1);
    // Created with the table as parent, as TotalsRow needs a DataTable, then moved into the card
    // so it sits under the pages inside the card frame.
    m_totals = new TotalsRow(this, m_view);
    m_totals->setParent(card);
    cardColumn->addWidget(m_totals);
    column->addWidget(card, 1);

    // m_view was created as a KitTableView, so this downcast reaches its callbacks.
    auto *view = static_cast<KitTableView *>(m_view);
    view->setModel(m_filter);
    view->setItemDelegate(new TableDelegate(this));
    view->setAccessibleName(QStringLiteral("Tableau"));
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(kRowHeight);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setTextElideMode(Qt::ElideRight);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Single selection by default; setSelectable switches to extended selection.
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setMouseTracking(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView *header = view->horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionsClickable(true);
    // An indicator of -1 before sorting is enabled leaves the rows unsorted until a header is
    // clicked.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSortIndicatorShown(true);
    header->setMinimumSectionSize(48);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->setSortingEnabled(true);
    view->onActivate = [this](const QModelIndex &index) { emit rowActivated(index.data(RecordTableModel::RecordRole).toMap()); };
    // No menu without actions. Otherwise it lists the actions shown for this record; each entry
    // captures the id and proxy row by value, and exec blocks until a choice or dismissal.
    view->onMenu = [this](const QModelIndex &index, const QPoint &at) {
        if (m_actions.isEmpty())
            return;
        const Record record = index.data(RecordTableModel::RecordRole).toMap();
        QMenu menu(this);
        for (const RowAction &a : std::as_const(m_actions)) {
            if (a.visible && !a.visible(record))
                continue;
            const QString id = a.id;
            const int row = index.row();
            menu.addAction(a.label, this, [this, id, row] { triggerRowAction(id, row); });
        }
        menu.exec(at);
    };
    // Double-clicks in the Actions column do not activate the row, so clicking an action label
    // does not also open the record.
    connect(view, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (ColumnKind(index.data(RecordTableModel::KindRole).toInt()) != ColumnKind::Actions)
            emit rowActivated(index.data(RecordTableModel::RecordRole).toMap());
    });
    // Single-click activation only when setActivateOnClick turned it on, with the same Actions
    // exclusion.
    connect(view, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (m_activateOnClick && ColumnKind(index.data(RecordTableModel::KindRole).toInt()) != ColumnKind::Actions)
            emit rowActivated(index.data(RecordTableModel::RecordRole).toMap());
    });
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &DataTable::updateBulkBar);

    // The actions column keeps a fixed width, sized to its contents by addRowAction.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (m_model->column(c).kind == ColumnKind::Actions)
            header->setSectionResizeMode(c, QHeaderView::Fixed);
    }

    // The page order must match the indices in updateState: 0 rows, 1 loading, 2 empty, 3 error.
    m_stack->addWidget(m_view);
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_empty);
    auto *errorPage = new QWidget(this);
    auto *errorColumn = new QVBoxLayout(errorPage);
    errorColumn->setContentsMargins(space::lg, space::lg, space::lg, space::lg);
    errorColumn->addWidget(m_error);
    errorColumn->addStretch(1);
    m_stack->addWidget(errorPage);

    // After a search or chip change: recount chips, reselect the page (empty when nothing
    // matches), repaint totals and report the visible count.
    connect(m_filter, &RecordFilterModel::filterChanged, this, [this] {
        updateChipLabels();
        updateState();
        m_totals->update();
        emit visibleCountChanged(m_filter->rowCount());
    });
    // A reset also clears the view's selection, hence the bulk bar refresh.
    connect(m_filter, &QAbstractItemModel::modelReset, this, [this] {
        updateChipLabels();
        updateState();
        updateBulkBar();
        m_totals->update();
    });
    updateState();
}

// Replaces all rows, then sizes columns to contents with a small extra margin, capped at 360 px: a
// column needing 400 px ends at 360.
void DataTable::setRecords(QList<Record> records)
{
    m_model->setRecords(std::move(records));
    QHeaderView *header = m_view->horizontalHeader();
    m_view->resizeColumnsToContents();
    int widestText = -1;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        header->resizeSection(c, qMin(header->sectionSize(c) + space::xs, 360));
        // The widest Text column is kept, the first one on ties; with no Text column it stays -1
        // and nothing stretches.
        if (m_model->column(c).kind == ColumnKind::Text
            && (widestText < 0 || header->sectionSize(c) > header->sectionSize(widestText)))
            widestText = c;
    }
    // The widest text column (a name, a label) takes the spare width.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        // The chosen column stretches into spare width, the others can be resized by the user, and
        // the Actions column stays fixed.
        if (m_model->column(c).kind != ColumnKind::Actions)
            header->setSectionResizeMode(c, c == widestText ? QHeaderView::Stretch : QHeaderView::Interactive);
    }
    updateState();
    emit visibleCountChanged(m_filter->rowCount());
}

void DataTable::setSearchPlaceholder(const QString &text)
{
    m_search->setPlaceholderText(text);
}

void DataTable::setSearchVisible(bool visible)
{
    m_search->setVisible(visible);
}

void DataTable::focusSearch()
{
    m_search->setFocus(Qt::ShortcutFocusReason);
    m_search->selectAll();
}

// Old chip buttons are removed from the group and deleted before new ones are built.
void DataTable::setChips(QList<FilterChip> chips, bool showCounts)
{
    for (QAbstractButton *b : m_chipGroup->buttons()) {
        m_chipGroup->removeButton(b);
        delete b;
    }
    m_chipCounts = showCounts;
    for (const FilterChip &chip : chips) {
        QPushButton *b = makeButton(chip.label, ButtonKind::Secondary, this);
        b->setProperty("kitChip", true);
        b->setProperty("chipId", chip.id);
        // The plain label is kept apart because updateChipLabels may add a count to the text.
        b->setProperty("chipLabel", chip.label);
        b->setCheckable(true);
        b->setAccessibleName(chip.label);
        m_chipGroup->addButton(b);
        m_chipRow->addWidget(b);
    }
    m_filter->setChips(std::move(chips));
    // The first chip's button starts checked.
    if (!m_chipGroup->buttons().isEmpty())
        m_chipGroup->buttons().first()->setChecked(true);
    updateChipLabels();
}

// Checking the matching button unchecks the others in the exclusive group; an unknown id checks
// nothing but still reaches the filter.
void DataTable::setActiveChip(const QString &id)
{
    for (QAbstractButton *b : m_chipGroup->buttons()) {
        if (b->property("chipId").toString() == id)
            b->setChecked(true);
    }
    m_filter->setActiveChip(id);
}

QString DataTable::activeChip() const
{
    return m_filter->activeChip();
}

void DataTable::updateChipLabels()
{
    for (QAbstractButton *b : m_chipGroup->buttons()) {
        const QString label = b->property("chipLabel").toString();
        // With counts on, a label "Paid" with count 3 becomes "Paid (3)".
        b->setText(m_chipCounts ? QStringLiteral("%1 (%2)").arg(label).arg(m_filter->chipCount(b->property("chipId").toString()))
                                : label);
    }
}

void DataTable::addToolbarWidget(QWidget *widget)
{
    m_toolbar->addWidget(widget);
}

void DataTable::setEmptyState(const QString &title, const QString &text, const QString &icon)
{
    m_empty->setTitle(title);
    m_empty->setText(text);
    m_empty->setIcon(icon);
}

void DataTable::setLoading(bool loading)
{
    m_isLoading = loading;
    updateState();
}

void DataTable::setError(const QString &message)
{
    if (message.isEmpty())
        m_error->clear();
    else
        m_error->setMessage(MessageKind::Error, message);
    updateState();
}

// Loading outranks an error, an error outranks empty; rows only when none of these apply and the
// proxy has rows.
DataTable::State DataTable::state() const
{
    if (m_isLoading)
        return State::Loading;
    if (m_error->hasMessage())
        return State::Error;
    return m_filter->rowCount() == 0 ? State::Empty : State::Rows;
}

void DataTable::updateState()
{
    const State s = state();
    switch (s) {
    case State::Rows: m_stack->setCurrentIndex(0); break;
    case State::Loading: m_stack->setCurrentIndex(1); break;
    case State::Empty: m_stack->setCurrentIndex(2); break;
    case State::Error: m_stack->setCurrentIndex(3); break;
    }
    // Totals show only when some column is totalled and the rows page is current.
    bool anyTotal = false;
    for (const Column &c : m_model->columns())
        anyTotal = anyTotal || c.totalled;
    m_totals->setVisible(anyTotal && s == State::Rows);
}

void DataTable::setTotalsLabel(const QString &label)
{
    m_totals->label = label;
    m_totals->update();
}

// Money columns read the proxy's total(), others totalDouble(), both formatted for the column;
// untotalled columns return an empty string, which TotalsRow treats as a label slot.
QString DataTable::totalText(int column) const
{
    const Column &c = m_model->column(column);
    if (!c.totalled)
        return QString();
    const QVariant raw = c.kind == ColumnKind::Money ? QVariant(m_filter->total(column)) : QVariant(m_filter->totalDouble(column));
    return RecordTableModel::formatValue(c, raw);
}

// First Actions column, or -1 when there is none.
int DataTable::actionsColumn() const
{
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (m_model->column(c).kind == ColumnKind::Actions)
            return c;
    }
    return -1;
}

void DataTable::addRowAction(const RowAction &action)
{
    m_actions.append(action);
    const int c = actionsColumn();
    // Resized so the new label fits in the fixed-width actions column.
    if (c >= 0)
        m_view->resizeColumnToContents(c);
}

// visibleRow is a proxy row; an out-of-range row is ignored, otherwise the record is read through
// column 0 of that row.
void DataTable::triggerRowAction(const QString &id, int visibleRow)
{
    if (visibleRow < 0 || visibleRow >= m_filter->rowCount())
        return;
    const Record record = m_filter->index(visibleRow, 0).data(RecordTableModel::RecordRole).toMap();
    emit rowAction(id, record);
}

void DataTable::setActivateOnClick(bool on)
{
    m_activateOnClick = on;
    // The pointing cursor signals that a single click opens a row.
    m_view->setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void DataTable::setSelectable(bool on)
{
    m_selectable = on;
    // Extended selection allows several rows for the bulk bar; turning it off also refreshes the
    // bar.
    m_view->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    updateBulkBar();
}

QPushButton *DataTable::addBulkAction(const QString &label, ButtonKind kind)
{
    QPushButton *b = makeButton(label, kind, m_bulkBar);
    b->setAccessibleName(label);
    m_bulkActions->addWidget(b);
    return b;
}

QList<Record> DataTable::selectedRecords() const
{
    QList<Record> out;
    for (const QModelIndex &index : m_view->selectionModel()->selectedRows())
        out.append(index.data(RecordTableModel::RecordRole).toMap());
    return out;
}

void DataTable::clearSelection()
{
    m_view->clearSelection();
}

void DataTable::updateBulkBar()
{
    // Counts rows fully selected; 1 gives "1 sélectionné", 3 gives "3 sélectionnés".
    const int n = int(m_view->selectionModel()->selectedRows().size());
    m_bulkCount->setText(n > 1 ? QStringLiteral("%1 sélectionnés").arg(n) : QStringLiteral("%1 sélectionné").arg(n));
    // Shown only in selectable mode with at least one row selected; the count signal is emitted
    // either way.
    m_bulkBar->setVisible(m_selectable && n > 0);
    emit selectionCountChanged(n);
}

} // namespace veltora::kit

#include "moc_data_table.cpp"
