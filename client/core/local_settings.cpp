#include "client/core/local_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace veltora::core {

namespace {
QString defaultFile()
{
    const QByteArray overridden = qgetenv("VELTORA_SETTINGS_FILE");
    if (!overridden.isEmpty())
        return QString::fromLocal8Bit(overridden);
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return dir + QStringLiteral("/veltora.ini");
}
} // namespace

LocalSettings &LocalSettings::instance()
{
    static LocalSettings settings(defaultFile());
    return settings;
}

LocalSettings::LocalSettings(const QString &iniFile)
{
    QDir().mkpath(QFileInfo(iniFile).absolutePath());
    m_settings = std::make_unique<QSettings>(iniFile, QSettings::IniFormat);
}

LocalSettings::~LocalSettings() = default;

// QSettings treats '/' and '\\' in keys as groups; the product's keys use ':' which IniFormat
// would also mangle, so keys are stored percent-encoded and read back the same way.
static QString storageKey(const QString &key)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(key, "_-."));
}

QString LocalSettings::value(const QString &key) const
{
    return m_settings->value(storageKey(key)).toString();
}

bool LocalSettings::contains(const QString &key) const
{
    return m_settings->contains(storageKey(key));
}

void LocalSettings::setValue(const QString &key, const QString &value)
{
    m_settings->setValue(storageKey(key), value);
    m_settings->sync();
}

void LocalSettings::remove(const QString &key)
{
    m_settings->remove(storageKey(key));
    m_settings->sync();
}

void LocalSettings::sync()
{
    m_settings->sync();
}

QString LocalSettings::fileName() const
{
    return m_settings->fileName();
}

} // namespace veltora::core
