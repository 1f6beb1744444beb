#pragma once

#include "service/http/context.h"
#include "service/http/router.h"

#include <QDate>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <optional>

namespace veltora::service::fiscal {

// The company's tax settings as stored (defaults when never saved).
struct TaxSettings
{
    QString niu, rccm, centerImpots, codeActivite;
    QString taxRegime = QStringLiteral("REEL_NORMAL");
    QString vatRegime = QStringLiteral("MENSUEL");
    qint64 cnpsRatePpm = 172'000; // fraction × 1 000 000
    bool isAssujetti = true;
    bool professionLiberale = false;
    std::optional<int> igsClass;
};

struct ConfirmedRegime
{
    QString regime;
    std::optional<int> igsClass;
};

TaxSettings loadSettings(Context &c);
// Confirmed regimes by year.
QMap<int, ConfirmedRegime> regimeHistory(Context &c);
// The regime in force in `year`: the one confirmed for it, else the settings'.
ConfirmedRegime regimeOf(const TaxSettings &s, const QMap<int, ConfirmedRegime> &history, int year);
// Turnover of `year` in cents: credit − debit of the 70 accounts over that fiscal year, opening pieces left out.
qint64 turnoverCents(Context &c, int year);

HttpError invalid(const QString &text);
int yearQuery(Context &c);
double units(qint64 cents);

void registerSettingsRoutes(Router &router);
void registerVatRoutes(Router &router);

} // namespace veltora::service::fiscal
