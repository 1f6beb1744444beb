#pragma once

#include <QString>
#include <QUrl>

namespace veltora::core {

// Where the service API lives, and how a typed server address becomes a base address.
namespace api_address {

// Base address in force: the build-time one (trimmed) when set, else the stored one, else empty.
QString resolve(const QString &buildDefault, const QString &stored);

// True when the first-launch dialog must ask for an address.
bool setupNeeded(const QString &buildDefault, const QString &stored);

// The field's initial text: the stored address without a trailing "/api" or "/api/".
QString prefill(const QString &stored);

struct Normalized
{
    QString baseUrl; // ends in /api; empty when `error` is set
    QString error;   // French message for the dialog; empty when the address is usable
};

// Checks a typed address in the dialog's order and turns it into a base address.
// No request is ever sent for an address that comes back with an error.
Normalized normalize(const QString &typed);

// Plain http is only for this machine and private networks; anything else must be https.
bool plainHttpAllowed(const QUrl &url);

inline constexpr const char *kEmptyMessage = "Veuillez saisir l'URL de votre serveur Veltora.";
inline constexpr const char *kSchemeMessage = "L'URL doit commencer par https:// (ou http:// en interne).";
inline constexpr const char *kPlainHttpMessage =
    "Une adresse http:// n'est acceptée que pour un serveur interne (réseau local). Utilisez https://.";
inline constexpr const char *kInvalidMessage = "L'URL saisie n'est pas valide.";

} // namespace api_address
} // namespace veltora::core
