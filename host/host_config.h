#pragma once

#include <QString>
#include <optional>

namespace veltora::host {

// The description of the program and its window, read once at start.
struct HostConfig
{
    QString productName;
    QString version;
    QString applicationId;
    QString description;
    QString windowLabel;
    QString windowTitle;
    int width = 0;
    int height = 0;
    int minWidth = 0;
    int minHeight = 0;
};

// Builds the configuration on a separate thread with an 8 MiB stack, as the start-up order
// requires; empty when that thread cannot be created.
std::optional<HostConfig> buildHostConfig();

} // namespace veltora::host
