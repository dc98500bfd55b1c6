#pragma once
// Ship choice: the ship screen, the launch request and the wait until the own ship exists.

#include <engine/core/app.hpp>
#include <engine/core/timer.hpp>

namespace client::ecs::ship_selection {

// Game time the server has to launch the ship.
inline constexpr float LAUNCH_TIMEOUT_SECS = 2.0f;

// Exists while a launch request waits for its ship.
struct ShipSelectionRequestTimer {
    engine::Timer timer;
};

// While ShipSelected: sends Refit and waits.
void request_ship(engine::SystemContext& cx);
// While AwaitShip: on to Game once exactly one own ship exists, back to the ship screen after 2 s.
void await_ship(engine::SystemContext& cx);

// The ship screen, the launch request and its wait.
void ShipSelectionPlugin(engine::App& app);

}  // namespace client::ecs::ship_selection
