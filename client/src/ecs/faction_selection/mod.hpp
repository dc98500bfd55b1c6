#pragma once
// Team choice: the team screen, the join request and the wait until the own user shows the team.

#include <engine/core/app.hpp>
#include <engine/core/timer.hpp>

namespace client::ecs::faction_selection {

// Game time the server has to confirm the team.
inline constexpr float JOIN_TIMEOUT_SECS = 2.0f;

// Exists while a join request waits for its answer.
struct FactionSelectionRequestTimer {
    engine::Timer timer;
};

// While FactionSelected: sends JoinTeam and waits.
void request_faction(engine::SystemContext& cx);
// While AwaitJoin: on to the ship screen once the own user is in the team, back to the team screen after 2 s.
void await_join(engine::SystemContext& cx);

// The team screen, the join request and its wait.
void FactionPlugin(engine::App& app);

}  // namespace client::ecs::faction_selection
