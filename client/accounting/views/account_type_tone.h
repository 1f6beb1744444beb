#pragma once

#include "client/frame/kit/rules/tone.h"

#include <QStringView>

namespace veltora::accounting {

// The chip colour of an account type, alike in the chart of accounts and the account picker.
inline kit::Tone accountTypeTone(QStringView type)
{
    if (type == u"ACTIF")
        return kit::Tone::Info;
    if (type == u"PASSIF")
        return kit::Tone::Accent;
    if (type == u"PRODUIT")
        return kit::Tone::Success;
    if (type == u"CHARGE")
        return kit::Tone::Warning;
    return kit::Tone::Neutral;
}

} // namespace veltora::accounting
