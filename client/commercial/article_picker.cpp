/*
 * Combines a search field, a popup list of articles, a stock label and a stock warning for picking
 * one article. setArticles supplies the JSON articles. Typing clears the chosen id, refilters
 * through offeredArticles and opens the popup. Choosing a row stores the article's id, puts its
 * reference in the field and emits articleChosen. m_shown holds exactly the listed rows, so a
 * popup row index maps straight into it. refreshSide derives the stock label and warning from the
 * chosen article, the field text and m_quantity, and OfferDelegate paints each row from custom
 * item roles.
 */
#include "client/commercial/article_picker.h"

#include "client/frame/kit/popup_list.h"
#include "client/frame/kit/status_chip.h"
#include "client/frame/kit/theme.h"
#include "domain/commercial/article_offer.h"
#include "domain/commercial/commercial_totals.h"
#include "domain/money/french_number.h"
#include "domain/money/money.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace veltora::commercial {

namespace cm = domain::commercial;

namespace {
// These roles carry each entry's parts from refreshList to OfferDelegate::paint, so both sides
// must use the same values.
constexpr int kBadgeRole = Qt::UserRole + 1;
constexpr int kToneRole = Qt::UserRole + 2;
constexpr int kThresholdRole = Qt::UserRole + 3;
constexpr int kHeadRole = Qt::UserRole + 4;
constexpr int kNameRole = Qt::UserRole + 5;
constexpr int kDetailRole = Qt::UserRole + 6;

kit::Tone toneOf(cm::StockLevel level)
{
    // Out maps to Danger, Short and Low to Warning, and NotStocked to Neutral; Fine falls through
    // to Success.
    switch (level) {
    case cm::StockLevel::Out:
        return kit::Tone::Danger;
    case cm::StockLevel::Short:
    case cm::StockLevel::Low:
        return kit::Tone::Warning;
    case cm::StockLevel::NotStocked:
        return kit::Tone::Neutral;
    case cm::StockLevel::Fine:
        break;
    }
    return kit::Tone::Success;
}

// An offered article on three lines (reference and category, name and description, price and
// agency) with its stock badge and threshold at the right.
class OfferDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem bg = option;
        initStyleOption(&bg, index);
        // The style draws the background and selection with the text cleared, so the accessible
        // item text is not painted under the custom lines.
        bg.text.clear();
        (option.widget ? option.widget->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &bg, painter, option.widget);
        // Inset by 8px on each side and 4px above and below; the chip is then anchored at the
        // inset's top-right corner.
        QRect r = option.rect.adjusted(8, 4, -8, -4);
        const QString badge = index.data(kBadgeRole).toString();
        const QSize chip = kit::StatusChip::chipSize(option.font, badge);
        const QRect at(r.right() - chip.width(), r.top(), chip.width(), chip.height());
        kit::StatusChip::paintChip(*painter, at, badge, kit::Tone(index.data(kToneRole).toInt()), option.font);
        painter->save();
        const QString threshold = index.data(kThresholdRole).toString();
        QFont small = option.font;
        // A font set in pixels has a point size of -1, so it is scaled in pixels with a floor of
        // 9. For example, 10pt becomes 9pt, and 13px becomes max(9, 11) = 11px.
        if (option.font.pointSizeF() > 0)
            small.setPointSizeF(option.font.pointSizeF() * 0.9);
        else
            small.setPixelSize(qMax(9, option.font.pixelSize() * 9 / 10));
        painter->setFont(small);
        painter->setPen(QColor(kit::grey::c600));
        if (!threshold.isEmpty())
            painter->drawText(QRect(at.left() - 40, at.bottom() + 2, at.width() + 40, chip.height()), Qt::AlignRight | Qt::AlignTop, threshold);
        // The text column stops 10px left of the chip and is split into three equal lines. Name
        // and detail are elided to that width; the head line is not.
        r.setRight(at.left() - 10);
        const int h = r.height() / 3;
        painter->drawText(QRect(r.left(), r.top(), r.width(), h), Qt::AlignLeft | Qt::AlignVCenter, index.data(kHeadRole).toString());
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(option.palette.color(QPalette::Text));
        const QRect nameRect(r.left(), r.top() + h, r.width(), h);
        painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(bold).elidedText(index.data(kNameRole).toString(), Qt::ElideRight, r.width()));
        painter->setFont(small);
        painter->setPen(QColor(kit::grey::c600));
        painter->drawText(QRect(r.left(), r.top() + 2 * h, r.width(), h), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(small).elidedText(index.data(kDetailRole).toString(), Qt::ElideRight, r.width()));
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // Three font lines plus 14px, enough for the 4px insets paint applies above and below.
        s.setHeight(QFontMetrics(option.font).height() * 3 + 14);
        return s;
    }
};
} // namespace

ArticlePicker::ArticlePicker(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    m_edit = new QLineEdit(this);
    m_edit->setPlaceholderText(QStringLiteral("Rechercher un article (réf. ou nom)…"));
    row->addWidget(m_edit, 1);
    m_stock = new QLabel(this);
    m_stock->setTextFormat(Qt::PlainText);
    kit::setTextRole(m_stock, "hint");
    m_stock->hide();
    row->addWidget(m_stock);
    layout->addLayout(row);
    m_warning = new QLabel(this);
    m_warning->setTextFormat(Qt::PlainText);
    kit::setTextRole(m_warning, "error");
    m_warning->hide();
    layout->addWidget(m_warning);

    m_popup = new kit::PopupList(m_edit, this);
    m_popup->setMinimumWidth(640);
    m_popup->setOpenOnKeys(true);
    QFrame *frame = m_popup->frame();
    m_popup->layout()->setContentsMargins(6, 6, 6, 6);
    auto *head = new QHBoxLayout;
    m_head = new QLabel(QStringLiteral("Articles disponibles"), frame);
    kit::setTextRole(m_head, "hint");
    m_count = new QLabel(frame);
    kit::setTextRole(m_count, "hint");
    head->addWidget(m_head);
    head->addStretch(1);
    head->addWidget(m_count);
    // The header with the title and result count goes above the list, at index 0 of the popup's
    // layout.
    m_popup->layout()->insertLayout(0, head);
    m_popup->list()->setItemDelegate(new OfferDelegate(m_popup->list()));
    // The empty-result block sits below the list, and refreshList shows it only when a non-blank
    // search finds nothing.
    m_none = new QWidget(frame);
    auto *none = new QVBoxLayout(m_none);
    auto *noneTitle = new QLabel(QStringLiteral("Aucun article trouvé"), m_none);
    m_noneText = new QLabel(m_none);
    m_noneText->setTextFormat(Qt::PlainText);
    auto *noneHint = new QLabel(QStringLiteral("Créez d'abord l'article dans Gestion › Articles"), m_none);
    kit::setTextRole(noneHint, "hint");
    none->addWidget(noneTitle);
    none->addWidget(m_noneText);
    none->addWidget(noneHint);
    m_popup->layout()->addWidget(m_none);
    m_none->hide();

    connect(m_popup, &kit::PopupList::activated, this, &ArticlePicker::choose);
    // textEdited fires only on user edits, so the setText calls in choose() and setArticleId() do
    // not clear the chosen id. Clearing it first makes chosen() null, so the list filters by the
    // typed text.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_articleId.clear();
        emit textTyped(text);
        refreshList();
        refreshSide();
        showPopup();
    });
    // Focus and open requests refilter before opening, so the list matches the current articles
    // and quantity.
    const auto reopen = [this] {
        refreshList();
        showPopup();
    };
    connect(m_popup, &kit::PopupList::fieldFocused, this, reopen);
    connect(m_popup, &kit::PopupList::openRequested, this, reopen);
}

ArticlePicker::~ArticlePicker() = default;

QFrame *ArticlePicker::popup() const
{
    return m_popup->frame();
}

QListWidget *ArticlePicker::list() const
{
    return m_popup->list();
}

void ArticlePicker::setArticles(const QList<QJsonObject> &articles)
{
    m_articles = articles;
    refreshList();
    refreshSide();
}

void ArticlePicker::setPlaceholder(const QString &text)
{
    m_edit->setPlaceholderText(text);
}

void ArticlePicker::setArticleId(const QString &id)
{
    // The id is stored first so chosen() can find it. An id absent from m_articles leaves the
    // field text unchanged and hides the stock label.
    m_articleId = id;
    if (const QJsonObject *a = chosen())
        m_edit->setText(a->value(QStringLiteral("reference")).toString());
    refreshSide();
}

void ArticlePicker::setQuantity(double quantity)
{
    m_quantity = quantity;
    refreshSide();
    // Badges depend on the quantity, so an open list is rebuilt now; a closed one is rebuilt when
    // it reopens.
    if (m_popup->isOpen())
        refreshList();
}

void ArticlePicker::setText(const QString &text)
{
    // The chosen id is kept, so only the warning, which depends on the field text, changes.
    m_edit->setText(text);
    refreshSide();
}

QString ArticlePicker::text() const
{
    return m_edit->text();
}

// The formatter receives cents; without one, refreshList formats the amount itself with
// m_currency.
void ArticlePicker::setMoney(const QString &currency, std::function<QString(qint64)> format)
{
    m_currency = currency;
    m_format = std::move(format);
}

QString ArticlePicker::warning() const
{
    return m_warning->isHidden() ? QString() : m_warning->text();
}

// Returns the first article whose id matches, as a pointer into m_articles that setArticles
// invalidates. An empty id gives null.
const QJsonObject *ArticlePicker::chosen() const
{
    if (m_articleId.isEmpty())
        return nullptr;
    for (const QJsonObject &a : m_articles)
        if (a.value(QStringLiteral("id")).toString() == m_articleId)
            return &a;
    return nullptr;
}

void ArticlePicker::refreshSide()
{
    const QJsonObject *a = chosen();
    m_stock->setVisible(a);
    if (a)
        m_stock->setText(QStringLiteral("Stock %1").arg(domain::frenchNumber(cm::numberOf(a->value(QStringLiteral("stock"))))));
    // pickerWarning receives null when nothing is chosen; an empty result hides the warning label.
    const QString warning = cm::pickerWarning(a, m_edit->text(), m_quantity);
    m_warning->setText(warning);
    m_warning->setVisible(!warning.isEmpty());
}

void ArticlePicker::refreshList()
{
    // While an article is chosen the field shows its reference: the list offers them all again.
    const QString text = chosen() ? QString() : m_edit->text();
    m_shown = cm::offeredArticles(m_articles, text, m_onlyAvailable);
    QListWidget *list = m_popup->list();
    list->clear();
    for (const QJsonObject &a : m_shown) {
        const cm::StockBadge badge = cm::stockBadge(a, m_quantity);
        // The price is converted to cents once and used both by a custom formatter and by the
        // two-decimal fallback.
        const qint64 price = domain::toCents(a.value(QStringLiteral("prixVenteHT")));
        const QString formatted = m_format ? m_format(price) : domain::frenchNumber(domain::centsToAmount(price), 2) + QLatin1Char(' ') + m_currency;
        QString head = a.value(QStringLiteral("reference")).toString();
        if (const QString cat = a.value(QStringLiteral("categorie")).toString(); !cat.isEmpty())
            head += QStringLiteral("  ·  ") + cat;
        QString name = a.value(QStringLiteral("nom")).toString();
        if (const QString d = a.value(QStringLiteral("description")).toString(); !d.isEmpty())
            name += QStringLiteral(" — ") + d;
        const QString detail = cm::offerDetails(a, formatted);
        // The text is what assistive tools read; the delegate draws the entry.
        auto *item = new QListWidgetItem(head + QLatin1Char(' ') + name + QLatin1Char(' ') + badge.text, list);
        item->setData(kBadgeRole, badge.text);
        item->setData(kToneRole, int(toneOf(badge.level)));
        item->setData(kThresholdRole, badge.threshold);
        item->setData(kHeadRole, head);
        item->setData(kNameRole, name);
        item->setData(kDetailRole, detail);
    }
    // "résultat" is used for 0 and 1, and "résultats" from 2 upward.
    m_count->setText(QStringLiteral("%1 %2").arg(m_shown.size()).arg(m_shown.size() > 1 ? QStringLiteral("résultats") : QStringLiteral("résultat")));
    // With blank text and no matches, both the list and the empty block stay hidden.
    const bool none = m_shown.isEmpty() && !text.trimmed().isEmpty();
    m_none->setVisible(none);
    m_noneText->setText(QStringLiteral("Aucun résultat pour \"%1\"").arg(text.trimmed()));
    list->setVisible(!m_shown.isEmpty());
    if (!m_shown.isEmpty())
        list->setCurrentRow(0);
    m_popup->fitRows(6, 56);
    // After the rows change, the popup is repositioned only if it is already showing.
    if (m_popup->isOpen())
        m_popup->place();
}

void ArticlePicker::showPopup()
{
    if (!m_edit->isEnabled())
        return;
    // A disabled field never opens the popup, nor does a blank search with nothing to list.
    if (m_shown.isEmpty() && m_edit->text().trimmed().isEmpty())
        return;
    m_popup->open();
}

void ArticlePicker::choose(int row)
{
    // A row outside m_shown, such as -1, is ignored.
    if (row < 0 || row >= m_shown.size())
        return;
    // The article is copied so the emitted object does not depend on later rebuilds of m_shown.
    const QJsonObject a = m_shown.at(row);
    m_articleId = a.value(QStringLiteral("id")).toString();
    m_edit->setText(a.value(QStringLiteral("reference")).toString());
    m_popup->close();
    refreshSide();
    // Emitted after refreshSide, so listeners already see the updated stock label and warning.
    emit articleChosen(a);
}

} // namespace veltora::commercial

#include "moc_article_picker.cpp"
