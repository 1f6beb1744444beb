/*
 * Builds the on-screen header of a tax form from a TaxFormHeader value and keeps its labels in
 * step with it. The constructor stacks, top to bottom, the green reference band, the row holding
 * FlagWidget, the centred titles and EmblemWidget, a green rule, the two office cells, the NIU
 * row, the title bar and the subtitle. Only the labels whose text changes are kept in members, and
 * rebuild() is the one place that copies m_header into them. setHeader() replaces m_header and
 * runs rebuild() again; the *Text() accessors read back what is displayed, so checks can compare
 * it without parsing HTML.
 */
#include "client/fiscal/form_frame/tax_form_header.h"


#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace veltora::fiscal {

namespace {
// Every fixed label of the header comes from here. It is plain text, so a value containing < or &
// shows literally, and it uses Arial sized in pixels rather than points.
QLabel *text(const QString &t, int px, bool bold, const QColor &color, QWidget *parent, bool italic = false)
{
    auto *l = new QLabel(t, parent);
    l->setTextFormat(Qt::PlainText);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(px);
    f.setBold(bold);
    f.setItalic(italic);
    l->setFont(f);
    // A style sheet, not the palette: the application's style sheet would win over a palette.
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
    return l;
}
} // namespace

FlagWidget::FlagWidget(QWidget *parent) : QWidget(parent)
{
    setFixedSize(45, 30);
}

void FlagWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Three equal vertical bands. The last takes width() - 2w rather than w, so on a width not
    // divisible by 3 the fractional remainder still reaches the right edge.
    const qreal w = width() / 3.0;
    p.fillRect(QRectF(0, 0, w, height()), QColor(0x006633));
    p.fillRect(QRectF(w, 0, w, height()), QColor(0xCE1126));
    p.fillRect(QRectF(2 * w, 0, width() - 2 * w, height()), QColor(0xFCD116));
    // Ten vertices alternate between the outer and inner points of a five-pointed star, in units
    // where the flag is 3 wide and 2 high. At 45 × 30 px the top point (1.5, 0.45) lands at (22.5,
    // 6.75), the middle of the centre band.
    static const qreal star[][2] = {{1.5, 0.45}, {1.61, 0.80}, {1.97, 0.80}, {1.68, 1.01}, {1.79, 1.36},
                                    {1.5, 1.15}, {1.21, 1.36}, {1.32, 1.01}, {1.03, 0.80}, {1.39, 0.80}};
    QPolygonF poly;
    for (const auto &pt : star)
        poly << QPointF(pt[0] / 3 * width(), pt[1] / 2 * height());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFCD116));
    p.drawPolygon(poly);
}

EmblemWidget::EmblemWidget(QWidget *parent) : QWidget(parent)
{
    setFixedSize(45, 45);
}

void EmblemWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shield;
    // The shield keeps 3 px free at each side and 2 px at top and bottom: at 45 × 45 px, w = 39
    // and h = 41.
    const qreal w = width() - 6, h = height() - 4;
    shield.moveTo(3, 2);
    shield.lineTo(3 + w, 2);
    // The sides run straight down to 55 % of the height, then two quadratic curves meet at the
    // bottom centre to form the tip.
    shield.lineTo(3 + w, 2 + h * 0.55);
    shield.quadTo(3 + w, 2 + h * 0.9, 3 + w / 2, 2 + h);
    shield.quadTo(3, 2 + h * 0.9, 3, 2 + h * 0.55);
    shield.closeSubpath();
    p.setPen(QPen(QColor(0x006633), 1.5));
    p.setBrush(QColor(0xE8F5E9));
    p.drawPath(shield);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x006633));
    p.drawText(QRectF(3, 6, w, h * 0.6), Qt::AlignCenter, QStringLiteral("CM"));
    p.setPen(QPen(QColor(0xFCD116), 2));
    p.drawLine(QPointF(3 + w * 0.25, 2 + h * 0.7), QPointF(3 + w * 0.75, 2 + h * 0.7));
}

// The outer layout has zero spacing and 2 px margins, so the bands stack directly against each
// other inside the 2 px green border.
TaxFormHeaderWidget::TaxFormHeaderWidget(const TaxFormHeader &header, QWidget *parent) : QWidget(parent), m_header(header)
{
    setObjectName(QStringLiteral("taxFormHeader"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#taxFormHeader { background: white; border: 2px solid #006633; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(0);

    auto *band = new QWidget(this);
    band->setAttribute(Qt::WA_StyledBackground);
    band->setStyleSheet(QStringLiteral("background: #006633;"));
    auto *bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(8, 3, 8, 3);
    m_ref = text(QString(), 9, true, Qt::white, band);
    bandRow->addWidget(m_ref);
    bandRow->addStretch();
    bandRow->addWidget(text(QStringLiteral("MINISTERE DES FINANCES — DIRECTION GÉNÉRALE DES IMPÔTS"), 9, false, Qt::white, band));
    bandRow->addStretch();
    bandRow->addWidget(text(QStringLiteral("Formulaire DGI CM"), 8, false, QColor(255, 255, 255, 170), band));
    outer->addWidget(band);

    auto *main = new QWidget(this);
    auto *mainRow = new QHBoxLayout(main);
    mainRow->setContentsMargins(10, 6, 10, 6);
    mainRow->addWidget(new FlagWidget(main), 0, Qt::AlignVCenter);
    auto *centre = new QVBoxLayout;
    centre->setSpacing(1);
    for (QLabel *l : {text(QStringLiteral("REPUBLIQUE DU CAMEROUN"), 12, true, QColor(0x006633), main),
                      text(QStringLiteral("Paix — Travail — Patrie"), 9, false, QColor(0x666666), main, true)})
        centre->addWidget(l, 0, Qt::AlignHCenter);
    auto *rule = new QFrame(main);
    rule->setFixedSize(160, 1);
    rule->setStyleSheet(QStringLiteral("background: #006633;"));
    centre->addWidget(rule, 0, Qt::AlignHCenter);
    for (QLabel *l : {text(QStringLiteral("MINISTERE DES FINANCES"), 10, false, QColor(0x006633), main),
                      text(QStringLiteral("DIRECTION GENERALE DES IMPOTS"), 10, true, QColor(0x006633), main)})
        centre->addWidget(l, 0, Qt::AlignHCenter);
    mainRow->addLayout(centre, 1);
    mainRow->addWidget(new EmblemWidget(main), 0, Qt::AlignVCenter);
    outer->addWidget(main);
    auto *greenRule = new QFrame(this);
    greenRule->setFixedHeight(2);
    greenRule->setStyleSheet(QStringLiteral("background: #006633;"));
    outer->addWidget(greenRule);

    auto *offices = new QWidget(this);
    offices->setObjectName(QStringLiteral("offices"));
    offices->setAttribute(Qt::WA_StyledBackground);
    // The border is drawn on the labels, not on the container, so each office value gets its own
    // box; with zero spacing the two boxes touch.
    offices->setStyleSheet(QStringLiteral("#offices QLabel { border: 1px solid black; padding: 3px 6px; color: black; }"));
    auto *officeRow = new QHBoxLayout(offices);
    officeRow->setContentsMargins(0, 0, 0, 0);
    officeRow->setSpacing(0);
    m_dge = new QLabel(offices);
    m_office = new QLabel(offices);
    for (QLabel *l : {m_dge, m_office}) {
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(9);
        l->setFont(f);
        l->setTextFormat(Qt::RichText); // values escaped in rebuild()
        officeRow->addWidget(l, 1);
    }
    outer->addWidget(offices);

    m_niuRow = new QWidget(this);
    m_niuRow->setAttribute(Qt::WA_StyledBackground);
    m_niuRow->setStyleSheet(QStringLiteral("background: #F2F2F2; color: black;"));
    auto *niuLayout = new QHBoxLayout(m_niuRow);
    niuLayout->setContentsMargins(6, 2, 6, 2);
    niuLayout->addWidget(text(QStringLiteral("NIU : "), 9, false, Qt::black, m_niuRow));
    m_niu = text(QString(), 9, true, Qt::black, m_niuRow);
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(10);
    mono.setBold(true);
    m_niu->setFont(mono);
    niuLayout->addWidget(m_niu);
    niuLayout->addStretch();
    outer->addWidget(m_niuRow);

    // text() already gave this label a style sheet, and the one set below replaces it entirely, so
    // it must repeat the colour along with the background and padding.
    m_title = text(QString(), 13, true, Qt::white, this);
    QFont tf = m_title->font();
    tf.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    m_title->setFont(tf);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_title->setStyleSheet(QStringLiteral("background: #006633; color: white; padding: 5px 6px;"));
    outer->addWidget(m_title);

    m_subtitle = text(QString(), 10, false, Qt::black, this);
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->setWordWrap(true);
    m_subtitle->setStyleSheet(QStringLiteral("background: #E8F5E9; color: black; padding: 3px 6px;"));
    outer->addWidget(m_subtitle);
    // rebuild() has to run last because it writes into every member label created above.
    rebuild();
}

void TaxFormHeaderWidget::setHeader(const TaxFormHeader &header)
{
    m_header = header;
    rebuild();
}

// An empty field shows the underline placeholder in the office cells, or hides the NIU row or the
// subtitle row entirely. Nothing else is hidden, so an empty title still leaves an empty green
// bar.
void TaxFormHeaderWidget::rebuild()
{
    const QString blank = QStringLiteral("_______________");
    m_ref->setText(QStringLiteral("Réf : ") + m_header.formRef);
    // The office cells are rich text, so both label and value are escaped here. A centre named
    // "A&B" becomes "A&amp;B" inside <b>…</b>, while an empty value gets the bare underscores, not
    // bolded.
    auto valued = [&](const QString &label, const QString &value) {
        return label.toHtmlEscaped() + (value.isEmpty() ? blank : QStringLiteral("<b>%1</b>").arg(value.toHtmlEscaped()));
    };
    m_dge->setText(valued(QStringLiteral("D.G.E. / C.R.I. : "), m_header.dgeRef));
    m_office->setText(valued(QStringLiteral("CDI / CSI / CIME : "), m_header.centerImpots));
    m_niu->setText(m_header.niu);
    m_niuRow->setVisible(!m_header.niu.isEmpty());
    m_title->setText(m_header.title);
    m_subtitle->setText(m_header.subtitle);
    m_subtitle->setVisible(!m_header.subtitle.isEmpty());
}

// Builds the office text in plain form with the same placeholder rule as rebuild(), instead of
// reading the rich-text label back.
QString TaxFormHeaderWidget::officeText() const
{
    return QStringLiteral("CDI / CSI / CIME : ") + (m_header.centerImpots.isEmpty() ? QStringLiteral("_______________") : m_header.centerImpots);
}

QString TaxFormHeaderWidget::niuText() const
{
    // isVisibleTo(this) reflects the hide set by rebuild() even while the header itself is not yet
    // shown, when isVisible() would be false for every row.
    return m_niuRow->isVisibleTo(this) ? m_niu->text() : QString();
}

QString TaxFormHeaderWidget::subtitleText() const
{
    return m_subtitle->isVisibleTo(this) ? m_subtitle->text() : QString();
}

} // namespace veltora::fiscal

#include "moc_tax_form_header.cpp"
