/*
 * Sends a new display name to the back-end and, on success, updates the shared player record
 * before telling the caller. The callbacks are moved into the request's lambda because the answer
 * may come after UpdateName has returned.
 */
#include "services/BackendPlayer.h"

#include "common/ActionExtentions.h"
#include "platform/backend/BackendService.h"
#include "platform/engine/Log.h"
#include "services/BackendPlayerData.h"

void BackendPlayer::UpdateName(const std::string& name, std::function<void(const std::string&)> onSuccess,
                               std::function<void(const backend::Error&)> onFailed) {
  backend::BackendService::Current().GetClient().UpdateDisplayName(
      name, [onSuccess = std::move(onSuccess), onFailed = std::move(onFailed)](const backend::Result<std::string>& r) {
        if (!r.Ok()) {
          ActionExtentions::SafeInvoke(onFailed, r.GetError());
          return;
        }
        engine::Log::Info("Display name set: {0}", r.Value());
        // Uses the name from the answer, not the one sent, and stores it first so that onSuccess
        // already reads the new value.
        BackendPlayerData::Instance().UpdateDisplayName(r.Value());
        ActionExtentions::SafeInvoke(onSuccess, r.Value());
      });
}
