#include "client/core/external_opener.h"

#include <QCoreApplication>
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

void ExternalOpener::setHandler(Handler h)
{
    handler() = std::move(h);
}

} // namespace veltora::core
