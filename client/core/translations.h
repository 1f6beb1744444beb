#pragma once

#include <QString>
#include <QStringList>

namespace veltora::core {

// The interface's one translation table (French only), addressed as "group.key".
namespace translations {

// The text of `key` ("common.or", "auth.login", "errors.notFound"); the key itself when unknown,
// so that a missing text shows up instead of vanishing.
QString text(const QString &key);
bool has(const QString &key);

// Picks the language from the stored one, then the system's preferred ones; only "fr" exists,
// so every detection ends on it. The result is meant to be written back to the settings.
QString detectLanguage(const QString &stored, const QStringList &systemLanguages);

inline constexpr const char *kFallbackLanguage = "fr";

} // namespace translations

inline QString t(const char *key)
{
    return translations::text(QString::fromLatin1(key));
}

} // namespace veltora::core
