#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <limits>
#include <optional>

// Cameroonian tax constants and regime rules, shared by the tax views, payroll and the service.
// Amounts are whole F CFA.
namespace veltora::domain::tax {

inline constexpr double kVatRate = 0.1925;
inline constexpr double kVatPercent = 19.25;
// The rate as a fraction of 10 000, for exact integer arithmetic on bases.
inline constexpr qint64 kVatRateBasisPoints = 1925;
// Payments above this must go by bank transfer.
inline constexpr qint64 kVatPaymentThreshold = 100'000;
// From this yearly turnover on, the Réel Normal regime is compulsory.
inline constexpr qint64 kRealRegimeThreshold = 50'000'000;
// From this turnover on, an IGS company may opt for the Réel Simplifié instead.
inline constexpr qint64 kSimplifiedOptionFrom = 10'000'000;
inline constexpr double kDefaultCnpsRate = 0.172;

// Yearly IRPP bands: income up to `max` is taxed at `taux` (the last band has no ceiling).
struct IrppBand
{
    double max;
    double taux;
};
const QList<IrppBand> &irppBareme();

// One class of the IGS scale; turnover bounds inclusive.
struct IgsClass
{
    int classe = 0;
    qint64 caMin = 0;
    qint64 caMax = 0;
    qint64 montantBase = 0;
    qint64 montantCga = 0; // for a member of an approved management centre (30 % less)
};
const QList<IgsClass> &igsBareme();

// The first class whose bounds hold `turnover`; none above the last class (or below the first).
std::optional<IgsClass> igsClassFor(const QList<IgsClass> &scale, qint64 turnover);
// 0 when no class matches.
qint64 igsAmountFor(const QList<IgsClass> &scale, qint64 turnover, bool adherentCga);

// Regime keys.
inline constexpr const char *kIgs = "IGS";
inline constexpr const char *kReelNormal = "REEL_NORMAL";
inline constexpr const char *kReelSimplifie = "REEL_SIMPLIFIE";
inline constexpr const char *kForfaitBiennal = "FORFAIT_BIENNAL";
inline constexpr const char *kMicroEntreprise = "MICRO_ENTREPRISE";
inline constexpr const char *kLiberatoire = "LIBERATOIRE";
QStringList regimeKeys();
bool isRegimeKey(const QString &key);

// Labels: the settings view's, the dashboard banner's and the identification of the VAT form.
// An unknown key reads as itself.
QString regimeSettingsLabel(const QString &key);
QString regimeBannerLabel(const QString &key);
QString regimeFormLabel(const QString &key);

// What the first-year forecast proposes: Réel Normal for a liberal profession or a turnover of
// 50 000 000 or more, IGS for any other turnover above 0, nothing otherwise.
struct RegimeProposal
{
    QString regime;            // empty: nothing proposed
    bool twoOptions = false;   // IGS from 10 000 000 on: the Réel Simplifié may be chosen instead
    std::optional<IgsClass> igsClass;
};
RegimeProposal proposeRegime(qint64 forecastTurnover, bool professionLiberale, const QList<IgsClass> &scale = igsBareme());
// The regime the confirmation sends: the Réel Simplifié only when it is ticked while the
// proposal offers it.
QString regimeToConfirm(const RegimeProposal &proposal, bool optSimplifie);

// The server's yearly re-evaluation: the regime of year + 1 from the year's turnover.
struct RegimeDetection
{
    QString currentRegime;
    QString nextRegime;
    bool hasChanged = false;
    QString changeReason;
    qint64 caActuel = 0;
    qint64 igsAmount = 0;      // the IGS of the current class (0 outside IGS)
    QStringList newObligations;
    QStringList warnings;
};
RegimeDetection detectRegime(int year, qint64 turnover, const QString &currentRegime, bool professionLiberale,
                             std::optional<int> currentIgsClass, const QList<IgsClass> &scale = igsBareme());

// NIU: one letter, twelve digits, one letter (spaces ignored, case folded by the caller).
bool isValidNiu(const QString &niu);
// The tax offices a company may name.
const QStringList &taxOffices();

// Turnover in millions with one decimal and a comma ("12,5"): the scale and regime figures.
QString millions(qint64 amount);

} // namespace veltora::domain::tax
