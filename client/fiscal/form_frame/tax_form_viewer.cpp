/*
 * Shows a tax form as one or more white page-sized sheets on a grey scrolling canvas. A toolbar
 * offers PDF export, marking the return declared and opening the tax portal, and page controls
 * appear when there are several sheets. Callers add sheets with addPage() and fill each sheet's
 * layout; a QStackedWidget shows only the current one. Every state change (a new page, period,
 * mark action or declared state) ends in refresh(), which redraws the title, buttons, indicator,
 * dots and continuation strips from the members. The arrow keys turn pages through an
 * application-wide event filter, installed in the constructor and removed in the destructor.
 */
#include "client/fiscal/form_frame/tax_form_viewer.h"

#include "client/core/external_opener.h"
#include "client/fiscal/form_frame/tax_form_table.h"
#include "client/fiscal/form_frame/tax_pdf.h"
#include "client/frame/kit/theme.h"
#include "client/frame/output/views/pdf_button.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace veltora::fiscal {

namespace {
// 794 × 1123 px is 210 × 297 mm at 96 dpi (210 / 25.4 × 96 ≈ 793.7), the same scale as the margins
// below.
constexpr int kSheetWidth = 794;
constexpr int kSheetHeight = 1123;
// 20 mm and 15 mm at 96 dpi.
constexpr int kMarginTopBottom = 76;
constexpr int kMarginSides = 57;

QPushButton *flatButton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    kit::setButtonKind(b, kit::ButtonKind::Secondary);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}
} // namespace

// The sheet keeps a fixed page width and at least the page height, growing taller when its content
// needs it. Content added to m_body sits inside the page margins.
TaxFormSheet::TaxFormSheet(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("taxSheet"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#taxSheet { background: white; }"));
    setFixedWidth(kSheetWidth);
    setMinimumHeight(kSheetHeight);
    setFont(formstyle::arial(9));
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(kMarginSides, kMarginTopBottom, kMarginSides, kMarginTopBottom);
    m_body->setSpacing(4);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 60));
    setGraphicsEffect(shadow);
}

TaxFormViewer::TaxFormViewer(const QString &formRef, const QString &formTitle, const QString &shortTitle, QWidget *parent)
    : QWidget(parent), m_formRef(formRef), m_formTitle(formTitle), m_shortTitle(shortTitle)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Controls from setExtraControls() land in this slot, above the toolbar, because it is the
    // first item of the outer layout.
    m_extraSlot = new QVBoxLayout;
    m_extraSlot->setContentsMargins(16, 8, 16, 4);
    outer->addLayout(m_extraSlot);

    // Toolbar: outside the scroll area, so it stays on top.
    auto *toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("taxToolbar"));
    toolbar->setAttribute(Qt::WA_StyledBackground);
    toolbar->setStyleSheet(QStringLiteral("#taxToolbar { background: white; border-bottom: 1px solid #E0E0E0; }"));
    auto *tools = new QHBoxLayout(toolbar);
    tools->setContentsMargins(16, 6, 16, 6);
    m_title = new QLabel(toolbar);
    m_title->setTextFormat(Qt::RichText); // built from escaped values
    tools->addWidget(m_title, 1);
    // The button stays hidden until setPdfAction() gives it an action. Its failures are relayed as
    // this viewer's pdfFailed.
    m_pdf = new output::PdfButton(QStringLiteral("🖨 PDF DGI"), toolbar);
    m_pdf->hide();
    connect(m_pdf, &output::PdfButton::failed, this, &TaxFormViewer::pdfFailed);
    tools->addWidget(m_pdf);
    m_mark = new QPushButton(QStringLiteral("✅ Marquer déclarée"), toolbar);
    kit::setButtonKind(m_mark, kit::ButtonKind::Primary);
    m_mark->hide();
    // The click calls whatever action is stored at that moment, so setMarkAction() can replace it
    // without reconnecting.
    connect(m_mark, &QPushButton::clicked, this, [this] {
        if (m_markAction)
            m_markAction();
    });
    tools->addWidget(m_mark);
    m_portal = new QPushButton(QStringLiteral("🌐 Portail DGI ↗"), toolbar);
    m_portal->setCursor(Qt::PointingHandCursor);
    m_portal->setToolTip(QString::fromLatin1(kTaxPortalUrl));
    m_portal->setStyleSheet(QStringLiteral("QPushButton { background: #C62828; color: white; border: none; border-radius: 6px; padding: 6px 12px; font-weight: 600; }"));
    connect(m_portal, &QPushButton::clicked, this, [] { core::ExternalOpener::open(QUrl(QString::fromLatin1(kTaxPortalUrl))); });
    tools->addWidget(m_portal);
    outer->addWidget(toolbar);

    // Page bar.
    m_pageBar = new QWidget(this);
    auto *bar = new QHBoxLayout(m_pageBar);
    bar->setContentsMargins(16, 4, 16, 4);
    m_previous = flatButton(QStringLiteral("← Précédent"), m_pageBar);
    connect(m_previous, &QPushButton::clicked, this, [this] { setCurrentPage(m_current - 1); });
    bar->addWidget(m_previous);
    m_dotRow = new QHBoxLayout;
    m_dotRow->setSpacing(6);
    bar->addLayout(m_dotRow);
    m_indicator = new QLabel(m_pageBar);
    m_indicator->setTextFormat(Qt::PlainText);
    bar->addWidget(m_indicator);
    m_pageTitle = new QLabel(m_pageBar);
    m_pageTitle->setTextFormat(Qt::PlainText);
    m_pageTitle->setStyleSheet(QStringLiteral("font-weight: 600; color: #006633;"));
    bar->addWidget(m_pageTitle);
    bar->addStretch();
    auto *hint = new QLabel(QStringLiteral("← → clavier"), m_pageBar);
    hint->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    bar->addWidget(hint);
    m_next = flatButton(QStringLiteral("Suivant →"), m_pageBar);
    connect(m_next, &QPushButton::clicked, this, [this] { setCurrentPage(m_current + 1); });
    bar->addWidget(m_next);
    outer->addWidget(m_pageBar);

    // Sheets on grey.
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *canvas = new QWidget(m_scroll);
    canvas->setObjectName(QStringLiteral("taxCanvas"));
    canvas->setAttribute(Qt::WA_StyledBackground);
    canvas->setStyleSheet(QStringLiteral("#taxCanvas { background: #E0E0E0; }"));
    auto *canvasLayout = new QVBoxLayout(canvas);
    canvasLayout->setContentsMargins(16, 16, 16, 16);
    m_narrowHint = new QLabel(QStringLiteral("Faites défiler horizontalement pour voir le formulaire complet"), canvas);
    m_narrowHint->setStyleSheet(QStringLiteral("color: #616161; font-style: italic;"));
    m_narrowHint->hide();
    canvasLayout->addWidget(m_narrowHint, 0, Qt::AlignHCenter);
    m_pages = new QStackedWidget(canvas);
    // The stack is 24 px wider than the sheet to fit the 12 px side margins of each page holder
    // made in addPage().
    m_pages->setFixedWidth(kSheetWidth + 24);
    canvasLayout->addWidget(m_pages, 0, Qt::AlignHCenter);

    m_bottomBar = new QWidget(canvas);
    auto *bottom = new QHBoxLayout(m_bottomBar);
    bottom->setContentsMargins(0, 8, 0, 0);
    m_bottomPrevious = flatButton(QStringLiteral("← Page précédente"), m_bottomBar);
    connect(m_bottomPrevious, &QPushButton::clicked, this, [this] { setCurrentPage(m_current - 1); });
    m_bottomTitle = new QLabel(m_bottomBar);
    m_bottomTitle->setTextFormat(Qt::PlainText);
    m_bottomTitle->setAlignment(Qt::AlignCenter);
    m_bottomNext = flatButton(QStringLiteral("Page suivante →"), m_bottomBar);
    connect(m_bottomNext, &QPushButton::clicked, this, [this] { setCurrentPage(m_current + 1); });
    bottom->addWidget(m_bottomPrevious);
    bottom->addWidget(m_bottomTitle, 1);
    bottom->addWidget(m_bottomNext);
    m_bottomBar->setFixedWidth(kSheetWidth);
    canvasLayout->addWidget(m_bottomBar, 0, Qt::AlignHCenter);

    auto *closing = new QLabel(QStringLiteral("Ce document est une simulation. Dépôt officiel : portail GOVIN — %1 (DGI Cameroun)")
                                   .arg(QString::fromLatin1(kTaxPortalUrl)),
                               canvas);
    closing->setTextFormat(Qt::PlainText);
    closing->setStyleSheet(QStringLiteral("color: #616161; font-style: italic;"));
    canvasLayout->addWidget(closing, 0, Qt::AlignHCenter);
    canvasLayout->addStretch();
    m_scroll->setWidget(canvas);
    outer->addWidget(m_scroll, 1);

    // Filtering the whole application lets the viewer see key presses aimed at any of its
    // children, and resizes of the scroll viewport; eventFilter() narrows them down. The
    // destructor must remove the filter, or the application would keep calling a destroyed object.
    qApp->installEventFilter(this);
    refresh();
}

TaxFormViewer::~TaxFormViewer()
{
    qApp->removeEventFilter(this);
}

void TaxFormViewer::setExtraControls(QWidget *controls)
{
    m_extraSlot->addWidget(controls);
}

TaxFormSheet *TaxFormViewer::addPage(const QString &title)
{
    // index is the page's position before appending. The dot's lambda captures it, so each dot
    // jumps to its own page.
    const int index = m_titles.size();
    m_titles.append(title);
    auto *holder = new QWidget(m_pages);
    auto *lay = new QVBoxLayout(holder);
    lay->setContentsMargins(12, 0, 12, 12);
    auto *sheet = new TaxFormSheet(holder);
    lay->addWidget(sheet);
    lay->addStretch();
    m_sheets.append(sheet);
    // Only pages after the first get a continuation strip. Its right-hand label is left empty here
    // and filled by refresh(), because the total grows as later pages are added.
    if (index > 0) {
        // The continuation strip: "{formRef} — {short title}" and "Page n / total".
        auto *strip = new QWidget(sheet);
        strip->setObjectName(QStringLiteral("strip"));
        strip->setAttribute(Qt::WA_StyledBackground);
        strip->setStyleSheet(QStringLiteral("#strip { border-bottom: 2px solid #006633; }"));
        auto *row = new QHBoxLayout(strip);
        row->setContentsMargins(0, 0, 0, 4);
        auto *left = new QLabel(m_formRef + QStringLiteral(" — ") + m_shortTitle, strip);
        left->setTextFormat(Qt::PlainText);
        left->setFont(formstyle::arial(9, true));
        left->setStyleSheet(QStringLiteral("color: #006633;"));
        auto *right = new QLabel(strip);
        right->setTextFormat(Qt::PlainText);
        right->setFont(formstyle::arial(9));
        right->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
        row->addWidget(left);
        row->addStretch();
        row->addWidget(right);
        sheet->body()->addWidget(strip);
        m_strips.append(right);
    }
    m_pages->addWidget(holder);

    auto *dot = new QPushButton(m_pageBar);
    dot->setFixedSize(12, 12);
    dot->setCursor(Qt::PointingHandCursor);
    dot->setToolTip(QStringLiteral("Page %1 — %2").arg(index + 1).arg(title));
    connect(dot, &QPushButton::clicked, this, [this, index] { setCurrentPage(index); });
    m_dotRow->addWidget(dot);
    m_dots.append(dot);
    // Calling refresh() after each addition updates the totals on earlier strips and shows the
    // page bars once a second page exists.
    refresh();
    return sheet;
}

void TaxFormViewer::setPeriodLabel(const QString &label)
{
    // The period is kept as a dynamic property of the title label, where refresh() and
    // toolbarText() read it back.
    m_title->setProperty("period", label);
    refresh();
}

void TaxFormViewer::setPdfAction(PdfAction action)
{
    m_pdf->setAction([action](const output::PdfButton::Done &done) { action(done); });
    m_pdf->setVisible(bool(action));
}

void TaxFormViewer::setMarkAction(std::function<void()> action)
{
    m_markAction = std::move(action);
    // m_hasMark only records whether an action exists; refresh() decides whether the button shows.
    m_hasMark = bool(m_markAction);
    refresh();
}

void TaxFormViewer::setDeclared(bool declared, bool paid)
{
    m_declared = declared;
    m_paid = paid;
    refresh();
}

void TaxFormViewer::setMarkRunning(bool running)
{
    m_mark->setEnabled(!running);
    // Only the button's state and text change here; its visibility is still decided by refresh().
    m_mark->setText(running ? QStringLiteral("En cours…") : QStringLiteral("✅ Marquer déclarée"));
}

void TaxFormViewer::setCurrentPage(int page)
{
    // An out-of-range page or the current page is ignored. So Previous on the first page, or a
    // click on the current dot, does nothing and emits no pageChanged.
    if (page < 0 || page >= m_titles.size() || page == m_current)
        return;
    m_current = page;
    refresh();
    m_scroll->ensureVisible(0, 0);
    emit pageChanged(page);
}

QString TaxFormViewer::toolbarText() const
{
    // The plain-text equivalent of the rich-text title that refresh() builds.
    QString t = m_formRef + QStringLiteral(" — ") + m_formTitle;
    const QString period = m_title->property("period").toString();
    if (!period.isEmpty())
        t += QStringLiteral(" | ") + period;
    return t;
}

QString TaxFormViewer::pageIndicator() const
{
    return m_indicator->text();
}

void TaxFormViewer::refresh()
{
    const QString period = m_title->property("period").toString();
    // The form reference, title and period are escaped because the label is rich text. When the
    // period is empty, the whole "| period" part is left out.
    m_title->setText(QStringLiteral("<span style=\"font-family: 'Courier New', monospace; font-weight: 700; color: #006633;\">%1</span>"
                                    " — %2%3")
                         .arg(m_formRef.toHtmlEscaped(), m_formTitle.toHtmlEscaped(),
                              period.isEmpty() ? QString() : QStringLiteral(" <span style=\"color:#757575\">| %1</span>").arg(period.toHtmlEscaped())));
    // The mark button shows only when an action is set and the return is neither declared nor
    // paid.
    m_mark->setVisible(m_hasMark && !m_declared && !m_paid);
    const int total = m_titles.size();
    // With a single page, or none, both page bars are hidden.
    const bool paged = total > 1;
    m_pageBar->setVisible(paged);
    m_bottomBar->setVisible(paged);
    // Nothing below may run without pages, since m_titles[m_current] would be out of range.
    if (total == 0)
        return;
    m_pages->setCurrentIndex(m_current);
    m_previous->setEnabled(m_current > 0);
    m_next->setEnabled(m_current < total - 1);
    m_bottomPrevious->setEnabled(m_current > 0);
    m_bottomNext->setEnabled(m_current < total - 1);
    m_indicator->setText(QStringLiteral("Page %1 / %2").arg(m_current + 1).arg(total));
    m_pageTitle->setText(m_titles[m_current]);
    m_bottomTitle->setText(m_titles[m_current]);
    for (int i = 0; i < m_dots.size(); ++i) {
        // Dots before the current page are light green, the current one dark green and later ones
        // grey.
        const QString colour = i == m_current ? QStringLiteral("#006633") : (i < m_current ? QStringLiteral("#A5D6A7") : QStringLiteral("#BDBDBD"));
        m_dots[i]->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 6px; padding: 0;"
                                                " min-width: 12px; max-width: 12px; min-height: 12px; max-height: 12px; }")
                                     .arg(colour));
    }
    // Strip i belongs to page i + 1, whose displayed number is i + 2. With three pages the strips
    // read "Page 2 / 3" and "Page 3 / 3".
    for (int i = 0; i < m_strips.size(); ++i)
        m_strips[i]->setText(QStringLiteral("Page %1 / %2").arg(i + 2).arg(total));
}

// A null focus lets the arrows turn pages. Text fields, item views and spin boxes use the arrow
// keys themselves, so they keep them.
bool TaxFormViewer::arrowsTurnPages(const QWidget *focus)
{
    if (!focus)
        return true;
    return !(qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QTextEdit *>(focus) || qobject_cast<const QPlainTextEdit *>(focus)
             || qobject_cast<const QAbstractItemView *>(focus) || qobject_cast<const QAbstractSpinBox *>(focus));
}

bool TaxFormViewer::eventFilter(QObject *watched, QEvent *event)
{
    // This is checked for every event before any key filtering. The hint shows when the viewport
    // is narrower than the sheet plus 24 px of holder margins and 32 px of canvas margins, so
    // below 794 + 56 = 850 px.
    if (event->type() == QEvent::Resize && watched == m_scroll->viewport())
        m_narrowHint->setVisible(m_scroll->viewport()->width() < kSheetWidth + 56);
    // Keys are handled only with at least two pages and a visible viewer; every other event passes
    // on unchanged.
    if (event->type() != QEvent::KeyPress || m_titles.size() < 2 || !isVisible())
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Only Left and Right count, alone or with Shift; with Ctrl or Alt the key is left to others.
    if ((key->key() != Qt::Key_Left && key->key() != Qt::Key_Right) || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return QWidget::eventFilter(watched, event);
    auto *target = qobject_cast<QWidget *>(watched);
    // Only keys meant for this viewer: its own widgets, or its window when nothing has the focus.
    if (!target || !(target == this || isAncestorOf(target) || (target == window() && !QApplication::focusWidget())))
        return QWidget::eventFilter(watched, event);
    // A focus widget outside this viewer counts as no focus, so when the window itself receives
    // the key the arrows still turn pages.
    if (!arrowsTurnPages(QApplication::focusWidget() && isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : nullptr))
        return QWidget::eventFilter(watched, event);
    // Returning true swallows the key. At the first or last page setCurrentPage() ignores the
    // step, but the key is still consumed.
    setCurrentPage(m_current + (key->key() == Qt::Key_Right ? 1 : -1));
    return true;
}

} // namespace veltora::fiscal

#include "moc_tax_form_viewer.cpp"
