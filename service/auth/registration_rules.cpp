/*
 * Validates a JSON registration body and turns it into a Registration, and supplies the email and
 * phone helpers used around accounts. checkRegistration first rejects any field that is neither a
 * string nor null, then any non-password text that fails the single-line check. Only then does it
 * read the fields as normalized single-line text and apply the remaining rules one by one. It
 * stops at the first failure and returns a code and a French message together with the partly
 * filled Registration. The masking functions shorten an address or number for display, and
 * normalizePhone returns empty unless the cleaned text is an international number.
 */
#include "service/auth/registration_rules.h"

#include "domain/country/country_profile.h"
#include "domain/tax/cameroon_tax.h"
#include "domain/text/typed_text.h"
#include "service/auth/password.h"

#include <QRegularExpression>

namespace veltora::service {

namespace {

// True only when the text has exactly `count` characters and each one lies between '0' and '9';
// digits from other scripts fall outside that range and fail.
bool allDigits(const QString &text, int count)
{
    if (text.size() != count)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Linear scan of the domain country list with an exact comparison, so the code must already be
// upper case, as checkRegistration makes it.
bool isKnownCountry(const QString &code)
{
    for (const domain::CountryEntry &entry : domain::countryList()) {
        if (entry.code == code)
            return true;
    }
    return false;
}

// Only the plain space is removed, so "732 829 320" becomes "732829320" before the digit count is
// checked.
QString withoutSpaces(QString text)
{
    text.remove(QLatin1Char(' '));
    return text;
}

} // namespace

QString normalizeEmail(const QString &email)
{
    return email.trimmed().toLower();
}

bool isValidEmail(const QString &email)
{
    static const QRegularExpression pattern(QStringLiteral("^[^\\s@]+@[^\\s@.]+(\\.[^\\s@.]+)+$"));
    return email.size() <= 254 && pattern.match(email).hasMatch();
}

QString maskEmail(const QString &email)
{
    // An '@' that is missing or first gives the fixed "***" and hides everything.
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    if (at <= 0)
        return QStringLiteral("***");
    const QString local = email.left(at);
    return local.left(local.size() > 2 ? 2 : 1) + QStringLiteral("***") + email.mid(at);
}

QString maskPhone(const QString &phone)
{
    // Six characters or fewer show nothing. Otherwise the first four and last two stay:
    // "+237690001167" (13 characters) gives "+237", seven stars and "67".
    if (phone.size() <= 6)
        return QStringLiteral("***");
    return phone.left(4) + QString(phone.size() - 6, QLatin1Char('*')) + phone.right(2);
}

QString normalizePhone(const QString &phone)
{
    QString cleaned = phone;
    // Separators are removed before matching: "+33 (6) 12-34-56-78" becomes "+33612345678", with
    // 11 digits, and passes. "0612345678" has no "+" and gives empty.
    cleaned.remove(QRegularExpression(QStringLiteral("[\\s\\-.()]")));
    static const QRegularExpression pattern(QStringLiteral("^\\+[0-9]{8,15}$"));
    return pattern.match(cleaned).hasMatch() ? cleaned : QString();
}

bool isValidNiu(const QString &niu)
{
    return domain::tax::isValidNiu(niu);
}

RegistrationCheck checkRegistration(const QJsonObject &body)
{
    RegistrationCheck check;
    Registration &r = check.value;
    // Records the code and message in `check` and returns a copy, so each early return hands back
    // whatever fields were already filled.
    const auto fail = [&check](const char *code, const QString &error) {
        check.code = QLatin1String(code);
        check.error = error;
        return check;
    };
    // A field present with the wrong type is a broken client, not a user's mistake.
    for (auto it = body.begin(); it != body.end(); ++it) {
        // A null value counts as an absent field. A number, boolean, array or object stops the
        // whole body.
        if (!it.value().isString() && !it.value().isNull())
            return fail("VALIDATION_ERROR", QStringLiteral("Requête invalide : le champ %1 doit être un texte.").arg(it.key()));
    }
    // Every text but the password is a single line, kept and compared in NFC.
    for (auto it = body.begin(); it != body.end(); ++it) {
        // The password is exempt so that its characters reach the policy check exactly as typed.
        if (it.key() == QLatin1String("password"))
            continue;
        if (const QString why = domain::typed_text::problem(it.value().toString(), domain::typed_text::Kind::SingleLine);
            !why.isEmpty())
            return fail("VALIDATION_ERROR", QStringLiteral("Valeur invalide pour « %1 » : %2").arg(it.key(), why));
    }
    // A missing key reads as an empty string, so an optional field ends up empty instead of
    // failing.
    const auto text = [&body](const char *key) {
        return domain::typed_text::normalized(body.value(QLatin1String(key)).toString(), domain::typed_text::Kind::SingleLine);
    };

    // Upper-casing lets "company" and "cm" pass the exact comparisons further down.
    r.accountType = text("accountType").toUpper();
    r.email = normalizeEmail(text("email"));
    r.password = body.value(QLatin1String("password")).toString();
    r.firstName = text("firstName");
    r.lastName = text("lastName");
    r.country = text("country").toUpper();

    if (r.email.isEmpty() || r.password.isEmpty())
        return fail("VALIDATION_ERROR", QStringLiteral("Email et mot de passe requis"));
    if (!isValidEmail(r.email))
        return fail("INVALID_EMAIL", QStringLiteral("Adresse e-mail invalide."));
    if (const QString why = password::policyError(r.password); !why.isEmpty())
        return fail("WEAK_PASSWORD", why);
    // Any other value fails, including an empty one when the field was never sent.
    if (r.accountType != QLatin1String("PERSONAL") && r.accountType != QLatin1String("COMPANY")
        && r.accountType != QLatin1String("CABINET"))
        return fail("INVALID_ACCOUNT_TYPE", QStringLiteral("Type de compte invalide."));
    if (r.firstName.size() > 100 || r.lastName.size() > 100)
        return fail("VALIDATION_ERROR", QStringLiteral("Prénom ou nom trop long (100 caractères maximum)."));

    if (r.accountType == QLatin1String("COMPANY")) {
        r.companyName = text("companyName");
        if (r.companyName.isEmpty())
            return fail("COMPANY_NAME_REQUIRED", QStringLiteral("La raison sociale est obligatoire."));
        if (r.companyName.size() > 200)
            return fail("VALIDATION_ERROR", QStringLiteral("Raison sociale trop longue (200 caractères maximum)."));
        // An absent or empty taille becomes PME before the list of allowed sizes is checked.
        r.taille = text("taille").toUpper();
        if (r.taille.isEmpty())
            r.taille = QStringLiteral("PME");
        if (r.taille != QLatin1String("TPE") && r.taille != QLatin1String("PME") && r.taille != QLatin1String("ETI")
            && r.taille != QLatin1String("GE"))
            return fail("INVALID_TAILLE", QStringLiteral("Taille d'entreprise invalide (TPE, PME, ETI ou GE)."));
        r.secteur = text("secteur");
        if (r.secteur.size() > 100)
            return fail("VALIDATION_ERROR", QStringLiteral("Secteur trop long (100 caractères maximum)."));
    } else if (r.accountType == QLatin1String("CABINET")) {
        r.cabinetName = text("cabinetName");
        if (r.cabinetName.isEmpty())
            return fail("CABINET_NAME_REQUIRED", QStringLiteral("Le nom du cabinet est obligatoire."));
        if (r.cabinetName.size() > 200)
            return fail("VALIDATION_ERROR", QStringLiteral("Nom du cabinet trop long (200 caractères maximum)."));
    }

    // An empty country gets its own message, separate from an unknown one.
    if (r.country.isEmpty())
        return fail("INVALID_COUNTRY", QStringLiteral("Le pays est obligatoire."));
    if (!isKnownCountry(r.country))
        return fail("INVALID_COUNTRY", QStringLiteral("Pays inconnu."));

    if (r.accountType == QLatin1String("COMPANY")) {
        // Spaces are stripped before counting, so "732 829 320" counts as nine digits. An empty
        // value skips the check because the field is optional.
        r.siren = withoutSpaces(text("siren"));
        if (!r.siren.isEmpty() && !allDigits(r.siren, 9))
            return fail("INVALID_SIREN", QStringLiteral("Le SIREN doit comporter exactement 9 chiffres."));
    }
    if (r.accountType == QLatin1String("CABINET")) {
        r.siret = withoutSpaces(text("siret"));
        if (!r.siret.isEmpty() && !allDigits(r.siret, 14))
            return fail("INVALID_SIRET", QStringLiteral("Le SIRET doit comporter exactement 14 chiffres."));
    }
    // NIU applies to both COMPANY and CABINET. It is upper-cased before the domain check, so a
    // lower-case first or last letter is accepted.
    if (r.accountType != QLatin1String("PERSONAL")) {
        r.niu = withoutSpaces(text("niu")).toUpper();
        if (!r.niu.isEmpty() && !isValidNiu(r.niu))
            return fail("INVALID_NIU",
                        QStringLiteral("NIU invalide : une lettre, 12 chiffres et une lettre (ex : M111111111111A)."));
    }
    // On success `code` stays empty, so ok() is true.
    return check;
}

} // namespace veltora::service
