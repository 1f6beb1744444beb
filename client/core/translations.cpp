/*
 * Looks up interface texts in one static French table keyed by "group.key" strings, built on first
 * use and shared by every call. text falls back to the key itself, and has tells whether a key is
 * present. detectLanguage reduces language tags to their primary subtag before comparing them with
 * the one supported language.
 */
#include "client/core/translations.h"

#include <QHash>

namespace veltora::core::translations {

namespace {
const QHash<QString, QString> &table()
{
    // A function-local static, so the table is built once, on the first lookup, and is never
    // rebuilt.
    static const QHash<QString, QString> t = {
        // common
        {QStringLiteral("common.save"), QStringLiteral("Enregistrer")},
        {QStringLiteral("common.cancel"), QStringLiteral("Annuler")},
        {QStringLiteral("common.delete"), QStringLiteral("Supprimer")},
        {QStringLiteral("common.edit"), QStringLiteral("Modifier")},
        {QStringLiteral("common.create"), QStringLiteral("Créer")},
        {QStringLiteral("common.search"), QStringLiteral("Rechercher")},
        {QStringLiteral("common.loading"), QStringLiteral("Chargement…")},
        {QStringLiteral("common.error"), QStringLiteral("Une erreur est survenue")},
        {QStringLiteral("common.yes"), QStringLiteral("Oui")},
        {QStringLiteral("common.no"), QStringLiteral("Non")},
        {QStringLiteral("common.confirm"), QStringLiteral("Confirmer")},
        {QStringLiteral("common.back"), QStringLiteral("Retour")},
        {QStringLiteral("common.next"), QStringLiteral("Suivant")},
        {QStringLiteral("common.close"), QStringLiteral("Fermer")},
        {QStringLiteral("common.validate"), QStringLiteral("Valider")},
        {QStringLiteral("common.export"), QStringLiteral("Exporter")},
        {QStringLiteral("common.import"), QStringLiteral("Importer")},
        {QStringLiteral("common.print"), QStringLiteral("Imprimer")},
        {QStringLiteral("common.download"), QStringLiteral("Télécharger")},
        {QStringLiteral("common.or"), QStringLiteral("ou")},
        // auth: the login view's texts
        {QStringLiteral("auth.login"), QStringLiteral("Se connecter")},
        {QStringLiteral("auth.createAccount"), QStringLiteral("Créer un compte")},
        {QStringLiteral("auth.emailLabel"), QStringLiteral("Adresse email")},
        {QStringLiteral("auth.emailPlaceholder"), QStringLiteral("vous@entreprise.com")},
        {QStringLiteral("auth.passwordLabel"), QStringLiteral("Mot de passe")},
        {QStringLiteral("auth.showPassword"), QStringLiteral("Afficher")},
        {QStringLiteral("auth.hidePassword"), QStringLiteral("Masquer")},
        {QStringLiteral("auth.forgotPassword"), QStringLiteral("Mot de passe oublié ?")},
        {QStringLiteral("auth.loginLoading"), QStringLiteral("Connexion…")},
        {QStringLiteral("auth.continueWithGoogle"), QStringLiteral("Continuer avec Google")},
        {QStringLiteral("auth.resendSent"), QStringLiteral("E-mail de confirmation renvoyé.")},
        // errors
        {QStringLiteral("errors.fiscalYearClosed"), QStringLiteral("Exercice clôturé — modifications interdites")},
        {QStringLiteral("errors.invalidTransition"), QStringLiteral("Transition de statut non autorisée")},
        {QStringLiteral("errors.notFound"), QStringLiteral("Ressource introuvable")},
        {QStringLiteral("errors.forbidden"), QStringLiteral("Accès refusé")},
        {QStringLiteral("errors.validationError"), QStringLiteral("Données invalides")},
    };
    return t;
}
} // namespace

QString text(const QString &key)
{
    // value(key, key) returns the key for a missing entry, e.g. text("common.missing") gives
    // "common.missing".
    return table().value(key, key);
}

bool has(const QString &key)
{
    return table().contains(key);
}

QString detectLanguage(const QString &stored, const QStringList &systemLanguages)
{
    // kFallbackLanguage is the only supported language, so it is both the comparison target and
    // the result.
    const QString supported = QString::fromLatin1(kFallbackLanguage);
    // Keeps only the part before the first '-' and then before the first '_', lowercased: "fr-FR"
    // and "FR_ca" both give "fr".
    auto primary = [](const QString &tag) { return tag.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower(); };
    // A stored choice wins when its primary subtag matches; an empty stored value falls through to
    // the system list.
    if (!stored.isEmpty() && primary(stored) == supported)
        return supported;
    // System languages are tried in order of preference, and the first match ends the search.
    for (const QString &lang : systemLanguages) {
        if (primary(lang) == supported)
            return supported;
    }
    // Every branch returns the same supported value, so with no match, or with empty inputs, the
    // result is still the fallback language.
    return supported;
}

} // namespace veltora::core::translations
