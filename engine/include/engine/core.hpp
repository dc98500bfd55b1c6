#pragma once
// The engine core: world, queries, commands, systems, schedules, states, messages, observers, time,
// timers, assets and logging.

#include "engine/core/app.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/commands.hpp"
#include "engine/core/entity.hpp"
#include "engine/core/exit.hpp"
#include "engine/core/fwd.hpp"
#include "engine/core/hierarchy.hpp"
#include "engine/core/log.hpp"
#include "engine/core/message.hpp"
#include "engine/core/mut.hpp"
#include "engine/core/name.hpp"
#include "engine/core/observer.hpp"
#include "engine/core/query.hpp"
#include "engine/core/schedule.hpp"
#include "engine/core/state.hpp"
#include "engine/core/system.hpp"
#include "engine/core/tick.hpp"
#include "engine/core/time.hpp"
#include "engine/core/timer.hpp"
#include "engine/core/world.hpp"
