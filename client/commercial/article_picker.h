#pragma once

#include <QJsonObject>
#include <QList>
#include <QWidget>
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;

namespace veltora::kit {
class PopupList;
}

namespace veltora::commercial {

// The article field of an invoice line: the offered articles as the user types (name or
// reference, at most 12), keyboard navigation, a stock badge on each, and a warning under the
// field for typed text that names no article or a quantity beyond the stock. The list floats in
// the window under the field (at least 640 px wide), like the account field's.
class ArticlePicker : public QWidget
{
    Q_OBJECT
public:
    explicit ArticlePicker(QWidget *parent = nullptr);
    ~ArticlePicker() override;

    void setArticles(const QList<QJsonObject> &articles);
    void setOnlyAvailable(bool on) { m_onlyAvailable = on; }
    void setPlaceholder(const QString &text);
    // The chosen article's id (empty: none) and the line's quantity, for the badges and warnings.
    void setArticleId(const QString &id);
    QString articleId() const { return m_articleId; }
    void setQuantity(double quantity);
    void setText(const QString &text);
    QString text() const;
    // The currency after the prices, or a formatter giving the price with its currency.
    void setMoney(const QString &currency, std::function<QString(qint64)> format);

    QLineEdit *lineEdit() const { return m_edit; }
    QFrame *popup() const;
    QListWidget *list() const;
    QString warning() const;

signals:
    void articleChosen(const QJsonObject &article);
    void textTyped(const QString &text);

private:
    void refreshList();
    void refreshSide();
    void showPopup();
    void choose(int row);
    const QJsonObject *chosen() const;

    QLineEdit *m_edit;
    QLabel *m_stock;
    QLabel *m_warning;
    kit::PopupList *m_popup;
    QLabel *m_head;
    QLabel *m_count;
    QWidget *m_none;
    QLabel *m_noneText;
    QList<QJsonObject> m_articles;
    QList<QJsonObject> m_shown;
    QString m_articleId;
    double m_quantity = 1;
    bool m_onlyAvailable = true;
    QString m_currency = QStringLiteral("XAF");
    std::function<QString(qint64)> m_format;
};

} // namespace veltora::commercial
