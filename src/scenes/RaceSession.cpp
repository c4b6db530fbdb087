/*
 * Assembles a race inside a game context that the session owns, then hands it to the run. Public
 * calls that reach into the engine open a ContextScope on that context first, and the private
 * prepare helpers rely on the scope their caller opened. Prepare comes first, then one of the
 * Begin calls; until then Step and Frame answer false. Failures are answered as false, with the
 * reason left for Error().
 */
#include "scenes/RaceSession.h"

#include "scenes/RaceScreens.h"

#include "common/Random.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/World.h"
#include "platform/engine/render/Drawing.h"
#include "platform/kit/PositioningSystem.h"
#include "platform/kit/data/PlayerProfile.h"
#include "platform/kit/data/WorldLoading.h"
#include "race/GameController.h"
#include "race/online/NetworkCarTemplates.h"
#include "scenes/BoardRows.h"
#include "scenes/RaceScenes.h"

namespace scenes {

// m_Options is declared before m_Run, so the run is built from the options already moved in; the
// parameter itself has been moved from by then.
RaceSession::RaceSession(RaceOptions options)
    : m_Options(std::move(options)), m_Run(m_Options.driver, m_Options.online) {
  m_Run.FollowLoadingFlag(m_Options.lobbyOnline);
}

RaceSession::~RaceSession() = default;

// The session's own message wins; the run's is seen only while m_Error is empty.
const std::string& RaceSession::Error() const { return m_Error.empty() ? m_Run.Error() : m_Error; }

bool RaceSession::Prepare() {
  engine::ContextScope scope(m_Context);
  // The profile has to be in place before the nickname and the choices below are read, or they
  // would not come from that file.
  if (m_Options.profileFile) m_Context.Emplace<engine::Prefs>(*m_Options.profileFile);
  m_Context.Get<engine::Drawing>().drawn = m_Options.presented;
  m_Context.Get<RacePrizes>().pay = m_Options.payPrizes;
  (void)kit::PlayerProfile::NickName();  // made and stored now if new, before the seed
  common::Random::Current().Seed(m_Options.seed);
  if (!m_Choice.LoadContent(m_Options.contentDir, m_Options.track, m_Options.online)) {
    m_Error = m_Choice.Error();
    return false;
  }
  // The films and other files the scenes open by path ship in the content's StreamingAssets.
  m_Context.Get<engine::World>().application().streamingAssetsPath =
      (m_Options.contentDir / "StreamingAssets").string();
  const bool ok = m_Options.online ? PrepareOnline() : PrepareSingle();
  // The helpers set m_Error themselves for some failures; an empty one means that the choice
  // refused, so its message is taken over.
  if (!ok && m_Error.empty()) m_Error = m_Choice.Error();
  return ok;
}

bool RaceSession::PrepareSingle() {
  m_Choice.SetBuy(m_Options.buy);
  // The track goes first because an unnamed car is picked from the track's regime; a refused track
  // stops before the car is tried.
  if (!m_Choice.ChooseTrack(m_Options.track) || !m_Choice.ChooseCar(m_Options.car)) return false;
  // This tests whether a colour was given, not its value, so index 0 is still applied.
  if (m_Options.color && !m_Choice.ChooseColor(*m_Options.color)) return false;
  kit::WorldLoading::SetIsMultiplayer(false);
  return RegisterScenes(false);
}

bool RaceSession::PrepareOnline() {
  if (!m_Choice.ChooseOnlineCar(m_Options.car, m_Options.unlockedCarIndex)) return false;
  if (m_Options.color && !m_Choice.ChooseColor(*m_Options.color)) return false;
  const std::string first = RaceChoice::FirstOnlineTrack();
  if (first.empty()) {
    m_Error = "no tracks for online races";
    return false;
  }
  // The room may name another track when the race starts.
  if (!m_Choice.ChooseOnlineTrack(m_Options.track.empty() ? first : m_Options.track)) return false;
  return RegisterScenes(true);
}

bool RaceSession::RegisterScenes(bool online) {
  engine::World& world = m_Context.Get<engine::World>();
  // The track files the content check read and found sound: none is read twice.
  RegisterRaceScenes(world.scenes(), m_Choice.Tracks());
  // A lobby session prepares as a single-player one, yet needs the templates too, since its player
  // may join a room later.
  if ((online || m_Options.lobbyOnline) && race::RegisterNetworkCarTemplates(world) == 0) {
    m_Error = "no multiplayer cars to race online with";
    return false;
  }
  return true;
}

bool RaceSession::SetTrack(const std::string& assetName) {
  engine::ContextScope scope(m_Context);
  if (m_Choice.ChooseOnlineTrack(assetName)) return true;
  m_Error = m_Choice.Error();
  return false;
}

void RaceSession::Begin() {
  engine::ContextScope scope(m_Context);
  if (m_Options.online) {
    m_Run.Begin();
    return;
  }
  std::optional<MenuChoice> pilot;
  // The pilot stays empty when the player works the menus; otherwise it carries the prepared
  // choice for the autopilot to press through.
  if (!m_Options.playerInMenus) pilot = MenuChoice{m_Choice.TrackName(), m_Choice.CarName(), m_Options.color, m_Options.buy};
  m_Run.BeginAtMenu(std::move(pilot));
}

void RaceSession::BeginAtLobby(LobbyChoice lobby) {
  engine::ContextScope scope(m_Context);
  // The track name is left empty and buying is off; the lobby choice takes the place of a named
  // track.
  MenuChoice choice{std::string(), m_Choice.CarName(), m_Options.color, false, std::move(lobby)};
  m_Run.BeginAtMenu(std::move(choice));
}

void RaceSession::BeginLoaded() {
  engine::ContextScope scope(m_Context);
  m_Run.BeginLoaded();
}

bool RaceSession::Step(float seconds) {
  if (!m_Run.Began() || m_Run.Over()) return false;
  engine::ContextScope scope(m_Context);
  return m_Run.Step(seconds);
}

bool RaceSession::Frame(float seconds) {
  if (!m_Run.Began()) return false;
  engine::ContextScope scope(m_Context);
  if (!m_Run.Over()) return m_Run.Step(seconds);
  // With the race over, the world still steps so that the results and menus stay alive; Rewatch
  // may then pick up a new race, which turns the answer back to true.
  m_Context.Get<engine::World>().Step(seconds);
  m_Run.Rewatch();
  return !m_Run.Over();
}

RaceSnapshot RaceSession::Snapshot() {
  engine::ContextScope scope(m_Context);
  RaceClock clock;
  clock.started = m_Run.Started();
  clock.calledOff = m_Run.CalledOff();
  clock.timeLimit = m_Run.TimeLimit();
  clock.raceSeconds = m_Run.RaceSeconds();
  clock.lapsCount = kit::WorldLoading::LapsCount();
  clock.routeLength = kit::PositioningSystem::PositioningAndAiPath().Length();
  RaceSnapshot snap = Standings(race::GameController::RaceEntity(), clock);
  snap.board = BoardRows(m_Context.Get<engine::World>());
  // Rows are matched to cars by count alone: 5 rows for 6 cars leave the board empty rather than
  // partly filled.
  if (snap.board.size() != snap.cars.size()) snap.board.clear();
  return snap;
}

}  // namespace scenes
