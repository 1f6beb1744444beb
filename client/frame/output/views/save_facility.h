#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QWidget;

namespace veltora::output {

// Offers bytes made in memory to the user under a file name, through the save-as dialog.
class SaveFacility
{
public:
    enum class Outcome { Saved, Cancelled, Failed };
    struct Result
    {
        Outcome outcome = Outcome::Cancelled;
        QString path;
        QString error;
    };

    // Asks where to save; given the suggested full path, returns the chosen one (empty: cancelled).
    using Chooser = std::function<QString(QWidget *parent, const QString &suggestedPath)>;

    // The name offered: made safe for a file system, ".pdf" appended once when `pdf` is set.
    static QString offeredName(const QString &fileName, bool pdf = true);

    static Result save(QWidget *parent, const QByteArray &bytes, const QString &fileName, bool pdf = true);

    // Tests answer the dialog themselves.
    static void setChooser(Chooser chooser);
};

} // namespace veltora::output
