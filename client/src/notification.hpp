#pragma once
// Notifications: short texts any feature raises, shown for a few seconds in a dialog.

#include <engine/core/system.hpp>
#include <model/duration.hpp>

namespace client {

// How long a notification dialog stays on screen (game time).
inline constexpr model::Duration NOTIFICATION_LIFETIME = model::Duration::from_secs(3);

// Update phase, while Theme exists: for each new NotificationMessage, in the order written, spawns a
// dialog (lifetime NOTIFICATION_LIFETIME) holding a label with the text, in error_color when
// `is_error`, else in text_color.
void notification_handler(engine::SystemContext& cx);

}  // namespace client
