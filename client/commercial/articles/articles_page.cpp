/*
 * Builds the article catalogue page from the commercial store: four stat cards, a
 * sideways-scrolling bar of category chips, search, state and period filters, and a ten-column
 * table. Every filter change, store collection change and loading change ends in rebuild. rebuild
 * runs filterCatalogue, then catalogueFigures on the same filtered rows, so the cards always count
 * exactly what the table shows. The chip buttons are recreated only when the category collection
 * changes; picking a chip only restyles the existing ones. The article, category and delete
 * actions go through the store and report through the timed notice or the inline failure message.
 * Their reply callbacks never rebuild the table; it follows the store's collectionChanged signal.
 */
#include "client/commercial/articles/articles_page.h"

#include "client/commercial/articles/article_dialog.h"
#include "client/commercial/commercial_store.h"
#include "client/frame/context/period_filter.h"
#include "client/frame/kit/confirm_dialog.h"
#include "client/frame/kit/data_table.h"
#include "client/frame/kit/form_field.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/modal_dialog.h"
#include "client/frame/kit/page_header.h"
#include "client/frame/kit/rules/decimal_text.h"
#include "client/frame/kit/stat_card.h"
#include "client/frame/kit/status_chip.h"
#include "client/frame/kit/theme.h"
#include "domain/money/money.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace veltora::commercial {

using namespace articles;
using C = CommercialStore::Collection;

namespace {
// Creates a label in plain-text format, so a name containing markup shows literally. The text role
// is applied only when one is given.
QLabel *plain(const QString &text, QWidget *parent, const char *role = nullptr)
{
    auto *l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    if (role)
        kit::setTextRole(l, role);
    return l;
}

// A chosen chip gets the tone's solid colour, white text and weight 600. An unchosen one gets the
// tone's background and text colours and weight 500. Both keep the tone's border and the same pill
// shape.
QString chipStyle(kit::Tone tone, bool chosen)
{
    const kit::ToneColours c = kit::toneColours(tone);
    return QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:13px;padding:3px 12px;font-weight:%4;}")
        .arg(chosen ? c.solid.name() : c.background.name(), chosen ? QStringLiteral("#ffffff") : c.text.name(), c.border.name(),
             chosen ? QStringLiteral("600") : QStringLiteral("500"));
}

QVariant cents(const QJsonValue &v)
{
    return QVariant::fromValue<qint64>(domain::toCents(v.toDouble()));
}

// A zero amount shows as "—" instead of a formatted zero, so an unpriced article reads as blank
// rather than free.
QString moneyOrDash(qint64 c)
{
    return c == 0 ? QStringLiteral("—") : kit::decimal::formatMoney(c);
}
} // namespace

// Colours follow list position and cycle over six tones. For example, index 7 gives 7 % 6 = 1,
// which is Info. A negative index, which categoryIndex returns for an unlisted name, gives
// Neutral. The chips, the category column, the creation preview and the stock page all use this,
// so a category keeps the same colour everywhere.
kit::Tone ArticlesPage::categoryTone(int index)
{
    static const kit::Tone tones[] = {kit::Tone::Brand, kit::Tone::Info, kit::Tone::Warning, kit::Tone::Accent, kit::Tone::Danger,
                                      kit::Tone::Success};
    return index < 0 ? kit::Tone::Neutral : tones[index % 6];
}

// By default, m_confirm asks through ConfirmDialog with a "Supprimer" button. setConfirm can
// replace that question before deleteArticle runs.
ArticlesPage::ArticlesPage(CommercialStore *store, const QString &userAgency, const QStringList &agencies, const QString &currency,
                           QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_userAgency(userAgency)
    , m_agencies(agencies)
    , m_currency(currency)
    , m_confirm([](QWidget *p, const QString &title, const QString &text) {
        return kit::ConfirmDialog::ask(p, title, text, QStringLiteral("Supprimer"), true);
    })
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kit::space::lg, kit::space::lg, kit::space::lg, kit::space::lg);
    layout->setSpacing(kit::space::md);
    auto *header = new kit::PageHeader(QStringLiteral("Articles"),
                                       QStringLiteral("Catalogue des articles, prix, seuils d'alerte et comptes comptables"), this);
    m_new = header->addAction(QStringLiteral("+ Nouvel article"), kit::ButtonKind::Primary);
    layout->addWidget(header);
    m_notice = new kit::TimedNotice(this);
    layout->addWidget(m_notice);
    m_failure = new kit::InlineMessage(this);
    layout->addWidget(m_failure);

    auto *cards = new QHBoxLayout;
    cards->setSpacing(kit::space::md);
    // The cards start at "0" or "—" and receive real values from the first rebuild at the end of
    // the constructor.
    m_total = new kit::StatCard(QStringLiteral("Total articles"), QStringLiteral("0"), this);
    m_active = new kit::StatCard(QStringLiteral("Actifs"), QStringLiteral("0"), this);
    m_alerts = new kit::StatCard(QStringLiteral("En rupture / alerte"), QStringLiteral("0"), this);
    m_value = new kit::StatCard(QStringLiteral("Valeur stock HT"), QStringLiteral("—"), this);
    for (kit::StatCard *c : {m_total, m_active, m_alerts, m_value})
        cards->addWidget(c, 1);
    layout->addLayout(cards);

    auto *chipRow = new QHBoxLayout;
    chipRow->setSpacing(kit::space::sm);
    chipRow->addWidget(plain(QStringLiteral("Catégories :"), this, "label"));
    // However many categories there are, the bar scrolls sideways rather than widening the page.
    auto *chipScroll = new QScrollArea(this);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The holder widget owns the chip layout. Chip buttons are created with it as parent, so they
    // live inside the scroll area.
    auto *chipHolder = new QWidget(chipScroll);
    m_chips = new QHBoxLayout(chipHolder);
    m_chips->setContentsMargins(0, 0, 0, 0);
    m_chips->setSpacing(kit::space::xs);
    // The trailing stretch is added first. rebuildChips inserts each chip before it (at count() −
    // 1), so the chips stay packed to the left.
    m_chips->addStretch();
    chipScroll->setWidget(chipHolder);
    chipScroll->setFixedHeight(46);
    chipRow->addWidget(chipScroll, 1);
    auto *addCategory = kit::makeButton(QStringLiteral("+ Nouvelle catégorie"), kit::ButtonKind::Ghost, this);
    addCategory->setObjectName(QStringLiteral("newCategory"));
    chipRow->addWidget(addCategory);
    layout->addLayout(chipRow);

    auto *filters = new QHBoxLayout;
    filters->setSpacing(kit::space::sm);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("Réf, désignation, description…"));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(180);
    filters->addWidget(m_search, 1);
    m_state = new QComboBox(this);
    // The item order must match StateFilter's All, ActiveOnly, InactiveOnly, because rebuild casts
    // currentIndex straight to StateFilter. Reordering either side would silently change what the
    // filter keeps.
    m_state->addItems({QStringLiteral("Actifs + inactifs"), QStringLiteral("Actifs seulement"), QStringLiteral("Inactifs seulement")});
    filters->addWidget(m_state);
    layout->addLayout(filters);
    auto *periodRow = new QHBoxLayout;
    m_period = new frame::PeriodFilter(QStringLiteral("Créé entre"), this);
    periodRow->addWidget(m_period);
    periodRow->addStretch();
    layout->addLayout(periodRow);

    // Column order matters: the caps array in rebuild sizes columns by index. Désignation is index
    // 1 and the actions column is index 9.
    m_table = new kit::DataTable(
        {
            kit::Column::text(QStringLiteral("reference"), QStringLiteral("Référence")),
            [] {
                // This column has no key. Its value is the name, plus the description with
                // whitespace collapsed on a second line when one exists. The tooltip shows the
                // name alone.
                kit::Column c = kit::Column::text(QString(), QStringLiteral("Désignation"));
                c.value = [](const kit::Record &r) {
                    const QString d = r.value(QStringLiteral("description")).toString().simplified();
                    return QVariant(r.value(QStringLiteral("nom")).toString() + (d.isEmpty() ? QString() : QStringLiteral("\n") + d));
                };
                c.tooltip = [](const kit::Record &r) { return r.value(QStringLiteral("nom")).toString(); };
                return c;
            }(),
            kit::Column::status(QStringLiteral("categorie"), QStringLiteral("Catégorie"),
                                [this](const kit::Record &r) {
                                    // The tone is looked up against the store's current category
                                    // list each time. A category that is no longer listed gets
                                    // index −1 and so Neutral.
                                    return categoryTone(categoryIndex(m_store->categoriesArticles(), r.value(QStringLiteral("categorie")).toString()));
                                }),
            kit::Column::text(QStringLiteral("unite"), QStringLiteral("Unité")),
            [] {
                kit::Column c = kit::Column::money(QString(), QStringLiteral("Prix vente HT"), moneyOrDash);
                // The price is read from the record, converted to cents, and formatted by
                // moneyOrDash, so a zero price shows "—".
                c.value = [](const kit::Record &r) { return cents(QJsonValue::fromVariant(r.value(QStringLiteral("prixVenteHT")))); };
                return c;
            }(),
            [] {
                kit::Column c = kit::Column::money(QString(), QStringLiteral("Prix achat HT"), moneyOrDash);
                c.value = [](const kit::Record &r) { return cents(QJsonValue::fromVariant(r.value(QStringLiteral("prixAchatHT")))); };
                return c;
            }(),
            [] {
                kit::Column c = kit::Column::text(QString(), QStringLiteral("Stock"));
                c.value = [](const kit::Record &r) {
                    // The row is turned back into JSON so the article_rules helpers can read it.
                    // Services show "—". Any other article shows its quantity, plus a warning sign
                    // and the Danger tone whenever catalogueAlert holds.
                    const QJsonObject a = QJsonObject::fromVariantMap(r);
                    if (isService(a))
                        return QVariant(QStringLiteral("—"));
                    return QVariant(quantityText(stockOf(a)) + (catalogueAlert(a) ? QStringLiteral(" ⚠️") : QString()));
                };
                c.tone = [](const kit::Record &r) { return catalogueAlert(QJsonObject::fromVariantMap(r)) ? kit::Tone::Danger : kit::Tone::Neutral; };
                c.align = int(Qt::AlignRight | Qt::AlignVCenter);
                return c;
            }(),
            [] {
                kit::Column c = kit::Column::text(QString(), QStringLiteral("Comptes"));
                c.value = [](const kit::Record &r) { return QVariant(accountsText(QJsonObject::fromVariantMap(r))); };
                c.tooltip = [](const kit::Record &r) { return accountsTooltip(QJsonObject::fromVariantMap(r)); };
                return c;
            }(),
            [] {
                kit::Column c = kit::Column::status(QString(), QStringLiteral("Statut"), [](const kit::Record &r) {
                    // A record without an "actif" key counts as active, both for the chip tone and
                    // for its label.
                    return r.value(QStringLiteral("actif"), true).toBool() ? kit::Tone::Success : kit::Tone::Neutral;
                });
                c.value = [](const kit::Record &r) {
                    return QVariant(r.value(QStringLiteral("actif"), true).toBool() ? QStringLiteral("Actif") : QStringLiteral("Inactif"));
                };
                return c;
            }(),
            kit::Column::actions(),
        },
        this);
    // The table's own search box is hidden because the page filters through m_search before
    // setting the records.
    m_table->setSearchVisible(false);
    m_table->setEmptyState(QStringLiteral("Aucun article trouvé"), QString(), QStringLiteral("📦"));
    // The ids "edit" and "delete" are matched in the rowAction handler. Any id other than "edit"
    // goes to deleteArticle.
    m_table->addRowAction({QStringLiteral("edit"), QStringLiteral("✏️"), kit::Tone::Brand, {}});
    m_table->addRowAction({QStringLiteral("delete"), QStringLiteral("🗑️"), kit::Tone::Danger, {}});
    layout->addWidget(m_table, 1);

    connect(m_new, &QPushButton::clicked, this, [this] { openArticle(); });
    connect(addCategory, &QPushButton::clicked, this, [this] { openCategory(); });
    connect(m_search, &QLineEdit::textChanged, this, &ArticlesPage::rebuild);
    connect(m_state, &QComboBox::currentIndexChanged, this, &ArticlesPage::rebuild);
    connect(m_period, &frame::PeriodFilter::changed, this, &ArticlesPage::rebuild);
    connect(m_table, &kit::DataTable::rowAction, this, [this](const QString &id, const kit::Record &r) {
        const QString articleId = r.value(QStringLiteral("id")).toString();
        if (id == QLatin1String("edit"))
            openArticle(articleId);
        else
            deleteArticle(articleId);
    });
    // Double-clicking or activating a row opens the same edit dialog as the pencil action.
    connect(m_table, &kit::DataTable::rowActivated, this, [this](const kit::Record &r) { openArticle(r.value(QStringLiteral("id")).toString()); });
    // Chips are rebuilt before the table. This drops a chosen category that has just vanished
    // before rebuild filters by it.
    connect(m_store, &CommercialStore::collectionChanged, this, [this](C c) {
        if (c == C::CategoriesArticles)
            rebuildChips();
        if (c == C::Articles || c == C::CategoriesArticles)
            rebuild();
    });
    // A loading change also rebuilds, so the first-load placeholder and any load error are
    // refreshed.
    connect(m_store, &CommercialStore::loadingChanged, this, &ArticlesPage::rebuild);
    rebuildChips();
    rebuild();
    // The refresh is requested after the first rebuild, so the page first shows whatever the store
    // already holds.
    m_store->refreshStock();
}

QList<QPushButton *> ArticlesPage::categoryChips() const
{
    return m_chipButtons;
}

void ArticlesPage::rebuildChips()
{
    // The old chip buttons are deleted, which also takes them out of m_chips, before one chip per
    // current category is recreated.
    qDeleteAll(m_chipButtons);
    m_chipButtons.clear();
    const QStringList categories = m_store->categoriesArticles();
    // A chosen category that is no longer listed is forgotten. Otherwise the filter would keep
    // matching a name no chip shows.
    if (!m_category.isEmpty() && !categories.contains(m_category))
        m_category.clear();
    const auto add = [this](const QString &label, const QString &name, kit::Tone tone) {
        auto *b = new QPushButton(label, m_chips->parentWidget());
        b->setObjectName(QStringLiteral("categoryChip"));
        b->setCursor(Qt::PointingHandCursor);
        b->setProperty("category", name);
        b->setStyleSheet(chipStyle(tone, m_category == name));
        connect(b, &QPushButton::clicked, this, [this, name] { chooseCategory(name); });
        m_chips->insertWidget(m_chips->count() - 1, b);
        m_chipButtons.append(b);
    };
    // "Toutes" carries an empty name. Choosing it sets m_category to empty either way, since an
    // empty name toggles to empty.
    add(QStringLiteral("Toutes"), QString(), kit::Tone::Neutral);
    for (int i = 0; i < categories.size(); ++i)
        add(categories.at(i), categories.at(i), categoryTone(i));
}

void ArticlesPage::chooseCategory(const QString &name)
{
    // A second click on the chosen chip goes back to every category.
    m_category = (name == m_category) ? QString() : name;
    const QStringList categories = m_store->categoriesArticles();
    for (QPushButton *b : m_chipButtons) {
        const QString n = b->property("category").toString();
        // Restyles the existing buttons instead of recreating them. Tones are recomputed from the
        // current list, and only the chip whose name equals m_category is drawn as chosen.
        b->setStyleSheet(chipStyle(n.isEmpty() ? kit::Tone::Neutral : categoryTone(categoryIndex(categories, n)), n == m_category));
    }
    rebuild();
}

void ArticlesPage::rebuild()
{
    // The store's load error is shown only once loading has stopped.
    if (!m_store->isLoading() && !m_store->loadError().isEmpty())
        m_failure->setMessage(kit::MessageKind::Error, m_store->loadError());
    CatalogueFilter f;
    f.agency = m_userAgency;
    f.category = m_category;
    f.search = m_search->text();
    f.state = StateFilter(m_state->currentIndex());
    f.created = m_period->period();
    // The cards are computed from the filtered rows. For example, searching narrows the total,
    // actives, alerts and value along with the table.
    const QList<QJsonObject> rows = filterCatalogue(m_store->articles(), f);
    const CatalogueFigures figures = catalogueFigures(rows);
    m_total->setValue(QString::number(figures.total));
    m_active->setValue(QString::number(figures.actifs));
    m_alerts->setValue(QString::number(figures.alertes));
    // Any alert among the shown rows turns the alert card's edge and value Danger. With none, both
    // go back to neutral.
    if (figures.alertes > 0) {
        m_alerts->setEdge(kit::Tone::Danger);
        m_alerts->setValueTone(kit::Tone::Danger);
    } else {
        m_alerts->clearEdge();
        m_alerts->setValueTone(kit::Tone::Neutral);
    }
    m_value->setValue(kit::decimal::formatMoney(figures.valeurCents));
    // The result count beside the period filter appears only when either bound is set. For
    // example, one row gives "1 résultat".
    const bool periodSet = !f.created.from.isEmpty() || !f.created.to.isEmpty();
    m_period->setCountText(periodSet ? resultCount(int(rows.size())) : QString());
    QList<kit::Record> records;
    for (const QJsonObject &a : rows)
        records.append(a.toVariantMap());
    // The loading state is shown only before the store has loaded once. Later refreshes keep the
    // current rows visible.
    m_table->setLoading(m_store->isLoading() && !m_store->hasLoaded());
    m_table->setRecords(records);
    // Ten columns share a 1280 px window: the others give way so the designation keeps room.
    static const int caps[] = {90, 0, 130, 64, 120, 120, 70, 95, 80};
    QHeaderView *header = m_table->view()->horizontalHeader();
    header->setMinimumSectionSize(40);
    for (int c = 0; c < int(std::size(caps)); ++c) {
        if (caps[c] == 0) {
            header->setSectionResizeMode(c, QHeaderView::Stretch);
            continue;
        }
        header->setSectionResizeMode(c, QHeaderView::Interactive);
        if (header->sectionSize(c) > caps[c])
            header->resizeSection(c, caps[c]);
    }
}

ArticleDialog *ArticlesPage::openArticle(const QString &id)
{
    // An empty id opens a blank dialog for a new article. An id the store cannot find returns
    // nullptr without opening anything.
    std::optional<QJsonObject> article;
    if (!id.isEmpty()) {
        article = m_store->find(C::Articles, id);
        if (!article)
            return nullptr;
    }
    // A user with an agency is offered only that agency; a head-office user gets the full list.
    // When both are empty, "Siège" stands alone. The dialog also receives a flag that is true when
    // the user has an agency.
    QStringList agencies = m_userAgency.isEmpty() ? m_agencies : QStringList{m_userAgency};
    if (agencies.isEmpty())
        agencies = {QStringLiteral("Siège")};
    auto *dialog = new ArticleDialog(m_store, article, agencies, !m_userAgency.isEmpty(), m_currency, this);
    // The dialog deletes itself on close, so the returned pointer is valid only while it is open.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ArticleDialog::saved, this, [this](const QString &text) {
        m_failure->clear();
        m_notice->show(kit::MessageKind::Success, text);
    });
    dialog->open();
    // Focus is set after open() so it lands on the reference field of the shown dialog.
    dialog->referenceEdit()->setFocus();
    return dialog;
}

kit::ModalDialog *ArticlesPage::openCategory()
{
    auto *dialog = new kit::ModalDialog(QStringLiteral("Nouvelle catégorie"), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumWidth(420);
    auto *name = new QLineEdit(dialog);
    name->setObjectName(QStringLiteral("categoryName"));
    name->setPlaceholderText(QStringLiteral("Ex : Pièces détachées"));
    auto *field = new kit::FormField(QStringLiteral("Nom de la catégorie"), name, true, dialog);
    dialog->addBodyWidget(field);
    auto *preview = new QWidget(dialog);
    preview->setObjectName(QStringLiteral("categoryPreview"));
    auto *pl = new QHBoxLayout(preview);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(plain(QStringLiteral("Aperçu :"), preview, "muted"));
    // The preview chip takes the tone of the position just past the current list. For example,
    // with 4 categories, index 4 gives Danger.
    auto *chip = new kit::StatusChip(QString(), categoryTone(int(m_store->categoriesArticles().size())), preview);
    pl->addWidget(chip);
    pl->addStretch();
    preview->hide();
    dialog->addBodyWidget(preview);
    dialog->addCancelButton(QStringLiteral("Annuler"));
    QPushButton *create = dialog->addPrimaryButton(QStringLiteral("Créer"));
    create->setEnabled(false);
    // A blank name is a problem but shows no field error; only a non-blank refused name shows one.
    // The preview is hidden and Créer disabled whenever categoryNameProblem returns any text.
    const auto check = [this, name, field, preview, chip, create] {
        const QString typed = name->text().trimmed();
        const QString problem = categoryNameProblem(m_store->categoriesArticles(), typed);
        const bool duplicate = !typed.isEmpty() && !problem.isEmpty();
        field->setError(duplicate ? problem : QString());
        preview->setVisible(problem.isEmpty());
        chip->setStatus(typed, categoryTone(int(m_store->categoriesArticles().size())));
        create->setEnabled(problem.isEmpty());
    };
    connect(name, &QLineEdit::textChanged, dialog, check);
    connect(create, &QPushButton::clicked, dialog, [this, dialog, name] {
        const QString typed = name->text().trimmed();
        // The name is checked again at click time against the store's current list. The busy flag
        // stops a second click from sending a second request.
        if (!categoryNameProblem(m_store->categoriesArticles(), typed).isEmpty() || dialog->isBusy())
            return;
        dialog->setBusy(true);
        // On failure the dialog stays open and shows the error. On success the page shows a notice
        // and accept() closes the dialog, which then deletes itself.
        m_store->addCategorieArticle(typed, [this, dialog, typed](const core::ApiReply &r) {
            dialog->setBusy(false);
            if (!r.ok) {
                dialog->showMessage(kit::MessageKind::Error, r.error.displayText(QStringLiteral("Impossible de créer la catégorie.")));
                return;
            }
            m_notice->show(kit::MessageKind::Success, QStringLiteral("Catégorie « %1 » créée").arg(typed));
            dialog->accept();
        });
    });
    dialog->open();
    name->setFocus();
    return dialog;
}

void ArticlesPage::deleteArticle(const QString &id)
{
    // The question goes through m_confirm. A refusal returns before any request is sent.
    if (!m_confirm(this, QStringLiteral("Supprimer cet article ?"), QStringLiteral("Cette action est irréversible.")))
        return;
    m_store->deleteArticle(id, [this](const core::ApiReply &r) {
        if (!r.ok) {
            // With no dialog open, a failed deletion is reported in the page's inline failure
            // message.
            m_failure->setMessage(kit::MessageKind::Error, r.error.displayText(QStringLiteral("Impossible de supprimer l'article.")));
            return;
        }
        m_failure->clear();
        m_notice->show(kit::MessageKind::Success, QStringLiteral("Article supprimé"));
    });
}

} // namespace veltora::commercial

#include "moc_articles_page.cpp"
