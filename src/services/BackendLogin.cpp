/*
 * Runs a chain of asynchronous requests: the device login gives a player id, and that id fetches
 * the profile, which goes into the shared BackendPlayerData record. The outcome is kept in the
 * completion flag, the error flag and the last error, which other code can poll. A failed profile
 * fetch restarts the whole chain from the login, while a failed login ends it.
 */
#include "services/BackendLogin.h"

#include "platform/backend/BackendService.h"
#include "platform/backend/service/DisplayName.h"
#include "platform/engine/Log.h"
#include "platform/engine/Ref.h"
#include "services/BackendPlayerData.h"

void BackendLogin::Awake() {
  m_IsLoadComplete = false;
  m_HasError = false;
  m_LastError.reset();
}

void BackendLogin::LoginWithEditor() {
  backend::BackendService& service = backend::BackendService::Current();
  m_UsedID = service.DeviceId();
  // m_UsedID is assigned before this check, so after this failure it holds an empty string, not
  // nullopt.
  if (m_UsedID->empty()) {
    OnLoginFailure(backend::Error{backend::ErrorCode::kNoDeviceId, "this device has no id to log in with"});
    return;
  }
  // The answer can arrive after this component is gone, so the callback holds a Ref and tests it
  // instead of capturing this.
  engine::Ref<BackendLogin> self(this);
  service.GetClient().LoginWithDeviceId(*m_UsedID, service.DeviceModel(), true,
                                        [self](const backend::Result<backend::LoginResult>& r) {
                                          BackendLogin* login = self.Get();
                                          if (!login) return;
                                          if (r.Ok())
                                            login->OnLoginSuccess(r.Value().playerId);
                                          else
                                            login->OnLoginFailure(r.GetError());
                                        });
}

void BackendLogin::OnLoginSuccess(const std::string& playerId) {
  engine::Log::Info("Logged in to the back-end as player {0}", backend::MaskId(playerId));
  LoadPlayerProfile(playerId);
}

void BackendLogin::OnLoginFailure(const backend::Error& error) {
  engine::Log::Error("Back-end login failed");
  engine::Log::Error("{0}", error.Report());
  m_HasError = true;
  m_LastError = error;
}

void BackendLogin::LoadPlayerProfile(const std::string& playerId) {
  engine::Ref<BackendLogin> self(this);
  backend::BackendService::Current().GetClient().GetProfile(playerId, [self](const backend::Result<backend::Profile>& r) {
    BackendLogin* login = self.Get();
    if (!login) return;
    if (r.Ok()) {
      engine::Log::Info("Back-end profile fetched");
      // The record is filled before m_IsLoadComplete turns true, so code that waits for the flag
      // finds the player id already there.
      BackendPlayerData::Instance().SetData(r.Value());
      engine::Log::Info("{0}", BackendPlayerData::Instance().ToString());
      login->m_ProfileRetry.Reset();
      login->m_IsLoadComplete = true;
      return;
    }
    engine::Log::Error("Back-end profile fetch failed");
    engine::Log::Error("{0}", r.GetError().Report());
    // Failures in a row wait 1, 2, 4, 8, 16, 32 and then 60 s each time; the Reset after a
    // successful fetch returns the pause to 1 s. A retry that succeeds leaves m_HasError set, so
    // both flags can be true together.
    login->StartRoutine(login->LoginAgainAfter(login->m_ProfileRetry.Next()));
    login->m_HasError = true;
    login->m_LastError = r.GetError();
  });
}

engine::Routine BackendLogin::LoginAgainAfter(float seconds) {
  co_await engine::WaitForSecondsRealtime(seconds);
  LoginWithEditor();
}
