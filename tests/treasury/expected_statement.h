#pragma once

#include "domain/treasury/statement.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

// The April statement of the fixtures, whatever its format: five movements, opening 5 000 000,
// closing 10 934 999,50.
namespace veltora::testing::treasury_fixture {

// The checkout is named at run time (CTest sets VELTORA_SOURCE_DIR), not compiled in, so that the
// test objects are the same in every checkout.
inline QString path(const QString &name)
{
    return qEnvironmentVariable("VELTORA_SOURCE_DIR", QStringLiteral(".")) + QStringLiteral("/tests/treasury/fixtures/") + name;
}

inline QByteArray bytes(const QString &name)
{
    QFile f(path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "2026-04-02|VIR RECU CLI-0042 SOCAPALM|840000000" per line.
inline QStringList movements(const QList<domain::treasury::StatementLine> &lines)
{
    QStringList out;
    for (const auto &l : lines)
        out << QStringLiteral("%1|%2|%3").arg(l.date.toString(Qt::ISODate), l.label).arg(l.amount());
    return out;
}

inline QStringList expected()
{
    return {QStringLiteral("2026-04-02|VIR RECU CLI-0042 SOCAPALM|840000000"),
            QStringLiteral("2026-04-05|PRLV LOYER BUREAUX AVRIL|-320000000"),
            QStringLiteral("2026-04-10|FRAIS TENUE DE COMPTE|-1500050"),
            QStringLiteral("2026-04-15|CHQ 0001234 FOURNISSEUR|-25000000"),
            QStringLiteral("2026-04-28|VERSEMENT ESPECES AGENCE|100000000")};
}

constexpr qint64 kOpening = 500000000;
constexpr qint64 kClosing = 1093499950;

} // namespace veltora::testing::treasury_fixture
