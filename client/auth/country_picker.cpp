/*
 * A country chooser made of a button with a panel below it in the same vertical layout; the panel
 * holds a search field, a list and a "no country" label. The button toggles the panel. Opening it
 * clears the search and refills the list from filterCountries, and every edit of the search
 * refills it again. A click, an activation or Enter on a row goes through pick(), which marks the
 * choice as the user's, stores it through setCountry and closes the panel. setCountry normalises
 * the code, updates the button's text and emits countryChanged only on a real change.
 */
#include "client/auth/country_picker.h"

#include "client/auth/auth_widgets.h"
#include "client/auth/rules/registration.h"
#include "domain/country/country_profile.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltora::auth {

CountryPicker::CountryPicker(QWidget *parent)
    : QWidget(parent)
    , m_button(new QPushButton(this))
    , m_panel(new QFrame(this))
    , m_search(new QLineEdit(m_panel))
    , m_list(new QListWidget(m_panel))
    , m_empty(plainLabel(QStringLiteral("Aucun pays trouvé"), QStringLiteral("noCountry"), m_panel, "muted"))
{
    setObjectName(QStringLiteral("countryPicker"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    m_button->setObjectName(QStringLiteral("countryButton"));
    m_button->setAccessibleName(QStringLiteral("Pays"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px 10px; font-weight: 400; }"));
    // The same button both opens and closes the panel.
    connect(m_button, &QPushButton::clicked, this, [this] { isOpen() ? close() : open(); });
    layout->addWidget(m_button);

    m_panel->setObjectName(QStringLiteral("countryPanel"));
    m_panel->setStyleSheet(QStringLiteral("#countryPanel { background: white; border: 1px solid #d1d5db; border-radius: 8px; }"));
    auto *panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(6, 6, 6, 6);
    panel->setSpacing(4);
    m_search->setObjectName(QStringLiteral("countrySearch"));
    m_search->setPlaceholderText(QStringLiteral("Rechercher un pays…"));
    m_search->setAccessibleName(QStringLiteral("Rechercher un pays"));
    m_search->setClearButtonEnabled(true);
    // The search field keeps focus while the user browses, so Escape, Enter and the arrow keys are
    // handled in eventFilter rather than by the list.
    m_search->installEventFilter(this);
    panel->addWidget(m_search);
    m_list->setObjectName(QStringLiteral("countryList"));
    m_list->setFixedHeight(200);
    m_list->setFrameShape(QFrame::NoFrame);
    panel->addWidget(m_list);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->hide();
    panel->addWidget(m_empty);
    // The panel sits in this widget's own layout, so the picker grows when the panel opens and
    // shrinks when it closes.
    m_panel->hide();
    layout->addWidget(m_panel);

    connect(m_search, &QLineEdit::textChanged, this, &CountryPicker::refill);
    // Activation and a single click both pick; each item keeps its code in its UserRole data.
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { pick(item->data(Qt::UserRole).toString()); });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { pick(item->data(Qt::UserRole).toString()); });
    // Shows the globe prompt while no code is set.
    refreshButton();
}

void CountryPicker::setCountry(const QString &code)
{
    // Trimmed and upper-cased, so " ci" becomes "CI" and two spellings of the same code compare
    // equal.
    const QString upper = code.trimmed().toUpper();
    // An unchanged code emits nothing, so listeners see each change once.
    if (upper == m_code)
        return;
    m_code = upper;
    refreshButton();
    emit countryChanged(m_code);
}

void CountryPicker::refreshButton()
{
    if (m_code.isEmpty()) {
        m_button->setText(QStringLiteral("🌍  Sélectionner un pays"));
        return;
    }
    // The button shows the profile's flag, name and code.
    const domain::CountryProfile p = domain::countryProfile(m_code);
    m_button->setText(p.flag + QStringLiteral("  ") + p.name + QStringLiteral("  (") + p.code + QLatin1Char(')'));
}

void CountryPicker::open()
{
    // clear() does not emit textChanged on an already empty search, so the explicit refill makes
    // sure the list is current.
    m_search->clear();
    refill();
    m_panel->show();
    // Focus goes to the search so typing filters at once; close() sends it back to the button.
    m_search->setFocus();
}

void CountryPicker::close()
{
    m_panel->hide();
    m_button->setFocus();
}

bool CountryPicker::isOpen() const
{
    // isHidden reports the panel's own state even while the picker itself is not on screen.
    return !m_panel->isHidden();
}

void CountryPicker::setQuery(const QString &text)
{
    m_search->setText(text);
}

bool CountryPicker::pick(const QString &code)
{
    // An empty code is refused and the panel is left as it was.
    if (code.isEmpty())
        return false;
    // Set before setCountry, so a listener of countryChanged already sees chosenByUser() as true.
    m_byUser = true;
    setCountry(code);
    close();
    return true;
}

QStringList CountryPicker::shownCodes() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->data(Qt::UserRole).toString();
    return out;
}

void CountryPicker::refill()
{
    // Rebuilt from scratch on each call. The row of the current code becomes the current item, so
    // Enter picks it.
    m_list->clear();
    const QList<domain::CountryEntry> found = filterCountries(m_search->text());
    for (const domain::CountryEntry &c : found) {
        auto *item = new QListWidgetItem(c.flag + QStringLiteral("  ") + c.name + QStringLiteral("  ") + c.code, m_list);
        item->setData(Qt::UserRole, c.code);
        if (c.code == m_code)
            m_list->setCurrentItem(item);
    }
    // Either the list or the empty label shows, never both.
    m_list->setVisible(!found.isEmpty());
    m_empty->setVisible(found.isEmpty());
}

bool CountryPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            close();
            // Consumed, so the key goes no further.
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter takes the highlighted row, else the first one.
            QListWidgetItem *item = m_list->currentItem() && !m_list->currentItem()->isHidden() ? m_list->currentItem() : m_list->item(0);
            if (item)
                pick(item->data(Qt::UserRole).toString());
            return true;
        }
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
            const int step = key->key() == Qt::Key_Down ? 1 : -1;
            // Clamped to the list: Up on the first row stays there, and so does Down on the last.
            const int row = qBound(0, m_list->currentRow() + step, m_list->count() - 1);
            m_list->setCurrentRow(row);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace veltora::auth

#include "moc_country_picker.cpp"
