#pragma once

#include <QJsonObject>
#include <QString>

namespace veltora::fiscal {

// Who files: the tax settings (NIU, RCCM, tax office, activity code, regime) and the company's
// identity for forms (name, address, city). Empty texts are values not set.
struct TaxIdentity
{
    QString niu, rccm, centerImpots, codeActivite, taxRegime;
    QString nom, adresse, ville;

    // From GET /fiscal/config and GET /fiscal/company-info (either may be empty).
    static TaxIdentity from(const QJsonObject &config, const QJsonObject &companyInfo);
    // Address and city joined by ", " (either may be missing).
    QString fullAddress() const;
};

} // namespace veltora::fiscal
