#include "client/core/activity.h"
#include "client/core/api_client.h"
#include "client/core/build_config.h"
#include "client/core/external_opener.h"
#include "client/core/local_settings.h"
#include "client/core/translations.h"
#include "client/frame/kit/first_paint.h"
#include "client/frame/kit/theme.h"
#include "client/frame/nav/views/error_boundary.h"
#include "host/app_identity.h"
#include "host/command_line.h"
#include "host/host_config.h"
#include "host/main_window.h"
#include "host/router_registry.h"
#include "host/first_frame.h"
#include "host/screenshot.h"
#include "host/single_instance.h"

#include <QApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QLocale>
#include <cstdio>
#include <dlfcn.h>
#include <exception>
#include <thread>

using namespace veltora;

namespace {

// No exception crosses the event loop: one thrown by a view's handler goes to the view's
// error boundary, and the frame around it stays usable.
class Application : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception &e) {
            if (!frame::ErrorBoundary::report(receiver, QString::fromUtf8(e.what())))
                qWarning().noquote() << "[ErrorBoundary]" << e.what();
        } catch (...) {
            if (!frame::ErrorBoundary::report(receiver, QStringLiteral("erreur inconnue")))
                qWarning() << "[ErrorBoundary] erreur inconnue";
        }
        return false;
    }
};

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

// Reading the system's font configuration (its files parsed, every font's cache loaded) costs
// about a quarter of the start-up. It is read on the second core while the application connects
// to the window system, and joined before the first font is asked for. Looked up rather than
// linked: it is the font library Qt itself loaded; without it, Qt reads it as before.
std::jthread readFontConfiguration()
{
    using Init = int (*)();
    const auto init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (!init)
        return {};
    return std::jthread([init] { init(); });
}

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer started;
    started.start();
    std::jthread fontConfiguration = readFontConfiguration();
    const std::optional<host::HostConfig> config = host::buildHostConfig();
    if (!config)
        return fatal(host::kFatalThread);

    // Options that print and exit are read before any window system is needed.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const host::CommandLine early = host::parseCommandLine(arguments);
    if (early.help) {
        std::printf("%s", qPrintable(host::usageText()));
        return 0;
    }
    if (early.version) {
        std::printf("%s %s\n", qPrintable(config->productName), qPrintable(config->version));
        return 0;
    }
    if (early.listRoutes && early.error.isEmpty()) {
        for (const host::RouteListing &route : host::routeListing())
            std::printf("%s %s\n", qPrintable(route.path), route.built ? "built" : "unbuilt");
        return 0;
    }

    Application app(argc, argv);
    QApplication::setApplicationName(config->productName);
    QApplication::setApplicationVersion(config->version);
    QApplication::setOrganizationName(config->productName);
    QApplication::setOrganizationDomain(QStringLiteral("veltora.com"));
    QApplication::setDesktopFileName(config->applicationId);

    // Qt has taken its own options (-platform…) out of the arguments by now.
    const host::CommandLine cl = host::parseCommandLine(QApplication::arguments());
    if (!cl.error.isEmpty()) {
        std::fprintf(stderr, "%s\n%s", qPrintable(cl.error), qPrintable(host::usageText()));
        return 2;
    }

    // A link opened while Veltora runs goes to the running window. Automation runs (screenshots,
    // scripted sign-in) always start their own window.
    const bool automation = !cl.screenshot.isEmpty() || !cl.signInEmail.isEmpty();
    host::SingleInstance instance(host::SingleInstance::defaultName());
    if (!automation && !cl.route.isEmpty() && instance.forward(cl.route))
        return 0;

    core::ExternalOpener::setHandler([](const QUrl &url) { return QDesktopServices::openUrl(url); });
    setUpLanguage();
    if (fontConfiguration.joinable())
        fontConfiguration.join();
    kit::applyStyle(app);

    core::StartupOptions options;
    options.buildDefaultUrl = QString::fromUtf8(build::kDefaultApiUrl);
    options.overrideUrl = cl.server;
    options.initialRoute = cl.route;

    // The password of --sign-in comes from the environment only, never from the command line.
    host::SignIn signIn;
    bool signInFailed = false;
    if (!cl.signInEmail.isEmpty()) {
        signIn.email = cl.signInEmail;
        signIn.password = qEnvironmentVariable("VELTORA_PASSWORD");
        qunsetenv("VELTORA_PASSWORD");
        if (signIn.password.isEmpty()) {
            std::fprintf(stderr, "veltora : --sign-in lit le mot de passe dans la variable d'environnement "
                                 "VELTORA_PASSWORD, qui est vide ou absente.\n");
            return 2;
        }
        signIn.failed = [&signInFailed](const QString &reason) {
            signInFailed = true;
            std::fprintf(stderr, "veltora : %s\n", qPrintable(reason));
            QApplication::exit(3);
        };
    }

    int status = 0;
    try {
        host::MainWindow window(options, host::routerFactory(signIn));
        // Its three pictures are decoded when it is set: after the first frame, which has no use for them.
        kit::afterFirstPaint(&window, [] {
            QIcon icon;
            for (const char *size : {"32x32", "128x128", "256x256"})
                icon.addFile(QStringLiteral(":/icons/%1.png").arg(QLatin1String(size)));
            QApplication::setWindowIcon(icon);
        });
        if (host::FirstFrameExit::requested())
            new host::FirstFrameExit(&window, started);
        window.show();
        if (!automation && instance.listen())
            QObject::connect(&instance, &host::SingleInstance::routeReceived, &window, &host::MainWindow::openRoute);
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
    // The service client goes while the application still exists, not among the static objects
    // at exit, whose order is not ours.
    core::ApiClient::uninstall();
    if (signInFailed)
        return 3;
    if (status != 0 && cl.screenshot.isEmpty())
        return fatal(host::kFatalLoop);
    return status;
}
