/*
 * Holds the Cameroonian tax scales and the regime decisions built on them. irppBareme and
 * igsBareme are built once and returned by reference. igsClassFor finds a turnover's class, and
 * igsAmountFor, proposeRegime and detectRegime use it. proposeRegime and regimeToConfirm serve the
 * first-year choice, and detectRegime gives the yearly re-evaluation with its reason, obligations
 * and warnings.
 */
#include "domain/tax/cameroon_tax.h"

#include "domain/money/french_number.h"

#include <QRegularExpression>
#include <array>

namespace veltora::domain::tax {

const QList<IrppBand> &irppBareme()
{
    // The last ceiling is infinity, so every income falls in some band.
    static const QList<IrppBand> bands{{2'000'000, 0.10},
                                       {3'000'000, 0.15},
                                       {5'000'000, 0.25},
                                       {std::numeric_limits<double>::infinity(), 0.35}};
    return bands;
}

const QList<IgsClass> &igsBareme()
{
    // The CGA amount is the base amount less 30 %.
    static const QList<IgsClass> scale = [] {
        // The inclusive bounds run without gaps from 0 to 49 999 999. A turnover of 50 000 000 or
        // more, or below 0, matches no class.
        const QList<std::array<qint64, 3>> rows{{0, 499'999, 20'000},
                                                {500'000, 999'999, 30'000},
                                                {1'000'000, 1'499'999, 40'000},
                                                {1'500'000, 1'999'999, 50'000},
                                                {2'000'000, 2'499'999, 60'000},
                                                {2'500'000, 4'999'999, 150'000},
                                                {5'000'000, 9'999'999, 300'000},
                                                {10'000'000, 19'999'999, 500'000},
                                                {20'000'000, 29'999'999, 1'000'000},
                                                {30'000'000, 49'999'999, 2'000'000}};
        QList<IgsClass> out;
        int n = 0;
        for (const auto &r : rows)
            out.append({++n, r[0], r[1], r[2], r[2] * 7 / 10});
        return out;
    }();
    return scale;
}

std::optional<IgsClass> igsClassFor(const QList<IgsClass> &scale, qint64 turnover)
{
    // Returns the first match: 12 000 000 gives class 8 (10 000 000 to 19 999 999).
    for (const IgsClass &c : scale)
        if (c.caMin <= turnover && turnover <= c.caMax)
            return c;
    return std::nullopt;
}

qint64 igsAmountFor(const QList<IgsClass> &scale, qint64 turnover, bool adherentCga)
{
    const auto c = igsClassFor(scale, turnover);
    if (!c)
        return 0;
    return adherentCga ? c->montantCga : c->montantBase;
}

QStringList regimeKeys()
{
    // kLiberatoire is not in this list, so isRegimeKey rejects it even though regimeBannerLabel
    // names it.
    return {QString::fromLatin1(kIgs), QString::fromLatin1(kReelNormal), QString::fromLatin1(kReelSimplifie),
            QString::fromLatin1(kForfaitBiennal), QString::fromLatin1(kMicroEntreprise)};
}

bool isRegimeKey(const QString &key)
{
    return regimeKeys().contains(key);
}

QString regimeSettingsLabel(const QString &key)
{
    if (key == QLatin1String(kIgs))
        return QStringLiteral("IGS (Impôt Général Synthétique)");
    if (key == QLatin1String(kReelNormal))
        return QStringLiteral("Réel Normal");
    if (key == QLatin1String(kReelSimplifie))
        return QStringLiteral("Réel Simplifié");
    if (key == QLatin1String(kForfaitBiennal))
        return QStringLiteral("Forfait biennial");
    if (key == QLatin1String(kMicroEntreprise))
        return QStringLiteral("Micro-entreprise");
    return key;
}

QString regimeBannerLabel(const QString &key)
{
    if (key == QLatin1String(kIgs))
        return QStringLiteral("IGS");
    if (key == QLatin1String(kReelNormal))
        return QStringLiteral("Réel Normal");
    if (key == QLatin1String(kReelSimplifie))
        return QStringLiteral("Réel Simplifié");
    if (key == QLatin1String(kLiberatoire))
        return QStringLiteral("Libératoire");
    return key;
}

QString regimeFormLabel(const QString &key)
{
    if (key == QLatin1String(kIgs))
        return QStringLiteral("IGS");
    if (key == QLatin1String(kReelNormal))
        return QStringLiteral("Réel Normal");
    if (key == QLatin1String(kReelSimplifie))
        return QStringLiteral("Réel Simplifié");
    return key;
}

RegimeProposal proposeRegime(qint64 forecastTurnover, bool professionLiberale, const QList<IgsClass> &scale)
{
    RegimeProposal p;
    // The liberal-profession test comes before the zero-turnover test, so a liberal profession is
    // proposed the Réel Normal even with no forecast. For example, 12 000 000 for another activity
    // gives IGS, two options and class 8.
    if (professionLiberale || forecastTurnover >= kRealRegimeThreshold) {
        p.regime = QString::fromLatin1(kReelNormal);
        return p;
    }
    if (forecastTurnover <= 0)
        return p;
    p.regime = QString::fromLatin1(kIgs);
    p.twoOptions = forecastTurnover >= kSimplifiedOptionFrom;
    p.igsClass = igsClassFor(scale, forecastTurnover);
    return p;
}

QString regimeToConfirm(const RegimeProposal &proposal, bool optSimplifie)
{
    // All three conditions must hold. A ticked box is ignored when the proposal is not IGS or is
    // below 10 000 000.
    if (optSimplifie && proposal.twoOptions && proposal.regime == QLatin1String(kIgs))
        return QString::fromLatin1(kReelSimplifie);
    return proposal.regime;
}

namespace {
QString grouped(qint64 v)
{
    return groupDigits(v, Medium::Document);
}
} // namespace

RegimeDetection detectRegime(int year, qint64 turnover, const QString &currentRegime, bool professionLiberale,
                             std::optional<int> currentIgsClass, const QList<IgsClass> &scale)
{
    RegimeDetection d;
    // An empty current regime counts as the Réel Normal, which also decides whether a change is
    // reported.
    d.currentRegime = currentRegime.isEmpty() ? QString::fromLatin1(kReelNormal) : currentRegime;
    d.caActuel = turnover;
    const QString next = QString::number(year + 1);
    // igsAmount stays 0 unless the company is currently IGS with a known class. The class is
    // matched by its number, not by turnover.
    if (d.currentRegime == QLatin1String(kIgs) && currentIgsClass) {
        for (const IgsClass &c : scale)
            if (c.classe == *currentIgsClass)
                d.igsAmount = c.montantBase;
    }

    // Branch order decides the result: liberal profession first, then the 50 000 000 threshold,
    // then keeping a current Réel Simplifié with at least 10 000 000. Anything else goes to IGS,
    // including a Réel Simplifié company below 10 000 000.
    if (professionLiberale) {
        d.nextRegime = QString::fromLatin1(kReelNormal);
        d.changeReason = QStringLiteral("Profession libérale : le Réel Normal s'applique quel que soit le chiffre d'affaires.");
    } else if (turnover >= kRealRegimeThreshold) {
        d.nextRegime = QString::fromLatin1(kReelNormal);
        // The first arg fills %1 with the year. The two-argument call then fills the lowest
        // remaining placeholders, %2 with the grouped turnover and %3 with the next year.
        d.changeReason = QStringLiteral("Chiffre d'affaires %1 de %2 F CFA, au moins égal au seuil de 50 000 000 F CFA : "
                                        "le Réel Normal s'applique en %3.")
                             .arg(year)
                             .arg(grouped(turnover), next);
    } else if (d.currentRegime == QLatin1String(kReelSimplifie) && turnover >= kSimplifiedOptionFrom) {
        d.nextRegime = d.currentRegime;
        d.changeReason = QStringLiteral("Chiffre d'affaires %1 de %2 F CFA, sous le seuil de 50 000 000 F CFA : "
                                        "l'option pour le Réel Simplifié est maintenue en %3.")
                             .arg(year)
                             .arg(grouped(turnover), next);
    } else {
        d.nextRegime = QString::fromLatin1(kIgs);
        d.changeReason = QStringLiteral("Chiffre d'affaires %1 de %2 F CFA, sous le seuil de 50 000 000 F CFA : "
                                        "l'IGS s'applique en %3.")
                             .arg(year)
                             .arg(grouped(turnover), next);
    }
    d.hasChanged = d.nextRegime != d.currentRegime;

    // Obligations are listed only on a change, and only for a move to the Réel Normal or to IGS.
    if (d.hasChanged && d.nextRegime == QLatin1String(kReelNormal)) {
        d.newObligations = {QStringLiteral("TVA mensuelle (19,25 %) avant le 15 du mois suivant"),
                            QStringLiteral("Acompte IS mensuel (2,2 % du CA HT)"), QStringLiteral("Patente annuelle"),
                            QStringLiteral("DSF annuelle"), QStringLiteral("Comptabilité SYSCOHADA complète")};
    } else if (d.hasChanged && d.nextRegime == QLatin1String(kIgs)) {
        const auto c = igsClassFor(scale, turnover);
        d.newObligations = {c ? QStringLiteral("IGS annuel : classe %1, %2 F CFA").arg(c->classe).arg(grouped(c->montantBase))
                              : QStringLiteral("IGS annuel"),
                            QStringLiteral("Paiement de l'IGS avant le 30 avril ou en 4 versements trimestriels"),
                            QStringLiteral("Fin de la TVA mensuelle et des acomptes IS")};
    }
    // A turnover at or below 0 gives only the missing-sales warning. Otherwise the near-threshold
    // warning covers 45 000 000 (nine tenths) to 49 999 999, for example 46 000 000, and never a
    // liberal profession.
    if (turnover <= 0)
        d.warnings << QStringLiteral("Aucun chiffre d'affaires comptabilisé en %1 (comptes 70) : vérifiez vos écritures de ventes.").arg(year);
    else if (!professionLiberale && turnover < kRealRegimeThreshold && turnover >= kRealRegimeThreshold * 9 / 10)
        d.warnings << QStringLiteral("Chiffre d'affaires proche du seuil de 50 000 000 F CFA : anticipez le passage au Réel Normal.");
    return d;
}

bool isValidNiu(const QString &niu)
{
    // Compiled once. The anchors make the whole string match, so spaces or lowercase letters fail.
    static const QRegularExpression pattern(QStringLiteral("^[A-Z][0-9]{12}[A-Z]$"));
    return pattern.match(niu).hasMatch();
}

const QStringList &taxOffices()
{
    static const QStringList offices{QStringLiteral("CDI Douala Wouri"), QStringLiteral("CDI Douala Bonanjo"),
                                     QStringLiteral("CDI Yaoundé Centre"), QStringLiteral("CDI Bafoussam"),
                                     QStringLiteral("CDI Garoua"), QStringLiteral("DGE (grandes entreprises)")};
    return offices;
}

QString millions(qint64 amount)
{
    // Divides by a million and formats with one decimal, so 12 500 000 gives "12,5".
    return frenchFixed(double(amount) / 1'000'000.0, 1, Medium::Document);
}

} // namespace veltora::domain::tax
