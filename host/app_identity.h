/*
 * Build-time identity of the client: its names and ids, the initial and minimum window sizes in
 * pixels, the deep-link scheme that routeFromLink accepts, and two fatal messages.
 */
#pragma once

namespace veltora::host {

// Fixed at build time.
inline constexpr const char *kProductName = "Veltora";
inline constexpr const char *kVersion = "1.0.0";
inline constexpr const char *kApplicationId = "com.veltora.app";
inline constexpr const char *kDescription = "Veltora — Gestion financière 360";
inline constexpr const char *kPackageName = "veltora";
inline constexpr const char *kWindowLabel = "main";
inline constexpr const char *kWindowTitle = "Veltora";
inline constexpr int kInitialWidth = 1280;
inline constexpr int kInitialHeight = 800;
inline constexpr int kMinimumWidth = 900;
inline constexpr int kMinimumHeight = 600;
inline constexpr const char *kLinkScheme = "veltora";

// Names the 8 MiB stack that buildHostConfig requests for its thread.
inline constexpr const char *kFatalThread = "unable to create thread with 8MiB stack";
inline constexpr const char *kFatalLoop = "error while running Veltora";

} // namespace veltora::host
