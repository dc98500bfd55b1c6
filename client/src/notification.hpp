#pragma once
// Notifications: each NotificationMessage is shown in a dialog near the top right for 3 s.

#include <engine/core/system.hpp>
#include <model/duration.hpp>

namespace client {

// How long a notification dialog stays.
inline constexpr model::Duration NOTIFICATION_LIFETIME = model::Duration::from_secs(3);

// Update phase, every frame: one dialog with a label per new message, the text in the error
// colour for errors and the text colour otherwise; messages read while no Theme exists are dropped.
void notification_handler(engine::SystemContext& cx);

}  // namespace client
