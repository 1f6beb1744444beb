/*
 * Declares ArticlesPage, the catalogue widget, whose constructor builds and wires everything, so
 * it works with no further call. The public accessors return the page's own child widgets, and
 * setConfirm replaces the yes/no question asked before a deletion. categoryTone is static and is
 * also used by the stock page.
 */
#pragma once

#include "client/commercial/articles/article_rules.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace veltora::kit {
class DataTable;
class InlineMessage;
class StatCard;
class TimedNotice;
class ModalDialog;
enum class Tone;
}
namespace veltora::frame {
class PeriodFilter;
}

namespace veltora::commercial {

class CommercialStore;
class ArticleDialog;

// The article catalogue: figures, category bar, filters, the table, and the article and
// category dialogs. Everything goes through the commercial store.
class ArticlesPage : public QWidget
{
    Q_OBJECT
public:
    using Confirm = std::function<bool(QWidget *parent, const QString &title, const QString &text)>;

    // `userAgency`: the session user's agency (empty for a head-office user); `agencies`: the
    // agencies an article may be put in; `currency`: the company's currency code.
    ArticlesPage(CommercialStore *store, const QString &userAgency, const QStringList &agencies, const QString &currency,
                 QWidget *parent = nullptr);

    // deleteArticle calls m_confirm without checking it, so the callable passed here must not be
    // empty.
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    // An empty id opens a creation dialog. It returns nullptr when the id is not in the store.
    ArticleDialog *openArticle(const QString &id = {});
    kit::ModalDialog *openCategory();
    void deleteArticle(const QString &id);

    kit::DataTable *table() const { return m_table; }
    kit::StatCard *totalCard() const { return m_total; }
    kit::StatCard *activeCard() const { return m_active; }
    kit::StatCard *alertCard() const { return m_alerts; }
    kit::StatCard *valueCard() const { return m_value; }
    QLineEdit *searchBox() const { return m_search; }
    QComboBox *stateBox() const { return m_state; }
    frame::PeriodFilter *periodFilter() const { return m_period; }
    QList<QPushButton *> categoryChips() const;
    QPushButton *newArticleButton() const { return m_new; }
    kit::InlineMessage *failure() const { return m_failure; }
    QString activeCategory() const { return m_category; }

    // Maps a category's list position to a tone, cycling over six. Any negative position gives
    // Neutral.
    static kit::Tone categoryTone(int index);

private:
    void rebuild();
    void rebuildChips();
    void chooseCategory(const QString &name);

    CommercialStore *m_store;
    QString m_userAgency;
    QStringList m_agencies;
    QString m_currency;
    Confirm m_confirm;
    // An empty string means every category. It is cleared when the chosen category leaves the
    // store's list.
    QString m_category;
    kit::TimedNotice *m_notice;
    kit::InlineMessage *m_failure;
    kit::StatCard *m_total;
    kit::StatCard *m_active;
    kit::StatCard *m_alerts;
    kit::StatCard *m_value;
    QHBoxLayout *m_chips;
    // The first button is "Toutes"; the rest follow the store's category order. Each holds its
    // name in the "category" property.
    QList<QPushButton *> m_chipButtons;
    QLineEdit *m_search;
    QComboBox *m_state;
    frame::PeriodFilter *m_period;
    QPushButton *m_new;
    kit::DataTable *m_table;
};

} // namespace veltora::commercial
