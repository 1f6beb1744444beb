/*
 * An account-number field with a popup of suggestions drawn from the company's own accounts and
 * the zone's reference chart, plus an inline form to create a missing account. load() fetches both
 * lists and builds AccountSuggestions only once both replies are in. refreshList() re-filters on
 * every text change and rebuilds the popup rows, which SuggestionDelegate paints with a bold code,
 * the label and badges. Choosing a row fills the field and emits changed then selected. Choosing
 * the trailing creation row swaps the list for the form, whose submit posts the account and adds
 * it to the own list locally.
 */
#include "client/accounting/views/account_picker.h"

#include "client/accounting/views/account_type_tone.h"
#include "client/accounting/views/accounting_api.h"
#include "client/frame/kit/popup_list.h"
#include "client/frame/kit/theme.h"
#include "domain/accounting/account_number.h"
#include "domain/accounting/reference_chart.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "client/frame/kit/status_chip.h"

namespace veltora::accounting {

namespace {
// The picker keeps the chart longer than the chart view does.
const core::ReadOperation kPickerPlan{QStringLiteral("/accounting/plan"), {QStringLiteral("plan")}, 600'000};
const core::ReadOperation kPickerComptes{QStringLiteral("/accounting/comptes"), {QStringLiteral("comptes")}, 300'000};
// Marks the trailing "+ Créer" row; regular rows carry their code and label under UserRole + 4 and
// + 5 instead.
constexpr int kCreateRole = Qt::UserRole + 1;


// A suggestion: code in bold, its label, then the "Actif" tag and the type as badges at the right.
class SuggestionDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Rows without a type, such as the creation row, which refreshList gives no type, keep the
    // default painting.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString type = index.data(AccountPicker::kTypeRole).toString();
        if (type.isEmpty()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The background goes through the style with its text cleared, so selection and hover
        // still show while the default text does not overlap the custom layout.
        QStyleOptionViewItem bg = option;
        initStyleOption(&bg, index);
        bg.text.clear();
        (option.widget ? option.widget->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &bg, painter, option.widget);
        QRect r = option.rect.adjusted(8, 0, -6, 0);
        // Badges from the right.
        QStringList badges{type};
        if (index.data(AccountPicker::kTagRole).toBool())
            badges.prepend(QStringLiteral("Actif"));
        // Places chips from the right edge inward, moving r's right edge past each chip plus 6 px.
        // With both badges the type chip is drawn rightmost in its own tone, then "Actif" to its
        // left in the brand tone.
        for (int i = badges.size() - 1; i >= 0; --i) {
            const QSize chip = kit::StatusChip::chipSize(option.font, badges.at(i));
            const QRect at(r.right() - chip.width(), r.center().y() - chip.height() / 2, chip.width(), chip.height());
            kit::StatusChip::paintChip(*painter, at, badges.at(i), i == badges.size() - 1 ? accountTypeTone(type) : kit::Tone::Brand, option.font);
            r.setRight(at.left() - 6);
        }
        const QString code = index.data(Qt::UserRole + 4).toString();
        const QString label = index.data(Qt::UserRole + 5).toString();
        painter->save();
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(option.palette.color(QPalette::Text));
        // The code column is as wide as the bold code plus a 10 px gap; the label takes what is
        // left.
        const int codeWidth = QFontMetrics(bold).horizontalAdvance(code) + 10;
        painter->drawText(QRect(r.left(), r.top(), codeWidth, r.height()), Qt::AlignLeft | Qt::AlignVCenter, code);
        painter->setFont(option.font);
        painter->setPen(QColor(kit::grey::c600));
        // qMax keeps the label rect from getting a negative width when the badges and code use up
        // the row.
        const QRect labelRect(r.left() + codeWidth, r.top(), qMax(0, r.width() - codeWidth), r.height());
        painter->drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(option.font).elidedText(label, Qt::ElideRight, labelRect.width()));
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // Makes a row at least one chip tall plus 8 px, so badges never get clipped by a short
        // default hint.
        s.setHeight(qMax(s.height(), kit::StatusChip::chipSize(option.font, QStringLiteral("PRODUIT")).height() + 8));
        return s;
    }
};
} // namespace

AccountPicker::AccountPicker(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_edit = new QLineEdit(this);
    m_edit->setPlaceholderText(QStringLiteral("ex. 401100"));
    layout->addWidget(m_edit);
    // Hint that refreshList shows only when saving will change what was typed.
    m_stored = new QLabel(this);
    m_stored->setTextFormat(Qt::PlainText);
    kit::setTextRole(m_stored, "hint");
    m_stored->hide();
    layout->addWidget(m_stored);

    m_popup = new kit::PopupList(m_edit, this);
    m_popup->list()->setItemDelegate(new SuggestionDelegate(m_popup->list()));
    // The creation form lives inside the popup frame, hidden until startCreation swaps it in for
    // the list.
    m_form = new QWidget(m_popup->frame());
    auto *form = new QVBoxLayout(m_form);
    form->setContentsMargins(4, 4, 4, 4);
    m_formTitle = new QLabel(m_form);
    m_formTitle->setTextFormat(Qt::PlainText);
    form->addWidget(m_formTitle);
    form->addWidget(new QLabel(QStringLiteral("Intitulé *"), m_form));
    m_formTitleEdit = new QLineEdit(m_form);
    m_formTitleEdit->setPlaceholderText(QStringLiteral("Ex : Fournisseur ACME"));
    form->addWidget(m_formTitleEdit);
    m_formError = new QLabel(m_form);
    m_formError->setTextFormat(Qt::PlainText);
    kit::setTextRole(m_formError, "error");
    m_formError->hide();
    form->addWidget(m_formError);
    auto *buttons = new QHBoxLayout;
    auto *cancel = kit::makeButton(QStringLiteral("Annuler"), kit::ButtonKind::Secondary, m_form);
    m_formCreate = kit::makeButton(QStringLiteral("Créer"), kit::ButtonKind::Primary, m_form);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_formCreate);
    form->addLayout(buttons);
    m_popup->layout()->addWidget(m_form);
    m_form->hide();

    connect(cancel, &QPushButton::clicked, this, [this] {
        endCreation();
        m_edit->setFocus();
        refreshList();
    });
    connect(m_formCreate, &QPushButton::clicked, this, &AccountPicker::submitCreation);
    connect(m_formTitleEdit, &QLineEdit::returnPressed, this, &AccountPicker::submitCreation);
    connect(m_popup, &kit::PopupList::activated, this, &AccountPicker::choose);

    // textEdited fires only for user typing, so only typing emits changed and opens the popup.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        emit changed(text);
        refreshList();
        showPopup();
    });
    // textChanged also fires on setText, so values set by setValue or choose refresh the list
    // without emitting changed or opening the popup.
    connect(m_edit, &QLineEdit::textChanged, this, [this] { refreshList(); });

    connect(m_popup, &kit::PopupList::fieldFocused, this, [this] {
        refreshList();
        showPopup();
    });
    // A creation being typed keeps the list open while the focus is in its form.
    m_popup->setKeepOpen([this] { return !m_creating.isEmpty(); });
    connect(m_popup, &kit::PopupList::focusLeft, this, [this] {
        // Leaving the field shows the stored form: 6011 becomes 601100000.
        const QString stored = domain::normalizeAccountNumber(m_edit->text());
        if (stored != m_edit->text()) {
            m_edit->setText(stored);
            emit changed(stored);
        }
    });
    // A press outside the field and the list abandons a started creation.
    connect(m_popup, &kit::PopupList::dismissed, this, &AccountPicker::endCreation);
}

QFrame *AccountPicker::popup() const
{
    return m_popup->frame();
}

QListWidget *AccountPicker::list() const
{
    return m_popup->list();
}

QString AccountPicker::value() const
{
    return m_edit->text();
}

void AccountPicker::setValue(const QString &text)
{
    m_edit->setText(text);
}

void AccountPicker::setPlaceholder(const QString &text)
{
    m_edit->setPlaceholderText(text);
}

void AccountPicker::setPickerEnabled(bool enabled)
{
    m_edit->setEnabled(enabled);
    if (!enabled)
        m_popup->close();
}

void AccountPicker::load()
{
    // Counts the two pending replies; whichever lands second builds the suggestions.
    m_loading = 2;
    kPickerPlan.read({}, this, [this](const core::ApiReply &r) {
        m_chart.clear();
        const QString zone = r.data.toObject().value(QStringLiteral("zone")).toString();
        // The zone is read even from a failed reply; "FRANCE" and "IFRS" map to their zones, and
        // anything else, a missing value included, maps to OHADA.
        m_zone = zone == u"FRANCE" ? domain::AccountingZone::France : zone == u"IFRS" ? domain::AccountingZone::Ifrs : domain::AccountingZone::Ohada;
        if (r.ok)
            for (const QJsonValue &v : r.data.toObject().value(QStringLiteral("entries")).toArray())
                m_chart.append({v[QStringLiteral("numero")].toString(), v[QStringLiteral("intitule")].toString()});
        // A failed read still counts down, so suggestions get built from whatever list did arrive.
        if (--m_loading == 0)
            setSuggestions(AccountSuggestions(m_own, m_chart));
    });
    kPickerComptes.read({}, this, [this](const core::ApiReply &r) {
        m_own.clear();
        if (r.ok)
            for (const QJsonValue &v : r.data.toArray())
                m_own.append({v[QStringLiteral("numero")].toString(), v[QStringLiteral("intitule")].toString()});
        if (--m_loading == 0)
            setSuggestions(AccountSuggestions(m_own, m_chart));
    });
}

void AccountPicker::setSuggestions(const AccountSuggestions &suggestions)
{
    m_suggestions = suggestions;
    refreshList();
}

void AccountPicker::refreshList()
{
    const QString text = m_edit->text();
    // Example: typing 6011 shows "Sera enregistré : 601100000"; the hint stays hidden when the
    // text is already in stored form.
    const QString stored = domain::normalizeAccountNumber(text);
    m_stored->setText(QStringLiteral("Sera enregistré : %1").arg(stored));
    m_stored->setVisible(!stored.isEmpty() && stored != text.trimmed());

    m_shown = m_suggestions.filter(text, m_filterClasses);
    // No creation row is offered when creation is disabled or the suggestions return no offer for
    // the text.
    const auto offer = m_createDisabled ? std::nullopt : m_suggestions.creationOffer(text);
    m_offer = offer.value_or(QString());
    QListWidget *list = m_popup->list();
    list->clear();
    const domain::ReferenceChart &chart = domain::ReferenceChart::forZone(m_zone);
    // Suggestion rows are added in m_shown's order and the creation row last, which choose relies
    // on to map a row back to its suggestion.
    for (const AccountSuggestion &s : m_shown) {
        const QString type = domain::accountTypeKey(chart.typeOf(s.code));
        // The text is what assistive tools read; the delegate draws the badges.
        QString line = s.code + QStringLiteral("  —  ") + s.label;
        if (s.isCustom)
            line += QStringLiteral("   · Actif");
        line += QStringLiteral("   ") + type;
        auto *item = new QListWidgetItem(line, list);
        item->setData(kTagRole, s.isCustom);
        item->setData(kTypeRole, type);
        item->setData(Qt::UserRole + 4, s.code);
        item->setData(Qt::UserRole + 5, s.label);
    }
    if (!m_offer.isEmpty()) {
        auto *item = new QListWidgetItem(QStringLiteral("+ Créer le compte %1").arg(m_offer), list);
        item->setData(kCreateRole, true);
    }
    // Selecting the first row lets activating the list without moving pick the top match.
    if (list->count() > 0)
        list->setCurrentRow(0);
    m_popup->fitRows(8, 24);
    // An open popup with nothing to list closes unless a creation form is showing; otherwise it is
    // re-placed to fit the new row count.
    if (m_popup->isOpen()) {
        if (list->count() == 0 && m_creating.isEmpty())
            m_popup->close();
        else
            m_popup->place();
    }
}

void AccountPicker::showPopup()
{
    // Does not open an empty popup unless a creation form is in progress.
    if (m_popup->list()->count() == 0 && m_creating.isEmpty())
        return;
    m_popup->open();
}

void AccountPicker::endCreation()
{
    m_creating.clear();
    m_form->hide();
    m_popup->list()->show();
}

void AccountPicker::choose(int row)
{
    QListWidgetItem *item = m_popup->list()->item(row);
    if (!item)
        return;
    if (item->data(kCreateRole).toBool()) {
        startCreation(m_offer);
        return;
    }
    // value() gives a default suggestion for an out-of-range row instead of failing.
    const AccountSuggestion s = m_shown.value(row);
    // setText fires textChanged, which rebuilds the list before the popup closes.
    m_edit->setText(s.code);
    m_popup->close();
    emit changed(s.code);
    emit selected(s);
}

void AccountPicker::startCreation(const QString &code)
{
    // A non-empty m_creating is what keeps the popup open while focus moves into the form.
    m_creating = code;
    m_formTitle->setText(QStringLiteral("%1 — nouveau compte").arg(code));
    m_formTitleEdit->clear();
    m_formError->hide();
    m_popup->list()->hide();
    m_form->show();
    m_popup->open();
    m_formTitleEdit->setFocus();
}

void AccountPicker::submitCreation()
{
    const QString title = m_formTitleEdit->text().trimmed();
    if (title.isEmpty()) {
        m_formError->setText(QStringLiteral("L'intitulé est obligatoire"));
        m_formError->show();
        return;
    }
    const QString code = m_creating;
    // The button stays disabled until the reply, so a second click cannot post the same account
    // twice.
    m_formCreate->setText(QStringLiteral("Création…"));
    m_formCreate->setEnabled(false);
    const QJsonObject body{{QStringLiteral("numero"), code},
                           {QStringLiteral("intitule"), title},
                           {QStringLiteral("classe"), domain::accountClass(code)},
                           {QStringLiteral("isSystem"), false},
                           {QStringLiteral("isCentralizer"), false}};
    // code is captured by value because endCreation clears m_creating before the success path
    // reads it.
    kAddCompte.send(bodyArgs(body), this, [this, code, title](const core::ApiReply &reply) {
        m_formCreate->setText(QStringLiteral("Créer"));
        m_formCreate->setEnabled(true);
        if (!reply.ok) {
            m_formError->setText(reply.error.displayText(QStringLiteral("Erreur")));
            m_formError->show();
            return;
        }
        const QJsonObject created = reply.data.toObject();
        // Prefers the server's number and title, falling back to what was sent when the reply
        // lacks them; true marks it as an own account.
        AccountSuggestion s{created.value(QStringLiteral("numero")).toString(code), created.value(QStringLiteral("intitule")).toString(title), true};
        endCreation();
        m_popup->close();
        // Adds the new account to the own list and rebuilds the suggestions locally, without
        // reloading both lists.
        m_own.append({s.code, s.label});
        setSuggestions(AccountSuggestions(m_own, m_chart));
        m_edit->setText(s.code);
        emit changed(s.code);
        emit selected(s);
    });
}

} // namespace veltora::accounting

#include "moc_account_picker.cpp"
