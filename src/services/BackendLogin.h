#pragma once
// Logs this device in to the back-end (creating the account on first use), then fetches the
// player's profile into BackendPlayerData.
//
// States: idle → logging in (LoginWithEditor) → loading the profile → complete
// (IsLoadComplete). A failed login ends in failed (HasError) and is not retried; a failed
// profile fetch logs in again after a pause (1 s, doubling up to 60 s while it keeps failing).
// HasError, once true, stays true for this component's life.
//
// The device id comes from the back-end service (a generated id kept with the profile off
// phones); when there is none, nothing is sent and HasError and LastError (code
// ErrorCode::kNoDeviceId) are set. Answers that arrive after this component was destroyed
// are dropped.

#include "platform/backend/Errors.h"
#include "platform/engine/Component.h"
#include "services/detail/Backoff.h"

#include <optional>
#include <string>

class BackendLogin : public engine::Component {
 public:
  void Awake() override;

  void LoginWithEditor();

  bool IsLoadComplete() const { return m_IsLoadComplete; }
  bool HasError() const { return m_HasError; }
  const std::optional<backend::Error>& LastError() const { return m_LastError; }
  const std::optional<std::string>& UsedID() const { return m_UsedID; }

 private:
  void OnLoginSuccess(const std::string& playerId);
  void OnLoginFailure(const backend::Error& error);
  void LoadPlayerProfile(const std::string& playerId);
  engine::Routine LoginAgainAfter(float seconds);

  bool m_IsLoadComplete = false;
  bool m_HasError = false;
  std::optional<backend::Error> m_LastError;
  std::optional<std::string> m_UsedID;
  services::detail::Backoff m_ProfileRetry;
};
