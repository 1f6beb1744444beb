/*
 * Builds the stock page: two tabs over one filter row, one for per-article stock levels and one
 * for the movement log. It also holds MovementDialog, which records a manual movement. rebuild
 * restricts articles and movements to the user's agency and computes the four cards from those
 * whole lists, ignoring the filters. It then fills only the visible tab's table and its count.
 * switchTab clears the search, shows only the filters that apply to the tab, and switches the
 * stacked table. Every filter change and every store change to articles, movements or categories
 * rebuilds the page.
 */
#include "client/commercial/articles/stock_page.h"

#include "client/commercial/articles/articles_page.h"
#include "client/commercial/commercial_store.h"
#include "client/frame/context/period_filter.h"
#include "client/frame/kit/data_table.h"
#include "client/frame/kit/form_field.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/page_header.h"
#include "client/frame/kit/rules/decimal_text.h"
#include "client/frame/kit/stat_card.h"
#include "client/frame/kit/theme.h"
#include "domain/calendar/clock.h"
#include "domain/calendar/french_date.h"
#include "domain/commercial/stock_rules.h"

#include <QComboBox>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace veltora::commercial {

using namespace articles;
namespace dc = domain::commercial;
using C = CommercialStore::Collection;

namespace {
// Turns a table record back into JSON so the article_rules helpers can read it.
QJsonObject articleOf(const kit::Record &r)
{
    return QJsonObject::fromVariantMap(r);
}

// Builds a text column with no key, whose shown value comes entirely from the given function.
kit::Column computed(const QString &title, std::function<QVariant(const kit::Record &)> value)
{
    kit::Column c = kit::Column::text(QString(), title);
    c.value = std::move(value);
    return c;
}
} // namespace

// ---- movement dialog ----

MovementDialog::MovementDialog(CommercialStore *store, const QString &userAgency, const QStringList &agencies, QWidget *parent)
    : kit::ModalDialog(QStringLiteral("Nouveau mouvement de stock"), parent)
    , m_store(store)
{
    // The article list holds only active, non-service articles of the user's agency. Each item
    // reads "reference — nom" and keeps the article id as item data.
    setMinimumWidth(480);
    m_article = new QComboBox(this);
    for (const QJsonObject &a : movableArticles(inAgency(store->articles(), userAgency)))
        m_article->addItem(QStringLiteral("%1 — %2").arg(a.value(QStringLiteral("reference")).toString(), a.value(QStringLiteral("nom")).toString()),
                           a.value(QStringLiteral("id")).toString());
    addBodyWidget(new kit::FormField(QStringLiteral("Article"), m_article, true, this));
    m_type = new QComboBox(this);
    // The type list comes from dc::movementTypes, and the dialog starts on Ajustement.
    m_type->addItems(dc::movementTypes());
    m_type->setCurrentText(dc::kAjustement);
    addBodyWidget(new kit::FormField(QStringLiteral("Type"), m_type, true, this));
    m_quantity = new QSpinBox(this);
    // The quantity is a whole number within ±1 000 000 000, with no arrow buttons. How its sign is
    // read depends on the type, through dc::signedMovementQuantity.
    m_quantity->setRange(-1000000000, 1000000000);
    m_quantity->setSingleStep(1);
    m_quantity->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_quantityField = new kit::FormField(QStringLiteral("Quantité (+ ou −)"), m_quantity, true, this);
    addBodyWidget(m_quantityField);
    m_reference = new QLineEdit(this);
    m_reference->setPlaceholderText(QStringLiteral("CMD-xxxx, BL-xxxx…"));
    addBodyWidget(new kit::FormField(QStringLiteral("Référence"), m_reference, false, this));
    m_agency = new QComboBox(this);
    // A user with an agency is locked to it. A head-office user picks from the page's list.
    m_agency->addItems(userAgency.isEmpty() ? agencies : QStringList{userAgency});
    m_agency->setEnabled(userAgency.isEmpty());
    addBodyWidget(new kit::FormField(QStringLiteral("Agence"), m_agency, false, this));
    m_notes = new QLineEdit(this);
    m_notes->setPlaceholderText(QStringLiteral("Motif du mouvement…"));
    addBodyWidget(new kit::FormField(QStringLiteral("Notes"), m_notes, false, this));
    addCancelButton(QStringLiteral("Annuler"));
    QPushButton *save = addPrimaryButton(QStringLiteral("Enregistrer le mouvement"));
    connect(save, &QPushButton::clicked, this, &MovementDialog::submit);
    connect(m_type, &QComboBox::currentTextChanged, this, [this](const QString &type) {
        // The label of a FormField is its first QLabel.
        if (auto *label = m_quantityField->findChild<QLabel *>())
            label->setText(type == dc::kAjustement ? QStringLiteral("Quantité (+ ou −)") : QStringLiteral("Quantité"));
    });
}

void MovementDialog::submit()
{
    // The busy guard stops a second click while a save is pending.
    if (isBusy())
        return;
    clearMessage();
    // A negative index means the article list is empty, because no article can be moved.
    if (m_article->currentIndex() < 0) {
        showMessage(kit::MessageKind::Error, QStringLiteral("Choisissez un article."));
        return;
    }
    const QString type = m_type->currentText();
    // The sign check works on thousandths, so a quantity of 2.5 is passed as 2500.
    const double q = dc::signedMovementQuantity(type, m_quantity->value());
    const QString problem = dc::movementSignProblem(type, qRound64(q * 1000));
    // An empty problem clears any earlier error on the quantity field.
    m_quantityField->setError(problem);
    if (!problem.isEmpty())
        return;
    const QString reference = m_reference->text().trimmed();
    // The article name is the label text after the first " — ". A blank reference becomes "Saisie
    // manuelle", and the date is today's, in ISO form.
    const QJsonObject movement{
        {QStringLiteral("articleId"), m_article->currentData().toString()},
        {QStringLiteral("articleNom"), m_article->currentText().section(QStringLiteral(" — "), 1)},
        {QStringLiteral("type"), type},
        {QStringLiteral("quantite"), q},
        {QStringLiteral("reference"), reference.isEmpty() ? QStringLiteral("Saisie manuelle") : reference},
        {QStringLiteral("agence"), m_agency->currentText()},
        {QStringLiteral("date"), domain::isoDate(domain::Clock::today())},
        {QStringLiteral("notes"), m_notes->text().trimmed()},
    };
    setBusy(true, QStringLiteral("Enregistrement…"));
    // On failure the dialog stays open with the error. On success it emits saved before accept()
    // closes it.
    m_store->addMouvementStock(movement, [this](const core::ApiReply &r) {
        setBusy(false);
        if (!r.ok) {
            showMessage(kit::MessageKind::Error, r.error.displayText(QStringLiteral("Impossible d'enregistrer le mouvement.")));
            return;
        }
        emit saved(QStringLiteral("Mouvement enregistré"));
        accept();
    });
}

// ---- stock page ----

StockPage::StockPage(CommercialStore *store, const QString &userAgency, const QStringList &agencies, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_userAgency(userAgency)
    , m_agencies(agencies.isEmpty() ? QStringList{QStringLiteral("Siège")} : agencies)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kit::space::lg, kit::space::lg, kit::space::lg, kit::space::lg);
    layout->setSpacing(kit::space::md);
    // An agency user sees their agency appended to the subtitle.
    QString subtitle = QStringLiteral("Niveaux d'inventaire et mouvements de stock");
    if (!userAgency.isEmpty())
        subtitle += QStringLiteral(" · ") + userAgency;
    auto *header = new kit::PageHeader(QStringLiteral("Stock"), subtitle, this);
    QPushButton *add = header->addAction(QStringLiteral("+ Mouvement"), kit::ButtonKind::Primary);
    m_add = add;
    layout->addWidget(header);
    m_notice = new kit::TimedNotice(this);
    layout->addWidget(m_notice);
    m_failure = new kit::InlineMessage(this);
    layout->addWidget(m_failure);

    auto *cards = new QHBoxLayout;
    cards->setSpacing(kit::space::md);
    m_stockables = new kit::StatCard(QStringLiteral("Articles stockables"), QStringLiteral("0"), this);
    m_ruptures = new kit::StatCard(QStringLiteral("En rupture"), QStringLiteral("0"), this);
    m_value = new kit::StatCard(QStringLiteral("Valeur stock HT"), QStringLiteral("—"), this);
    m_month = new kit::StatCard(QStringLiteral("Mouvements ce mois"), QStringLiteral("0"), this);
    for (kit::StatCard *c : {m_stockables, m_ruptures, m_value, m_month})
        cards->addWidget(c, 1);
    layout->addLayout(cards);

    // Tab 0 is levels and tab 1 is movements. This matches the order of the stacked tables added
    // below.
    m_tabs = new QTabBar(this);
    m_tabs->addTab(QStringLiteral("Niveaux de stock"));
    m_tabs->addTab(QStringLiteral("Mouvements"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    layout->addWidget(m_tabs);

    auto *filters = new QHBoxLayout;
    filters->setSpacing(kit::space::sm);
    m_search = new QLineEdit(this);
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(160);
    filters->addWidget(m_search, 1);
    m_category = new QComboBox(this);
    filters->addWidget(m_category);
    m_status = new QComboBox(this);
    // These texts are passed as-is to LevelFilter.status, so they must stay "Rupture" and "Stock
    // bas". Index 0 means no status filter.
    m_status->addItems({QStringLiteral("Tous statuts"), QStringLiteral("Rupture"), QStringLiteral("Stock bas")});
    filters->addWidget(m_status);
    m_type = new QComboBox(this);
    // Each item carries its movement type as data. "Tous types" carries an empty string, which
    // filters nothing.
    m_type->addItem(QStringLiteral("Tous types"), QString());
    m_type->addItem(QStringLiteral("Entrées"), dc::kEntree);
    m_type->addItem(QStringLiteral("Sorties"), dc::kSortie);
    m_type->addItem(QStringLiteral("Ajustements"), dc::kAjustement);
    filters->addWidget(m_type);
    m_period = new frame::PeriodFilter(QStringLiteral("Période"), this);
    filters->addWidget(m_period);
    m_count = new QLabel(this);
    m_count->setTextFormat(Qt::PlainText);
    m_count->setObjectName(QStringLiteral("count"));
    kit::setTextRole(m_count, "muted");
    filters->addWidget(m_count);
    layout->addLayout(filters);

    m_levels = new kit::DataTable(
        {
            computed(QStringLiteral("Article"),
                     [](const kit::Record &r) {
                         return QVariant(r.value(QStringLiteral("nom")).toString() + QStringLiteral("\n") + r.value(QStringLiteral("reference")).toString());
                     }),
            kit::Column::status(QStringLiteral("categorie"), QStringLiteral("Catégorie"),
                                [this](const kit::Record &r) {
                                    return ArticlesPage::categoryTone(
                                        categoryIndex(m_store->categoriesArticles(), r.value(QStringLiteral("categorie")).toString()));
                                }),
            [] {
                // The stock cell is coloured Danger for Rupture and Warning for Stock bas, using
                // the same stockStatus as the Statut column.
                kit::Column c = computed(QStringLiteral("Stock actuel"), [](const kit::Record &r) { return QVariant(quantityText(stockOf(articleOf(r)))); });
                c.tone = [](const kit::Record &r) {
                    const StockStatus s = stockStatus(articleOf(r));
                    return s == StockStatus::Rupture ? kit::Tone::Danger : s == StockStatus::Bas ? kit::Tone::Warning : kit::Tone::Neutral;
                };
                c.align = int(Qt::AlignRight | Qt::AlignVCenter);
                return c;
            }(),
            [] {
                kit::Column c = computed(QStringLiteral("Stock min"), [](const kit::Record &r) { return QVariant(quantityText(stockMinOf(articleOf(r)))); });
                c.align = int(Qt::AlignRight | Qt::AlignVCenter);
                return c;
            }(),
            kit::Column::text(QStringLiteral("unite"), QStringLiteral("Unité")),
            [] {
                kit::Column c = kit::Column::status(QString(), QStringLiteral("Statut"), [](const kit::Record &r) {
                    switch (stockStatus(articleOf(r))) {
                    case StockStatus::Rupture: return kit::Tone::Danger;
                    case StockStatus::Bas: return kit::Tone::Warning;
                    case StockStatus::Ok: return kit::Tone::Success;
                    case StockStatus::None: break;
                    }
                    return kit::Tone::Neutral;
                });
                // The label comes from stockStatusLabel, so a service shows "—" with the Neutral
                // tone.
                c.value = [](const kit::Record &r) { return QVariant(stockStatusLabel(stockStatus(articleOf(r)))); };
                return c;
            }(),
            [] {
                kit::Column c = computed(QStringLiteral("Valeur HT"), [](const kit::Record &r) {
                    const QJsonObject a = articleOf(r);
                    // A zero purchase price shows "—" instead of a computed value.
                    return QVariant(a.value(QStringLiteral("prixAchatHT")).toDouble() == 0 ? QStringLiteral("—")
                                                                                          : kit::decimal::formatMoney(purchaseValueCents(a)));
                });
                c.align = int(Qt::AlignRight | Qt::AlignVCenter);
                return c;
            }(),
            kit::Column::text(QStringLiteral("agence"), QStringLiteral("Agence")),
        },
        this);
    m_levels->setSearchVisible(false);
    m_levels->setEmptyState(QStringLiteral("Aucun article trouvé"), QString(), QStringLiteral("📦"));
    m_movements = new kit::DataTable(
        {
            kit::Column::date(QStringLiteral("date"), QStringLiteral("Date")),
            computed(QStringLiteral("Article"),
                     [](const kit::Record &r) {
                         // The article's own reference identifies it to the user better than the service's id
                         // (a deleted article keeps its name alone).
                         const QString ref = r.value(QStringLiteral("articleReference")).toString();
                         const QString name = r.value(QStringLiteral("articleNom")).toString();
                         return QVariant(ref.isEmpty() ? name : name + QStringLiteral("\n") + ref);
                     }),
            computed(QStringLiteral("Type"), [](const kit::Record &r) { return QVariant(movementTypeText(r.value(QStringLiteral("type")).toString())); }),
            [] {
                kit::Column c = computed(QStringLiteral("Quantité"), [](const kit::Record &r) {
                    return QVariant(signedQuantityText(r.value(QStringLiteral("quantite")).toDouble()));
                });
                c.tone = [](const kit::Record &r) {
                    const double q = r.value(QStringLiteral("quantite")).toDouble();
                    // Entries show Success, exits Danger and a zero quantity Neutral, according to
                    // the quantity's sign.
                    return q > 0 ? kit::Tone::Success : q < 0 ? kit::Tone::Danger : kit::Tone::Neutral;
                };
                c.align = int(Qt::AlignRight | Qt::AlignVCenter);
                return c;
            }(),
            kit::Column::text(QStringLiteral("reference"), QStringLiteral("Référence")),
            kit::Column::text(QStringLiteral("agence"), QStringLiteral("Agence")),
            computed(QStringLiteral("Notes"),
                     [](const kit::Record &r) {
                         const QString n = r.value(QStringLiteral("notes")).toString().simplified();
                         return QVariant(n.isEmpty() ? QStringLiteral("—") : n);
                     }),
        },
        this);
    m_movements->setSearchVisible(false);
    m_movements->setEmptyState(QStringLiteral("Aucun mouvement trouvé"), QString(), QStringLiteral("🔄"));
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_levels);
    m_stack->addWidget(m_movements);
    layout->addWidget(m_stack, 1);

    connect(add, &QPushButton::clicked, this, [this] { openMovement(); });
    connect(m_tabs, &QTabBar::currentChanged, this, &StockPage::switchTab);
    connect(m_search, &QLineEdit::textChanged, this, &StockPage::rebuild);
    connect(m_category, &QComboBox::currentIndexChanged, this, &StockPage::rebuild);
    connect(m_status, &QComboBox::currentIndexChanged, this, &StockPage::rebuild);
    connect(m_type, &QComboBox::currentIndexChanged, this, &StockPage::rebuild);
    connect(m_period, &frame::PeriodFilter::changed, this, &StockPage::rebuild);
    // Category changes also rebuild, because rebuild refills the category list.
    connect(m_store, &CommercialStore::collectionChanged, this, [this](C c) {
        if (c == C::Articles || c == C::MouvementsStock || c == C::CategoriesArticles)
            rebuild();
    });
    connect(m_store, &CommercialStore::loadingChanged, this, &StockPage::rebuild);
    // Starts on the levels tab. This sets filter visibility and performs the first rebuild.
    switchTab(0);
    m_store->refreshStock();
}

void StockPage::switchTab(int index)
{
    if (m_tabs->currentIndex() != index)
        m_tabs->setCurrentIndex(index);
    const bool levels = index == 0;
    {
        // The blocker stops clearing the search from rebuilding before the stack has switched. The
        // single rebuild at the end then sees the new tab.
        const QSignalBlocker block(m_search);
        m_search->clear();
    }
    m_search->setPlaceholderText(levels ? QStringLiteral("Rechercher un article…") : QStringLiteral("Article, référence…"));
    m_category->setVisible(levels);
    m_status->setVisible(levels);
    m_type->setVisible(!levels);
    m_period->setVisible(!levels);
    m_stack->setCurrentIndex(index);
    rebuild();
}

void StockPage::rebuild()
{
    if (!m_store->isLoading() && !m_store->loadError().isEmpty())
        m_failure->setMessage(kit::MessageKind::Error, m_store->loadError());
    // The figures use the agency-scoped lists rather than the filtered rows, so the cards do not
    // move with the search or the tab.
    const QList<QJsonObject> articles = inAgency(m_store->articles(), m_userAgency);
    const QList<QJsonObject> moves = inAgency(m_store->mouvementsStock(), m_userAgency);
    const StockFigures f = stockFigures(articles, moves, domain::Clock::today());
    m_stockables->setValue(QString::number(f.stockables));
    m_ruptures->setValue(QString::number(f.ruptures));
    m_ruptures->setValueTone(f.ruptures > 0 ? kit::Tone::Danger : kit::Tone::Neutral);
    // The sub-line appears only when some article sits between zero and its minimum. For example,
    // two such articles give "2 sous le seuil".
    m_ruptures->setSubLine(f.sousSeuil > 0 ? QStringLiteral("%1 sous le seuil").arg(f.sousSeuil) : QString(), kit::Tone::Warning);
    m_value->setValue(kit::decimal::formatMoney(f.valeurCents));
    m_month->setValue(QString::number(f.mouvementsMois));

    // The category list follows the store's, keeping the choice.
    const QString chosen = m_category->currentIndex() > 0 ? m_category->currentText() : QString();
    {
        // Without the blocker, clearing and refilling would emit currentIndexChanged and call
        // rebuild from inside rebuild. A chosen category that is no longer listed falls back to
        // index 0.
        const QSignalBlocker block(m_category);
        m_category->clear();
        m_category->addItem(QStringLiteral("Toutes catégories"));
        m_category->addItems(m_store->categoriesArticles());
        const int at = m_category->findText(chosen);
        m_category->setCurrentIndex(chosen.isEmpty() || at < 0 ? 0 : at);
    }
    // The loading state appears only before the first load completes.
    const bool loading = m_store->isLoading() && !m_store->hasLoaded();
    if (m_stack->currentIndex() == 0) {
        LevelFilter lf;
        lf.search = m_search->text();
        lf.category = m_category->currentIndex() > 0 ? m_category->currentText() : QString();
        lf.status = m_status->currentIndex() > 0 ? m_status->currentText() : QString();
        const QList<QJsonObject> rows = filterLevels(articles, lf);
        QList<kit::Record> records;
        for (const QJsonObject &a : rows)
            records.append(a.toVariantMap());
        m_levels->setLoading(loading);
        m_levels->setRecords(records);
        m_count->setText(countText(int(rows.size()), QStringLiteral("article"), QStringLiteral("articles")));
    } else {
        MovementFilter mf;
        mf.search = m_search->text();
        mf.type = m_type->currentData().toString();
        mf.period = m_period->period();
        const QList<QJsonObject> rows = filterMovements(moves, mf);
        // References come from every store article, not only the agency's. A movement whose
        // article id is not found gets an empty reference, so its Article cell shows the name
        // alone.
        QHash<QString, QString> references;
        for (const QJsonObject &a : m_store->articles())
            references.insert(a.value(QStringLiteral("id")).toString(), a.value(QStringLiteral("reference")).toString());
        QList<kit::Record> records;
        for (const QJsonObject &m : rows) {
            kit::Record r = m.toVariantMap();
            r.insert(QStringLiteral("articleReference"), references.value(m.value(QStringLiteral("articleId")).toString()));
            records.append(r);
        }
        m_movements->setLoading(loading);
        m_movements->setRecords(records);
        m_count->setText(countText(int(rows.size()), QStringLiteral("mouvement"), QStringLiteral("mouvements")));
    }
}

MovementDialog *StockPage::openMovement()
{
    auto *dialog = new MovementDialog(m_store, m_userAgency, m_agencies, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &MovementDialog::saved, this, [this](const QString &text) {
        m_failure->clear();
        m_notice->show(kit::MessageKind::Success, text);
    });
    dialog->open();
    // The quantity is focused and fully selected, so typing replaces the starting value.
    dialog->quantity()->setFocus();
    dialog->quantity()->selectAll();
    return dialog;
}

} // namespace veltora::commercial

#include "moc_stock_page.cpp"
