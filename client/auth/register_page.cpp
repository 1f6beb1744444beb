/*
 * Builds the three-step sign-up page inside a QStackedWidget: the choice of account type, the
 * details form, then a spinner while the request runs. The constructor builds all three steps,
 * then either jumps straight to the details when the address already names a valid type, or shows
 * the type list. chooseType runs applyType, which shows the fields for that type and ends in
 * onCountryChanged, so the country summary and the identifier field always match both type and
 * country. submit checks the form locally, switches to the spinner and calls the session provider;
 * a refusal goes back to the details and marks the refused field, and a success hands the route to
 * the router. An optional IP-geolocation request started at construction may preset the country
 * while the user has not picked one.
 */
#include "client/auth/register_page.h"

#include "client/auth/auth_widgets.h"
#include "client/auth/country_picker.h"
#include "client/core/auth_rules.h"
#include "client/core/session.h"
#include "client/core/session_provider.h"
#include "client/frame/kit/form_field.h"
#include "client/frame/kit/loading_state.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/theme.h"
#include "client/frame/nav/router.h"

#include <QComboBox>
#include <QScrollArea>
#include <QTimer>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#ifndef VELTORA_GEOLOCATION_URL
#define VELTORA_GEOLOCATION_URL ""
#endif

namespace veltora::auth {

namespace {
// Function-local static, so it is read from the build-time macro and trimmed on first use.
// setGeolocationUrl overwrites this same object, so pages built afterwards use the new value.
// startGeolocation reads it only from the constructor, so a page already open keeps its old
// behaviour.
QString &geoUrlSlot()
{
    static QString url = QString::fromUtf8(VELTORA_GEOLOCATION_URL).trimmed();
    return url;
}

QLineEdit *lineEdit(const QString &name, QWidget *parent, const QString &placeholder = {})
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(placeholder);
    return edit;
}
} // namespace

void RegisterPage::setGeolocationUrl(const QString &url)
{
    geoUrlSlot() = url.trimmed();
}

QString RegisterPage::geolocationUrl()
{
    return geoUrlSlot();
}

// The provider is looked up from the session once, here; submit does nothing when it is null.
RegisterPage::RegisterPage(core::Session *session, frame::Router *router, const QString &type, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_provider(core::SessionProvider::of(session))
    , m_router(router)
{
    setObjectName(QStringLiteral("registerPage"));
    applyPublicBackground(this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 32, 24, 32);
    auto *centre = new QHBoxLayout;
    centre->addStretch(1);
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("registerCard"));
    kit::makeCard(card);
    card->setMinimumWidth(420);
    card->setMaximumWidth(560);
    centre->addWidget(card, 10);
    centre->addStretch(1);
    // Anchored at the top: messages grow the card downwards and never move what is above.
    outer->addLayout(centre);
    outer->addStretch(1);

    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(28, 24, 28, 28);
    layout->setSpacing(14);
    auto *brand = new QHBoxLayout;
    brand->addWidget(logoMark(32, card));
    brand->addWidget(plainLabel(QStringLiteral("Veltora"), QStringLiteral("product"), card, "section"));
    brand->addStretch(1);
    layout->addLayout(brand);
    // One segment per Step value; showStep fills 1, 2 or 3 of them.
    m_bar = new StepBar(3, card);
    m_bar->setObjectName(QStringLiteral("registerProgress"));
    layout->addWidget(m_bar);

    m_steps = new QStackedWidget(card);
    m_typeStep = buildTypeStep();
    m_details = buildDetailsStep();
    m_submitting = buildSubmittingStep();
    m_steps->addWidget(m_typeStep);
    m_steps->addWidget(m_details);
    m_steps->addWidget(m_submitting);
    layout->addWidget(m_steps);

    // Set before chooseType, so the summary and identifier field that applyType builds already
    // have a country to work from.
    m_country->setCountry(QString::fromLatin1(kDefaultCountry));
    // A valid type from the query skips the type list. m_typeFromAddress then makes Back leave
    // through the router instead of showing a list the user never saw.
    if (isAccountType(type)) {
        m_typeFromAddress = true;
        chooseType(type);
    } else {
        showStep(Step::Type);
    }
    // Started last, so a guess arriving later replaces the default country set above.
    startGeolocation();
}

// m_geo is a QPointer that the finished handler sets to null, so abort is called only on a request
// still in flight.
RegisterPage::~RegisterPage()
{
    // Leaving the view cancels the guess still on its way.
    if (m_geo)
        m_geo->abort();
}

QWidget *RegisterPage::buildTypeStep()
{
    auto *page = new QWidget(m_steps);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(plainLabel(QStringLiteral("Quel type de compte ?"), QStringLiteral("typeTitle"), page, "title"));
    // One button per account type; each is named "type_" plus its type, for example
    // "type_COMPANY".
    for (const AccountTypeInfo &info : accountTypes()) {
        auto *button = new QPushButton(page);
        button->setObjectName(QStringLiteral("type_") + info.type);
        button->setAccessibleName(info.title);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(64);
        button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; background: white; border: 1px solid #e5e7eb; border-radius: 12px;"
                                             " min-height: 64px; padding: 0; }"
                                             "QPushButton:hover, QPushButton:focus { border: 2px solid #16a34a; background: #f0fdf4; }"));
        auto *row = new QHBoxLayout(button);
        row->setContentsMargins(14, 10, 14, 10);
        QLabel *icon = plainLabel(info.icon, QStringLiteral("typeIcon"), button);
        icon->setStyleSheet(QStringLiteral("QLabel { font-size: 24px; background: transparent; }"));
        icon->setFixedWidth(36);
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(plainLabel(info.title, QStringLiteral("typeName"), button, "section"));
        texts->addWidget(plainLabel(info.buttonHint, QStringLiteral("typeHint"), button, "muted"));
        row->addLayout(texts, 1);
        // The labels let mouse events through, so a click anywhere on the card, text included,
        // reaches the button.
        for (QLabel *l : button->findChildren<QLabel *>())
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Copied into the lambda by value, so each button keeps its own type after the loop moves
        // on.
        const QString type = info.type;
        connect(button, &QPushButton::clicked, this, [this, type] { chooseType(type); });
        layout->addWidget(button);
    }
    auto *already = new QHBoxLayout;
    already->addStretch(1);
    QLabel *alreadyText = plainLabel(QStringLiteral("Déjà un compte ?"), QStringLiteral("already"), page, "muted");
    alreadyText->setWordWrap(false);
    already->addWidget(alreadyText);
    QPushButton *login = linkButton(QStringLiteral("Se connecter"), QStringLiteral("toLogin"), page);
    connect(login, &QPushButton::clicked, this, [this] { if (m_router) m_router->push(QStringLiteral("/auth/login")); });
    already->addWidget(login);
    already->addStretch(1);
    layout->addLayout(already);
    layout->addStretch(1);
    return page;
}

QWidget *RegisterPage::buildDetailsStep()
{
    auto *page = new QWidget(m_steps);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_back = linkButton(QStringLiteral("← Retour"), QStringLiteral("back"), page);
    // With a type from the address, Back is a navigation. Otherwise it clears the message and any
    // marked field, so the details shown after another type is chosen start clean.
    connect(m_back, &QPushButton::clicked, this, [this] {
        if (m_typeFromAddress) {
            if (m_router)
                m_router->push(QStringLiteral("/auth/register"));
            return;
        }
        m_error->clear();
        clearMarkedField();
        showStep(Step::Type);
    });
    auto *backRow = new QHBoxLayout;
    backRow->addWidget(m_back);
    backRow->addStretch(1);
    layout->addLayout(backRow);
    m_heading = plainLabel(QString(), QStringLiteral("detailsHeading"), page, "title");
    layout->addWidget(m_heading);

    auto *names = new QHBoxLayout;
    names->setSpacing(12);
    m_firstName = lineEdit(QStringLiteral("firstName"), page);
    m_lastName = lineEdit(QStringLiteral("lastName"), page);
    names->addWidget(new kit::FormField(QStringLiteral("Prénom"), m_firstName, false, page));
    names->addWidget(new kit::FormField(QStringLiteral("Nom"), m_lastName, false, page));
    layout->addLayout(names);
    m_email = lineEdit(QStringLiteral("email"), page);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    layout->addWidget(new kit::FormField(QStringLiteral("Email"), m_email, true, page));
    m_password = lineEdit(QStringLiteral("password"), page, QStringLiteral("Min. 8 car., 1 majuscule, 1 chiffre"));
    m_password->setEchoMode(QLineEdit::Password);
    layout->addWidget(new kit::FormField(QStringLiteral("Mot de passe"), m_password, true, page));

    m_companyName = lineEdit(QStringLiteral("companyName"), page);
    m_companyField = new kit::FormField(QStringLiteral("Raison sociale"), m_companyName, true, page);
    layout->addWidget(m_companyField);
    auto *companyRow = new QHBoxLayout;
    companyRow->setSpacing(12);
    m_size = new QComboBox(page);
    m_size->setObjectName(QStringLiteral("taille"));
    for (const SizeChoice &s : companySizes())
        m_size->addItem(s.label, s.key);
    // Preselects the item whose data is "PME"; if no item carries that key, findData gives -1 and
    // the box shows no selection.
    m_size->setCurrentIndex(m_size->findData(QStringLiteral("PME")));
    m_sizeField = new kit::FormField(QStringLiteral("Taille"), m_size, false, page);
    m_secteur = lineEdit(QStringLiteral("secteur"), page, QStringLiteral("Commerce, Services…"));
    m_secteurField = new kit::FormField(QStringLiteral("Secteur"), m_secteur, false, page);
    companyRow->addWidget(m_sizeField);
    companyRow->addWidget(m_secteurField);
    layout->addLayout(companyRow);
    m_cabinetName = lineEdit(QStringLiteral("cabinetName"), page);
    m_cabinetField = new kit::FormField(QStringLiteral("Nom du cabinet"), m_cabinetName, true, page);
    layout->addWidget(m_cabinetField);

    m_country = new CountryPicker(page);
    layout->addWidget(new kit::FormField(QStringLiteral("Pays"), m_country, true, page));
    connect(m_country, &CountryPicker::countryChanged, this, &RegisterPage::onCountryChanged);

    m_summary = new QFrame(page);
    m_summary->setObjectName(QStringLiteral("countrySummary"));
    m_summary->setStyleSheet(QStringLiteral("#countrySummary { background: #f0fdf4; border: 1px solid #bbf7d0; border-radius: 8px; }"
                                            " QLabel { color: #166534; font-size: 12px; background: transparent; }"));
    auto *summaryLayout = new QVBoxLayout(m_summary);
    summaryLayout->setContentsMargins(12, 8, 12, 8);
    summaryLayout->setSpacing(2);
    layout->addWidget(m_summary);

    // Built by hand rather than as a FormField, because onCountryChanged rewrites its label,
    // placeholder and length for each kind of identifier.
    m_idField = new QWidget(page);
    auto *idLayout = new QVBoxLayout(m_idField);
    idLayout->setContentsMargins(0, 0, 0, 0);
    idLayout->setSpacing(4);
    m_idLabel = plainLabel(QString(), QStringLiteral("idLabel"), m_idField, "field");
    m_idNumber = lineEdit(QStringLiteral("idNumber"), m_idField);
    m_idLabel->setBuddy(m_idNumber);
    idLayout->addWidget(m_idLabel);
    idLayout->addWidget(m_idNumber);
    layout->addWidget(m_idField);
    m_idNote = plainLabel(QStringLiteral("Délivré par la DGI — Cameroun. Champ optionnel, vous pourrez l'ajouter plus tard."),
                          QStringLiteral("niuNote"), page, "hint");
    layout->addWidget(m_idNote);
    // textEdited fires only on user edits, not on setText, so rewriting the text here does not
    // call this handler again. The cursor is clamped to the kept length: with 4 characters kept
    // and the cursor at 5, it goes to 4.
    connect(m_idNumber, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString kept = filterIdNumber(m_idKind, text);
        if (kept != text) {
            const int cursor = qMin(m_idNumber->cursorPosition(), int(kept.size()));
            m_idNumber->setText(kept);
            m_idNumber->setCursorPosition(cursor);
        }
    });

    m_error = new kit::InlineMessage(page);
    m_error->setObjectName(QStringLiteral("registerError"));
    layout->addWidget(m_error);

    m_submit = new BusyButton(QStringLiteral("Créer mon compte"), QStringLiteral("Création de votre compte…"), page);
    m_submit->setObjectName(QStringLiteral("submit"));
    connect(m_submit, &QPushButton::clicked, this, &RegisterPage::submit);
    layout->addWidget(m_submit);

    // Enter in any line edit of the details submits, except in the country picker's search field,
    // whose Enter is left to the picker.
    for (QLineEdit *edit : page->findChildren<QLineEdit *>()) {
        if (edit != m_country->searchField())
            connect(edit, &QLineEdit::returnPressed, this, &RegisterPage::submit);
    }
    return page;
}

// refusedField maps the service's error code to a control's object name; an empty name marks
// nothing. The walk up the parents finds the nearest FormField around that control. Its error is
// set and kept in m_marked, so that clearMarkedField can remove it on the next submit or on Back.
void RegisterPage::markRefusedField(const QString &code, const QString &text)
{
    const QString name = refusedField(code);
    QWidget *control = name.isEmpty() ? nullptr : m_steps->findChild<QWidget *>(name);
    kit::FormField *field = nullptr;
    for (QWidget *w = control; w && !field; w = w->parentWidget())
        field = qobject_cast<kit::FormField *>(w);
    if (field) {
        field->setError(text);
        m_marked = field;
    }
    // The page sits in a scrolling view: bring what the user must read (the marked field, else
    // the message above the button) into sight once the details are laid out again.
    QWidget *target = field ? static_cast<QWidget *>(field) : static_cast<QWidget *>(m_error);
    // Deferred with a zero timer so that the details step, just made current again, is laid out
    // before scrolling. The QPointer skips the work if the target was deleted in the meantime.
    QTimer::singleShot(0, this, [this, target = QPointer<QWidget>(target), control] {
        if (!target)
            return;
        for (QWidget *w = target->parentWidget(); w; w = w->parentWidget()) {
            if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
                // Scrolling to the target, then to the button, then to the target again shows both
                // when they fit, and the target wins when they do not.
                scroll->ensureWidgetVisible(target, 20, 40);
                scroll->ensureWidgetVisible(m_submit, 20, 20);
                scroll->ensureWidgetVisible(target, 20, 40);
                break;
            }
        }
        // control is null when the code mapped to no field; in that case focus is left where it
        // is.
        if (control)
            control->setFocus();
    });
}

void RegisterPage::clearMarkedField()
{
    // m_marked is a QPointer, so a field deleted since it was marked yields null here and is
    // skipped.
    if (auto *field = qobject_cast<kit::FormField *>(m_marked.data()))
        field->setError({});
    m_marked = nullptr;
}

QWidget *RegisterPage::buildSubmittingStep()
{
    auto *page = new QWidget(m_steps);
    auto *layout = new QVBoxLayout(page);
    layout->addStretch(1);
    auto *spinner = new kit::LoadingState(QStringLiteral("Création de votre compte…"), page);
    spinner->setObjectName(QStringLiteral("submitting"));
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    layout->addStretch(1);
    return page;
}

// Bar fill follows the step: Type gives 1, Details 2 and Submitting 3.
void RegisterPage::showStep(Step step)
{
    m_step = step;
    m_bar->setFilled(step == Step::Type ? 1 : step == Step::Details ? 2 : 3);
    QWidget *current = step == Step::Type ? m_typeStep : step == Step::Details ? m_details : m_submitting;
    // The card takes the height of the step shown, not of the tallest one.
    for (QWidget *page : {m_typeStep, m_details, m_submitting})
        page->setSizePolicy(QSizePolicy::Preferred, page == current ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    m_steps->setCurrentWidget(current);
    m_steps->updateGeometry();
}

// Unknown types are ignored, so the page stays on its current step.
void RegisterPage::chooseType(const QString &type)
{
    if (!isAccountType(type))
        return;
    m_type = type;
    applyType();
    showStep(Step::Details);
    m_firstName->setFocus();
}

void RegisterPage::applyType()
{
    const bool company = m_type == QLatin1String("COMPANY");
    const bool firm = m_type == QLatin1String("CABINET");
    m_heading->setText(detailsHeading(m_type));
    m_companyField->setVisible(company);
    m_sizeField->setVisible(company);
    m_secteurField->setVisible(company);
    m_cabinetField->setVisible(firm);
    // Called last because the summary and the identifier kind depend on the type that was just
    // set, not only on the country.
    onCountryChanged();
}

void RegisterPage::onCountryChanged()
{
    // The summary is rebuilt from scratch on each change; deleting a QLabel also removes it from
    // the summary's layout.
    for (QLabel *l : m_summaryLines)
        delete l;
    m_summaryLines.clear();
    const QString country = m_country->country();
    m_summary->setVisible(!country.isEmpty());
    if (!country.isEmpty()) {
        for (const QString &line : countrySummary(m_type, country)) {
            QLabel *label = plainLabel(line, QStringLiteral("summaryLine"), m_summary);
            m_summary->layout()->addWidget(label);
            m_summaryLines.append(label);
        }
    }

    // The kind depends on both type and country. Switching kinds clears the text, so a value typed
    // as one identifier is not kept as another.
    const IdNumber kind = idNumberFor(m_type, country);
    if (kind != m_idKind)
        m_idNumber->clear();
    m_idKind = kind;
    m_idField->setVisible(kind != IdNumber::None);
    m_idNote->setVisible(kind == IdNumber::Niu);
    QLabel *label = m_idLabel;
    switch (kind) {
    case IdNumber::Siren:
        label->setText(QStringLiteral("SIREN"));
        m_idNumber->setPlaceholderText(QStringLiteral("123 456 789"));
        m_idNumber->setMaxLength(9);
        m_idNumber->setAccessibleName(QStringLiteral("SIREN"));
        break;
    case IdNumber::Siret:
        label->setText(QStringLiteral("SIRET"));
        m_idNumber->setPlaceholderText(QStringLiteral("12345678900012"));
        m_idNumber->setMaxLength(14);
        m_idNumber->setAccessibleName(QStringLiteral("SIRET"));
        break;
    case IdNumber::Niu:
        label->setText(QStringLiteral("NIU (Numéro d'Identification Unique)"));
        m_idNumber->setPlaceholderText(QStringLiteral("Ex : M111111111111A"));
        // 32767 is QLineEdit's default maximum length, which lifts the 9- or 14-character limit
        // left by SIREN or SIRET.
        m_idNumber->setMaxLength(32767);
        m_idNumber->setAccessibleName(QStringLiteral("NIU"));
        break;
    case IdNumber::None:
        break;
    }
}

QString RegisterPage::idNumberLabel() const
{
    // Empty when the identifier field is hidden, that is when the kind is None.
    return m_idField->isHidden() ? QString() : m_idLabel->text();
}

QStringList RegisterPage::summaryLines() const
{
    QStringList out;
    for (QLabel *l : m_summaryLines)
        out << l->text();
    return out;
}

QString RegisterPage::errorText() const
{
    return m_error->text();
}

QString RegisterPage::headingText() const
{
    return m_heading->text();
}

QPushButton *RegisterPage::submitButton() const
{
    return m_submit;
}

QLineEdit *RegisterPage::field(const QString &name) const
{
    // findChild searches all descendants by object name, such as "email" or "companyName", and
    // returns null when no QLineEdit has that name.
    return findChild<QLineEdit *>(name);
}

// Reads every field, including those hidden for the current type. The identifier goes into siren,
// siret or niu according to m_idKind, and an empty country falls back to kDefaultCountry.
RegistrationForm RegisterPage::form() const
{
    RegistrationForm f;
    f.accountType = m_type;
    f.email = m_email->text();
    f.password = m_password->text();
    f.firstName = m_firstName->text();
    f.lastName = m_lastName->text();
    f.companyName = m_companyName->text();
    f.taille = m_size->currentData().toString();
    f.secteur = m_secteur->text();
    f.cabinetName = m_cabinetName->text();
    f.country = m_country->country().isEmpty() ? QString::fromLatin1(kDefaultCountry) : m_country->country();
    switch (m_idKind) {
    case IdNumber::Siren: f.siren = m_idNumber->text(); break;
    case IdNumber::Siret: f.siret = m_idNumber->text(); break;
    case IdNumber::Niu: f.niu = m_idNumber->text(); break;
    case IdNumber::None: break;
    }
    return f;
}

void RegisterPage::submit()
{
    // Ignored outside the details step, for example on Enter while the request is running, and
    // when there is no provider.
    if (m_step != Step::Details || !m_provider)
        return;
    const RegistrationForm f = form();
    // The previous refusal's mark is cleared before the new check, so a stale error does not stay
    // under a field.
    clearMarkedField();
    // A non-empty text means required fields are missing: it is shown and no request is sent.
    const QString missing = missingFieldsText(f);
    if (!missing.isEmpty()) {
        m_error->setMessage(kit::MessageKind::Error, missing);
        return;
    }
    m_error->clear();
    m_submit->setBusy(true);
    showStep(Step::Submitting);
    // The trimmed email and the type are captured now for the redirect made in the callback.
    const QString email = f.email.trimmed();
    const QString type = f.accountType;
    m_provider->registerAccount(registrationBody(f), this, [this, email, type](const core::SessionProvider::RegisterOutcome &outcome) {
        m_submit->setBusy(false);
        // Order matters on refusal: the details are shown again before markRefusedField, so its
        // deferred scroll works on the visible step.
        if (!outcome.ok) {
            const QString text = outcome.error.displayText(QStringLiteral("Une erreur est survenue"));
            m_error->setMessage(kit::MessageKind::Error, text);
            showStep(Step::Details);
            markRefusedField(outcome.error.code, text);
            return;
        }
        if (!m_router)
            return;
        // A pending email verification leads to the verify page for that email; otherwise the
        // route goes to the dashboard matching the account type.
        if (outcome.requiresEmailVerification)
            m_router->push(core::auth::verifyPendingPath(email));
        else
            m_router->push(core::auth::dashboardOf(type));
    });
}

void RegisterPage::startGeolocation()
{
    const QString url = geolocationUrl();
    if (url.isEmpty())
        return;
    // Its own network manager: nothing of the session (token, cookies) goes to the outside party.
    m_network = new QNetworkAccessManager(this);
    m_network->setCookieJar(new QNetworkCookieJar(m_network));
    QNetworkRequest request{QUrl(url)};
    // After 10 seconds without data the transfer ends in an error, and the handler then leaves the
    // country unchanged.
    request.setTransferTimeout(10000);
    m_geo = m_network->get(request);
    // The raw reply is captured because m_geo is cleared inside the handler. deleteLater is used
    // because the reply is still emitting its own signal.
    connect(m_geo, &QNetworkReply::finished, this, [this, reply = m_geo.data()] {
        reply->deleteLater();
        m_geo = nullptr;
        if (reply->error() != QNetworkReply::NoError)
            return;
        const std::optional<QString> code = countryFromGeolocation(reply->readAll());
        // A country the user picked is never overwritten by the guess.
        if (code && !m_country->chosenByUser())
            m_country->setCountry(*code);
    });
}

} // namespace veltora::auth

#include "moc_register_page.cpp"
