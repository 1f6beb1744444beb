#pragma once

#include <QString>
#include <QStringList>

namespace veltora::domain::hr {

inline const QStringList kEmploymentTypes{QStringLiteral("FULL_TIME"), QStringLiteral("PART_TIME"), QStringLiteral("CONTRACT"),
                                          QStringLiteral("INTERN")};

// Each screen words the contract types its own way.
enum class LabelSet { Register, Dashboard, ChartCard, ChartEditor };
QString contractLabel(const QString &type, LabelSet set);

QString leaveTypeLabel(const QString &type);
QString leaveStatusLabel(const QString &status);

// "1 250 000 FCFA": whole units grouped the French way.
QString fcfa(qint64 cents);

} // namespace veltora::domain::hr
