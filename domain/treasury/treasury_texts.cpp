/*
 * Supplies the French texts and small rules the treasury views show. Each function builds its
 * result from its arguments only, except accountViewTexts, which returns one of three fixed text
 * sets chosen by place kind. Counts pick singular or plural, a confidence score maps to one of
 * three banners, and balances are summed per currency with the company currency first.
 */
#include "domain/treasury/treasury_texts.h"

#include "domain/calendar/french_date.h"

namespace veltora::domain::treasury {

const AccountViewTexts &accountViewTexts(PlaceKind kind)
{
    // Built once on first use and returned by reference; banks have groupedByAgency false and
    // importsStatements true, cash registers and wallets the reverse.
    static const AccountViewTexts bank{QStringLiteral("Comptes bancaires"), QStringLiteral("+ Saisir"), QStringLiteral("Crédit (entrée)"),
                                       QStringLiteral("Débit (sortie)"), QStringLiteral("Débit"), QStringLiteral("Crédit"),
                                       QStringLiteral("Nouveau compte bancaire"), QStringLiteral("Ajouter"), false, true};
    static const AccountViewTexts cash{QStringLiteral("Caisses"), QStringLiteral("+ Saisir une opération"), QStringLiteral("Entrée (recette)"),
                                       QStringLiteral("Sortie (dépense)"), QStringLiteral("Sortie"), QStringLiteral("Entrée"),
                                       QStringLiteral("Nouvelle caisse"), QStringLiteral("Créer"), true, false};
    static const AccountViewTexts wallet{QStringLiteral("Mobile Money"), QStringLiteral("+ Saisir une opération"), QStringLiteral("Entrée (recette)"),
                                         QStringLiteral("Sortie (dépense)"), QStringLiteral("Sortie"), QStringLiteral("Entrée"),
                                         QStringLiteral("Nouveau portefeuille"), QStringLiteral("Créer"), true, false};
    switch (kind) {
    case PlaceKind::Banque: return bank;
    case PlaceKind::Caisse: return cash;
    case PlaceKind::MobileMoney: return wallet;
    }
    // A kind outside the three cases gets the bank texts.
    return bank;
}

QString movementCount(int shown, int total, bool filtered)
{
    // When filtered, only "shown / total" with no noun; otherwise the total alone, singular for
    // exactly 1, so 0 gives "0 mouvements".
    if (filtered)
        return QStringLiteral("%1 / %2").arg(shown).arg(total);
    return QStringLiteral("%1 %2").arg(total).arg(total == 1 ? QStringLiteral("mouvement") : QStringLiteral("mouvements"));
}

QString periodCount(int n)
{
    // Plural only above one, so 0 reads "0 opération".
    return QStringLiteral("Total période : %1 %2").arg(n).arg(n > 1 ? QStringLiteral("opérations") : QStringLiteral("opération"));
}

QString emptyPeriodText(const QString &fromIso, const QString &toIso)
{
    // An empty bound shows as a dash, any other goes through frenchDate.
    const auto shown = [](const QString &iso) { return iso.isEmpty() ? QStringLiteral("—") : frenchDate(QStringView(iso)); };
    return QStringLiteral("Aucune opération entre %1 et %2").arg(shown(fromIso), shown(toIso));
}

bool inPeriod(const QString &dateIso, const QString &fromIso, const QString &toIso)
{
    // Plain text comparison orders zero-padded "YYYY-MM-DD" dates correctly, e.g. "2026-04-09" <
    // "2026-04-10".
    return (fromIso.isEmpty() || dateIso >= fromIso) && (toIso.isEmpty() || dateIso <= toIso);
}

ConfidenceBanner confidenceBanner(int confidence)
{
    // 75 and above is reliable, 40 to 74 partial, below 40 uncertain; e.g. 74 gives the partial
    // banner.
    if (confidence >= 75)
        return {QStringLiteral("✅"), QStringLiteral("Extraction fiable"), ConfidenceBanner::Reliable};
    if (confidence >= 40)
        return {QStringLiteral("⚠️"), QStringLiteral("Extraction partielle — vérifiez"), ConfidenceBanner::Partial};
    return {QStringLiteral("❌"), QStringLiteral("Extraction incertaine"), ConfidenceBanner::Uncertain};
}

QString importButtonText(int n)
{
    return QStringLiteral("✓ Importer %1 %2").arg(n).arg(n > 1 ? QStringLiteral("transactions") : QStringLiteral("transaction"));
}

QString importedNotice(int imported, int skipped)
{
    QString text = QStringLiteral("✅ %1 %2").arg(imported).arg(imported > 1 ? QStringLiteral("opérations importées depuis le relevé")
                                                                               : QStringLiteral("opération importée depuis le relevé"));
    // The skipped part appears only when at least one operation was skipped.
    if (skipped > 0)
        text += QStringLiteral(" (%1 déjà %2)").arg(skipped).arg(skipped > 1 ? QStringLiteral("enregistrées, ignorées")
                                                                             : QStringLiteral("enregistrée, ignorée"));
    return text;
}

bool acceptedStatementFile(const QString &fileName, const QString &mimeType)
{
    // One of these MIME types is enough whatever the name; otherwise the extension after the last
    // dot decides, without case, and a name without a dot is refused.
    if (mimeType == QLatin1String("text/csv") || mimeType == QLatin1String("application/pdf")
        || mimeType == QLatin1String("application/octet-stream"))
        return true;
    const int dot = int(fileName.lastIndexOf(u'.'));
    const QString ext = dot >= 0 ? fileName.mid(dot + 1).toLower() : QString();
    return ext == QLatin1String("csv") || ext == QLatin1String("ofx") || ext == QLatin1String("qfx") || ext == QLatin1String("pdf");
}

QString importFailureText(const QString &message)
{
    // A message containing "422" or "scanné" is shown as an unsupported image PDF; an empty
    // message is shown as a connection error.
    if (message.contains(QLatin1String("422")) || message.contains(u"scanné"))
        return QStringLiteral("PDF image non supporté — exportez votre relevé en PDF texte ou CSV depuis votre espace bancaire en ligne.");
    return QStringLiteral("Analyse échouée : ") + (message.isEmpty() ? QStringLiteral("Erreur de connexion") : message);
}

QList<CurrencyTotal> totalsByCurrency(const QList<QPair<QString, qint64>> &balances)
{
    QMap<QString, CurrencyTotal> sums;
    for (const auto &[currency, cents] : balances) {
        // A balance with no currency is counted as XAF.
        const QString code = currency.isEmpty() ? QStringLiteral("XAF") : currency;
        CurrencyTotal &t = sums[code];
        t.currency = code;
        t.cents += cents;
        ++t.count;
    }
    QList<CurrencyTotal> out;
    // The company currency first, then the others in alphabetical order.
    if (sums.contains(QStringLiteral("XAF")))
        out.append(sums.take(QStringLiteral("XAF")));
    for (const CurrencyTotal &t : std::as_const(sums))
        out.append(t);
    return out;
}

} // namespace veltora::domain::treasury
