/*
 * Builds a TaxIdentity from the two service replies and joins the address and city for the forms.
 */
#include "client/fiscal/form_frame/tax_identity.h"

#include <QStringList>

namespace veltora::fiscal {

TaxIdentity TaxIdentity::from(const QJsonObject &config, const QJsonObject &info)
{
    // A missing or non-string key gives an empty text, so either object may be empty and its
    // fields stay unset; surrounding blanks are trimmed from every value.
    auto text = [](const QJsonObject &o, const char *key) { return o.value(QLatin1String(key)).toString().trimmed(); };
    TaxIdentity t;
    t.niu = text(config, "niu");
    t.rccm = text(config, "rccm");
    t.centerImpots = text(config, "centerImpots");
    t.codeActivite = text(config, "codeActivite");
    t.taxRegime = text(config, "taxRegime");
    t.nom = text(info, "nom");
    t.adresse = text(info, "adresse");
    t.ville = text(info, "ville");
    return t;
}

// Empty parts are skipped, so only the city gives "Douala" with no leading comma, and both empty
// give an empty text.
QString TaxIdentity::fullAddress() const
{
    QStringList parts;
    if (!adresse.isEmpty())
        parts << adresse;
    if (!ville.isEmpty())
        parts << ville;
    return parts.join(QStringLiteral(", "));
}

} // namespace veltora::fiscal
