/*
 * Shows the treasury places of one kind held by a TreasuryStore (bank accounts, cash boxes or
 * mobile money wallets): a side list with totals, a header for the selected place, and its
 * movements in a table that can be limited to a date range. The store's changed signal drives
 * rebuild(), which fixes the selection and then redraws the side list and the table. Choosing a
 * place goes through select(), which also asks the store for that place's movements. Dialogs for
 * entering, creating, importing and deleting call the store asynchronously, and failures are shown
 * in the inline message at the top. The confirm and file-pick steps are stored function objects,
 * and the file picker is also handed to the import dialog.
 */
#include "client/treasury/account_page.h"

#include "client/core/api_client.h"
#include "client/frame/kit/amount_field.h"
#include "client/frame/kit/confirm_dialog.h"
#include "client/frame/kit/date_field.h"
#include "client/frame/kit/form_field.h"
#include "client/frame/kit/labels.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/modal_dialog.h"
#include "client/frame/kit/theme.h"
#include "client/frame/output/attachments_api.h"
#include "client/treasury/import_dialog.h"
#include "domain/calendar/clock.h"
#include "domain/calendar/french_date.h"
#include "domain/money/money.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace veltora::treasury {

using namespace domain::treasury;

namespace {
// Column indexes of the movements table. ColumnCount sets the table width and the span of the
// empty-table message, so a new column must go before it.
enum Column { DateCol, LabelCol, OutCol, InCol, ActionsCol, ColumnCount };



// "5 avr. 2026".
QString tableDate(const QString &iso)
{
    // A string that does not parse as an ISO date is shown unchanged rather than dropped.
    const QDate d = domain::parseIsoDate(QStringView(iso));
    if (!d.isValid())
        return iso;
    // Indexed by month minus one, so January maps to the first entry.
    static const char *months[] = {"janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.", "déc."};
    return QStringLiteral("%1 %2 %3").arg(d.day()).arg(QString::fromUtf8(months[d.month() - 1])).arg(d.year());
}
} // namespace

// The confirm and file-pick steps are kept as function members so that every delete and file
// choice on this page goes through them. The picker is also handed to the import dialog.
AccountPage::AccountPage(TreasuryStore *store, PlaceKind kind, const QString &userAgency, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_kind(kind)
    , m_texts(accountViewTexts(kind))
    , m_userAgency(userAgency)
    , m_confirm([](QWidget *p, const QString &q) {
        return kit::ConfirmDialog::ask(p, QStringLiteral("Supprimer"), q, QStringLiteral("Supprimer"), true);
    })
    , m_pickFile([](QWidget *p, const QString &filter) {
        return QFileDialog::getOpenFileName(p, QStringLiteral("Choisir un fichier"), QString(), filter);
    })
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(kit::space::lg, kit::space::lg, kit::space::lg, kit::space::lg);
    // Holds short success notices such as the import result. It hides itself after five seconds.
    m_notice = new kit::TimedNotice(this);
    m_notice->setDurationMs(5000);
    outer->addWidget(m_notice);
    // Shows load and save failures from the store calls made on this page.
    m_failure = new kit::InlineMessage(this);
    outer->addWidget(m_failure);
    auto *row = new QHBoxLayout;
    outer->addLayout(row, 1);

    // Side list.
    m_side = new QWidget(this);
    m_side->setObjectName(QStringLiteral("sideList"));
    m_side->setFixedWidth(270);
    auto *sl = new QVBoxLayout(m_side);
    auto *titleRow = new QHBoxLayout;
    QString title = m_texts.title;
    // Cash box and wallet titles name the user's agency. Bank titles never do, because banks get
    // the locked panel instead.
    if (kind != PlaceKind::Banque && !userAgency.isEmpty())
        title += QStringLiteral(" — ") + userAgency;
    titleRow->addWidget(kit::plainLabel(title, m_side, "section"), 1);
    auto *add = kit::makeButton(QStringLiteral("+"), kit::ButtonKind::Primary, m_side);
    add->setObjectName(QStringLiteral("addPlace"));
    add->setToolTip(m_texts.createTitle);
    titleRow->addWidget(add);
    sl->addLayout(titleRow);
    // Filled by rebuildSide with one total per currency.
    m_sideTotal = kit::plainLabel(QString(), m_side, "muted");
    sl->addWidget(m_sideTotal);
    auto *scroll = new QScrollArea(m_side);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *items = new QWidget(scroll);
    m_sideItems = new QVBoxLayout(items);
    m_sideItems->setContentsMargins(0, 0, 0, 0);
    // The trailing stretch keeps the place buttons packed at the top. rebuildSide keeps this last
    // item and inserts its widgets in front of it.
    m_sideItems->addStretch();
    scroll->setWidget(items);
    sl->addWidget(scroll, 1);
    row->addWidget(m_side);
    connect(add, &QPushButton::clicked, this, [this] { openCreation(); });

    // Locked notice (an agency without bank account).
    m_locked = new QWidget(this);
    auto *ll = new QVBoxLayout(m_locked);
    ll->addStretch();
    auto *lock = kit::plainLabel(QStringLiteral("🔒"), m_locked);
    lock->setAlignment(Qt::AlignCenter);
    lock->setStyleSheet(QStringLiteral("font-size:40px;"));
    ll->addWidget(lock);
    auto *lockTitle = kit::plainLabel(QStringLiteral("Accès non autorisé"), m_locked, "section");
    lockTitle->setAlignment(Qt::AlignCenter);
    ll->addWidget(lockTitle);
    auto *lockText = kit::plainLabel(QStringLiteral("Votre agence %1 n'a pas accès aux comptes bancaires. Les comptes bancaires sont gérés au niveau du Siège.")
                               .arg(userAgency),
                           m_locked, "muted");
    lockText->setAlignment(Qt::AlignCenter);
    lockText->setWordWrap(true);
    ll->addWidget(lockText);
    ll->addStretch();
    row->addWidget(m_locked, 1);

    // The selected place.
    m_main = new QWidget(this);
    auto *ml = new QVBoxLayout(m_main);
    auto *header = new QWidget(m_main);
    header->setObjectName(QStringLiteral("placeHeader"));
    auto *hl = new QHBoxLayout(header);
    auto *hText = new QVBoxLayout;
    m_headerLines = kit::plainLabel(QString(), header, "muted");
    m_headerTitle = kit::plainLabel(QString(), header, "title");
    hText->addWidget(m_headerLines);
    hText->addWidget(m_headerTitle);
    hl->addLayout(hText, 1);
    auto *bText = new QVBoxLayout;
    bText->addWidget(kit::plainLabel(QStringLiteral("Solde actuel"), header, "muted"), 0, Qt::AlignRight);
    m_balance = kit::plainLabel(QString(), header, "title");
    m_balance->setObjectName(QStringLiteral("balance"));
    bText->addWidget(m_balance, 0, Qt::AlignRight);
    m_statement = kit::plainLabel(QString(), header, "muted");
    m_statement->setObjectName(QStringLiteral("statementBalance"));
    bText->addWidget(m_statement, 0, Qt::AlignRight);
    hl->addLayout(bText);
    header->setStyleSheet(QStringLiteral("QWidget#placeHeader{background:#f8fafc;border:1px solid #e2e8f0;border-radius:10px;}"));
    ml->addWidget(header);

    auto *ops = new QHBoxLayout;
    ops->addWidget(kit::plainLabel(QStringLiteral("Opérations"), m_main, "section"));
    m_count = kit::plainLabel(QString(), m_main, "muted");
    m_count->setMinimumWidth(90);
    ops->addWidget(m_count);
    ops->addStretch();
    ops->addWidget(kit::plainLabel(QStringLiteral("Du"), m_main, "muted"));
    m_from = new kit::DateField(m_main);
    // Both bounds start empty. An empty bound gives an empty ISO value, and rebuildTable treats
    // the filter as active when either bound is set.
    m_from->setOptional(true);
    m_from->clearValue();
    ops->addWidget(m_from);
    ops->addWidget(kit::plainLabel(QStringLiteral("au"), m_main, "muted"));
    m_to = new kit::DateField(m_main);
    m_to->setOptional(true);
    m_to->clearValue();
    ops->addWidget(m_to);
    // Shown only while a bound is set. Clicking it clears both bounds and redraws the table.
    m_resetFilter = kit::makeButton(QStringLiteral("×"), kit::ButtonKind::Ghost, m_main);
    m_resetFilter->setToolTip(QStringLiteral("Réinitialiser le filtre"));
    ops->addWidget(m_resetFilter);
    m_entry = kit::makeButton(m_texts.entryButton, kit::ButtonKind::Primary, m_main);
    ops->addWidget(m_entry);
    // The import button exists only for place kinds whose texts allow statement imports, so
    // m_import may stay unset.
    if (m_texts.importsStatements) {
        m_import = kit::makeButton(QStringLiteral("📂 Importer relevé"), kit::ButtonKind::Secondary, m_main);
        ops->addWidget(m_import);
        connect(m_import, &QPushButton::clicked, this, [this] { openImport(); });
    }
    ml->addLayout(ops);

    m_table = new QTableWidget(0, ColumnCount, m_main);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Libellé"), m_texts.outColumn, m_texts.inColumn, QString()});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setShowGrid(false);
    // Mouse tracking makes cellEntered fire on plain hover, which shows the row's action buttons
    // for cells that hold items. Cells that hold widgets go through eventFilter instead.
    m_table->setMouseTracking(true);
    m_table->horizontalHeader()->setSectionResizeMode(LabelCol, QHeaderView::Stretch);
    connect(m_table, &QTableWidget::cellEntered, this, [this](int row, int) { showRowActions(row); });
    m_table->verticalHeader()->setDefaultSectionSize(40);
    ml->addWidget(m_table, 1);
    m_foot = kit::plainLabel(QString(), m_main);
    m_foot->setObjectName(QStringLiteral("periodFoot"));
    ml->addWidget(m_foot);
    row->addWidget(m_main, 1);

    connect(m_from, &kit::DateField::valueChanged, this, [this] { rebuildTable(); });
    connect(m_to, &kit::DateField::valueChanged, this, [this] { rebuildTable(); });
    connect(m_resetFilter, &QPushButton::clicked, this, [this] {
        m_from->clearValue();
        m_to->clearValue();
        rebuildTable();
    });
    connect(m_entry, &QPushButton::clicked, this, [this] { openOperation(); });
    // Every store change redraws the whole page, including the replies to this page's own edits.
    connect(m_store, &TreasuryStore::changed, this, &AccountPage::rebuild);
    // Draws whatever the store already holds before the reload answers, so the page is not blank
    // while loading. A failed reload shows the store's own load error.
    rebuild();
    m_store->reload([this](const core::ApiReply &r) {
        if (!r.ok)
            m_failure->setMessage(kit::MessageKind::Error, m_store->loadError());
    });
}

// Returns the store's places of this page's kind, in store order.
QList<Place> AccountPage::visiblePlaces() const
{
    // The service already keeps an agency user to its agency's places.
    QList<Place> out;
    for (const Place &p : m_store->places())
        if (p.kind == m_kind)
            out.append(p);
    return out;
}

// Selects a place, redraws at once, then asks the store for that place's movements. An empty id
// only clears the view and loads nothing.
void AccountPage::select(const QString &placeId)
{
    m_selected = placeId;
    rebuild();
    if (!placeId.isEmpty())
        m_store->loadMovements(placeId, [this](const core::ApiReply &r) {
            if (!r.ok)
                m_failure->setMessage(kit::MessageKind::Error, r.error.displayText(QStringLiteral("Impossible de charger les opérations")));
        });
}

// Works out the selection, the locked state and which panels are visible, then redraws the side
// list and the table.
void AccountPage::rebuild()
{
    const QList<Place> places = visiblePlaces();
    // A missing or vanished selection moves to the first visible place. select() rebuilds again
    // with that valid id, so this call returns without drawing. With no places the selection is
    // cleared.
    if (m_selected.isEmpty() || !m_store->place(m_selected)) {
        if (!places.isEmpty()) {
            select(places.first().id);
            return;
        }
        m_selected.clear();
    }
    // The lock applies only to bank pages of an agency user, and only once the store has loaded.
    // Before the load an empty list would otherwise flash the locked panel.
    const bool locked = m_kind == PlaceKind::Banque && !m_userAgency.isEmpty() && places.isEmpty() && m_store->hasLoaded();
    m_locked->setVisible(locked);
    m_side->setVisible(!locked);
    m_main->setVisible(!locked && !m_selected.isEmpty());
    rebuildSide();
    rebuildTable();
}

// Replaces the side list's widgets, then recomputes the totals line from the visible places.
void AccountPage::rebuildSide()
{
    // Removes every item except the last one, which is the stretch added in the constructor.
    while (m_sideItems->count() > 1) {
        QLayoutItem *item = m_sideItems->takeAt(0);
        // The clicked place button may be the one going: it leaves once its signal is done.
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const QList<Place> places = visiblePlaces();
    QList<QPair<QString, qint64>> balances;
    for (const Place &p : places)
        balances.append({p.devise, p.soldeCents});
    QStringList totals;
    // One entry per currency from totalsByCurrency, joined with a dot. With no places the line
    // reads a zero amount in XAF.
    for (const CurrencyTotal &t : totalsByCurrency(balances))
        totals << placeMoney(t.cents, t.currency);
    m_sideTotal->setText(QStringLiteral("Total : ") + (totals.isEmpty() ? placeMoney(0, QStringLiteral("XAF")) : totals.join(QStringLiteral(" · "))));

    QWidget *holder = m_sideItems->parentWidget();
    int at = 0;
    QString group;
    // The empty message appears only after the store has loaded, and its wording depends on the
    // kind of place.
    if (places.isEmpty() && m_store->hasLoaded()) {
        const QString empty = m_kind == PlaceKind::MobileMoney ? QStringLiteral("Aucun portefeuille disponible")
            : m_kind == PlaceKind::Caisse                     ? QStringLiteral("Aucune caisse — créez-en une avec « + »")
                                                              : QStringLiteral("Aucun compte — créez-en un avec « + »");
        QLabel *label = kit::plainLabel(empty, holder, "muted");
        label->setWordWrap(true);
        m_sideItems->insertWidget(at++, label);
        label->show();
    }
    QList<Place> ordered = places;
    // stable_sort groups places by agency name but keeps the store order within each agency. A
    // header label is inserted each time the name changes in the sorted list.
    if (m_texts.groupedByAgency)
        std::stable_sort(ordered.begin(), ordered.end(), [](const Place &a, const Place &b) { return a.agenceNom < b.agenceNom; });
    for (const Place &p : ordered) {
        if (m_texts.groupedByAgency && p.agenceNom != group) {
            group = p.agenceNom;
            QLabel *label = kit::plainLabel(QStringLiteral("🏢 ") + group, holder, "label");
            m_sideItems->insertWidget(at++, label);
            label->show();
        }
        auto *button = new QPushButton(holder);
        button->setObjectName(QStringLiteral("place"));
        button->setCheckable(true);
        // Only the selected place's button is checked. The checked style in the stylesheet below
        // highlights it.
        button->setChecked(p.id == m_selected);
        button->setCursor(Qt::PointingHandCursor);
        QString line1, line2;
        switch (m_kind) {
        case PlaceKind::Banque: line1 = p.banque; line2 = p.intitule; break;
        case PlaceKind::Caisse: line1 = p.name; line2 = p.responsable.isEmpty() ? QString() : QStringLiteral("Resp. : ") + p.responsable; break;
        case PlaceKind::MobileMoney: line1 = p.operateur; line2 = p.numero; break;
        }
        // Three lines per button: two that depend on the kind of place, then the balance. For
        // example, a cash box with no responsable gets an empty second line.
        button->setText(QStringLiteral("%1\n%2\n%3").arg(line1, line2, placeMoney(p.soldeCents, p.devise)));
        button->setStyleSheet(QStringLiteral("QPushButton#place{text-align:left;padding:8px;border:1px solid #e2e8f0;border-radius:8px;background:white;}"
                                             "QPushButton#place:checked{border-color:#16a34a;background:#f0fdf4;}"));
        const QString id = p.id;
        // The id is captured by value, so the slot still selects the right place after this list
        // is rebuilt.
        connect(button, &QPushButton::clicked, this, [this, id] { select(id); });
        m_sideItems->insertWidget(at++, button);
        button->show();
    }
}

// Redraws the header and the movements of the selected place. With no selected place it returns
// and leaves the old contents, which rebuild has hidden.
void AccountPage::rebuildTable()
{
    const Place *p = m_store->place(m_selected);
    if (!p)
        return;
    switch (m_kind) {
    case PlaceKind::Banque:
        m_headerLines->setText(QStringLiteral("%1 · %2").arg(p->banque, p->devise));
        m_headerTitle->setText(p->intitule + QStringLiteral("\n") + (p->numero.isEmpty() ? QStringLiteral("—") : p->numero));
        break;
    case PlaceKind::Caisse:
        m_headerLines->setText(p->agenceNom);
        m_headerTitle->setText(p->name + QStringLiteral("\nResp. : ") + p->responsable);
        break;
    case PlaceKind::MobileMoney:
        m_headerLines->setText(p->operateur + QStringLiteral(" · ") + p->agenceNom);
        m_headerTitle->setText(p->numero + QStringLiteral("\nResp. : ") + p->responsable);
        // Mobile money headers take the operator's colour. The header is the parent of the header
        // labels.
        m_headerLines->parentWidget()->setStyleSheet(QStringLiteral("QWidget#placeHeader{background:%1;border-radius:10px;}")
                                                         .arg(operatorColor(p->operateur)));
        break;
    }
    m_balance->setText(placeMoney(p->soldeCents, p->devise));
    // The statement's closing balance beside the place's own, with the gap when they differ.
    if (p->hasStatement) {
        QString text = QStringLiteral("Relevé au %1 : %2").arg(domain::frenchDate(QStringView(p->statementDate)), placeMoney(p->statementClosingCents, p->devise));
        if (p->statementGapCents != 0)
            text += QStringLiteral(" · écart %1").arg(placeMoney(p->statementGapCents, p->devise));
        m_statement->setText(text);
        m_statement->setStyleSheet(p->statementGapCents != 0 ? QStringLiteral("color:#b45309;") : QString());
    }
    // Set apart from the text so that a place without a statement hides the line, even when an
    // earlier place had filled it.
    m_statement->setVisible(p->hasStatement);

    const QString from = m_from->isoValue();
    const QString to = m_to->isoValue();
    const bool filtered = !from.isEmpty() || !to.isEmpty();
    m_resetFilter->setVisible(filtered);
    const QList<Movement> all = m_store->movements(p->id);
    QList<Movement> shown;
    qint64 net = 0;
    // Keeps the movements whose date passes the period check, and sums their signed amounts into
    // net for the footer.
    for (const Movement &m : all)
        if (inPeriod(m.date, from, to)) {
            shown.append(m);
            net += m.montantCents;
        }
    m_count->setText(movementCount(int(shown.size()), int(all.size()), filtered));
    // Clears the span of a previous empty-table message before the rows are dropped, so it cannot
    // stretch over the first movement row.
    m_table->clearSpans();
    m_table->setRowCount(0);
    // With no rows to show, one row spanning every column holds either "no operation" or a message
    // about the chosen period.
    if (shown.isEmpty()) {
        m_table->setRowCount(1);
        auto *item = new QTableWidgetItem(all.isEmpty() ? QStringLiteral("Aucune opération enregistrée") : emptyPeriodText(from, to));
        item->setTextAlignment(Qt::AlignCenter);
        m_table->setItem(0, 0, item);
        m_table->setSpan(0, 0, 1, ColumnCount);
    }
    // Keeps the single message row when nothing is shown. Otherwise there is one row per shown
    // movement.
    m_table->setRowCount(std::max<int>(m_table->rowCount(), int(shown.size())));
    for (int r = 0; r < shown.size(); ++r) {
        const Movement &m = shown.at(r);
        m_table->setItem(r, DateCol, new QTableWidgetItem(tableDate(m.date)));
        auto *labelCell = new QWidget(m_table);
        auto *lr = new QHBoxLayout(labelCell);
        lr->setContentsMargins(4, 0, 4, 0);
        // The wording is a flat button that opens the edit dialog. Its tooltip differs for
        // movements whose status is "traite".
        auto *label = new QPushButton(m.libelle, labelCell);
        label->setObjectName(QStringLiteral("wording"));
        label->setFlat(true);
        label->setToolTip(m.status == QLatin1String("traite") ? QStringLiteral("Opération comptabilisée") : QStringLiteral("Modifier cette opération"));
        label->setStyleSheet(QStringLiteral("text-align:left;border:none;"));
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        label->setMinimumWidth(0);
        const QString id = m.id;
        connect(label, &QPushButton::clicked, this, [this, id] { openOperation(id); });
        lr->addWidget(label);
        // Each attached piece gets an open button and a remove button in the wording cell.
        for (const Piece &piece : m.pieces) {
            auto *open = new QPushButton(QStringLiteral("📎 ") + piece.name, labelCell);
            open->setObjectName(QStringLiteral("piece"));
            open->setFlat(true);
            // Only the id and the name are known here. The size and the remaining fields are left
            // empty.
            const output::Attachment attachment{piece.id, piece.name, 0, QString(), QString()};
            connect(open, &QPushButton::clicked, this, [this, attachment] {
                output::AttachmentsApi().open(attachment, this, [this](const core::ApiError *e) {
                    if (e)
                        m_failure->setMessage(kit::MessageKind::Error, e->displayText(QStringLiteral("La pièce n'a pas pu être ouverte.")));
                });
            });
            lr->addWidget(open);
            auto *drop = kit::makeButton(QStringLiteral("×"), kit::ButtonKind::Ghost, labelCell);
            drop->setToolTip(QStringLiteral("Retirer la pièce"));
            const QString pieceId = piece.id;
            const QString placeId = p->id;
            // The movement is captured by value, so detachPiece gets the movement as it was drawn,
            // even after the table has been rebuilt.
            connect(drop, &QPushButton::clicked, this, [this, m, pieceId, placeId] {
                m_store->detachPiece(placeId, m, pieceId, [this](const core::ApiReply &r) {
                    if (!r.ok)
                        m_failure->setMessage(kit::MessageKind::Error, r.error.displayText(QStringLiteral("La pièce n'a pas pu être retirée.")));
                });
            });
            lr->addWidget(drop);
        }
        lr->addStretch();
        m_table->setCellWidget(r, LabelCol, labelCell);
        // The row number lets eventFilter show this row's actions when the pointer enters the cell
        // widget, which covers the cell so cellEntered does not fire there.
        labelCell->setProperty("row", r);
        labelCell->installEventFilter(this);
        // The amount is shown without its sign. The sign picks the column and the colour: red in
        // the out column, green in the in column.
        auto *amount = new QTableWidgetItem(placeMoney(qAbs(m.montantCents), p->devise));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        amount->setForeground(m.montantCents < 0 ? QColor(0xdc2626) : QColor(0x16a34a));
        m_table->setItem(r, m.montantCents < 0 ? OutCol : InCol, amount);

        auto *actions = new QWidget(m_table);
        auto *ar = new QHBoxLayout(actions);
        ar->setContentsMargins(0, 0, 0, 0);
        auto *attach = kit::makeButton(QStringLiteral("📎"), kit::ButtonKind::Ghost, actions);
        attach->setToolTip(QStringLiteral("Joindre une pièce justificative"));
        auto *edit = kit::makeButton(QStringLiteral("✎"), kit::ButtonKind::Ghost, actions);
        edit->setToolTip(QStringLiteral("Modifier"));
        auto *del = kit::makeButton(QStringLiteral("×"), kit::ButtonKind::Ghost, actions);
        del->setToolTip(QStringLiteral("Supprimer"));
        del->setObjectName(QStringLiteral("delete"));
        connect(edit, &QPushButton::clicked, this, [this, id] { openOperation(id); });
        connect(del, &QPushButton::clicked, this, [this, id] { removeMovement(id); });
        const QString placeId = p->id;
        // Picks a file with the stored picker and sends its bytes with the file name. A cancelled
        // pick or a file that cannot be opened does nothing.
        connect(attach, &QPushButton::clicked, this, [this, m, placeId] {
            const QString path = m_pickFile(this, QStringLiteral("Pièces (*.pdf *.png *.jpg *.jpeg *.webp)"));
            if (path.isEmpty())
                return;
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                return;
            m_store->attachPiece(placeId, m, QFileInfo(path).fileName(), f.readAll(), [this](const core::ApiReply &r) {
                if (!r.ok)
                    m_failure->setMessage(kit::MessageKind::Error, r.error.displayText(QStringLiteral("La pièce n'a pas pu être jointe.")));
            });
        });
        for (QPushButton *b : {attach, edit, del}) {
            b->setFixedSize(32, 28);
            b->setStyleSheet(QStringLiteral("padding:0;"));
            ar->addWidget(b);
        }
        m_table->setCellWidget(r, ActionsCol, actions);
        actions->setProperty("row", r);
        actions->installEventFilter(this);
        // Row actions show under the pointer (the table shows its cell widgets itself, so
        // their buttons are what comes and goes).
        for (QPushButton *b : actions->findChildren<QPushButton *>())
            b->setVisible(false);
    }
    // Only the date column sizes to its text. The wording column stretches, and the others keep
    // fixed widths.
    m_table->resizeColumnToContents(DateCol);
    m_table->setColumnWidth(OutCol, 130);
    m_table->setColumnWidth(InCol, 130);
    m_table->setColumnWidth(ActionsCol, 112);

    // The footer appears only when a filter is active and some rows match. Its colour follows the
    // sign of the net sum of the shown amounts.
    m_foot->setVisible(filtered && !shown.isEmpty());
    m_foot->setText(QStringLiteral("%1   ·   Solde net : %2").arg(periodCount(int(shown.size())), placeMoney(net, p->devise)));
    m_foot->setStyleSheet(net >= 0 ? QStringLiteral("color:#16a34a;font-weight:600;") : QStringLiteral("color:#dc2626;font-weight:600;"));
}

// Shows the action buttons of the given row and hides those of every other row. A row with no
// actions widget is skipped, and an out-of-range row hides them all.
void AccountPage::showRowActions(int row)
{
    for (int r = 0; r < m_table->rowCount(); ++r)
        if (QWidget *w = m_table->cellWidget(r, ActionsCol))
            for (QPushButton *b : w->findChildren<QPushButton *>())
                b->setVisible(r == row);
}

// Reacts only to Enter events on widgets tagged with a row property, which are the label and
// action cells set up in rebuildTable. Every event is then passed on.
bool AccountPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter && watched->property("row").isValid())
        showRowActions(watched->property("row").toInt());
    return QWidget::eventFilter(watched, event);
}

// Opens the entry dialog for the selected place: in edit mode when the id matches one of its
// movements, otherwise as a new movement. Returns the dialog, which deletes itself on close, or
// null when no place is selected.
QDialog *AccountPage::openOperation(const QString &movementId)
{
    const Place *p = m_store->place(m_selected);
    if (!p)
        return nullptr;
    std::optional<Movement> current;
    for (const Movement &m : m_store->movements(p->id))
        if (m.id == movementId)
            current = m;
    const QString placeId = p->id;
    auto *dialog = new kit::ModalDialog(current ? QStringLiteral("Modifier l'opération") : QStringLiteral("Saisir une opération"), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setSubtitle(p->label);
    auto *date = new kit::DateField(dialog);
    date->setValue(current ? domain::parseIsoDate(QStringView(current->date)) : domain::Clock::today());
    auto *type = new QComboBox(dialog);
    type->addItems({m_texts.inType, m_texts.outType});
    // Index 0 is the incoming type and index 1 the outgoing one. An existing negative movement
    // opens on the outgoing type.
    type->setCurrentIndex(current && current->montantCents < 0 ? 1 : 0);
    auto *label = new QLineEdit(current ? current->libelle : QString(), dialog);
    label->setObjectName(QStringLiteral("libelle"));
    auto *amount = new kit::AmountField(dialog);
    amount->setDecimals(domain::currencyDecimals(p->devise));
    // For currencies with zero decimals the stored cents are divided by 100 before display, which
    // mirrors the multiplication on save. For example, 250000 stored cents display as 2500.
    if (current)
        amount->setValue(qAbs(current->montantCents) / (domain::currencyDecimals(p->devise) == 0 ? 100 : 1));
    // Only bank accounts show their own currency in the amount label. Other places always show
    // XAF.
    const QString currency = m_kind == PlaceKind::Banque ? p->devise : QStringLiteral("XAF");
    dialog->addBodyWidget(new kit::FormField(QStringLiteral("Date"), date, true, dialog));
    dialog->addBodyWidget(new kit::FormField(QStringLiteral("Type"), type, true, dialog));
    dialog->addBodyWidget(new kit::FormField(QStringLiteral("Libellé"), label, true, dialog));
    dialog->addBodyWidget(new kit::FormField(QStringLiteral("Montant (%1)").arg(currency), amount, true, dialog));
    // The document: a new file is uploaded on saving; a movement's own pieces show in the table.
    auto *pieceRow = new QWidget(dialog);
    auto *pr = new QHBoxLayout(pieceRow);
    pr->setContentsMargins(0, 0, 0, 0);
    auto *choose = kit::makeButton(QStringLiteral("Joindre une pièce justificative (PDF, image…)"), kit::ButtonKind::Secondary, pieceRow);
    auto *chosen = kit::plainLabel(QString(), pieceRow);
    auto *replace = kit::makeButton(QStringLiteral("Remplacer"), kit::ButtonKind::Ghost, pieceRow);
    auto *clear = kit::makeButton(QStringLiteral("×"), kit::ButtonKind::Ghost, pieceRow);
    pr->addWidget(choose);
    pr->addWidget(chosen, 1);
    pr->addWidget(replace);
    pr->addWidget(clear);
    // Shared so that the pick, clear and save lambdas, each holding its own copy, read and write
    // the same chosen path.
    auto path = std::make_shared<QString>();
    const auto showPiece = [=] {
        choose->setVisible(path->isEmpty());
        chosen->setVisible(!path->isEmpty());
        replace->setVisible(!path->isEmpty());
        clear->setVisible(!path->isEmpty());
        chosen->setText(QStringLiteral("📎 ") + QFileInfo(*path).fileName());
    };
    // A cancelled pick keeps any path chosen earlier, and the row is redrawn either way.
    const auto pick = [this, dialog, path, showPiece] {
        const QString file = m_pickFile(dialog, QStringLiteral("Pièces (*.pdf *.png *.jpg *.jpeg *.webp)"));
        if (!file.isEmpty())
            *path = file;
        showPiece();
    };
    connect(choose, &QPushButton::clicked, dialog, pick);
    connect(replace, &QPushButton::clicked, dialog, pick);
    connect(clear, &QPushButton::clicked, dialog, [path, showPiece] {
        path->clear();
        showPiece();
    });
    showPiece();
    dialog->addBodyWidget(new kit::FormField(QStringLiteral("Pièce justificative"), pieceRow, false, dialog));
    dialog->addCancelButton(QStringLiteral("Annuler"));
    QPushButton *save = dialog->addPrimaryButton(current ? QStringLiteral("Enregistrer les modifications") : QStringLiteral("Enregistrer"));
    const bool zeroDecimals = domain::currencyDecimals(p->devise) == 0;
    connect(save, &QPushButton::clicked, dialog, [=, this] {
        const auto typed = amount->value();
        const QString text = label->text().simplified();
        // Missing or non-positive amounts and empty wording make Save do nothing, and the dialog
        // stays open without a message.
        if (!typed || *typed <= 0 || text.isEmpty())
            return;
        // Converts the typed value to signed cents. For example, with zero decimals, 1500 typed as
        // an outgoing movement gives 1500 × 100 × −1 = −150000.
        const qint64 cents = (zeroDecimals ? *typed * 100 : *typed) * (type->currentIndex() == 1 ? -1 : 1);
        QJsonObject body{{QStringLiteral("date"), date->isoValue()}, {QStringLiteral("libelle"), text},
                         {QStringLiteral("montant"), domain::centsToAmount(cents)}};
        dialog->setBusy(true);
        const auto send = [=, this](const QJsonArray &attachmentIds) {
            QJsonObject b = body;
            // The attachment ids and the piece name are sent only when a new file was uploaded. An
            // edited movement's existing piece ids are then put in front of the new ones in the
            // same list.
            if (!attachmentIds.isEmpty()) {
                QJsonArray ids = attachmentIds;
                if (current)
                    for (const Piece &piece : current->pieces)
                        ids.prepend(piece.id);
                b.insert(QStringLiteral("attachmentIds"), ids);
                b.insert(QStringLiteral("pieceName"), QFileInfo(*path).fileName());
            }
            // On failure the dialog stays open with the error and stops being busy. On success it
            // is accepted and closes.
            const auto done = [dialog](const core::ApiReply &r) {
                dialog->setBusy(false);
                if (!r.ok) {
                    dialog->showMessage(kit::MessageKind::Error, r.error.displayText(QStringLiteral("L'opération n'a pas été enregistrée.")));
                    return;
                }
                dialog->accept();
            };
            if (current)
                m_store->updateMovement(placeId, current->id, b, done);
            else
                m_store->addMovement(placeId, b, done);
        };
        // Without a file the movement is sent at once. With a file it is sent only after the
        // upload answers, carrying the returned ids.
        if (path->isEmpty()) {
            send({});
            return;
        }
        QFile f(*path);
        // A file that can no longer be read stops the save and clears the busy state so the user
        // can retry.
        if (!f.open(QIODevice::ReadOnly)) {
            dialog->setBusy(false);
            dialog->showMessage(kit::MessageKind::Error, QStringLiteral("Fichier illisible."));
            return;
        }
        output::AttachmentsApi().upload({{QFileInfo(*path).fileName(), f.readAll()}}, {}, {}, dialog,
                                        [dialog, send](const QList<output::Attachment> &files, const core::ApiError *e) {
                                            if (e) {
                                                dialog->setBusy(false);
                                                dialog->showMessage(kit::MessageKind::Error, e->displayText(QStringLiteral("La pièce n'a pas pu être envoyée.")));
                                                return;
                                            }
                                            QJsonArray ids;
                                            for (const output::Attachment &a : files)
                                                ids.append(a.id);
                                            send(ids);
                                        });
    });
    dialog->open();
    return dialog;
}

// Builds a creation dialog whose fields depend on the place kind. The field pointers that do not
// apply to the kind stay null, and the save lambda checks for that.
QDialog *AccountPage::openCreation()
{
    auto *dialog = new kit::ModalDialog(m_texts.createTitle, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QLineEdit *bank = nullptr, *title = nullptr, *number = nullptr, *name = nullptr, *person = nullptr;
    QComboBox *currency = nullptr, *operatorBox = nullptr, *agency = nullptr;
    auto *opening = new QLineEdit(dialog);
    const auto field = [dialog](const QString &label, QWidget *w, bool required) {
        dialog->addBodyWidget(new kit::FormField(label, w, required, dialog));
    };
    if (m_kind == PlaceKind::Banque) {
        bank = new QLineEdit(dialog);
        currency = new QComboBox(dialog);
        currency->addItems({QStringLiteral("XAF"), QStringLiteral("EUR"), QStringLiteral("USD")});
        title = new QLineEdit(dialog);
        number = new QLineEdit(dialog);
        field(QStringLiteral("Banque"), bank, true);
        field(QStringLiteral("Devise"), currency, false);
        field(QStringLiteral("Intitulé du compte"), title, true);
        field(QStringLiteral("Numéro de compte"), number, false);
        field(QStringLiteral("Solde initial"), opening, false);
    } else {
        if (m_kind == PlaceKind::Caisse) {
            name = new QLineEdit(dialog);
            field(QStringLiteral("Nom de la caisse"), name, true);
        } else {
            operatorBox = new QComboBox(dialog);
            operatorBox->addItems(walletOperators());
            number = new QLineEdit(dialog);
            field(QStringLiteral("Opérateur"), operatorBox, true);
            field(QStringLiteral("Numéro de compte"), number, true);
        }
        agency = new QComboBox(dialog);
        // An agency user sees only their own agency, fixed, with empty data, so no agenceId is
        // sent. Others start with the head office item, also empty, and then get the agencies
        // loaded from settings.
        if (!m_userAgency.isEmpty()) {
            // The service puts an agency user's places in its agency.
            agency->addItem(m_userAgency, QString());
            agency->setEnabled(false);
        } else {
            agency->addItem(QStringLiteral("Siège"), QString());
            core::ApiClient::current()->get(QStringLiteral("/settings/agences"), agency, [agency](const core::ApiReply &r) {
                if (!r.ok)
                    return;
                const QJsonValue d = r.data;
                // The agencies reply is read either as a bare array or as an object with an items
                // array. Entries flagged as head office are skipped because the head office item
                // is already there.
                const QJsonArray list = d.isArray() ? d.toArray() : d.toObject().value(QStringLiteral("items")).toArray();
                for (const QJsonValue &v : list)
                    if (!v.toObject().value(QStringLiteral("isSiege")).toBool())
                        agency->addItem(v.toObject().value(QStringLiteral("nom")).toString(), v.toObject().value(QStringLiteral("id")).toString());
            });
        }
        field(QStringLiteral("Agence"), agency, true);
        person = new QLineEdit(dialog);
        field(QStringLiteral("Responsable"), person, false);
        field(QStringLiteral("Solde initial (XAF)"), opening, false);
    }
    dialog->addCancelButton(QStringLiteral("Annuler"));
    QPushButton *create = dialog->addPrimaryButton(m_texts.createButton);
    connect(create, &QPushButton::clicked, dialog, [=, this] {
        QJsonObject body{{QStringLiteral("type"), kindKey(m_kind)}};
        const auto text = [](QLineEdit *e) { return e ? e->text().simplified() : QString(); };
        // Each kind has its own required fields. If one is empty, the click does nothing.
        if (m_kind == PlaceKind::Banque) {
            if (text(bank).isEmpty() || text(title).isEmpty())
                return;
            body.insert(QStringLiteral("banque"), text(bank));
            body.insert(QStringLiteral("intitule"), text(title));
            body.insert(QStringLiteral("numero"), text(number));
            body.insert(QStringLiteral("devise"), currency->currentText());
        } else if (m_kind == PlaceKind::Caisse) {
            if (text(name).isEmpty())
                return;
            body.insert(QStringLiteral("nom"), text(name));
        } else {
            if (text(number).isEmpty())
                return;
            body.insert(QStringLiteral("operateur"), operatorBox->currentText());
            body.insert(QStringLiteral("numero"), text(number));
        }
        // The agency is sent only when the chosen item carries an id, so head office and
        // agency-user places leave the choice to the service.
        if (agency && !agency->currentData().toString().isEmpty())
            body.insert(QStringLiteral("agenceId"), agency->currentData().toString());
        if (person)
            body.insert(QStringLiteral("responsable"), text(person));
        // Anything that is no number opens at 0.
        const auto typed = domain::parseUserAmount(opening->text());
        body.insert(QStringLiteral("soldeInitial"), typed ? domain::centsToAmount(*typed) : 0.0);
        dialog->setBusy(true);
        m_store->createPlace(body, [this, dialog](const core::ApiReply &r) {
            dialog->setBusy(false);
            if (!r.ok) {
                dialog->showMessage(kit::MessageKind::Error, r.error.displayText(QStringLiteral("Le compte n'a pas été créé.")));
                return;
            }
            // Selects the new place by the id in the reply. If the store does not hold that id
            // yet, rebuild falls back to the first visible place.
            select(r.data.toObject().value(QStringLiteral("id")).toString());
            dialog->accept();
        });
    });
    dialog->open();
    return dialog;
}

// Opens the statement import for the selected place with the page's file picker, and shows a
// success notice with the imported and skipped counts. Returns null when no place is selected.
QDialog *AccountPage::openImport()
{
    const Place *p = m_store->place(m_selected);
    if (!p)
        return nullptr;
    auto *dialog = new ImportDialog(m_store, *p, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setPickFile(m_pickFile);
    connect(dialog, &ImportDialog::imported, this, [this](int imported, int skipped) {
        m_notice->show(kit::MessageKind::Success, importedNotice(imported, skipped), false);
    });
    dialog->open();
    return dialog;
}

// Asks for confirmation naming the movement's wording, which is empty if the id is not found, then
// asks the store to delete it.
void AccountPage::removeMovement(const QString &movementId)
{
    const Place *p = m_store->place(m_selected);
    if (!p)
        return;
    QString label;
    for (const Movement &m : m_store->movements(p->id))
        if (m.id == movementId)
            label = m.libelle;
    if (!m_confirm(this, QStringLiteral("Supprimer l'opération « %1 » ?").arg(label)))
        return;
    // Clears an earlier failure so that only this deletion's result is shown.
    m_failure->clear();
    m_store->removeMovement(p->id, movementId, [this](const core::ApiReply &r) {
        if (!r.ok)
            m_failure->setMessage(kit::MessageKind::Error, r.error.displayText(QStringLiteral("La suppression a échoué.")));
    });
}

} // namespace veltora::treasury

#include "moc_account_page.cpp"
