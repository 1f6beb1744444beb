#pragma once

#include <QList>
#include <QString>

namespace veltora::domain {

// A journal the entry forms offer: its canonical code and its label.
struct Journal
{
    QString code;
    QString label;
    bool operator==(const Journal &) const = default;
};

// VTE "Ventes", ACH "Achats", BNQ "Banque", CAI "Caisse", OD "Opérations diverses", PAY "Paie",
// AN "À-nouveaux", in this order.
const QList<Journal> &defaultJournals();

// The journals offered from the stored accounting settings (a JSON object whose `journals` holds
// `code`, `label`, `isActive`): the active ones with a code, by canonical code, the first of a
// code kept, the code standing for an empty label; the defaults when none is left or the text
// cannot be read.
QList<Journal> offeredJournals(const QString &storedSettings);

} // namespace veltora::domain
