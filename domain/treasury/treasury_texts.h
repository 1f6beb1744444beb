#pragma once

#include "domain/treasury/money_places.h"

#include <QList>
#include <QMap>
#include <QString>

// What the treasury views say, kept out of the widgets: the texts that differ between bank
// accounts, cash registers and wallets, counts, the period filter, the import's states.
namespace veltora::domain::treasury {

struct AccountViewTexts
{
    QString title;          // "Comptes bancaires", "Caisses", "Mobile Money"
    QString entryButton;    // "+ Saisir" / "+ Saisir une opération"
    QString inType;         // "Crédit (entrée)" / "Entrée (recette)"
    QString outType;        // "Débit (sortie)" / "Sortie (dépense)"
    QString outColumn;      // "Débit" / "Sortie"
    QString inColumn;       // "Crédit" / "Entrée"
    QString createTitle;    // "Nouveau compte bancaire" …
    QString createButton;   // "Ajouter" / "Créer"
    bool groupedByAgency = false;
    bool importsStatements = false;
};

const AccountViewTexts &accountViewTexts(PlaceKind kind);

// "3 mouvements", "1 mouvement"; "2 / 5" when a period filter is set.
QString movementCount(int shown, int total, bool filtered);
// "Total période : 1 opération" / "… 2 opérations".
QString periodCount(int n);
// "Aucune opération entre 01/04/2026 et —".
QString emptyPeriodText(const QString &fromIso, const QString &toIso);
// ISO dates compared as texts, both ends included; an empty end is open.
bool inPeriod(const QString &dateIso, const QString &fromIso, const QString &toIso);

struct ConfidenceBanner
{
    QString icon;
    QString text;
    enum Level { Reliable, Partial, Uncertain } level;
};
ConfidenceBanner confidenceBanner(int confidence);

// "✓ Importer 1 transaction" / "… 3 transactions".
QString importButtonText(int n);
// "✅ 1 opération importée depuis le relevé" / "… 3 opérations importées depuis le relevé",
// with the skipped ones when there are some.
QString importedNotice(int imported, int skipped);
// A statement file is offered to the service when its type or extension says CSV, OFX, QFX or PDF.
bool acceptedStatementFile(const QString &fileName, const QString &mimeType);
// The message of a failed analysis as the import dialog shows it.
QString importFailureText(const QString &message);

// Sums per currency, never across them.
struct CurrencyTotal
{
    QString currency;
    qint64 cents = 0;
    int count = 0;
};
QList<CurrencyTotal> totalsByCurrency(const QList<QPair<QString, qint64>> &balances);

} // namespace veltora::domain::treasury
