/*
 * Sets up the application's look: the fonts, the Fusion style, a palette, and one style sheet
 * whose rules match dynamic properties such as kitButton, kitText, kitLook and kitCard. Helpers
 * such as setButtonKind, setTextRole, setLook and makeCard set those properties and repolish the
 * widget so the matching rules apply. toneColours maps each Tone to the colours used by chips,
 * stat cards and the sheet's danger tokens. styleSheet fills its @ tokens from the grey and brand
 * palettes. applyStyle loads resources and fonts, then sets the font, style, palette and sheet in
 * that order.
 */
#include "client/frame/kit/theme.h"

#include "client/frame/kit/gradient_fill.h"
#include "client/frame/kit/icons.h"
#include "client/frame/kit/look.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

// Q_INIT_RESOURCE has to be called outside any namespace, which is why this wrapper sits at file
// scope.
static void initKitResources()
{
    Q_INIT_RESOURCE(veltora_kit_resources);
}

namespace veltora::kit {

namespace {
// Set by applyStyle only when all four Inter weights registered, and read through interLoaded.
bool g_interLoaded = false;

QString hex(QRgb rgb)
{
    // Gives a colour as "#rrggbb", the form the style sheet takes.
    return QColor(rgb).name();
}

// A widget not yet polished takes the look of its properties when it is first shown: styling it
// now as well would do the work twice.
void repolish(QWidget *widget)
{
    if (!widget->testAttribute(Qt::WA_WState_Polished))
        return;
    // Unpolishing and polishing again makes the style re-read dynamic properties, which style
    // sheet selectors do not track on their own.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

// The sign-in pages' light gradient, painted in solid bands before the page paints itself. A style
// sheet gradient is computed pixel by pixel (on helper threads) at every paint of the page.
class PublicBackdrop : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *widget = static_cast<QWidget *>(watched);
            double dx = 0, dy = 0;
            // boxDiagonal gives the gradient's direction for this size. paintLinearGradient then
            // fills from the brand's lightest shade to white.
            boxDiagonal(widget->size(), dx, dy);
            QPainter painter(widget);
            paintLinearGradient(painter, widget->size(), dx, dy, QColor(brand::c50), Qt::white);
        }
        // Returning the base result lets the widget's own paint handler run and draw the page on
        // top of the bands.
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

ToneColours toneColours(Tone tone)
{
    // Brand and Success share the brand colours. Neutral, and any value not listed, falls through
    // to the greys.
    switch (tone) {
    case Tone::Brand:
    case Tone::Success:
        return {QColor(brand::c600), QColor(brand::c800), QColor(brand::c50), QColor(0x86efac)};
    case Tone::Warning:
        return {QColor(0xd97706), QColor(0x92400e), QColor(0xfffbeb), QColor(0xfcd34d)};
    case Tone::Danger:
        return {QColor(0xdc2626), QColor(0x991b1b), QColor(0xfef2f2), QColor(0xfca5a5)};
    case Tone::Info:
        return {QColor(0x2563eb), QColor(0x1e40af), QColor(0xeff6ff), QColor(0x93c5fd)};
    case Tone::Accent:
        return {QColor(0x7c3aed), QColor(0x5b21b6), QColor(0xfaf5ff), QColor(0xe9d5ff)};
    case Tone::Neutral:
        break;
    }
    return {QColor(grey::c500), QColor(grey::c700), QColor(grey::c100), QColor(grey::c200)};
}

void setButtonKind(QPushButton *button, ButtonKind kind)
{
    // The array is indexed by int(kind), so its order must follow the ButtonKind enumerators. The
    // chosen string is what the sheet's kitButton rules compare against.
    static const char *names[] = {"primary", "secondary", "danger", "ghost"};
    button->setProperty("kitButton", QString::fromLatin1(names[int(kind)]));
    button->setCursor(Qt::PointingHandCursor);
    // Repolishing applies the new kind to a button already on screen; an unpolished button picks
    // it up when first shown.
    repolish(button);
}

QPushButton *makeButton(const QString &text, ButtonKind kind, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    // With auto-default off, a focused kit button in a dialog is not pressed by Enter.
    button->setAutoDefault(false);
    setButtonKind(button, kind);
    return button;
}

void setTextRole(QWidget *label, const char *role)
{
    // The role string matches one of the QLabel[kitText="…"] rules in styleSheet.
    label->setProperty("kitText", QString::fromLatin1(role));
    repolish(label);
}

void setLook(QWidget *widget, const char *look)
{
    static const QString backdropName = QStringLiteral("kitPublicBackdrop");
    // The backdrop is added once per widget. A direct child with this object name marks it, so
    // setting "public" again does not stack a second filter.
    if (qstrcmp(look, "public") == 0 && !widget->findChild<QObject *>(backdropName, Qt::FindDirectChildrenOnly)) {
        // It paints every pixel: what lies under the page is not painted first.
        widget->setAttribute(Qt::WA_OpaquePaintEvent);
        auto *backdrop = new PublicBackdrop(widget);
        backdrop->setObjectName(backdropName);
        // The filter is a child of the widget, so it is deleted together with the widget.
        widget->installEventFilter(backdrop);
    }
    // The property is set for every look, "public" included, so kitLook rules in the sheet still
    // match.
    widget->setProperty("kitLook", QString::fromLatin1(look));
    repolish(widget);
}

QLabel *iconLabel(const QString &name, int size, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(size, size);
    // The icon is rendered as a pixmap of exactly the label's square size, in the given colour.
    label->setPixmap(icon(name, colour).pixmap(size, size));
    return label;
}

void makeCard(QWidget *frame)
{
    frame->setProperty("kitCard", true);
    // A styled background makes a plain QWidget paint the sheet's card background and border.
    // Without it only QFrame-like widgets would show the card.
    frame->setAttribute(Qt::WA_StyledBackground, true);
}

void loadResources()
{
    // The flag makes resource registration happen once however many times this is called.
    static bool done = false;
    if (!done) {
        initKitResources();
        done = true;
    }
}

bool interLoaded()
{
    return g_interLoaded;
}

QString styleSheet()
{
    // The danger tone supplies the @dsolid and @dtext tokens, so error colours follow toneColours.
    const ToneColours danger = toneColours(Tone::Danger);
    QString css = QStringLiteral(R"(
QWidget { color: @g800; }
QToolTip { color: #ffffff; background: @g800; border: none; padding: 4px 8px; border-radius: 6px; }

QPushButton { background: #ffffff; color: @g700; border: 1px solid @g300; border-radius: 8px;
  padding: 7px 14px; font-weight: 500; min-height: 20px; }
QPushButton:hover { background: @g50; border-color: @g400; }
QPushButton:pressed { background: @g100; }
QPushButton:focus { border-color: @b600; }
QPushButton:disabled { color: @g400; background: @g50; border-color: @g200; }
QPushButton[kitButton="primary"] { background: @b600; color: #ffffff; border: 1px solid @b600; font-weight: 600; }
QPushButton[kitButton="primary"]:hover { background: @b700; border-color: @b700; }
QPushButton[kitButton="primary"]:pressed { background: @b800; }
QPushButton[kitButton="primary"]:focus { border-color: @b800; }
QPushButton[kitButton="primary"]:disabled { background: @b200; border-color: @b200; color: #ffffff; }
QPushButton[kitButton="danger"] { background: @dsolid; color: #ffffff; border: 1px solid @dsolid; font-weight: 600; }
QPushButton[kitButton="danger"]:hover { background: #b91c1c; }
QPushButton[kitButton="danger"]:disabled { background: #fecaca; border-color: #fecaca; }
QPushButton[kitButton="ghost"] { background: transparent; border: 1px solid transparent; color: @g600; }
QPushButton[kitButton="ghost"]:hover { background: @g100; }
QPushButton[kitButton="ghost"]:focus { border-color: @b600; }
QPushButton[kitLook="link"] { border: none; background: transparent; color: @b600; font-weight: 600; padding: 0; min-height: 0; }
QPushButton[kitLook="link"]:hover { color: @b700; text-decoration: underline; }
QPushButton[kitLook="link"]:pressed { background: transparent; }
QPushButton[kitLook="link"]:focus { text-decoration: underline; }
QPushButton[kitLook="link"]:disabled { color: @g400; background: transparent; }
QPushButton[kitChip="true"] { border-radius: 14px; padding: 4px 12px; min-height: 18px; font-weight: 500; }
QPushButton[kitChip="true"]:checked { background: @b50; color: @b800; border-color: @b600; }

QLineEdit, QComboBox, QDateEdit, QSpinBox, QDoubleSpinBox, QTextEdit, QPlainTextEdit {
  background: #ffffff; border: 1px solid @g300; border-radius: 8px; padding: 6px 8px;
  selection-background-color: @b200; selection-color: @g900; }
QLineEdit:focus, QComboBox:focus, QDateEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QTextEdit:focus, QPlainTextEdit:focus {
  border: 1px solid @b600; }
QLineEdit:disabled, QComboBox:disabled, QDateEdit:disabled, QTextEdit:disabled { background: @g100; color: @g500; }
QLineEdit[kitInvalid="true"], QComboBox[kitInvalid="true"], QDateEdit[kitInvalid="true"], QTextEdit[kitInvalid="true"] {
  border: 1px solid @dsolid; }
QComboBox::drop-down, QDateEdit::drop-down { border: none; width: 24px; }
/* The print preview's zoom box sits in a toolbar of fixed height: the form padding clipped its figure. */
QToolBar QComboBox, QToolBar QLineEdit { padding: 0px 4px; border-radius: 4px; }
QComboBox::down-arrow, QDateEdit::down-arrow { image: url(:/kit/icons/chevron-down.svg); width: 14px; height: 14px; }
QComboBox QAbstractItemView { background: #ffffff; border: 1px solid @g200; selection-background-color: @b50; selection-color: @b800; outline: 0; }
QCheckBox, QRadioButton { spacing: 8px; }

QTableView { background: #ffffff; border: none; gridline-color: @g100; selection-background-color: @b50;
  selection-color: @g900; alternate-background-color: @g50; outline: 0; }
QTableView::item { border-bottom: 1px solid @g100; }
QHeaderView::section { background: @g50; color: @g500; font-weight: 600; font-size: 12px; border: none;
  border-bottom: 1px solid @g200; padding: 8px 10px; }
QTableCornerButton::section { background: @g50; border: none; }

QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
QScrollBar::handle:vertical { background: @g300; border-radius: 4px; min-height: 24px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }
QScrollBar::handle:horizontal { background: @g300; border-radius: 4px; min-width: 24px; margin: 2px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }

QTabBar::tab { padding: 8px 14px; color: @g500; border: none; border-bottom: 2px solid transparent; }
QTabBar::tab:selected { color: @b700; border-bottom: 2px solid @b600; font-weight: 600; }

*[kitCard="true"] { background: #ffffff; border: 1px solid @g200; border-radius: 12px; }
*[kitCard="true"] QLabel { border: none; background: transparent; }

QLabel[kitText="title"] { font-size: 22px; font-weight: 700; color: @g900; }
QLabel[kitText="subtitle"] { font-size: 13px; color: @g500; }
QLabel[kitText="section"] { font-size: 15px; font-weight: 600; color: @g900; }
QLabel[kitText="label"] { font-size: 12px; font-weight: 500; color: @g500; }
QLabel[kitText="field"] { font-size: 13px; font-weight: 500; color: @g700; }
QLabel[kitText="value"] { font-size: 22px; font-weight: 700; color: @g900; }
QLabel[kitText="muted"] { font-size: 12px; color: @g500; }
QLabel[kitText="hint"] { font-size: 12px; color: @g500; }
QLabel[kitText="error"] { font-size: 12px; color: @dtext; }
QLabel[kitText="required"] { color: @dsolid; font-weight: 600; }

QLabel[kitText="brandProduct"] { background: transparent; color: #ffffff; font-size: 22px; font-weight: 700; }
QLabel[kitText="brandTag"] { background: transparent; color: @b200; font-size: 11px; font-weight: 700; letter-spacing: 1px; }
QLabel[kitText="brandTitle"] { background: transparent; color: #ffffff; font-size: 30px; font-weight: 700; }
QLabel[kitText="brandLead"] { background: transparent; color: @b100; font-size: 15px; }
QLabel[kitText="brandStrong"] { background: transparent; color: #ffffff; font-weight: 600; }
QLabel[kitText="brandFigure"] { background: transparent; color: #ffffff; font-size: 24px; font-weight: 700; }
QLabel[kitText="brandSmall"] { background: transparent; color: @b200; font-size: 12px; }

*[kitLook="brandTile"] { background: rgba(255,255,255,0.10); border-radius: 10px; }
*[kitLook="switch"] { background: @g100; border-radius: 10px; }
QPushButton[kitLook="switchOn"], QPushButton[kitLook="switchOn"]:hover, QPushButton[kitLook="switchOn"]:pressed {
  background: #ffffff; border: none; border-radius: 8px; font-weight: 600; color: @b700; padding: 6px; }
QPushButton[kitLook="switchOff"], QPushButton[kitLook="switchOff"]:pressed {
  background: transparent; border: none; color: @g500; padding: 6px; }
QPushButton[kitLook="switchOff"]:hover { background: transparent; color: @g900; }
)");
    // Each token names one palette colour; every occurrence in the sheet is replaced by that
    // colour's "#rrggbb".
    const struct { const char *token; QString value; } tokens[] = {
        {"@g50", hex(grey::c50)},   {"@g100", hex(grey::c100)}, {"@g200", hex(grey::c200)}, {"@g300", hex(grey::c300)},
        {"@g400", hex(grey::c400)}, {"@g500", hex(grey::c500)}, {"@g600", hex(grey::c600)}, {"@g700", hex(grey::c700)},
        {"@g800", hex(grey::c800)}, {"@g900", hex(grey::c900)}, {"@b50", hex(brand::c50)},  {"@b100", hex(brand::c100)}, {"@b200", hex(brand::c200)},
        {"@b600", hex(brand::c600)}, {"@b700", hex(brand::c700)}, {"@b800", hex(brand::c800)},
        {"@dsolid", danger.solid.name()}, {"@dtext", danger.text.name()},
    };
    // Longest first: "@g50" is a prefix of "@g500".
    for (int length = 12; length > 1; --length) {
        // Lengths from 12 down to 2 cover every token, the longest having seven characters. For
        // example, "@g500" is replaced at length 5, before "@g50" at length 4 could match its
        // first four characters and leave a stray "0".
        for (const auto &t : tokens) {
            if (int(qstrlen(t.token)) == length)
                css.replace(QLatin1String(t.token), t.value);
        }
    }
    // A token used in the sheet but missing from the table is left unreplaced and trips this
    // assertion in debug builds.
    Q_ASSERT(!css.contains(QLatin1Char('@')));
    return css;
}

void applyStyle(QApplication &app)
{
    loadResources();
    int loaded = 0;
    for (const char *weight : {"Regular", "Medium", "SemiBold", "Bold"}) {
        // The font files come from the kit resources, which is why loadResources runs first.
        if (QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Inter-%1.otf").arg(QLatin1String(weight))) >= 0)
            ++loaded;
    }
    // Inter is used only when all four weights registered; otherwise the list starts at Segoe UI.
    g_interLoaded = loaded == 4;

    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Inter first, then the system's sans-serif; emoji fall through to the colour emoji fonts.
    QStringList families;
    if (g_interLoaded)
        families << QStringLiteral("Inter");
    // Qt tries these families in order for each character: Segoe UI, then the system's general
    // font, then the colour emoji fonts.
    families << QStringLiteral("Segoe UI") << font.family() << QStringLiteral("Noto Color Emoji")
             << QStringLiteral("Segoe UI Emoji");
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    // A pixel size, like the pixel font sizes in the style sheet, so body text and the styled
    // labels scale together.
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    QApplication::setFont(font);

    // Fusion draws the same way on every platform and follows the palette. If it cannot be
    // created, the platform style stays.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);

    // The palette covers what the sheet leaves to the style: placeholders, links, tool tips, the
    // 3D shades and disabled text.
    QPalette p;
    p.setColor(QPalette::Window, QColor(grey::c50));
    p.setColor(QPalette::WindowText, QColor(grey::c800));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(grey::c50));
    p.setColor(QPalette::Text, QColor(grey::c800));
    p.setColor(QPalette::PlaceholderText, QColor(grey::c400));
    p.setColor(QPalette::Button, Qt::white);
    p.setColor(QPalette::ButtonText, QColor(grey::c700));
    p.setColor(QPalette::Highlight, QColor(brand::c600));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(brand::c700));
    p.setColor(QPalette::ToolTipBase, QColor(grey::c800));
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::Mid, QColor(grey::c300));
    p.setColor(QPalette::Dark, QColor(grey::c400));
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(grey::c400));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(grey::c400));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(grey::c400));
    QApplication::setPalette(p);

    // The sheet is set last, on top of the font and palette; where both apply, its rules win.
    app.setStyleSheet(styleSheet());
}

} // namespace veltora::kit
