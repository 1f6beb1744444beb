/*
 * Builds the modal form that creates or edits one article and saves it through CommercialStore.
 * The constructor lays the fields out on a two-column grid, fills them from the given article when
 * editing, then loads both account pickers. On save, submit reads the fields with typed and marks
 * the required and quantity fields. It then either adds the whole record or, when editing, sends
 * only the keys whose values differ from the article the dialog opened with. The store's reply
 * either closes the dialog and emits saved, or shows the error inside the dialog. The
 * anonymous-namespace helpers convert between the amount fields' unit and cents, and read
 * French-style quantities.
 */
#include "client/commercial/articles/article_dialog.h"

#include "client/accounting/views/account_picker.h"
#include "client/commercial/commercial_store.h"
#include "client/frame/kit/amount_field.h"
#include "client/frame/kit/form_field.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/theme.h"
#include "domain/money/french_number.h"
#include "domain/money/money.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltora::commercial {

namespace {
// An absent or non-string value gives an empty string, which the edit diff treats the same as an
// empty field.
QString str(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

// Prices are typed in the currency's own unit; the store holds plain amounts.
qint64 scale(const kit::AmountField *f)
{
    // The factor between a field's unit and cents: 1 for a field with 2 decimals, 10 for 1 and 100
    // for 0. The constructor caps decimals at 2, so the loop never yields less than 1.
    qint64 s = 1;
    for (int i = f->decimals(); i < 2; ++i)
        s *= 10;
    return s;
}

// Zero leaves the field blank rather than showing 0. Otherwise the cents are divided by the
// field's scale, so with 0 decimals 150000 cents become 1500, and any remainder below the field's
// unit is dropped by integer division.
void setPrice(kit::AmountField *f, double amount)
{
    const qint64 cents = domain::toCents(amount);
    f->setValue(cents == 0 ? std::optional<qint64>() : std::optional<qint64>(cents / scale(f)));
}

// Reverse of setPrice: a blank field reads as 0, and the field value is multiplied back to cents
// before conversion to an amount.
double priceOf(const kit::AmountField *f)
{
    return domain::centsToAmount(f->value().value_or(0) * scale(f));
}

// A quantity typed the French way ("2,5", "1 250"), never negative; blank is 0.
std::optional<double> quantityOf(const QLineEdit *e)
{
    // Blank counts as a valid 0. Unparsable or negative text gives nullopt, which submit reports
    // as an invalid quantity and typed replaces with 0.
    if (e->text().trimmed().isEmpty())
        return 0.0;
    const auto v = domain::parseUserNumber(e->text());
    if (!v || *v < 0)
        return std::nullopt;
    return *v;
}

// Plain-text format shows the note lines literally. The optional role is handed to the kit's text
// styling.
QLabel *wrappedText(const QString &text, QWidget *parent, const char *role = nullptr)
{
    auto *l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setWordWrap(true);
    if (role)
        kit::setTextRole(l, role);
    return l;
}
} // namespace

// Built once on first call and shared by every dialog. The constructor adds an edited article's
// unit to its own combo only when that unit is not in this list.
const QStringList &ArticleDialog::units()
{
    static const QStringList u{QStringLiteral("pièce"), QStringLiteral("kg"), QStringLiteral("litre"), QStringLiteral("m²"),
                               QStringLiteral("heure"), QStringLiteral("forfait")};
    return u;
}

// m_article holds the edited record, or nothing when creating. It decides the title, the save
// button's label and whether submit adds or updates.
ArticleDialog::ArticleDialog(CommercialStore *store, std::optional<QJsonObject> article, const QStringList &agencies, bool agencyFixed,
                             const QString &currency, QWidget *parent)
    : kit::ModalDialog(article ? QStringLiteral("Modifier l'article") : QStringLiteral("Nouvel article"), parent)
    , m_store(store)
    , m_article(std::move(article))
{
    setMinimumWidth(720);
    // An empty currency falls back to XAF for the labels, suffixes and decimals. Decimals are
    // capped at 2 because scale only works down to cents.
    const QString code = currency.isEmpty() ? QStringLiteral("XAF") : currency;
    const int decimals = qMin(2, domain::currencyDecimals(code));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(kit::space::lg);
    grid->setVerticalSpacing(kit::space::sm);
    // Puts a form field on the grid and returns it, so the required and quantity fields can be
    // kept for submit's error marks.
    const auto place = [&](kit::FormField *f, int row, int col, int span = 1) {
        grid->addWidget(f, row, col, 1, span);
        return f;
    };
    m_reference = new QLineEdit(this);
    m_reference->setObjectName(QStringLiteral("reference"));
    m_referenceField = place(new kit::FormField(QStringLiteral("Référence"), m_reference, true, this), 0, 0);
    m_category = new QComboBox(this);
    m_category->addItems(store->categoriesArticles());
    place(new kit::FormField(QStringLiteral("Catégorie"), m_category, false, this), 0, 1);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("nom"));
    m_nameField = place(new kit::FormField(QStringLiteral("Désignation"), m_name, true, this), 1, 0, 2);
    m_unit = new QComboBox(this);
    m_unit->addItems(units());
    place(new kit::FormField(QStringLiteral("Unité"), m_unit, false, this), 2, 0);
    m_agency = new QComboBox(this);
    m_agency->addItems(agencies);
    // With a fixed agency the combo stays disabled and keeps its first entry, even when editing.
    m_agency->setEnabled(!agencyFixed);
    place(new kit::FormField(QStringLiteral("Agence"), m_agency, false, this), 2, 1);
    // Each price field takes the currency's decimals, refuses negatives and shows the code both as
    // a suffix and in the label's %1.
    const auto money = [&](const QString &label, int row, int col) {
        auto *f = new kit::AmountField(this);
        f->setDecimals(decimals);
        f->setAllowNegative(false);
        f->setSuffix(code);
        place(new kit::FormField(label.arg(code), f, false, this), row, col);
        return f;
    };
    m_sales = money(QStringLiteral("Prix vente HT (%1)"), 3, 0);
    m_purchase = money(QStringLiteral("Prix achat HT (%1)"), 3, 1);
    // Both stock fields start at 0, so an untouched new article passes quantityOf.
    m_stock = new QLineEdit(QStringLiteral("0"), this);
    m_stock->setObjectName(QStringLiteral("stock"));
    m_stockField = place(new kit::FormField(QStringLiteral("Stock actuel"), m_stock, false, this), 4, 0);
    m_stockMin = new QLineEdit(QStringLiteral("0"), this);
    m_stockMin->setObjectName(QStringLiteral("stockMin"));
    m_stockMinField = place(new kit::FormField(QStringLiteral("Stock minimum (alerte)"), m_stockMin, false, this), 4, 1);
    m_description = new QPlainTextEdit(this);
    m_description->setFixedHeight(60);
    place(new kit::FormField(QStringLiteral("Description"), m_description, false, this), 5, 0, 2);

    auto *note = new QFrame(this);
    note->setObjectName(QStringLiteral("syscohadaNote"));
    note->setStyleSheet(QStringLiteral("QFrame#syscohadaNote{background:#eff6ff;border:1px solid #bfdbfe;border-radius:8px;}"));
    auto *nl = new QVBoxLayout(note);
    nl->setContentsMargins(kit::space::md, kit::space::sm, kit::space::md, kit::space::sm);
    nl->setSpacing(2);
    auto *noteTitle = wrappedText(QStringLiteral("💡 Comptabilité SYSCOHADA"), note);
    noteTitle->setStyleSheet(QStringLiteral("font-weight:600;color:#1e40af;"));
    nl->addWidget(noteTitle);
    for (const QString &line : {QStringLiteral("Compte de charge (classe 6) : utilisé dans les factures d'achat"),
                                QStringLiteral("Compte de produit (classe 7) : utilisé dans les factures de vente"),
                                QStringLiteral("Si vide, défauts 601 / 701 appliqués")}) {
        auto *l = wrappedText(line, note);
        l->setStyleSheet(QStringLiteral("color:#1e3a8a;font-size:12px;"));
        nl->addWidget(l);
    }
    grid->addWidget(note, 6, 0, 1, 2);
    m_purchaseAccount = new accounting::AccountPicker(this);
    m_purchaseAccount->setObjectName(QStringLiteral("compteAchat"));
    m_purchaseAccount->setFilterClasses({QStringLiteral("6")});
    m_purchaseAccount->setPlaceholder(QStringLiteral("601 — Achats marchandises (par défaut)"));
    place(new kit::FormField(QStringLiteral("Compte de charge (achats)"), m_purchaseAccount, false, this), 7, 0);
    m_salesAccount = new accounting::AccountPicker(this);
    m_salesAccount->setObjectName(QStringLiteral("compteVente"));
    m_salesAccount->setFilterClasses({QStringLiteral("7")});
    m_salesAccount->setPlaceholder(QStringLiteral("701 — Ventes marchandises (par défaut)"));
    place(new kit::FormField(QStringLiteral("Compte de produit (ventes)"), m_salesAccount, false, this), 7, 1);
    m_active = new QCheckBox(QStringLiteral("Article actif (visible dans les commandes)"), this);
    // New articles start active. Editing overwrites this below, where an article without the actif
    // key stays checked.
    m_active->setChecked(true);
    grid->addWidget(m_active, 8, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    bodyLayout()->addLayout(grid);

    addCancelButton(QStringLiteral("Annuler"));
    QPushButton *save = addPrimaryButton(m_article ? QStringLiteral("Enregistrer") : QStringLiteral("Créer l'article"));
    connect(save, &QPushButton::clicked, this, &ArticleDialog::submit);

    // Values missing from a combo's list are appended first, because setCurrentText on a
    // non-editable combo only selects an existing item.
    if (m_article) {
        const QJsonObject &a = *m_article;
        m_reference->setText(str(a, "reference"));
        m_name->setText(str(a, "nom"));
        if (m_category->findText(str(a, "categorie")) < 0)
            m_category->addItem(str(a, "categorie"));
        m_category->setCurrentText(str(a, "categorie"));
        if (m_unit->findText(str(a, "unite")) < 0)
            m_unit->addItem(str(a, "unite"));
        m_unit->setCurrentText(str(a, "unite"));
        if (!agencyFixed && m_agency->findText(str(a, "agence")) < 0)
            m_agency->addItem(str(a, "agence"));
        if (!agencyFixed)
            m_agency->setCurrentText(str(a, "agence"));
        setPrice(m_sales, a.value(QStringLiteral("prixVenteHT")).toDouble());
        setPrice(m_purchase, a.value(QStringLiteral("prixAchatHT")).toDouble());
        // Stocks are shown in French form with up to 3 decimals, which quantityOf reads back.
        m_stock->setText(domain::frenchNumber(a.value(QStringLiteral("stock")).toDouble(), 3));
        m_stockMin->setText(domain::frenchNumber(a.value(QStringLiteral("stockMin")).toDouble(), 3));
        m_description->setPlainText(str(a, "description"));
        m_purchaseAccount->setValue(str(a, "compteAchat"));
        m_salesAccount->setValue(str(a, "compteVente"));
        m_active->setChecked(a.value(QStringLiteral("actif")).toBool(true));
    }
    // Both pickers load after their values are set, in creation as well as in editing.
    m_purchaseAccount->load();
    m_salesAccount->load();
}

// Reads every field into the record shape the store takes. Texts are trimmed, and invalid
// quantities become 0 here; submit's own checks catch them before this record is sent.
QJsonObject ArticleDialog::typed() const
{
    return {
        {QStringLiteral("reference"), m_reference->text().trimmed()},
        {QStringLiteral("nom"), m_name->text().trimmed()},
        {QStringLiteral("categorie"), m_category->currentText()},
        {QStringLiteral("unite"), m_unit->currentText()},
        {QStringLiteral("agence"), m_agency->currentText()},
        {QStringLiteral("prixVenteHT"), priceOf(m_sales)},
        {QStringLiteral("prixAchatHT"), priceOf(m_purchase)},
        {QStringLiteral("stock"), quantityOf(m_stock).value_or(0)},
        {QStringLiteral("stockMin"), quantityOf(m_stockMin).value_or(0)},
        {QStringLiteral("description"), m_description->toPlainText().trimmed()},
        {QStringLiteral("compteAchat"), m_purchaseAccount->value().trimmed()},
        {QStringLiteral("compteVente"), m_salesAccount->value().trimmed()},
        {QStringLiteral("actif"), m_active->isChecked()},
    };
}

void ArticleDialog::submit()
{
    // Clicks are ignored while a save is pending, so only one request is in flight at a time.
    if (isBusy())
        return;
    clearMessage();
    const QJsonObject t = typed();
    // All four checks run before the early return, so every faulty field shows its error at once.
    // An empty string clears an earlier error.
    m_referenceField->setError(t.value(QStringLiteral("reference")).toString().isEmpty() ? QStringLiteral("La référence est requise.") : QString());
    m_nameField->setError(t.value(QStringLiteral("nom")).toString().isEmpty() ? QStringLiteral("La désignation est requise.") : QString());
    m_stockField->setError(quantityOf(m_stock) ? QString() : QStringLiteral("Quantité invalide."));
    m_stockMinField->setError(quantityOf(m_stockMin) ? QString() : QStringLiteral("Quantité invalide."));
    if (m_referenceField->hasError() || m_nameField->hasError() || m_stockField->hasError() || m_stockMinField->hasError())
        return;
    const bool creating = !m_article;
    // Shared by add and update. It clears the busy state, then either shows the service's error
    // with a fallback text or emits saved with the matching text and closes.
    const auto done = [this, creating](const core::ApiReply &r) {
        setBusy(false);
        if (!r.ok) {
            showMessage(kit::MessageKind::Error, r.error.displayText(QStringLiteral("Impossible d'enregistrer l'article.")));
            return;
        }
        emit saved(creating ? QStringLiteral("Article créé") : QStringLiteral("Article enregistré"));
        accept();
    };
    setBusy(true, QStringLiteral("Enregistrement…"));
    if (creating) {
        m_store->addArticle(t, done);
        return;
    }
    // Only what changed goes out: an unchanged stock must not undo a movement made meanwhile.
    QJsonObject change;
    const QJsonObject &before = *m_article;
    // Numbers compare at three decimals, so 2.0004 and 2 both round to 2000 and count as
    // unchanged. Booleans treat a missing old value as true. Everything else compares as strings,
    // so an absent key equals an empty field.
    for (auto it = t.begin(); it != t.end(); ++it) {
        const QJsonValue old = before.value(it.key());
        const bool same = it.value().isDouble() ? qRound64(old.toDouble() * 1000) == qRound64(it.value().toDouble() * 1000)
                        : it.value().isBool()   ? old.toBool(true) == it.value().toBool()
                                                : old.toString() == it.value().toString();
        if (!same)
            change.insert(it.key(), it.value());
    }
    // When nothing changed, the dialog closes without a request and without emitting saved.
    if (change.isEmpty()) {
        setBusy(false);
        accept();
        return;
    }
    // The update targets the id of the article the dialog was opened with.
    m_store->updateArticle(str(before, "id"), change, done);
}

} // namespace veltora::commercial

#include "moc_article_dialog.cpp"
