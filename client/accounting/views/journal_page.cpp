/*
 * Shows one fiscal year's journal with filters and per-row actions. While the previous year is
 * still open, it also shows a read-only table of that year's provisional carry-forward balances.
 * onContext follows the year context: it replaces the query observers for the selected and
 * previous years, then refreshes what is visible. onJournal turns each reply into a
 * PreparedJournal, on a worker thread when the reply is large. showPrepared accepts the result
 * only if its generation is still the latest, rebuilds the journal filter and calls rearrange,
 * which filters the lines into the model. Cell clicks route to the edit, delete, attach and detach
 * actions, which send requests to the service.
 */
#include "client/accounting/views/journal_page.h"

#include "client/accounting/rules/journal_entry.h"
#include "client/accounting/views/accounting_api.h"
#include "client/accounting/views/fec_export_action.h"
#include "client/accounting/views/journal_api.h"
#include "client/accounting/views/journal_entry_dialog.h"
#include "client/accounting/views/journal_model.h"
#include "client/core/local_settings.h"
#include "client/frame/context/company_context.h"
#include "client/frame/context/fiscal_year_context.h"
#include "client/frame/context/period_filter.h"
#include "client/frame/kit/confirm_dialog.h"
#include "client/frame/kit/loading_state.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/page_header.h"
#include "client/frame/kit/theme.h"
#include "client/frame/nav/views/view_registry.h"
#include "client/frame/output/attachments_api.h"
#include "domain/calendar/clock.h"
#include "domain/money/money.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QApplication>

namespace veltora::accounting {

namespace {
// Above this many bytes (about 3 000 lines) the reply is read, sorted and grouped off the
// interface thread.
constexpr qsizetype kPrepareInBackground = 1'000'000;

// The journal code as a coloured badge.
class JournalBadgeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The edge cell is only a strip of the row's journal colour, one pixel short of the right
        // edge, with no text.
        if (index.column() == JournalModel::Edge) {
            const QVariant colour = index.data(Qt::BackgroundRole);
            if (colour.isValid())
                painter->fillRect(option.rect.adjusted(0, 0, -1, 0), colour.value<QColor>());
            return;
        }
        const QString code = index.data(Qt::DisplayRole).toString();
        // Cells with no code, such as the totals row, fall back to default painting.
        if (code.isEmpty()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The style draws the item background with the text removed, so the badge replaces the
        // text instead of overlapping it.
        QStyleOptionViewItem bg = option;
        initStyleOption(&bg, index);
        bg.text.clear();
        (option.widget ? option.widget->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &bg, painter, option.widget);
        // The colour comes from kJournalRole rather than the displayed text.
        const QColor colour = journalColour(index.data(JournalModel::kJournalRole).toString());
        QFont f = option.font;
        f.setBold(true);
        // The font shrinks to 85% in whichever unit it is set in, and pixel sizes stay at least 9.
        // For example, 13 px becomes 11 px, since 13*85/100 = 11 with integer division.
        if (f.pixelSize() > 0)
            f.setPixelSize(qMax(9, f.pixelSize() * 85 / 100));
        else if (f.pointSizeF() > 0)
            f.setPointSizeF(f.pointSizeF() * 0.85);
        // The badge is the text width plus 14 and the text height plus 4, set 4 px from the cell's
        // left and centred vertically. A corner radius of half its height rounds both ends fully.
        const int w = QFontMetrics(f).horizontalAdvance(code) + 14;
        const int h = QFontMetrics(f).height() + 4;
        const QRectF r(option.rect.left() + 4, option.rect.center().y() - h / 2.0, w, h);
        // Saving and restoring keeps the pen, font and antialiasing from leaking into the next
        // cells painted.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QColor fill = colour;
        // The fill uses the journal colour at alpha 32 of 255, while the text uses the full
        // colour.
        fill.setAlpha(32);
        QPainterPath path;
        path.addRoundedRect(r, h / 2.0, h / 2.0);
        painter->fillPath(path, fill);
        painter->setPen(colour);
        painter->setFont(f);
        painter->drawText(r, Qt::AlignCenter, code);
        painter->restore();
    }
};

QTableWidgetItem *item(const QString &text, bool right = false)
{
    auto *i = new QTableWidgetItem(text);
    // With only ItemIsEnabled set, provisional cells can be neither selected nor edited.
    i->setFlags(Qt::ItemIsEnabled);
    if (right)
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

QString attachmentIdOf(const QString &pieceUrl)
{
    // "/api/attachments/{id}/file"
    const QStringList parts = pieceUrl.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Splitting with empty parts skipped turns the commented shape into four parts, with the id
    // third. Any other shape gives an empty id, which onCellClicked treats as nothing to open.
    return parts.size() == 4 && parts.at(1) == QLatin1String("attachments") ? parts.at(2) : QString();
}
} // namespace

JournalPage::JournalPage(frame::FiscalYearContext *years, QWidget *parent) : QWidget(parent), m_years(years)
{
    // Offered journals come from the locally stored accounting configuration and are read once, at
    // construction.
    m_offered = domain::offeredJournals(core::LocalSettings::instance().value(QString::fromLatin1(core::LocalSettings::kAccountingConfig)));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kit::space::xl, kit::space::xl, kit::space::xl, kit::space::xl);
    layout->setSpacing(kit::space::md);

    m_header = new kit::PageHeader(QStringLiteral("Journal comptable"), QStringLiteral("Chargement…"), this);
    m_newEntry = m_header->addAction(QStringLiteral("+ Nouvelle écriture"), kit::ButtonKind::Primary);
    connect(m_newEntry, &QPushButton::clicked, this, [this] { openNewEntry(); });
    layout->addWidget(m_header);

    m_closed = new QLabel(this);
    m_closed->setTextFormat(Qt::PlainText);
    m_closed->setWordWrap(true);
    m_closed->setObjectName(QStringLiteral("journalClosed"));
    m_closed->setStyleSheet(QStringLiteral("#journalClosed { background: #fef2f2; color: #991b1b; border: 1px solid #fecaca;"
                                           " border-radius: 8px; padding: 10px 14px; font-weight: 600; }"));
    m_closed->hide();
    layout->addWidget(m_closed);

    m_noYear = new QLabel(QStringLiteral("Sélectionnez un exercice comptable dans le menu en haut."), this);
    m_noYear->setTextFormat(Qt::PlainText);
    m_noYear->hide();
    layout->addWidget(m_noYear);

    m_filters = new QWidget(this);
    auto *filters = new QHBoxLayout(m_filters);
    filters->setContentsMargins(0, 0, 0, 0);
    m_filter = new QComboBox(m_filters);
    m_filter->setMinimumWidth(220);
    // Changing the journal filter or the period re-filters the loaded lines without fetching
    // again.
    connect(m_filter, &QComboBox::currentIndexChanged, this, &JournalPage::rearrange);
    filters->addWidget(m_filter);
    m_addJournal = new QPushButton(QStringLiteral("+"), m_filters);
    m_addJournal->setToolTip(QStringLiteral("Ajouter un journal"));
    m_addJournal->setMinimumWidth(40);
    // This passes an engaged but empty journal code rather than no value, which newEntry receives
    // as given.
    connect(m_addJournal, &QPushButton::clicked, this, [this] { openNewEntry(QString()); });
    filters->addWidget(m_addJournal);
    m_period = new frame::PeriodFilter(QStringLiteral("Période"), m_filters);
    connect(m_period, &frame::PeriodFilter::changed, this, &JournalPage::rearrange);
    filters->addWidget(m_period, 1);
    layout->addWidget(m_filters);

    m_error = new kit::InlineMessage(this);
    layout->addWidget(m_error);
    // The page owns the export action, and refreshState finds it again through findChild to pass
    // it the year.
    new FecExportAction(m_header, this, m_error); // FRANCE companies only

    m_spinner = new kit::LoadingState(QStringLiteral("Chargement…"), this);
    m_spinner->hide();
    layout->addWidget(m_spinner);

    m_provisional = new QFrame(this);
    m_provisional->setObjectName(QStringLiteral("provisional"));
    m_provisional->setStyleSheet(QStringLiteral("#provisional { background: #fffbeb; border: 1px dashed #f59e0b; border-radius: 8px; }"));
    auto *prov = new QVBoxLayout(m_provisional);
    auto *provHead = new QHBoxLayout;
    m_provisionalTitle = new QLabel(m_provisional);
    m_provisionalTitle->setTextFormat(Qt::PlainText);
    m_provisionalTitle->setStyleSheet(QStringLiteral("font-weight: 700; color: #92400e;"));
    provHead->addWidget(m_provisionalTitle, 1);
    auto *tag = new QLabel(QStringLiteral("LECTURE SEULE"), m_provisional);
    tag->setStyleSheet(QStringLiteral("background: #fde68a; color: #92400e; border-radius: 9px; padding: 2px 8px; font-size: 11px; font-weight: 700;"));
    provHead->addWidget(tag);
    prov->addLayout(provHead);
    m_provisionalText = new QLabel(m_provisional);
    m_provisionalText->setTextFormat(Qt::PlainText);
    m_provisionalText->setWordWrap(true);
    prov->addWidget(m_provisionalText);
    m_provisionalTable = new QTableWidget(0, 5, m_provisional);
    m_provisionalTable->setHorizontalHeaderLabels({QStringLiteral("Journal"), QStringLiteral("Compte"), QStringLiteral("Libellé"),
                                                   QStringLiteral("Débit"), QStringLiteral("Crédit")});
    m_provisionalTable->verticalHeader()->hide();
    m_provisionalTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_provisionalTable->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_provisionalTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_provisionalTable->setMaximumHeight(200);
    prov->addWidget(m_provisionalTable);
    m_provisional->hide();
    layout->addWidget(m_provisional);

    m_model = new JournalModel(this);
    // The company context is looked up on every call, so amounts follow whatever context holds the
    // page when it paints. Without one, a fixed currency and locale are used.
    m_model->setMoneyFormat([this](qint64 cents) {
        if (const auto *context = frame::findHolder<frame::CompanyContext>(this))
            return context->formatMoney(cents);
        return domain::formatMoney(cents, u"XAF", u"fr-CM");
    });
    m_table = new QTableView(this);
    m_table->setModel(m_model);
    auto *badges = new JournalBadgeDelegate(m_table);
    m_table->setItemDelegateForColumn(JournalModel::Edge, badges);
    m_table->setItemDelegateForColumn(JournalModel::Journal, badges);
    m_table->verticalHeader()->hide();
    // Fixed row heights: the view never measures 100 000 rows.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(30);
    // With nothing selectable, the clicked signal is the only interaction, routed to
    // onCellClicked.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    QHeaderView *h = m_table->horizontalHeader();
    h->setMinimumSectionSize(4);
    h->setSectionResizeMode(QHeaderView::Fixed);
    // Every column has a fixed width except Label, which takes the remaining space.
    h->setSectionResizeMode(JournalModel::Label, QHeaderView::Stretch);
    const QList<QPair<int, int>> widths{{JournalModel::Edge, 5},     {JournalModel::Date, 96},           {JournalModel::Journal, 70},
                                        {JournalModel::Piece, 170},  {JournalModel::Document, 30},       {JournalModel::DocumentRemove, 24},
                                        {JournalModel::Account, 100}, {JournalModel::Debit, 125},        {JournalModel::Credit, 125},
                                        {JournalModel::Edit, 32},    {JournalModel::Delete, 32}};
    for (const auto &[column, width] : widths)
        h->resizeSection(column, width);
    connect(m_table, &QTableView::clicked, this, &JournalPage::onCellClicked);
    layout->addWidget(m_table, 1);

    // Without a year context the page never refreshes by itself. onContext runs once here to set
    // the first state either way.
    if (m_years)
        connect(m_years, &frame::FiscalYearContext::changed, this, &JournalPage::onContext);
    onContext();
}

std::optional<domain::FiscalYear> JournalPage::year() const
{
    return m_years ? m_years->current() : std::nullopt;
}

bool JournalPage::readOnly() const
{
    return m_years && m_years->isReadOnly();
}

void JournalPage::onContext()
{
    const auto y = year();
    const QString id = y ? y->id : QString();
    // Only a change of year id drops the shown journal and its observer. A repeated signal for the
    // same year just refreshes read-only state and visibility.
    if (id != m_yearId) {
        m_yearId = id;
        m_yearNumber = y ? y->year : 0;
        m_journal.reset();
        m_model->setJournal(nullptr, {});
        delete m_observer;
        if (!id.isEmpty()) {
            // Loading is set before the first onJournal so the spinner shows. The direct onJournal
            // call reads the observer's current state, so a cached reply appears without waiting
            // for a signal.
            m_loading = true;
            m_failed = false;
            m_observer = kJournal.watch(journalArgs(id), this);
            connect(m_observer, &core::QueryObserver::changed, this, &JournalPage::onJournal);
            m_observer->refetchIfStale();
            onJournal();
        }
    }
    // The previous year's journal, while that year is not closed.
    const int previous = m_yearNumber - 1;
    // The previous year is found by number, one below the selected year; with no selected year
    // that is -1.
    const domain::FiscalYear *before = m_years ? domain::fiscal::find(m_years->years(), previous) : nullptr;
    const bool wanted = before && before->status != domain::FiscalYearStatus::Closed;
    // Dropping the previous-year query bumps its generation, so a worker still computing balances
    // for it is discarded in onPrevious.
    if (!wanted) {
        delete m_previousObserver;
        m_previousYear = 0;
        m_balances.clear();
        ++m_previousGeneration;
    } else if (m_previousYear != previous || !m_previousObserver) {
        delete m_previousObserver;
        m_previousYear = previous;
        m_balances.clear();
        ++m_previousGeneration;
        m_previousObserver = kJournal.watch(journalArgs(before->id), this);
        connect(m_previousObserver, &core::QueryObserver::changed, this, &JournalPage::onPrevious);
        onPrevious();
    }
    m_model->setReadOnly(readOnly());
    refreshState();
    refreshProvisional();
}

void JournalPage::onJournal()
{
    if (!m_observer)
        return;
    const core::QueryState state = m_observer->state();
    // An error hides the table and shows the failure message through refreshState.
    if (state.status == core::QueryState::Status::Error) {
        m_loading = false;
        m_failed = true;
        refreshState();
        return;
    }
    // With no data yet, the page shows loading and waits. With data while a refetch runs, an
    // already shown journal stays until the refetch ends, but on first load the cached body is
    // shown at once.
    if (!state.hasData || state.fetching) {
        m_loading = !state.hasData;
        refreshState();
        if (!state.hasData)
            return;
        if (state.fetching && m_journal)
            return; // keep showing what we have until the new reply
    }
    m_failed = false;
    const QByteArray body = state.body;
    // Each preparation carries a generation, and showPrepared drops any that is not the latest. A
    // slow worker finishing after a newer reply therefore cannot overwrite it.
    const quint64 generation = ++m_generation;
    // Null when the bytes are no journal reply.
    const auto prepare = [](const QByteArray &bytes) -> std::shared_ptr<const PreparedJournal> {
        bool ok = false;
        QList<JournalLine> lines = journalLinesFromReply(bytes, &ok);
        return ok ? std::make_shared<const PreparedJournal>(std::move(lines)) : nullptr;
    };
    // Small bodies are prepared inline, and only larger ones go to the worker below.
    if (body.size() < kPrepareInBackground) {
        showPrepared(prepare(body), generation);
        return;
    }
    // A large year is read and grouped on a worker; the list keeps answering meanwhile.
    QPointer<JournalPage> self(this);
    // The worker holds a QPointer and posts its result to the application object's thread. If the
    // page was destroyed meanwhile, the result is dropped.
    QThreadPool::globalInstance()->start([self, body, generation, prepare] {
        auto prepared = prepare(body);
        QMetaObject::invokeMethod(qApp, [self, prepared, generation] {
            if (self)
                self->showPrepared(prepared, generation);
        });
    });
}

void JournalPage::showPrepared(std::shared_ptr<const PreparedJournal> journal, quint64 generation)
{
    if (generation != m_generation)
        return; // a newer reply is on its way
    m_loading = false;
    // A null journal means the bytes did not parse as a journal reply, which is shown as a load
    // failure.
    if (!journal) {
        m_failed = true;
        refreshState();
        return;
    }
    m_journal = std::move(journal);
    // The filter: offered journals, then the other codes found in the lines.
    const QString current = m_filter->currentData().toString();
    {
        // Blocking signals stops clear and addItem from triggering rearrange repeatedly, so it
        // runs once, just below.
        const QSignalBlocker block(m_filter);
        m_filter->clear();
        m_filter->addItem(QStringLiteral("Tous les journaux"), QString());
        for (const domain::Journal &j : journalFilterChoices(m_offered, m_journal->codes()))
            m_filter->addItem(j.code == j.label ? j.code : QStringLiteral("%1 — %2").arg(j.code, j.label), j.code);
        m_filter->setCurrentIndex(qMax(0, m_filter->findData(current)));
    }
    rearrange();
    emit journalShown();
}

void JournalPage::onPrevious()
{
    if (!m_previousObserver)
        return;
    const core::QueryState state = m_previousObserver->state();
    // Missing data or an error keeps the last balances shown.
    if (!state.hasData || state.status == core::QueryState::Status::Error)
        return;
    const QByteArray body = state.body;
    const quint64 generation = ++m_previousGeneration;
    if (body.size() < kPrepareInBackground) {
        // The inline path has already bumped the generation, so a worker still running on an older
        // body is discarded when it reports.
        m_balances = provisionalBalances(journalLinesFromReply(body));
        refreshProvisional();
        return;
    }
    QPointer<JournalPage> self(this);
    QThreadPool::globalInstance()->start([self, body, generation] {
        const QList<ProvisionalBalance> balances = provisionalBalances(journalLinesFromReply(body));
        QMetaObject::invokeMethod(qApp, [self, balances, generation] {
            if (!self || generation != self->m_previousGeneration)
                return;
            self->m_balances = balances;
            self->refreshProvisional();
        });
    });
}

void JournalPage::rearrange()
{
    JournalFilter filter;
    filter.journal = m_filter->currentData().toString();
    filter.from = m_period->from();
    filter.to = m_period->to();
    // With no journal, an empty arrangement leaves the model with no rows.
    ArrangedJournal arranged = m_journal ? arrangeJournal(*m_journal, filter) : ArrangedJournal{};
    const int kept = arranged.rows.size();
    m_model->setJournal(m_journal, std::move(arranged));
    // The count of kept lines shows only when a period bound is set.
    const bool periodSet = !filter.from.isEmpty() || !filter.to.isEmpty();
    m_period->setCountText(periodSet ? periodCountText(kept) : QString());
    refreshState();
    refreshProvisional();
}

void JournalPage::refreshState()
{
    const auto y = year();
    const bool hasYear = y.has_value();
    const bool ro = readOnly();
    // The no-year hint waits until the year context finishes loading, so it does not appear while
    // years are still arriving.
    m_noYear->setVisible(!hasYear && m_years && !m_years->loading());
    m_closed->setVisible(hasYear && ro);
    if (hasYear && ro)
        m_closed->setText(QStringLiteral("🔒 Exercice %1 %2 — consultation seule. Aucune écriture ne peut être saisie ou modifiée.")
                              .arg(y->year)
                              .arg(domain::fiscal::readOnlyWord(y->status)));
    m_newEntry->setVisible(hasYear && !ro);
    if (auto *fec = findChild<FecExportAction *>())
        fec->setYear(hasYear ? y->year : 0);
    m_addJournal->setVisible(hasYear && !ro);
    m_filters->setVisible(hasYear);
    // On failure the table is hidden and the error message takes its place.
    m_table->setVisible(hasYear && !m_failed);
    m_spinner->setVisible(hasYear && m_loading);
    if (m_failed)
        m_error->setMessage(kit::MessageKind::Error, QStringLiteral("Impossible de charger le journal. Vérifiez la connexion au serveur."));
    // The subtitle shows the line count of the whole journal, not the filtered rows.
    if (!hasYear)
        m_header->setSubtitle(QString());
    else if (m_loading || !m_journal)
        m_header->setSubtitle(QStringLiteral("Chargement…"));
    else
        m_header->setSubtitle(journalCountText(y->year, m_journal->lines().size()));
}

void JournalPage::refreshProvisional()
{
    const QString filter = m_filter->currentData().toString();
    // The balances are AN lines, so they show only with a selected year and a filter on all
    // journals or on AN.
    const bool show = !m_balances.isEmpty() && !m_yearId.isEmpty() && (filter.isEmpty() || filter == QLatin1String("AN"));
    m_provisional->setVisible(show);
    if (!show)
        return;
    m_provisionalTitle->setText(QStringLiteral("À-nouveaux provisoires — exercice %1 non clôturé").arg(m_previousYear));
    m_provisionalText->setText(QStringLiteral("Soldes calculés à partir des écritures de l'exercice %1. Ces AN seront générés automatiquement lors de sa clôture.")
                                   .arg(m_previousYear));
    auto money = [this](qint64 cents) {
        if (cents <= 0)
            return QStringLiteral("—");
        if (const auto *context = frame::findHolder<frame::CompanyContext>(this))
            return context->formatMoney(cents);
        return domain::formatMoney(cents, u"XAF", u"fr-CM");
    };
    // The table gets one row per balance plus a total row: three balances fill rows 0 to 2, and
    // the total lands in row 3.
    m_provisionalTable->setRowCount(m_balances.size() + 1);
    qint64 debit = 0, credit = 0;
    for (int i = 0; i < m_balances.size(); ++i) {
        const ProvisionalBalance &b = m_balances.at(i);
        m_provisionalTable->setItem(i, 0, item(QStringLiteral("AN")));
        m_provisionalTable->setItem(i, 1, item(b.account));
        m_provisionalTable->setItem(i, 2, item(b.title));
        m_provisionalTable->setItem(i, 3, item(money(b.debit), true));
        m_provisionalTable->setItem(i, 4, item(money(b.credit), true));
        debit += b.debit;
        credit += b.credit;
    }
    const int last = m_balances.size();
    // The blank cells are still created so that the bold loop below finds an item in every column
    // of the total row.
    m_provisionalTable->setItem(last, 0, item(QString()));
    m_provisionalTable->setItem(last, 1, item(QString()));
    m_provisionalTable->setItem(last, 2, item(QStringLiteral("TOTAL PROVISOIRE")));
    m_provisionalTable->setItem(last, 3, item(money(debit), true));
    m_provisionalTable->setItem(last, 4, item(money(credit), true));
    QFont bold = m_provisionalTable->font();
    bold.setBold(true);
    for (int c = 0; c < 5; ++c)
        m_provisionalTable->item(last, c)->setFont(bold);
}

JournalEntryDialog *JournalPage::openNewEntry(const std::optional<QString> &journal)
{
    const auto y = year();
    // No dialog opens without a year or in read-only mode; the null return tells callers so.
    if (!y || readOnly())
        return nullptr;
    auto *dialog = new JournalEntryDialog(*y, m_offered, newEntry(domain::Clock::today(), y, m_offered, journal), {}, this);
    // The dialog opens without blocking and frees itself when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

JournalEntryDialog *JournalPage::openEdit(int row)
{
    const auto y = year();
    const JournalLine *l = m_model->lineAt(row);
    // Only lines with a piece can be edited, and opening lines never.
    if (!y || !l || readOnly() || l->pieceId.isEmpty() || l->isOpening())
        return nullptr;
    // The whole group becomes the entry, and the piece id is passed along with it.
    auto *dialog = new JournalEntryDialog(*y, m_offered, entryFromLines(m_model->groupLines(row), m_offered), l->pieceId, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

void JournalPage::askDelete(int row)
{
    const JournalLine *l = m_model->lineAt(row);
    if (!l || readOnly() || l->isOpening())
        return;
    // The message counts the group's lines: more than one warns that all of them will be deleted.
    const QList<JournalLine> lines = m_model->groupLines(row);
    const QString what = lines.size() > 1 ? QStringLiteral("Cette écriture comporte %1 lignes qui seront toutes supprimées.").arg(lines.size())
                                          : QStringLiteral("Cette ligne sera supprimée définitivement.");
    auto *dialog = new kit::ConfirmDialog(QStringLiteral("Supprimer cette écriture ?"), what + QStringLiteral("\nCette action est irréversible."),
                                          QStringLiteral("Supprimer"), true, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog stays open until the service answered, and shows its refusal.
    disconnect(dialog->primaryButton(), nullptr, dialog, nullptr);
    // The piece id is copied because l points into the shown journal, which a later reply can
    // replace before the click.
    const QString pieceId = l->pieceId;
    connect(dialog->primaryButton(), &QPushButton::clicked, dialog, [dialog, pieceId, lines] {
        dialog->setBusy(true, QStringLiteral("Suppression…"));
        auto fail = [dialog](const core::ApiReply &reply) {
            dialog->setBusy(false);
            dialog->showMessage(kit::MessageKind::Error, reply.error.displayText(QStringLiteral("La suppression a échoué.")));
        };
        // With a piece id, one request deletes the whole piece.
        if (!pieceId.isEmpty()) {
            kDeleteJournalPiece.send(pieceArgs(pieceId), dialog, [dialog, fail](const core::ApiReply &reply) {
                if (!reply.ok)
                    return fail(reply);
                dialog->accept();
            });
            return;
        }
        // Lines without a piece go one by one; the first refusal stops and is shown.
        auto remaining = std::make_shared<QStringList>();
        for (const JournalLine &x : lines)
            remaining->append(x.id);
        // next holds a shared pointer to itself so each successful reply can start the following
        // delete. The chain ends at accept or at the first failure.
        auto next = std::make_shared<std::function<void()>>();
        *next = [dialog, remaining, next, fail] {
            if (remaining->isEmpty()) {
                dialog->accept();
                return;
            }
            // takeFirst sends ids in group order. Lines a, b and c send a, then b once a succeeds,
            // then c, then accept.
            kDeleteJournalEntry.send(idArgs(remaining->takeFirst()), dialog, [next, fail](const core::ApiReply &reply) {
                if (!reply.ok)
                    return fail(reply);
                (*next)();
            });
        };
        (*next)();
    });
    dialog->open();
}

void JournalPage::showActionError(const QString &text)
{
    m_error->setMessage(kit::MessageKind::Error, text);
}

void JournalPage::attachFile(int row, const QString &fileName)
{
    const JournalLine *l = m_model->lineAt(row);
    // Attaching needs a piece and a writable year, the same conditions the model uses to offer the
    // clip.
    if (!l || l->pieceId.isEmpty() || readOnly())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        showActionError(QStringLiteral("Échec de l'upload"));
        return;
    }
    // The whole file is read into memory before the upload starts.
    output::UploadFile upload{QFileInfo(fileName).fileName(), file.readAll()};
    // The piece id is copied because the line may be gone by the time the upload answers.
    const QString pieceId = l->pieceId;
    m_error->clear();
    // The upload runs first; the new file's URL and name are then written onto the piece. Only the
    // first returned file is used, and an empty result counts as failure.
    output::AttachmentsApi().upload({upload}, {}, {}, this, [this, pieceId](const QList<output::Attachment> &files, const core::ApiError *error) {
        if (error || files.isEmpty()) {
            showActionError(error ? error->displayText(QStringLiteral("Échec de l'upload")) : QStringLiteral("Échec de l'upload"));
            return;
        }
        const QJsonObject body{{QStringLiteral("pieceUrl"), output::AttachmentsApi::fileUrl(files.first().id)},
                               {QStringLiteral("pieceName"), files.first().fileName}};
        kAttachJustificative.send(pieceArgs(pieceId, body), this, [this](const core::ApiReply &reply) {
            if (!reply.ok)
                showActionError(reply.error.displayText(QStringLiteral("La pièce justificative n'a pas pu être jointe.")));
        });
    });
}

void JournalPage::askDetach(int row)
{
    const JournalLine *l = m_model->lineAt(row);
    if (!l || l->pieceId.isEmpty() || l->pieceUrl.isEmpty() || readOnly())
        return;
    auto *dialog = new kit::ConfirmDialog(QStringLiteral("Retirer la pièce justificative"),
                                          QStringLiteral("Retirer la pièce justificative \"%1\" ?").arg(l->pieceName), QStringLiteral("Retirer"),
                                          true, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString pieceId = l->pieceId;
    connect(dialog, &QDialog::accepted, this, [this, pieceId] {
        m_error->clear();
        // Null values clear both document fields through the same request that attaches a
        // document.
        const QJsonObject body{{QStringLiteral("pieceUrl"), QJsonValue::Null}, {QStringLiteral("pieceName"), QJsonValue::Null}};
        kAttachJustificative.send(pieceArgs(pieceId, body), this, [this](const core::ApiReply &reply) {
            if (!reply.ok)
                showActionError(reply.error.displayText(QStringLiteral("La pièce justificative n'a pas pu être retirée.")));
        });
    });
    dialog->open();
}

void JournalPage::onCellClicked(const QModelIndex &index)
{
    const int row = index.row();
    const JournalLine *l = m_model->lineAt(row);
    // Actions live only on a group's first row. Continuation rows, opening lines and the totals
    // row ignore clicks.
    if (!l || !m_model->firstOfGroup(row) || l->isOpening())
        return;
    switch (index.column()) {
    case JournalModel::Edit:
        openEdit(row);
        break;
    case JournalModel::Delete:
        askDelete(row);
        break;
    case JournalModel::Document:
        // Without a piece there is nothing to open or attach to.
        if (l->pieceId.isEmpty())
            break;
        if (!l->pieceUrl.isEmpty()) {
            output::Attachment a;
            a.id = attachmentIdOf(l->pieceUrl);
            a.fileName = l->pieceName;
            // A URL that does not match the attachment shape yields no id and nothing is opened.
            if (!a.id.isEmpty())
                output::AttachmentsApi().open(a, this, [this](const core::ApiError *error) {
                    if (error)
                        showActionError(error->displayText(QStringLiteral("La pièce justificative n'a pas pu être ouverte.")));
                });
        } else if (!readOnly()) {
            const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Joindre une pièce justificative"), QString(),
                                                              QStringLiteral("Pièces (*.pdf *.png *.jpg *.jpeg *.webp *.gif)"));
            if (!file.isEmpty())
                attachFile(row, file);
        }
        break;
    case JournalModel::DocumentRemove:
        askDetach(row);
        break;
    default:
        break;
    }
}

void registerJournalView()
{
    // The page finds the year context among parent's holders. When none is found, the page stays
    // without a year.
    frame::ViewRegistry::instance().addView(QStringLiteral("JournalPage"), [](const frame::ViewContext &, QWidget *parent) -> QWidget * {
        return new JournalPage(frame::findHolder<frame::FiscalYearContext>(parent), parent);
    });
}

} // namespace veltora::accounting

#include "moc_journal_page.cpp"
