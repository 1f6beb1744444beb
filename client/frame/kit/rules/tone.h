#pragma once

namespace veltora::kit {

// The colour families of the interface, named by meaning; the style turns them into colours.
enum class Tone {
    Neutral,
    Brand,
    Success,
    Warning,
    Danger,
    Info,
    Accent, // violet, for a fourth category where green/amber/red/blue are taken
};

} // namespace veltora::kit
