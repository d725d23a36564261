#pragma once

// Everything a scene needs to build its animations.
#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
