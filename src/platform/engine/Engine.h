#pragma once
// The engine's core in one include: objects, components, transforms, references, the World and
// its frame, time, input, routines, scenes, layers, platform facts, the physics hooks, events,
// colours, main-thread service pumps, the log. The rest of the engine's public headers (stored
// preferences, animation curves, the camera shaker, the consent dialog, the UI state under ui/,
// the render state under render/) are included by name where they are used.

#include "platform/engine/Application.h"
#include "platform/engine/Collision.h"
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Fresh.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/KeyCode.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/PhysicsHooks.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/ServicePumps.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
