#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace veltora::domain {

// Matching codes of a fiscal year: A, B, …, Z, AA, AB, …, ZZ, AAA… (index 0 is A, 26 is AA).
QString lettrageCode(qint64 index);
// The index of a code, -1 when it is not one (empty, lower case, other characters).
qint64 lettrageIndex(QStringView code);

// One of six badge colours: the code read as a base-26 number (A = 0), modulo 6, never negative
// (so A, G, M… share a colour, and AA reads as 0 like A).
int lettrageColour(QStringView code);

// One tolerance everywhere: a group matches when its debits equal its credits to the cent.
inline bool lettrageBalanced(qint64 debitCents, qint64 creditCents)
{
    return debitCents == creditCents;
}

} // namespace veltora::domain

namespace veltora::domain {

// An amount as the matching messages write it: plain digits, a point, only the decimals needed
// (10000 → "100", 9998 → "99.98", -150 → "-1.5").
QString plainAmount(qint64 cents);

} // namespace veltora::domain
