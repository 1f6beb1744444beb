#pragma once

#include "domain/treasury/statement.h"

#include <QList>
#include <QString>

namespace veltora::domain::treasury {

// A movement already recorded for a place, as far as duplicates go.
struct RecordedMovement
{
    QDate date;
    qint64 amount = 0;
    QString label;
    QString bankId;
};

// The wording compared: case, accents and runs of spaces ignored.
QString comparableLabel(const QString &label);

// For each incoming line, whether it is already recorded: the same bank transaction id, or the
// same date, amount and wording. Each recorded movement answers for one line only, so two equal
// fees of the same day are both imported once, and both skipped the next time.
QList<bool> alreadyRecorded(const QList<RecordedMovement> &recorded, const QList<StatementLine> &incoming);

} // namespace veltora::domain::treasury
