// /fiscal/config, /fiscal/regime-detection, /fiscal/regime-confirm, /fiscal/igs-bareme,
// /fiscal/company-info.
#include "domain/calendar/clock.h"
#include "domain/calendar/french_date.h"
#include "domain/money/rounding.h"
#include "domain/tax/cameroon_tax.h"
#include "domain/tax/vat_books.h"
#include "domain/text/typed_text.h"
#include "service/accounting/account_totals.h"
#include "service/fiscal/fiscal_common.h"
#include "service/storage/database.h"

#include <QJsonArray>
#include <cmath>

namespace veltora::service::fiscal {

namespace tax = domain::tax;

// Builds the 400 error, with code VALIDATION_ERROR, that the fiscal routes throw when input is
// refused. The text is passed to the client unchanged.
HttpError invalid(const QString &text)
{
    return HttpError(400, text, QStringLiteral("VALIDATION_ERROR"));
}

// Turns integral cents into a decimal amount for JSON. For example, 12345 cents gives 123.45.
double units(qint64 cents)
{
    return double(cents) / 100.0;
}

// Reads the year query parameter. A missing or non-numeric value makes toInt report failure, and
// that answers 400. So does any year outside 1900–2999, which is the same range that confirmRegime
// and periodOf accept.
int yearQuery(Context &c)
{
    bool ok = false;
    const int year = c.query(QStringLiteral("year")).toInt(&ok);
    if (!ok || year < 1900 || year > 2999)
        throw invalid(QStringLiteral("Année invalide."));
    return year;
}

namespace {

// Gives the UTC ISO timestamp written into updated_at and confirmed_at.
QString nowStamp()
{
    return domain::isoTimestamp(QDateTime::currentDateTimeUtc());
}

// Maps an invalid value or an SQL NULL to nullopt. This way a NULL igs_class comes back as no
// class, not as class 0.
std::optional<int> optionalInt(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toInt();
}

} // namespace

// Starts from the TaxSettings defaults and takes niu from the company row first. A non-null niu in
// fiscal_settings then overrides it. With no fiscal_settings row, the defaults and the company's
// niu stand. Other text columns are copied as stored, so a NULL one comes back as an empty string.
TaxSettings loadSettings(Context &c)
{
    TaxSettings s;
    const auto company = c.db().selectOne("SELECT niu FROM companies WHERE id = ?", {c.companyId()});
    if (company)
        s.niu = company->value(QStringLiteral("niu")).toString();
    const auto row = c.db().selectOne("SELECT * FROM fiscal_settings WHERE company_id = ?", {c.companyId()});
    if (!row)
        return s;
    auto text = [&](const char *k) { return row->value(QString::fromLatin1(k)).toString(); };
    if (!row->value(QStringLiteral("niu")).isNull())
        s.niu = text("niu");
    s.rccm = text("rccm");
    s.centerImpots = text("center_impots");
    s.codeActivite = text("code_activite");
    s.taxRegime = text("tax_regime");
    s.vatRegime = text("vat_regime");
    s.cnpsRatePpm = row->value(QStringLiteral("cnps_rate_ppm")).toLongLong();
    s.isAssujetti = row->value(QStringLiteral("is_assujetti")).toLongLong() != 0;
    s.professionLiberale = row->value(QStringLiteral("profession_liberale")).toLongLong() != 0;
    s.igsClass = optionalInt(row->value(QStringLiteral("igs_class")));
    return s;
}

// Reads the company's confirmed regimes into a map keyed by year. The table's primary key
// guarantees one entry per year, and the map keeps the years in ascending order.
QMap<int, ConfirmedRegime> regimeHistory(Context &c)
{
    QMap<int, ConfirmedRegime> out;
    for (const QVariantMap &r : c.db().select("SELECT year, regime, igs_class FROM fiscal_regimes WHERE company_id = ?", {c.companyId()}))
        out.insert(r.value(QStringLiteral("year")).toInt(),
                   {r.value(QStringLiteral("regime")).toString(), optionalInt(r.value(QStringLiteral("igs_class")))});
    return out;
}

// A regime confirmed for the year wins even when the settings name another one. Otherwise the
// settings' regime is used. Its igsClass is kept only when that regime is the IGS key, so a class
// left in the settings does not follow a different regime.
ConfirmedRegime regimeOf(const TaxSettings &s, const QMap<int, ConfirmedRegime> &history, int year)
{
    if (history.contains(year))
        return history.value(year);
    return {s.taxRegime, s.taxRegime == QLatin1String(tax::kIgs) ? s.igsClass : std::nullopt};
}

// Sums over every fiscal_years row whose year column matches, so two rows for the same year add
// together. Each account's movements before the period and within it are both counted. Only
// accounts that isRevenueAccount accepts contribute.
qint64 turnoverCents(Context &c, int year)
{
    qint64 total = 0;
    for (const QVariantMap &y : c.db().select("SELECT id FROM fiscal_years WHERE company_id = ? AND year = ?", {c.companyId(), year})) {
        books::TotalsQuery q;
        q.fiscalYearId = y.value(QStringLiteral("id")).toString();
        q.withoutOpeningPieces = true;
        for (const books::AccountTotal &t : books::accountTotals(c.db(), c.companyId(), q))
            if (tax::isRevenueAccount(t.account))
                total += (t.creditBefore + t.credit) - (t.debitBefore + t.debit);
    }
    return total;
}

namespace {

// Passes detectRegime the regime in force for the year, the year's turnover converted from cents
// to whole units, the professionLiberale flag from the settings, and the regime's IGS class.
tax::RegimeDetection detection(Context &c, const TaxSettings &s, const QMap<int, ConfirmedRegime> &history, int year)
{
    const ConfirmedRegime current = regimeOf(s, history, year);
    const qint64 turnover = domain::centsToUnitsHalfAwayFromZero(turnoverCents(c, year));
    return tax::detectRegime(year, turnover, current.regime, s.professionLiberale, current.igsClass);
}

// Replies with the stored settings, except that taxRegime and igsClass are the effective ones for
// today's year, taken through regimeOf. isFirstYear is true while the company has no CLOSED fiscal
// year. country falls back to CM when the company row is missing. Empty text fields are sent as
// null.
Reply getConfig(Context &c)
{
    const TaxSettings s = loadSettings(c);
    const auto history = regimeHistory(c);
    const int year = domain::Clock::today().year();
    const ConfirmedRegime effective = regimeOf(s, history, year);
    const auto company = c.db().selectOne("SELECT country FROM companies WHERE id = ?", {c.companyId()});
    // COUNT(*) always yields exactly one row, so the result is dereferenced without a check.
    const bool closedYear = c.db()
                                .selectOne("SELECT COUNT(*) AS n FROM fiscal_years WHERE company_id = ? AND status = 'CLOSED'", {c.companyId()})
                                ->value(QStringLiteral("n"))
                                .toLongLong()
        > 0;
    QJsonObject regimes;
    // The history years become string keys, since JSON object keys are strings.
    for (auto it = history.cbegin(); it != history.cend(); ++it)
        regimes.insert(QString::number(it.key()), it->regime);
    // The banner is worth showing while a change detected for next year waits for its confirmation.
    const tax::RegimeDetection d = detection(c, s, history, year);
    // If detection for the current year reports a change, the alert is raised. Once a regime is
    // confirmed for the following year, history contains year + 1 and the alert goes off.
    const bool alert = d.hasChanged && !history.contains(year + 1);
    auto orNull = [](const QString &v) { return v.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(v); };
    return Reply::ok(QJsonObject{
        {QStringLiteral("niu"), orNull(s.niu)},
        {QStringLiteral("rccm"), orNull(s.rccm)},
        {QStringLiteral("centerImpots"), orNull(s.centerImpots)},
        {QStringLiteral("codeActivite"), orNull(s.codeActivite)},
        {QStringLiteral("taxRegime"), effective.regime},
        {QStringLiteral("vatRegime"), s.vatRegime},
        {QStringLiteral("cnpsRate"), double(s.cnpsRatePpm) / 1'000'000.0},
        {QStringLiteral("isAssujetti"), s.isAssujetti},
        {QStringLiteral("professionLiberale"), s.professionLiberale},
        {QStringLiteral("country"), company ? company->value(QStringLiteral("country")).toString() : QStringLiteral("CM")},
        {QStringLiteral("isFirstYear"), !closedYear},
        {QStringLiteral("regimeHistory"), regimes},
        {QStringLiteral("igsClass"), effective.regime == QLatin1String(tax::kIgs) && effective.igsClass ? QJsonValue(*effective.igsClass)
                                                                                                         : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("regimeChangeAlert"), alert},
    });
}

// A single-line text field: absent keeps, null or blank clears.
std::optional<QVariant> textField(const QJsonObject &body, const char *key, const QString &label, int maxLength = 120)
{
    // A key that is absent returns nullopt, and the caller then leaves the column untouched. An
    // invalid QVariant is the clearing value, which putConfig writes into the column as is.
    const QString k = QString::fromLatin1(key);
    if (!body.contains(k))
        return std::nullopt;
    const QJsonValue v = body.value(k);
    if (v.isNull())
        return QVariant();
    if (!v.isString())
        throw invalid(QStringLiteral("%1 : texte attendu.").arg(label));
    // The raw text is checked for problems first. The length limit is applied after normalization,
    // so it bounds what is actually stored.
    const QString problem = domain::typed_text::problem(v.toString(), domain::typed_text::Kind::SingleLine);
    if (!problem.isEmpty())
        throw invalid(QStringLiteral("%1 : %2").arg(label, problem));
    const QString text = domain::typed_text::normalized(v.toString(), domain::typed_text::Kind::SingleLine);
    if (text.size() > maxLength)
        throw invalid(QStringLiteral("%1 : texte trop long.").arg(label));
    // A string that normalizes to empty clears the field just as null does.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Unlike textField, a null here counts as absence and keeps the stored flag. Any non-boolean, such
// as 1 or the string "true", answers 400.
std::optional<bool> boolField(const QJsonObject &body, const char *key, const QString &label)
{
    const QString k = QString::fromLatin1(key);
    if (!body.contains(k) || body.value(k).isNull())
        return std::nullopt;
    if (!body.value(k).isBool())
        throw invalid(QStringLiteral("%1 : oui ou non attendu.").arg(label));
    return body.value(k).toBool();
}

// Collects column and value pairs only for the fields present in the body. Each one is validated,
// and the first invalid field fails the request before anything is written. The method then makes
// sure the settings row exists and runs one UPDATE per collected column. The reply comes from
// getConfig, so a regime confirmed for the current year still shows as taxRegime over the value
// just written.
Reply putConfig(Context &c)
{
    const QJsonObject body = c.jsonObject();
    QList<std::pair<const char *, QVariant>> sets;

    if (auto niu = textField(body, "niu", QStringLiteral("NIU"))) {
        if (niu->isValid()) {
            // Spaces are removed and letters upper-cased before validation, and the cleaned form
            // is what gets stored. A null or blank niu skips validation and clears the column.
            const QString cleaned = niu->toString().remove(QLatin1Char(' ')).toUpper();
            if (!tax::isValidNiu(cleaned))
                throw invalid(QStringLiteral("NIU invalide : une lettre, 12 chiffres et une lettre (ex. M012345678901A)."));
            *niu = cleaned;
        }
        sets.append({"niu", *niu});
    }
    if (auto v = textField(body, "rccm", QStringLiteral("RCCM")))
        sets.append({"rccm", *v});
    if (auto v = textField(body, "centerImpots", QStringLiteral("Centre des impôts"))) {
        // A null or blank tax office clears the column. A non-empty one must appear in
        // taxOffices().
        if (v->isValid() && !tax::taxOffices().contains(v->toString()))
            throw invalid(QStringLiteral("Centre des impôts : valeur non reconnue."));
        sets.append({"center_impots", *v});
    }
    if (auto v = textField(body, "codeActivite", QStringLiteral("Code activité"), 20))
        sets.append({"code_activite", *v});
    if (auto v = textField(body, "taxRegime", QStringLiteral("Régime"))) {
        // A tax regime cannot be cleared. Null or blank fails here, which matches the NOT NULL
        // tax_regime column.
        if (!v->isValid() || !tax::isRegimeKey(v->toString()))
            throw invalid(QStringLiteral("Régime : valeur non reconnue."));
        sets.append({"tax_regime", *v});
    }
    if (auto v = textField(body, "vatRegime", QStringLiteral("Régime TVA"))) {
        static const QStringList rhythms{QStringLiteral("MENSUEL"), QStringLiteral("TRIMESTRIEL"), QStringLiteral("ANNUEL")};
        // vat_regime follows the same rule: only the three listed rhythms are accepted, and null
        // or blank is refused.
        if (!v->isValid() || !rhythms.contains(v->toString()))
            throw invalid(QStringLiteral("Régime TVA : valeur non reconnue."));
        sets.append({"vat_regime", *v});
    }
    if (body.contains(QStringLiteral("cnpsRate")) && !body.value(QStringLiteral("cnpsRate")).isNull()) {
        const QJsonValue v = body.value(QStringLiteral("cnpsRate"));
        const double rate = v.toDouble(-1);
        if (!v.isDouble() || !std::isfinite(rate) || rate < 0 || rate > 1)
            throw invalid(QStringLiteral("Taux CNPS : fraction entre 0 et 1 attendue."));
        sets.append({"cnps_rate_ppm", domain::roundHalfUp(rate * 1'000'000.0)});
    }
    if (auto v = boolField(body, "isAssujetti", QStringLiteral("Assujetti TVA")))
        sets.append({"is_assujetti", *v ? 1 : 0});
    if (auto v = boolField(body, "professionLiberale", QStringLiteral("Profession libérale")))
        sets.append({"profession_liberale", *v ? 1 : 0});

    // INSERT OR IGNORE creates the row with the column defaults when it is missing, so each UPDATE
    // below has a row to hit. An existing row is left unchanged.
    c.db().execute("INSERT OR IGNORE INTO fiscal_settings (company_id, updated_at) VALUES (?, ?)", {c.companyId(), nowStamp()});
    for (const auto &[column, value] : sets) {
        // Column names come from the fixed list above, never from the body.
        const QByteArray sql = QByteArray("UPDATE fiscal_settings SET ") + column + " = ?, updated_at = ? WHERE company_id = ?";
        // Each column gets its own statement and a fresh timestamp. With an empty body, nothing is
        // updated, but the row is still created.
        c.db().execute(sql.constData(), {value, nowStamp(), c.companyId()});
    }
    return getConfig(c);
}

// Maps the detection result to JSON. The integer amounts are sent as JSON numbers.
QJsonObject detectionJson(const tax::RegimeDetection &d)
{
    return {{QStringLiteral("currentRegime"), d.currentRegime},
            {QStringLiteral("nextRegime"), d.nextRegime},
            {QStringLiteral("hasChanged"), d.hasChanged},
            {QStringLiteral("changeReason"), d.changeReason},
            {QStringLiteral("caActuel"), double(d.caActuel)},
            {QStringLiteral("igsAmount"), double(d.igsAmount)},
            {QStringLiteral("newObligations"), QJsonArray::fromStringList(d.newObligations)},
            {QStringLiteral("warnings"), QJsonArray::fromStringList(d.warnings)}};
}

// Runs detection for the year given in the query. Settings and history are loaded fresh for each
// request.
Reply getDetection(Context &c)
{
    const int year = yearQuery(c);
    return Reply::ok(detectionJson(detection(c, loadSettings(c), regimeHistory(c), year)));
}

// Requires a year that is a whole JSON number in 1900–2999 and a known regime key. igsClass,
// paymentMode and adherentCga are read only for the IGS regime. For any other regime, the class
// and payment mode are stored as NULL and adherent_cga as 0. The row is upserted on (company,
// year), so confirming a year again replaces the earlier row.
Reply confirmRegime(Context &c)
{
    const QJsonObject body = c.jsonObject();
    const QJsonValue y = body.value(QStringLiteral("year"));
    const int year = y.toInt(0);
    if (!y.isDouble() || y.toDouble() != double(year) || year < 1900 || year > 2999)
        throw invalid(QStringLiteral("Année invalide."));
    const QString regime = body.value(QStringLiteral("regime")).toString();
    if (!tax::isRegimeKey(regime))
        throw invalid(QStringLiteral("Régime : valeur non reconnue."));
    QVariant igsClass, paymentMode;
    bool cga = false;
    if (regime == QLatin1String(tax::kIgs)) {
        const QJsonValue k = body.value(QStringLiteral("igsClass"));
        if (!k.isUndefined() && !k.isNull()) {
            const int n = k.toInt(0);
            bool known = false;
            // The class must equal the classe of at least one entry in igsBareme().
            for (const tax::IgsClass &cl : tax::igsBareme())
                known = known || cl.classe == n;
            // The same whole-number test is used as for the year. An unknown class answers 400
            // like a malformed one.
            if (!k.isDouble() || k.toDouble() != double(n) || !known)
                throw invalid(QStringLiteral("Classe IGS : valeur non reconnue."));
            igsClass = n;
        }
        const QJsonValue m = body.value(QStringLiteral("paymentMode"));
        if (!m.isUndefined() && !m.isNull()) {
            // A non-string value has an empty toString, so it is refused along with any other
            // text.
            if (m.toString() != QLatin1String("ANNUEL") && m.toString() != QLatin1String("TRIMESTRIEL"))
                throw invalid(QStringLiteral("Mode de paiement : valeur non reconnue."));
            paymentMode = m.toString();
        }
        if (auto b = boolField(body, "adherentCga", QStringLiteral("Adhérent CGA")))
            cga = *b;
    }
    c.db().execute("INSERT INTO fiscal_regimes (company_id, year, regime, igs_class, payment_mode, adherent_cga, confirmed_at)"
                   " VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (company_id, year) DO UPDATE SET regime = excluded.regime,"
                   " igs_class = excluded.igs_class, payment_mode = excluded.payment_mode, adherent_cga = excluded.adherent_cga,"
                   " confirmed_at = excluded.confirmed_at",
                   {c.companyId(), year, regime, igsClass, paymentMode, cga ? 1 : 0, nowStamp()});
    // A regime confirmed for the running year (or an earlier one) is the one in force now; a
    // regime for a later year waits in the history until that year comes.
    if (year <= domain::Clock::today().year()) {
        // Creates the settings row if needed, then copies the regime and class into it. For a
        // non-IGS regime, igs_class is set to NULL.
        c.db().execute("INSERT OR IGNORE INTO fiscal_settings (company_id, updated_at) VALUES (?, ?)", {c.companyId(), nowStamp()});
        c.db().execute("UPDATE fiscal_settings SET tax_regime = ?, igs_class = ?, updated_at = ? WHERE company_id = ?",
                       {regime, igsClass, nowStamp(), c.companyId()});
    }
    // Echoes the values just stored, with null for an absent class or payment mode.
    return Reply::ok(QJsonObject{{QStringLiteral("year"), year},
                                 {QStringLiteral("regime"), regime},
                                 {QStringLiteral("igsClass"), igsClass.isValid() ? QJsonValue(igsClass.toInt()) : QJsonValue(QJsonValue::Null)},
                                 {QStringLiteral("paymentMode"), paymentMode.isValid() ? QJsonValue(paymentMode.toString()) : QJsonValue(QJsonValue::Null)},
                                 {QStringLiteral("adherentCga"), cga}});
}

// Lists the igsBareme classes in the order returned, with their amounts as JSON numbers. The
// request context is not used.
Reply igsScale(Context &)
{
    QJsonArray out;
    for (const tax::IgsClass &cl : tax::igsBareme())
        out.append(QJsonObject{{QStringLiteral("classe"), cl.classe},
                               {QStringLiteral("caMin"), double(cl.caMin)},
                               {QStringLiteral("caMax"), double(cl.caMax)},
                               {QStringLiteral("montantBase"), double(cl.montantBase)},
                               {QStringLiteral("montantCga"), double(cl.montantCga)}});
    return Reply::ok(out);
}

// The LEFT JOIN keeps the company when it has no profile row, which leaves address and city null.
// With no company row at all, nom, adresse and ville are all null.
Reply companyInfo(Context &c)
{
    const auto company = c.db().selectOne("SELECT c.name AS name, p.address AS address, p.city AS city FROM companies c"
                                          " LEFT JOIN company_profiles p ON p.company_id = c.id WHERE c.id = ?",
                                          {c.companyId()});
    auto text = [&](const char *k) {
        const QVariant v = company ? company->value(QString::fromLatin1(k)) : QVariant();
        return v.isNull() || !v.isValid() ? QJsonValue(QJsonValue::Null) : QJsonValue(v.toString());
    };
    return Reply::ok(QJsonObject{{QStringLiteral("nom"), text("name")}, {QStringLiteral("adresse"), text("address")}, {QStringLiteral("ville"), text("city")}});
}

} // namespace

// Six routes in total: GET and PUT share /fiscal/config, and each of the other four paths has one
// handler.
void registerSettingsRoutes(Router &router)
{
    router.get(QStringLiteral("/fiscal/config"), getConfig);
    router.put(QStringLiteral("/fiscal/config"), putConfig);
    router.get(QStringLiteral("/fiscal/regime-detection"), getDetection);
    router.post(QStringLiteral("/fiscal/regime-confirm"), confirmRegime);
    router.get(QStringLiteral("/fiscal/igs-bareme"), igsScale);
    router.get(QStringLiteral("/fiscal/company-info"), companyInfo);
}

} // namespace veltora::service::fiscal
