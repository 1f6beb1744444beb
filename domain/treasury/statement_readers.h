#pragma once

#include "domain/treasury/statement.h"

#include <QByteArray>
#include <QString>

namespace veltora::domain::treasury {

// A CSV export: encoding (UTF-8, else Latin-1), separator (";", ",", tab, "|"), decimal mark and
// date forms detected; the columns found from their headings (date, libellé, débit, crédit or a
// signed montant, solde, référence), else from what the cells hold.
Statement readCsvStatement(const QByteArray &bytes);

// The text layer of a PDF statement, pages laid out as on paper (columns kept apart by spaces):
// lines that start with a date and end with amounts; the amounts go to the debit, credit and
// balance columns whose headings they stand under, or follow from the running balance.
Statement readStatementText(const QString &text);

} // namespace veltora::domain::treasury
