#pragma once

#include <QString>
#include <QVariant>
#include <memory>

class QSettings;

namespace veltora::core {

// The client's persistent key-value store. Only the keys the product names live here, and
// nothing secret: tokens and credentials never go through this class.
class LocalSettings
{
public:
    static constexpr const char *kApiUrl = "veltora:api-url";
    static constexpr const char *kLang = "veltora:lang";
    static constexpr const char *kCompanyLogo = "veltora:company-logo";
    static constexpr const char *kInvoiceConfig = "veltora:invoice-config";
    static constexpr const char *kAccountingConfig = "veltora:accounting-config";
    static constexpr const char *kThirdPartyAccounts = "veltora_comptes_tiers_v1";

    // The store of this user; VELTORA_SETTINGS_FILE points it at another file (tests, screenshots).
    static LocalSettings &instance();

    explicit LocalSettings(const QString &iniFile);
    ~LocalSettings();

    QString value(const QString &key) const;
    bool contains(const QString &key) const;
    void setValue(const QString &key, const QString &value);
    void remove(const QString &key);
    void sync();
    QString fileName() const;

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace veltora::core
