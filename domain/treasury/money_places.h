#pragma once

#include <QDate>
#include <QSet>
#include <QString>
#include <optional>

// Money places (bank accounts, cash registers, mobile-money wallets) and the books they feed.
namespace veltora::domain::treasury {

enum class PlaceKind { Banque, Caisse, MobileMoney };

// "banque", "caisse", "mobile-money" (the client's words); the service also reads "mobile_money".
QString kindKey(PlaceKind kind);
QString serviceKindKey(PlaceKind kind); // "mobile_money" for wallets
std::optional<PlaceKind> kindFromKey(QStringView key);
// An amount of a money place, shown in its currency (XAF when it names none).
QString placeMoney(qint64 cents, const QString &currency);

struct PlaceBooks
{
    QString account;       // "521100"
    QString accountTitle;
    QString journalCode;   // BQ, CAI, OD
    QString journalTitle;
};

// The journal of a kind of place: BQ "Journal de Banque", CAI "Journal de Caisse",
// OD "Journal Opérations Diverses" for wallets.
PlaceBooks kindJournal(PlaceKind kind);

// The well-known places and their fixed accounts (BICEC 521100, Caisse principale 571000,
// MTN Mobile Money 517100…); none for another name.
std::optional<PlaceBooks> knownPlace(const QString &name);

// The account a new place gets: the known account of its name when it is still free, else the
// next free sub-account of its kind (521x00 for banks, 571x00 for cash, 517x00 for wallets, then
// the numbers in between), never one in `used`. Empty when the kind's range is full.
QString nextPlaceAccount(PlaceKind kind, const QString &name, const QSet<QString> &used);

// The books of a new place: its account (as above), its title (the known one, else the name) and
// the journal of its kind.
PlaceBooks booksForNewPlace(PlaceKind kind, const QString &name, const QSet<QString> &used);

// "BQ-2026-260425": journal code, year, date as YYMMDD.
QString journalRef(const QString &journalCode, QDate date);

// The operators a wallet can belong to, with their colour.
const QStringList &walletOperators();
QString operatorColor(const QString &operatorName);

} // namespace veltora::domain::treasury
