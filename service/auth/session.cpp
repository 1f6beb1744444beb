/*
 * Builds a user's access-token claims from the database and turns verified claims back into a
 * Session. sessionClaims reads the user together with an optional company and an optional cabinet
 * in one query, and returns nothing unless the status is ACTIVE. It takes the organisation fields
 * from the company when there is one, else from the cabinet or the user's own country.
 * Session::fromClaims reads the identifying claims back and keeps the whole object for the other
 * fields.
 */
#include "service/auth/session.h"

#include "domain/country/country_profile.h"
#include "service/storage/database.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace veltora::service {

Session Session::fromClaims(const QJsonObject &claims)
{
    Session s;
    // A missing or null claim reads as an empty string, which is how a token without companyId
    // gives an empty companyId.
    const auto text = [&claims](const char *key) { return claims.value(QLatin1String(key)).toString(); };
    s.userId = text("sub");
    s.companyId = text("companyId");
    s.cabinetId = text("cabinetId");
    s.accountType = text("accountType");
    s.role = text("role");
    s.platformRole = text("platformRole");
    s.claims = claims;
    return s;
}

std::optional<QJsonObject> sessionClaims(Connection &c, const QString &userId, qint64 nowSecs, qint64 ttlSecs)
{
    // LEFT JOINs keep users with no company or cabinet. The isValid checks below treat an invalid
    // value as an absent column.
    const auto row = c.selectOne(
        "SELECT u.id, u.email, u.first_name, u.last_name, u.account_type, u.platform_role, u.role, u.modules,"
        " u.company_id, u.cabinet_id, u.agence_nom, u.is_restricted, u.status,"
        " u.country AS user_country, co.name AS company_name, co.country, co.currency_symbol, co.veltora_number,"
        " cab.name AS cabinet_name, cab.country AS cabinet_country"
        " FROM users u LEFT JOIN companies co ON co.id = u.company_id LEFT JOIN cabinets cab ON cab.id = u.cabinet_id"
        " WHERE u.id = ?",
        {userId});
    // A missing row and any status other than ACTIVE both give nullopt, so an inactive user gets
    // no claims.
    if (!row || row->value(QStringLiteral("status")).toString() != QLatin1String("ACTIVE"))
        return std::nullopt;
    const auto v = [&row](const char *column) { return row->value(QLatin1String(column)); };
    // Writes JSON null, not an empty string, when the column value is invalid.
    const auto textOrNull = [&v](const char *column) {
        const QVariant value = v(column);
        return value.isValid() ? QJsonValue(value.toString()) : QJsonValue(QJsonValue::Null);
    };
    QJsonObject claims;
    claims.insert(QStringLiteral("sub"), v("id").toString());
    claims.insert(QStringLiteral("email"), v("email").toString());
    claims.insert(QStringLiteral("firstName"), v("first_name").toString());
    claims.insert(QStringLiteral("lastName"), v("last_name").toString());
    claims.insert(QStringLiteral("accountType"), v("account_type").toString());
    // platformRole is left out entirely when absent, unlike role, which becomes null.
    if (v("platform_role").isValid())
        claims.insert(QStringLiteral("platformRole"), v("platform_role").toString());
    claims.insert(QStringLiteral("role"), textOrNull("role"));
    // modules is kept as JSON text. Text that does not parse, or is not an array, becomes an empty
    // array.
    claims.insert(QStringLiteral("modules"), QJsonDocument::fromJson(v("modules").toString().toUtf8()).array());
    claims.insert(QStringLiteral("companyId"), textOrNull("company_id"));
    claims.insert(QStringLiteral("cabinetId"), textOrNull("cabinet_id"));
    // A company name means the user belongs to a company, whose stored country and currency symbol
    // are used as they are.
    if (v("company_name").isValid()) {
        claims.insert(QStringLiteral("companyName"), v("company_name").toString());
        claims.insert(QStringLiteral("country"), v("country").toString());
        claims.insert(QStringLiteral("currencySymbol"), v("currency_symbol").toString());
        claims.insert(QStringLiteral("veltoraNumber"), textOrNull("veltora_number"));
    } else {
        // A firm or a private person: the organisation's (or person's) country decides the money.
        const QString country = v("cabinet_country").isValid() ? v("cabinet_country").toString() : v("user_country").toString();
        if (v("cabinet_name").isValid())
            claims.insert(QStringLiteral("companyName"), v("cabinet_name").toString());
        // With neither a cabinet nor a user country, both country and currencySymbol are left out.
        if (!country.isEmpty()) {
            claims.insert(QStringLiteral("country"), country);
            claims.insert(QStringLiteral("currencySymbol"), domain::countryProfile(country).currencySymbol);
        }
        claims.insert(QStringLiteral("veltoraNumber"), QJsonValue(QJsonValue::Null));
    }
    claims.insert(QStringLiteral("agenceNom"), textOrNull("agence_nom"));
    // Stored as an integer, and any non-zero value becomes true.
    claims.insert(QStringLiteral("isRestricted"), v("is_restricted").toLongLong() != 0);
    claims.insert(QStringLiteral("iat"), nowSecs);
    // Both are in seconds: nowSecs 1000 with ttlSecs 900 gives exp 1900.
    claims.insert(QStringLiteral("exp"), nowSecs + ttlSecs);
    return claims;
}

} // namespace veltora::service
