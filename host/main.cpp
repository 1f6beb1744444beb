#include "client/core/activity.h"
#include "client/core/build_config.h"
#include "client/core/external_opener.h"
#include "client/core/local_settings.h"
#include "client/core/translations.h"
#include "client/frame/kit/theme.h"
#include "host/app_identity.h"
#include "host/command_line.h"
#include "host/host_config.h"
#include "host/main_window.h"
#include "host/router_registry.h"
#include "host/screenshot.h"

#include <QApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QLocale>
#include <cstdio>
#include <exception>

using namespace veltora;

namespace {

int fatal(const char *message)
{
    std::fprintf(stderr, "%s\n", message);
    return 1;
}

void setUpLanguage()
{
    auto &settings = core::LocalSettings::instance();
    const QString lang = core::translations::detectLanguage(settings.value(QString::fromLatin1(core::LocalSettings::kLang)),
                                                            QLocale::system().uiLanguages());
    if (settings.value(QString::fromLatin1(core::LocalSettings::kLang)) != lang)
        settings.setValue(QString::fromLatin1(core::LocalSettings::kLang), lang);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}

} // namespace

int main(int argc, char *argv[])
{
    const std::optional<host::HostConfig> config = host::buildHostConfig();
    if (!config)
        return fatal(host::kFatalThread);

    QApplication app(argc, argv);
    QApplication::setApplicationName(config->productName);
    QApplication::setApplicationVersion(config->version);
    QApplication::setOrganizationName(config->productName);
    QApplication::setOrganizationDomain(QStringLiteral("veltora.com"));
    QApplication::setDesktopFileName(config->applicationId);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/veltora.svg")));

    const host::CommandLine cl = host::parseCommandLine(QApplication::arguments());
    if (cl.help) {
        std::printf("%s", qPrintable(host::usageText()));
        return 0;
    }
    if (cl.version) {
        std::printf("%s %s\n", qPrintable(config->productName), qPrintable(config->version));
        return 0;
    }
    if (!cl.error.isEmpty()) {
        std::fprintf(stderr, "%s\n%s", qPrintable(cl.error), qPrintable(host::usageText()));
        return 2;
    }
    if (cl.listRoutes) {
        for (const host::RouteListing &route : host::routeListing())
            std::printf("%s %s\n", qPrintable(route.path), route.built ? "built" : "unbuilt");
        return 0;
    }

    core::ExternalOpener::setHandler([](const QUrl &url) { return QDesktopServices::openUrl(url); });
    setUpLanguage();
    kit::applyStyle(app);

    core::StartupOptions options;
    options.buildDefaultUrl = QString::fromUtf8(build::kDefaultApiUrl);
    options.overrideUrl = cl.server;
    options.initialRoute = cl.route;

    int status = 0;
    try {
        host::MainWindow window(options, host::routerFactory());
        window.show();
        std::unique_ptr<host::Screenshot> shot;
        if (!cl.screenshot.isEmpty()) {
            shot = std::make_unique<host::Screenshot>(&window, cl.screenshot);
            shot->start();
        }
        status = app.exec();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return fatal(host::kFatalLoop);
    }
    if (status != 0 && cl.screenshot.isEmpty())
        return fatal(host::kFatalLoop);
    return status;
}
