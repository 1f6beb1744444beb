#include "client/accounting/rules/fec_export.h"

#include <QRegularExpression>

namespace veltora::accounting::fec_export {

bool offered(const QString &accountingZone)
{
    return accountingZone == QLatin1String("FRANCE");
}

QString fileName(const QByteArray &contentDisposition, const QString &fallback)
{
    static const QRegularExpression re(QStringLiteral("filename=\"?([^\";]+)\"?"));
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(contentDisposition));
    if (!m.hasMatch())
        return fallback;
    // Never a path: only the last segment, and never an empty or dot-only name.
    QString name = m.captured(1).trimmed();
    name = name.mid(qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return fallback;
    return name;
}

} // namespace veltora::accounting::fec_export
