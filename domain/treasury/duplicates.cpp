/*
 * Matches incoming statement lines against recorded movements. Recorded bank ids go in a set, and
 * each recorded (date, amount, comparable wording) key counts how many recorded movements are
 * still unclaimed. Each incoming line claims at most one of them, by id first and otherwise by
 * key.
 */
#include "domain/treasury/duplicates.h"

#include <QHash>
#include <QSet>

namespace veltora::domain::treasury {

QString comparableLabel(const QString &label)
{
    QString out;
    // NFD splits accented letters, so dropping the non-spacing marks removes the accents: "Frais
    // Été" gives "frais ete".
    for (const QChar c : label.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c.toCaseFolded());
    return out.simplified();
}

QList<bool> alreadyRecorded(const QList<RecordedMovement> &recorded, const QList<StatementLine> &incoming)
{
    QSet<QString> ids;
    QHash<QString, int> keys;
    const auto key = [](QDate date, qint64 amount, const QString &label) {
        return date.toString(Qt::ISODate) + u'|' + QString::number(amount) + u'|' + comparableLabel(label);
    };
    for (const RecordedMovement &m : recorded) {
        if (!m.bankId.isEmpty())
            ids.insert(m.bankId);
        ++keys[key(m.date, m.amount, m.label)];
    }
    QList<bool> out;
    out.reserve(incoming.size());
    for (const StatementLine &l : incoming) {
        if (!l.bankId.isEmpty() && ids.contains(l.bankId)) {
            // The movement this id names also holds a (date, amount, wording) place.
            int &n = keys[key(l.date, l.amount(), l.label)];
            // Floored at zero: a line matched by id whose key was never recorded must not push the
            // count below zero.
            n = qMax(0, n - 1);
            out.append(true);
            continue;
        }
        int &n = keys[key(l.date, l.amount(), l.label)];
        if (n > 0) {
            --n;
            out.append(true);
        } else {
            out.append(false);
        }
    }
    return out;
}

} // namespace veltora::domain::treasury
