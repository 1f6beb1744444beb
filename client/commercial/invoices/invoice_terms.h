#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace veltora::commercial {

// What the company gives the invoice views: its money, its VAT rates and its agencies.
struct InvoiceTerms
{
    QString currency = QStringLiteral("XAF");
    int decimals = 0;
    QList<double> rates{19.25};  // the country's rates, the standard one first
    double defaultRate = 19.25;  // the company's rate
    QStringList agencies;        // the company's agency names; none known: "Siège"
    QString userAgency;          // the signed-in user's agency, empty for none
    std::function<QString(qint64)> format; // money, currency included

    QString money(qint64 cents) const;
    // "1 193 XAF": the number grouped, then the currency code.
    QString amount(qint64 cents) const;
};

} // namespace veltora::commercial
