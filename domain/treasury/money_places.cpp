/*
 * Maps money places to their ledger accounts and journals. A fixed table of known place names
 * supplies preferred accounts and titles. nextPlaceAccount() falls back to scanning the kind's
 * range for a number absent from `used`, and booksForNewPlace() joins that account to the journal
 * from kindJournal(). The key helpers translate kinds to and from the words of the client and of
 * the service, and the last helpers give display values.
 */
#include "domain/treasury/money_places.h"

#include "domain/money/money.h"

#include <QHash>
#include <QStringList>

namespace veltora::domain::treasury {

namespace {

struct Known
{
    const char16_t *name;
    const char *account;
    const char16_t *title;
    PlaceKind kind;
};

// Names are compared exactly after trimming, so a different case or spelling is not known; each
// account lies in the range of its kind's root.
const Known kKnown[] = {
    {u"BICEC — Compte courant entreprise", "521100", u"Banque BICEC — Compte courant", PlaceKind::Banque},
    {u"UBA Cameroun — Compte épargne", "521200", u"Banque UBA — Compte épargne", PlaceKind::Banque},
    {u"Ecobank — Compte devises (EUR)", "521300", u"Ecobank — Compte devises (EUR)", PlaceKind::Banque},
    {u"Caisse principale", "571000", u"Caisse principale (siège)", PlaceKind::Caisse},
    {u"Petite caisse", "571100", u"Petite caisse (siège)", PlaceKind::Caisse},
    {u"Caisse Agence", "571200", u"Caisse Agence", PlaceKind::Caisse},
    {u"Caisse Succursale", "571300", u"Caisse Succursale", PlaceKind::Caisse},
    {u"MTN Mobile Money", "517100", u"Disponibilités MTN Mobile Money", PlaceKind::MobileMoney},
    {u"Orange Money", "517200", u"Disponibilités Orange Money", PlaceKind::MobileMoney},
    {u"Moov Money", "517300", u"Disponibilités Moov Money", PlaceKind::MobileMoney},
    {u"Wave", "517400", u"Disponibilités Wave", PlaceKind::MobileMoney},
};

const Known *findKnown(const QString &name)
{
    for (const Known &k : kKnown)
        if (name == QStringView(k.name))
            return &k;
    return nullptr;
}

// The first four digits of a kind's sub-accounts, and the first hundred tried.
QString kindRoot(PlaceKind kind)
{
    switch (kind) {
    case PlaceKind::Banque: return QStringLiteral("521");
    case PlaceKind::Caisse: return QStringLiteral("571");
    case PlaceKind::MobileMoney: return QStringLiteral("517");
    }
    return {};
}

} // namespace

QString kindKey(PlaceKind kind)
{
    switch (kind) {
    case PlaceKind::Banque: return QStringLiteral("banque");
    case PlaceKind::Caisse: return QStringLiteral("caisse");
    case PlaceKind::MobileMoney: return QStringLiteral("mobile-money");
    }
    return {};
}

QString serviceKindKey(PlaceKind kind)
{
    return kind == PlaceKind::MobileMoney ? QStringLiteral("mobile_money") : kindKey(kind);
}

std::optional<PlaceKind> kindFromKey(QStringView key)
{
    if (key == u"banque")
        return PlaceKind::Banque;
    if (key == u"caisse")
        return PlaceKind::Caisse;
    // Both spellings read back, so a key from either kindKey() or serviceKindKey() returns the
    // same kind.
    if (key == u"mobile-money" || key == u"mobile_money")
        return PlaceKind::MobileMoney;
    return std::nullopt;
}

PlaceBooks kindJournal(PlaceKind kind)
{
    switch (kind) {
    // The account fields stay empty here; knownPlace() and booksForNewPlace() fill them.
    case PlaceKind::Banque: return {{}, {}, QStringLiteral("BQ"), QStringLiteral("Journal de Banque")};
    case PlaceKind::Caisse: return {{}, {}, QStringLiteral("CAI"), QStringLiteral("Journal de Caisse")};
    case PlaceKind::MobileMoney: return {{}, {}, QStringLiteral("OD"), QStringLiteral("Journal Opérations Diverses")};
    }
    return {};
}

std::optional<PlaceBooks> knownPlace(const QString &name)
{
    const Known *k = findKnown(name.trimmed());
    if (!k)
        return std::nullopt;
    PlaceBooks books = kindJournal(k->kind);
    books.account = QString::fromLatin1(k->account);
    books.accountTitle = QString::fromUtf16(k->title);
    return books;
}

QString nextPlaceAccount(PlaceKind kind, const QString &name, const QSet<QString> &used)
{
    // The known account is taken only for a name of the same kind, so a wallet named like a cash
    // register still gets a wallet account.
    if (const Known *k = findKnown(name.trimmed()); k && k->kind == kind && !used.contains(QString::fromLatin1(k->account)))
        return QString::fromLatin1(k->account);
    const QString root = kindRoot(kind);
    // Cash registers start at 5710 (the main register); banks and wallets at x1.
    const int firstDigit = kind == PlaceKind::Caisse ? 0 : 1;
    // Round numbers come first: for a bank 521100, 521200 … 521900; for cash 571000 comes first.
    for (int d = firstDigit; d <= 9; ++d) {
        const QString candidate = root + QString::number(d) + QStringLiteral("00");
        if (!used.contains(candidate))
            return candidate;
    }
    // Then every three-digit suffix is tried in order, for a bank from 521100 to 521999. The round
    // numbers met above are used, so the first gap, such as 521101, comes next.
    for (int n = firstDigit * 100; n <= 999; ++n) {
        const QString candidate = root + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
        if (!used.contains(candidate))
            return candidate;
    }
    // Reached only when every number of the range is in `used`.
    return {};
}

PlaceBooks booksForNewPlace(PlaceKind kind, const QString &name, const QSet<QString> &used)
{
    PlaceBooks books = kindJournal(kind);
    books.account = nextPlaceAccount(kind, name, used);
    const Known *k = findKnown(name.trimmed());
    // The known title is used only when the known account was actually assigned; if that account
    // was taken, the new place is titled by its own name.
    books.accountTitle = k && k->kind == kind && books.account == QString::fromLatin1(k->account) ? QString::fromUtf16(k->title)
                                                                                                 : name.trimmed();
    return books;
}

QString journalRef(const QString &journalCode, QDate date)
{
    // Without a valid date the reference is the bare journal code.
    if (!date.isValid())
        return journalCode;
    return QStringLiteral("%1-%2-%3").arg(journalCode, date.toString(QStringLiteral("yyyy")), date.toString(QStringLiteral("yyMMdd")));
}

const QStringList &walletOperators()
{
    static const QStringList ops{QStringLiteral("MTN Mobile Money"), QStringLiteral("Orange Money"), QStringLiteral("Moov Money"),
                                 QStringLiteral("Wave")};
    return ops;
}

QString operatorColor(const QString &operatorName)
{
    static const QHash<QString, QString> colors{
        {QStringLiteral("MTN Mobile Money"), QStringLiteral("#FFCC00")},
        {QStringLiteral("Orange Money"), QStringLiteral("#FF7900")},
        {QStringLiteral("Moov Money"), QStringLiteral("#0066B3")},
        {QStringLiteral("Wave"), QStringLiteral("#1DC8F2")},
    };
    // Any other operator name gets the neutral fallback colour.
    return colors.value(operatorName, QStringLiteral("#64748B"));
}

QString placeMoney(qint64 cents, const QString &currency)
{
    // An empty currency falls back to XAF, and the amount is formatted with the fr-FR locale tag.
    return formatMoney(cents, currency.isEmpty() ? u"XAF" : QStringView(currency), u"fr-FR");
}

} // namespace veltora::domain::treasury
