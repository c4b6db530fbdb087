/*
 * Logs at most one warning per game context when cars have no effects controller; the flag lives
 * in that context, so a new context warns again.
 */
#include "platform/kit/CarEffects.h"

#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"

namespace kit {

namespace {
struct NoEffectsNoted {
  bool logged = false;
};
}  // namespace

void NoteNoCarEffects() {
  engine::GameContext* context = engine::GameContext::Current();
  if (!context) return;
  auto& noted = context->Get<NoEffectsNoted>();
  if (noted.logged) return;
  noted.logged = true;
  engine::Log::Warning("No effects controller in this scene: cars show no smoke, trails or collision sounds");
}

}  // namespace kit
