/*
 * Posts a commercial document to the books: postLegs merges account legs into one piece and hands
 * it to books::post, returning the piece id. The VAT helpers choose the deductible or collected
 * VAT account from the company's accounting zone.
 */
#include "service/commercial/commercial_posting.h"

#include "domain/accounting/account_number.h"
#include "domain/calendar/french_date.h"
#include "service/accounting/books.h"

#include <QMap>

namespace veltora::service::commercial {

// Legs with the same normalized account and label are summed, in first-seen order, and the first
// leg's title is kept. reverse negates every leg. For example, 411 +1200 and 411 −200 under one
// label become a single debit of 1000.
QString postLegs(Connection &db, const QString &companyId, const QString &journal, const QString &date, const QString &reference,
                 const QString &label, domain::PieceSource source, const QString &sourceId, const QList<Leg> &legs, bool reverse)
{
    QList<QString> order;
    QMap<QString, Leg> merged;
    for (const Leg &leg : legs) {
        const QString account = domain::normalizeAccountNumber(leg.account);
        const QString key = account + QLatin1Char('\n') + leg.label;
        if (!merged.contains(key)) {
            order.append(key);
            merged.insert(key, Leg{account, leg.title, 0, leg.label});
        }
        merged[key].cents += reverse ? -leg.cents : leg.cents;
    }
    books::PostingRequest request;
    request.source = source;
    request.sourceId = sourceId;
    request.piece.date = domain::parseIsoDate(date);
    request.piece.journal = journal;
    request.piece.reference = reference;
    for (const QString &key : order) {
        const Leg &leg = merged[key];
        // A key whose legs cancel out, such as +500 and −500, produces no line.
        if (leg.cents == 0)
            continue;
        domain::PostingLine line;
        line.account = leg.account;
        // The sign picks the column and the magnitude goes in it: positive amounts are debits,
        // negative amounts become credits of their absolute value.
        line.label = leg.label.isEmpty() ? label : leg.label;
        line.accountTitle = leg.title;
        (leg.cents > 0 ? line.debit : line.credit) = leg.cents > 0 ? leg.cents : -leg.cents;
        request.piece.lines.append(line);
    }
    return books::post(db, companyId, request).pieceId;
}

// France and IFRS have their own accounts; OHADA, and any zone not listed, falls through to the
// default.
QString deductibleVatAccount(Connection &db, const QString &companyId)
{
    switch (books::companyZone(db, companyId)) {
    case domain::AccountingZone::France:
        return QStringLiteral("44566");
    case domain::AccountingZone::Ifrs:
        return QStringLiteral("4456");
    case domain::AccountingZone::Ohada:
        break;
    }
    return QStringLiteral("4452");
}

QString collectedVatAccount(Connection &db, const QString &companyId)
{
    switch (books::companyZone(db, companyId)) {
    case domain::AccountingZone::France:
        return QStringLiteral("44571");
    case domain::AccountingZone::Ifrs:
        return QStringLiteral("4457");
    case domain::AccountingZone::Ohada:
        break;
    }
    return QStringLiteral("4431");
}

} // namespace veltora::service::commercial
