#pragma once

#include <QJsonObject>
#include <QString>

namespace veltora::service {

// A registration body once checked: trimmed, upper-cased where the rule says so.
struct Registration
{
    QString accountType;   // PERSONAL, COMPANY or CABINET
    QString email;         // lower case
    QString password;
    QString firstName;
    QString lastName;
    QString country;       // known ISO code, upper case
    QString companyName;   // COMPANY
    QString taille;        // COMPANY: TPE, PME (default), ETI or GE
    QString secteur;       // COMPANY, optional
    QString siren;         // COMPANY, optional: 9 digits
    QString cabinetName;   // CABINET
    QString siret;         // CABINET, optional: 14 digits
    QString niu;           // COMPANY or CABINET, optional
};

struct RegistrationCheck
{
    Registration value;
    QString code;    // empty when the body is acceptable
    QString error;   // French, for the user
    bool ok() const { return code.isEmpty(); }
};

// Every rule of the registration body, in the order a user fixes them.
RegistrationCheck checkRegistration(const QJsonObject &body);

// Lower case, surrounding spaces removed.
QString normalizeEmail(const QString &email);
bool isValidEmail(const QString &email);
// "aw***@exemple.test": enough for the owner to recognise it, not enough to learn it.
QString maskEmail(const QString &email);
// "+237******67".
QString maskPhone(const QString &phone);
// "+" and 8 to 15 digits once spaces, hyphens, dots and parentheses are removed; empty otherwise.
QString normalizePhone(const QString &phone);
// Cameroonian taxpayer number: a letter, 12 digits, a letter ("M111111111111A"), upper-cased.
bool isValidNiu(const QString &niu);

} // namespace veltora::service
