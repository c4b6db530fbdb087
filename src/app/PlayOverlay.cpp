/*
 * Turns one moment of a race into an overlay of texts and bars, built afresh on each call and with
 * nothing kept between calls. BuildPlayOverlay chooses what goes in: while the kit is loading it
 * returns a filled screen with a progress bar and nothing else, otherwise it lets the helpers
 * append the driving readout and, at the end, the result table. Standings, laps and times come
 * from the snapshot passed in, while speed, countdown and loading progress are read live from the
 * session's context.
 */
#include "app/PlayOverlay.h"

#include "app/RaceOutput.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/World.h"
#include "platform/kit/CarController.h"
#include "platform/kit/LoadingScreenUI.h"
#include "race/GameController.h"
#include "scenes/CountdownDisplay.h"

#include <fmt/format.h>

#include <cmath>

namespace app {
namespace {

const glm::vec4 kPanel{0.05f, 0.06f, 0.08f, 0.72f};
const glm::vec4 kAccent{1.0f, 0.8f, 0.2f, 1.0f};

// Backdrop and padding keep their defaults here; callers that want a panel set them on the
// returned value before pushing it.
window::OverlayText Text(std::string text, glm::vec2 anchor, glm::vec2 pivot, float size, glm::vec4 color = glm::vec4(1.0f)) {
  window::OverlayText t;
  t.text = std::move(text);
  t.anchor = anchor;
  t.pivot = pivot;
  t.size = size;
  t.color = color;
  return t;
}

// The pointer leads into snap.cars, so it is good only as long as the snapshot is; it is null when
// no car is flagged as the player's.
const scenes::CarStanding* PlayerOf(const scenes::RaceSnapshot& snap) {
  for (const auto& car : snap.cars)
    if (car.player) return &car;
  return nullptr;
}

// Adds nothing unless both the live car and its standing exist, as the speed comes from one and
// lap, place and drift from the other.
void AddReadout(window::Overlay& out, const scenes::RaceSnapshot& snap) {
  const kit::CarController* car = race::GameController::PlayerCar();
  const scenes::CarStanding* me = PlayerOf(snap);
  if (!car || !me) return;
  std::string lines = fmt::format("{0:.0f} km/h", car->CurrentSpeedKmh());
  // The lap is capped at the race's count, so a car on lap 4 of 3 still reads "Lap 3/3"; a race
  // with no lap count has no lap line.
  if (snap.lapsCount > 0) lines += fmt::format("\nLap {0}/{1}", std::min(me->lap, snap.lapsCount), snap.lapsCount);
  lines += fmt::format("\nPosition {0}/{1}", me->place, snap.cars.size());
  if (snap.drift) lines += fmt::format("\nDrift {0:.0f}", me->driftPoints);
  auto readout = Text(lines, {0.02f, 0.03f}, {0.0f, 0.0f}, 26.0f);
  readout.backdrop = kPanel;
  out.texts.push_back(readout);
  if (snap.started) out.texts.push_back(Text(Clock(static_cast<float>(snap.raceSeconds)), {0.98f, 0.03f}, {1.0f, 0.0f}, 26.0f));
}

void AddResult(window::Overlay& out, const scenes::RaceSnapshot& snap) {
  const scenes::CarStanding* me = PlayerOf(snap);
  std::string table;
  // Rows keep the order of snap.cars; nothing is sorted here. The widths in the format are
  // minimums, so a name longer than 16 characters is not cut but pushes its row's later columns
  // right.
  for (const auto& car : snap.cars) {
    const std::string time = car.finished ? Clock(car.totalTime) : std::string("racing");
    table += fmt::format("{0:>2}. {1:<16} {2:<12} {3}\n", car.place, car.name.empty() ? car.car : car.name, car.car, time);
  }
  const std::string title = me ? fmt::format("Finished {0} of {1}", Ordinal(me->place), snap.cars.size()) : "Race over";
  auto panel = Text(title + "\n\n" + table + "\nEnter or Escape to leave", {0.5f, 0.5f}, {0.5f, 0.5f}, 26.0f);
  panel.backdrop = kPanel;
  panel.padding = 24.0f;
  out.texts.push_back(panel);
}

}  // namespace

std::string Ordinal(int n) {
  // The last two digits are tested first because 11 to 13 break the rule of the last digit: 112
  // gives 12 and so "112th", while 22 falls through to its 2 and gives "22nd".
  const int tens = n % 100, ones = n % 10;
  const char* suffix = (tens >= 11 && tens <= 13) ? "th" : ones == 1 ? "st" : ones == 2 ? "nd" : ones == 3 ? "rd" : "th";
  return std::to_string(n) + suffix;
}

window::Overlay BuildPlayOverlay(scenes::RaceSession& session, const scenes::RaceSnapshot& snap, PlayPhase phase) {
  // Must precede the lookups below, which are static or free calls that take no session.
  engine::ContextScope scope(session.Context());
  window::Overlay out;
  const kit::LoadingScreenUI* loading = kit::LoadingScreenUI::Instance();
  // The second test also covers the time when there is no loading screen object but loading is not
  // done; the line then falls back to the track's name and the bar stands at 0.
  if ((loading && loading->Shown()) || !kit::LoadingScreenUI::IsLoaded()) {
    out.fill = {0.04f, 0.05f, 0.07f, 1.0f};
    const std::string line = loading && !loading->Text().empty() ? loading->Text() : "Loading " + session.TrackName();
    out.texts.push_back(Text(line, {0.5f, 0.46f}, {0.5f, 0.5f}, 34.0f));
    window::OverlayBar bar;
    bar.anchor = {0.5f, 0.54f};
    bar.value = loading ? loading->Progress() : 0.0f;
    bar.color = kAccent;
    out.bars.push_back(bar);
    return out;
  }
  AddReadout(out, snap);
  for (const scenes::CountdownDisplay* countdown : engine::FindObjectsOfType<scenes::CountdownDisplay>())
    if (!countdown->Text.empty()) {
      out.texts.push_back(Text(countdown->Text, {0.5f, 0.36f}, {0.5f, 0.5f}, 110.0f, kAccent));
    }
  // Switches on the same flag as the clock in AddReadout, so this line gives way to the clock once
  // the race starts.
  if (!snap.started)
    out.texts.push_back(Text(fmt::format("{0} · {1} · {2}", session.TrackName(), session.RegimeName(), session.CarName()),
                             {0.5f, 0.93f}, {0.5f, 0.5f}, 24.0f));
  if (phase == PlayPhase::Paused) {
    auto panel = Text("Paused\n\nEnter to go on\nEscape to leave the race", {0.5f, 0.5f}, {0.5f, 0.5f}, 30.0f);
    panel.backdrop = kPanel;
    panel.padding = 24.0f;
    out.texts.push_back(panel);
  }
  if (phase == PlayPhase::Result) AddResult(out, snap);
  return out;
}

}  // namespace app
