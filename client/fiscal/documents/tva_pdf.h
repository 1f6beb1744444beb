#pragma once

#include "client/fiscal/form_frame/tax_identity.h"
#include "domain/tax/vat_return.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace veltora::fiscal {

// What the monthly VAT return prints; amounts in whole F CFA.
struct TvaPdfData
{
    struct Collected
    {
        int ref = 0;
        QString label;
        qint64 baseHT = 0;
        qint64 tva = 0;
        bool exempt = false;
    };
    struct Deductible
    {
        int ref = 0;
        QString label;
        qint64 amount = 0;
    };

    QString periode;
    QString niu, centerImpots, rccm, codeActivite; // empty when not set
    QString raisonSociale;
    QString adresse;
    QList<Collected> collecteeRows;
    qint64 totalCollectee = 0;
    QList<Deductible> deductibleRows;
    qint64 totalDeductible = 0;
    qint64 tvaNette = 0;
    qint64 penalites = 0;
    qint64 totalAPayer = 0;
    qint64 creditReporter = 0;
    QDateTime generated;
};

// The PDF data of a form: identification from `who`, lines and liquidation from `form`.
TvaPdfData tvaPdfData(const QString &periode, const TaxIdentity &who, const domain::tax::VatForm &form, const QDateTime &generated);

// The return as an A4 PDF (one page that flows onto more when needed); empty on failure.
QByteArray renderTvaPdf(const TvaPdfData &data, QString *error = nullptr);

} // namespace veltora::fiscal
