#pragma once
// Changes the player's display name on the back-end.

#include "platform/backend/Errors.h"

#include <functional>
#include <string>

class BackendPlayer {
 public:
  // Success: logs, stores the name the service kept in BackendPlayerData and passes it to
  // onSuccess. Failure: passes the error to onFailed; nothing else. Either callback may be empty.
  static void UpdateName(const std::string& name, std::function<void(const std::string&)> onSuccess,
                         std::function<void(const backend::Error&)> onFailed);
};
