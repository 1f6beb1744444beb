/*
 * Builds fixed agency records as JSON objects in the shape the agency screens read, and filters
 * their ids out of id lists. kSamples is the single source for both: sampleAgences turns each
 * entry into one object, while isSampleAgenceId and withoutSampleAgences compare ids against the
 * same entries, so a new entry is shown and stripped at once.
 */
#include "client/frame/sample_agences.h"

#include <QJsonObject>

namespace veltora::frame {

namespace {
struct Sample
{
    const char *id;
    const char *code;
    const char *nom;
    const char *adresse;
    const char *ville;
    const char *telephone;
    const char *email;
    bool siege;
    int members;
};

// Four entries, exactly one with siege set; the members count ends up under _count.members in each
// built object.
const Sample kSamples[] = {
    {"agence-siege", "SIE", "Siège", "Boulevard de la Liberté, Akwa", "Douala", "+237 233 42 10 00", "siege@exemple.cm", true, 8},
    {"agence-douala", "DLA", "Agence Douala — Akwa", "Rue Joss, Akwa", "Douala", "+237 233 42 10 10", "douala@exemple.cm", false, 5},
    {"agence-yaounde", "YDE", "Succursale Yaoundé — Centre", "Avenue Kennedy", "Yaoundé", "+237 222 23 40 00", "yaounde@exemple.cm", false, 4},
    {"agence-bafoussam", "BAF", "Agence Bafoussam", "Route de Foumban", "Bafoussam", "+237 233 44 12 00", "bafoussam@exemple.cm", false, 3},
};
} // namespace

QJsonArray sampleAgences()
{
    QJsonArray out;
    for (const Sample &s : kSamples) {
        out.append(QJsonObject{
            {QStringLiteral("id"), QString::fromUtf8(s.id)},
            {QStringLiteral("code"), QString::fromUtf8(s.code)},
            {QStringLiteral("nom"), QString::fromUtf8(s.nom)},
            {QStringLiteral("adresse"), QString::fromUtf8(s.adresse)},
            {QStringLiteral("ville"), QString::fromUtf8(s.ville)},
            {QStringLiteral("telephone"), QString::fromUtf8(s.telephone)},
            {QStringLiteral("email"), QString::fromUtf8(s.email)},
            {QStringLiteral("isActive"), true},
            {QStringLiteral("isSiege"), s.siege},
            {QStringLiteral("createdAt"), QStringLiteral("2024-01-01T00:00:00.000Z")},
            {QStringLiteral("_count"), QJsonObject{{QStringLiteral("members"), s.members}}},
        });
    }
    return out;
}

// Linear scan with exact, case-sensitive comparison; an empty id never matches, since every entry
// has a non-empty id.
bool isSampleAgenceId(const QString &id)
{
    for (const Sample &s : kSamples) {
        if (id == QLatin1String(s.id))
            return true;
    }
    return false;
}

// Kept ids stay in their order, duplicates included; an empty list gives an empty list.
QStringList withoutSampleAgences(const QStringList &ids)
{
    QStringList out;
    for (const QString &id : ids) {
        if (!isSampleAgenceId(id))
            out << id;
    }
    return out;
}

} // namespace veltora::frame
