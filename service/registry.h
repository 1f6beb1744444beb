#pragma once

#include "service/http/router.h"
#include "service/storage/migrations.h"

namespace veltora::service {

struct ServiceConfig;

// What an area gets at start to plug itself in: its routes and its schema migrations.
// Each area folder (service/<area>/) declares itself in its CMakeLists.txt with
// veltora_service_area(<area>) and defines `void register_<area>(Registry &)`.
struct Registry
{
    Router &router;
    Migrations &migrations;
    const ServiceConfig &config;
};

// Health and renewal: the routes that exist before any area.
void registerCoreRoutes(Registry &registry);
void registerAuthRoutes(Registry &registry);
void registerPasswordRecoveryRoutes(Registry &registry);
// Generated from the areas the build found.
void registerAreas(Registry &registry);

} // namespace veltora::service
