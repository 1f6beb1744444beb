/*
 * Decides which links and local files may leave the program, then hands them to one process-wide
 * handler installed by setHandler. Until a handler is installed, open and openLocalDocument return
 * false and nothing leaves.
 */
#include "client/core/external_opener.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QMetaObject>

namespace veltora::core {

namespace {
ExternalOpener::Handler &handler()
{
    static ExternalOpener::Handler h;
    return h;
}
} // namespace

bool ExternalOpener::externalScheme(const QUrl &url)
{
    // Lowercased first, so HTTPS or MailTo pass too.
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")
           || scheme == QLatin1String("tel");
}

ExternalOpener::Decision ExternalOpener::decide(const LinkClick &click)
{
    if (click.alreadyHandled || !click.primaryButton || click.meta || click.alt)
        return Decision::LeaveToView;
    if (!click.url.isValid() || click.url.isEmpty())
        return Decision::LeaveToView;
    // Only a new-window intent goes out: a plain click on an https link stays in the view, while
    // the same link with target blank, Ctrl or Shift opens externally; Meta or Alt always leave it
    // to the view.
    if (!click.targetBlank && !click.ctrl && !click.shift)
        return Decision::LeaveToView;
    return externalScheme(click.url) ? Decision::OpenExternally : Decision::LeaveToView;
}

bool ExternalOpener::open(const QUrl &url)
{
    if (!externalScheme(url) || !url.isValid())
        return false;
    if (handler())
        return handler()(url);
    return false;
}

bool ExternalOpener::handleClick(const LinkClick &click)
{
    if (decide(click) != Decision::OpenExternally)
        return false;
    return open(click.url);
}

QString ExternalOpener::documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/documents");
}

bool ExternalOpener::localDocumentAllowed(const QString &path)
{
    static const QStringList kinds = {QStringLiteral("pdf"), QStringLiteral("png"), QStringLiteral("jpg"),
                                      QStringLiteral("jpeg"), QStringLiteral("webp"), QStringLiteral("gif")};
    const QFileInfo info(path);
    // canonicalFilePath is empty when the folder does not exist, which makes the check below fail.
    const QString folder = QFileInfo(documentsFolder()).canonicalFilePath();
    const QString parent = info.absoluteDir().canonicalPath();
    // The parent must be the folder itself, so files in its subfolders are refused, as are
    // symbolic links.
    return info.isFile() && !info.isSymLink() && !folder.isEmpty() && parent == folder
           && kinds.contains(info.suffix().toLower());
}

bool ExternalOpener::openLocalDocument(const QString &path)
{
    if (!localDocumentAllowed(path) || !handler())
        return false;
    return handler()(QUrl::fromLocalFile(QFileInfo(path).canonicalFilePath()));
}

void ExternalOpener::setHandler(Handler h)
{
    handler() = std::move(h);
}

} // namespace veltora::core
