#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QHBoxLayout;
class QVBoxLayout;

namespace veltora::output {
class PdfButton;
}

namespace veltora::fiscal {

// One A4 sheet of a form: 794 × 1123 px, 20 mm top and bottom and 15 mm side margins, Arial 9 px.
class TaxFormSheet : public QWidget
{
    Q_OBJECT

public:
    explicit TaxFormSheet(QWidget *parent = nullptr);
    QVBoxLayout *body() const { return m_body; }

private:
    QVBoxLayout *m_body;
};

// The paged viewer every return shares: the return's extra controls, a toolbar that stays on
// top (reference, title, period, "🖨 PDF DGI", "✅ Marquer déclarée", the portal link), the page
// bar with its dots, the sheets (later pages open on the continuation strip), the bottom bar and
// the closing line. ←/→ turn the page unless the keyboard is in a text field or a list.
class TaxFormViewer : public QWidget
{
    Q_OBJECT

public:
    TaxFormViewer(const QString &formRef, const QString &formTitle, const QString &shortTitle, QWidget *parent = nullptr);
    ~TaxFormViewer() override;

    // Controls placed above the toolbar (period navigation, status chip).
    void setExtraControls(QWidget *controls);
    // A page and its sheet; the page's content goes into the returned sheet's body.
    TaxFormSheet *addPage(const QString &title);
    void setPeriodLabel(const QString &label);
    // The PDF action (shown when set); the action calls `done` with an empty text on success.
    using PdfAction = std::function<void(const std::function<void(const QString &)> &done)>;
    void setPdfAction(PdfAction action);
    void setMarkAction(std::function<void()> action);
    void setDeclared(bool declared, bool paid);
    void setMarkRunning(bool running);

    int pageCount() const { return m_titles.size(); }
    int currentPage() const { return m_current; } // from 0
    void setCurrentPage(int page);
    QString pageTitle(int page) const { return m_titles.value(page); }

    // What the toolbar and bars show, for checks.
    output::PdfButton *pdfButton() const { return m_pdf; }
    QPushButton *markButton() const { return m_mark; }
    QPushButton *portalButton() const { return m_portal; }
    QWidget *pageBar() const { return m_pageBar; }
    QWidget *bottomBar() const { return m_bottomBar; }
    QList<QPushButton *> dots() const { return m_dots; }
    QPushButton *previousButton() const { return m_previous; }
    QPushButton *nextButton() const { return m_next; }
    QString toolbarText() const;
    QString pageIndicator() const;

    // Whether ←/→ with the keyboard on `focus` turn the page.
    static bool arrowsTurnPages(const QWidget *focus);

signals:
    void pageChanged(int page);
    void pdfFailed(const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();

    QString m_formRef, m_formTitle, m_shortTitle;
    QVBoxLayout *m_extraSlot;
    QLabel *m_title;
    output::PdfButton *m_pdf;
    QPushButton *m_mark;
    QPushButton *m_portal;
    QWidget *m_pageBar;
    QHBoxLayout *m_dotRow;
    QList<QPushButton *> m_dots;
    QPushButton *m_previous;
    QPushButton *m_next;
    QLabel *m_indicator;
    QLabel *m_pageTitle;
    QStackedWidget *m_pages;
    QList<TaxFormSheet *> m_sheets;
    QList<QLabel *> m_strips;
    QWidget *m_bottomBar;
    QPushButton *m_bottomPrevious;
    QPushButton *m_bottomNext;
    QLabel *m_bottomTitle;
    QLabel *m_narrowHint;
    QScrollArea *m_scroll;
    QStringList m_titles;
    int m_current = 0;
    bool m_declared = false;
    bool m_paid = false;
    bool m_hasMark = false;
    std::function<void()> m_markAction;
};

} // namespace veltora::fiscal
