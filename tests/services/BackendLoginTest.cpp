// Logging in, loading the profile, and the two failure paths.

#include "services/BackendLogin.h"
#include "services/BackendPlayer.h"
#include "services/BackendPlayerData.h"
#include "services/ServicesFixture.h"

#include "platform/backend/Protocol.h"

#include <gtest/gtest.h>

namespace servicestest {
namespace {

namespace P = backend::Protocol;
namespace Code = backend::ErrorCode;

class BackendLoginTest : public ServicesTest {
 protected:
  // Member initialisers run after the ServicesTest constructor, so the counting connection is
  // already in place when this component is added.
  BackendLogin& login = world.CreateObject("Login").AddComponent<BackendLogin>();
};

TEST_F(BackendLoginTest, LogsInThenLoadsTheProfile) {
  EXPECT_FALSE(BackendPlayerData::IsValid());
  EXPECT_FALSE(BackendPlayerData::IsAlreadyLogin());
  // Instance() creates the data on first use, which turns IsValid() from false to true, so the
  // checks above must come before this call.
  EXPECT_EQ(BackendPlayerData::Instance().ToString(), "PlayerID=, DisplayName=");
  EXPECT_TRUE(BackendPlayerData::IsValid());

  login.LoginWithEditor();
  EXPECT_EQ(login.UsedID(), service.DeviceId());
  EXPECT_EQ(login.UsedID()->size(), 32u);  // generated for this install and kept
  Settle();
  EXPECT_TRUE(login.IsLoadComplete());
  EXPECT_FALSE(login.HasError());
  EXPECT_TRUE(BackendPlayerData::IsAlreadyLogin());
  EXPECT_EQ(BackendPlayerData::Instance().DisplayName, "<no name>");
  EXPECT_EQ(BackendPlayerData::Instance().PlayerID->size(), 16u);
  EXPECT_EQ(engine::Prefs::Current().GetString(backend::BackendService::kDeviceIdKey), *login.UsedID());
}

TEST_F(BackendLoginTest, NoDeviceIdSendsNothing) {
  // The source is replaced before the login starts. The missing id is found before anything goes
  // out, so the connection counts no login request.
  service.SetDeviceIdSource([] { return std::string(); });
  login.LoginWithEditor();
  Settle();
  EXPECT_TRUE(login.HasError());
  ASSERT_TRUE(login.LastError());
  EXPECT_EQ(login.LastError()->code, Code::kNoDeviceId);
  EXPECT_EQ(connection->Sent(P::kLogin), 0);
}

TEST_F(BackendLoginTest, AFailedLoginIsNotRetried) {
  connection->FailNext(P::kLogin, 1);
  login.LoginWithEditor();
  Settle();
  // Five seconds would outlast the 1 s and 2 s pauses that follow a failed profile, so a retry
  // here would show up as a second login.
  world.StepFor(5.0);
  EXPECT_TRUE(login.HasError());
  EXPECT_EQ(login.LastError()->code, Code::kInternal);
  EXPECT_EQ(connection->Sent(P::kLogin), 1);
  EXPECT_FALSE(login.IsLoadComplete());
  EXPECT_FALSE(BackendPlayerData::IsAlreadyLogin());
}

TEST_F(BackendLoginTest, AFailingProfileLogsInAgainAfterAPauseThatDoubles) {
  engine::LogCapture log;
  // Two failures make three rounds. Login 1 is followed by a failed profile and a 1 s pause,
  // bracketed by the checks at 0.9 s and 1.1 s. Login 2 fails the same way and waits 2 s,
  // bracketed at 1.8 s and 2.1 s. The third profile request gets through.
  connection->FailNext(P::kProfile, 2);
  login.LoginWithEditor();
  Settle();
  EXPECT_TRUE(login.HasError());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "profile fetch failed"));
  EXPECT_EQ(connection->Sent(P::kLogin), 1);
  world.StepFor(0.9);
  EXPECT_EQ(connection->Sent(P::kLogin), 1) << "logged in again at once";
  world.StepFor(0.2);
  Settle();
  EXPECT_EQ(connection->Sent(P::kLogin), 2);
  EXPECT_EQ(connection->Sent(P::kProfile), 2);
  world.StepFor(1.8);
  EXPECT_EQ(connection->Sent(P::kLogin), 2) << "the second pause is 2 s";
  world.StepFor(0.3);
  Settle();
  EXPECT_EQ(connection->Sent(P::kLogin), 3);
  EXPECT_TRUE(login.IsLoadComplete());
  EXPECT_TRUE(login.HasError()) << "HasError is never cleared";
}

TEST_F(BackendLoginTest, AnswersForADestroyedLoginAreDropped) {
  login.LoginWithEditor();
  // The login request is already out, so its answer finds no component to take it. The checks
  // below read static data and the connection, not login.
  world.Destroy(login.gameObject());
  Settle();
  EXPECT_FALSE(BackendPlayerData::IsAlreadyLogin());  // the profile was never asked for
  EXPECT_EQ(connection->Sent(P::kProfile), 0);
}

TEST_F(BackendLoginTest, UpdateNameStoresWhatTheServiceKept) {
  login.LoginWithEditor();
  Settle();
  std::string got;
  // The callbacks write to locals by reference, so Settle() must deliver the answer before the
  // test returns.
  BackendPlayer::UpdateName("Night Drifter", [&](const std::string& n) { got = n; }, nullptr);
  Settle();
  EXPECT_EQ(got, "Night Drifter");
  EXPECT_EQ(BackendPlayerData::Instance().DisplayName, "Night Drifter");
  int code = 0;
  BackendPlayer::UpdateName("x", nullptr, [&](const backend::Error& e) { code = e.code; });
  Settle();
  EXPECT_EQ(code, Code::kInvalidDisplayName);
  // The refused name reaches the error callback and leaves the stored name as it was.
  EXPECT_EQ(BackendPlayerData::Instance().DisplayName, "Night Drifter");
}

}  // namespace
}  // namespace servicestest
