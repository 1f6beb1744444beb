#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace veltora::core {

// A click on a link, as the views report it to the opener.
struct LinkClick
{
    QUrl url;
    bool alreadyHandled = false;
    bool primaryButton = true;
    bool targetBlank = false;
    bool ctrl = false;
    bool shift = false;
    bool meta = false;
    bool alt = false;
};

// Lives beside the views, which all reach it; the host installs the system handler.
// The one way out of the program for links: only http, https, mailto and tel reach the
// system's default handler; every other scheme is left to the program itself.
class ExternalOpener
{
public:
    enum class Decision { LeaveToView, OpenExternally };

    static bool externalScheme(const QUrl &url);
    static Decision decide(const LinkClick &click);

    // Opens `url` with the system's handler when its scheme is allowed; returns whether it did.
    static bool open(const QUrl &url);
    // Applies the click rules and opens when they say so; returns whether the click was taken.
    static bool handleClick(const LinkClick &click);

    // A document the program itself fetched (an attachment) is opened from its own folder only,
    // and only as one of the types the service stores; never an arbitrary local path.
    static QString documentsFolder();
    static bool localDocumentAllowed(const QString &path);
    static bool openLocalDocument(const QString &path);

    // Tests replace the system handler to observe what would leave the program.
    using Handler = std::function<bool(const QUrl &)>;
    static void setHandler(Handler handler);
};

} // namespace veltora::core
