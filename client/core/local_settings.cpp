#include "client/core/local_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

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

// Keys are used as they are: none has a '/', which QSettings would read as a group, and the ini
// format escapes the ':' of the product's keys by itself.

QString LocalSettings::value(const QString &key) const
{
    return m_settings->value(key).toString();
}

bool LocalSettings::contains(const QString &key) const
{
    return m_settings->contains(key);
}

void LocalSettings::setValue(const QString &key, const QString &value)
{
    m_settings->setValue(key, value);
    m_settings->sync();
}

void LocalSettings::remove(const QString &key)
{
    m_settings->remove(key);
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
