/*
 * Plays clips on an object by stepping a state machine, and builds the ready-made controllers that
 * show and hide a window. A step in Advance takes at most one transition, then moves the state's
 * time on, sends the events passed and applies the tracks. Behaviours and event receivers run in
 * the middle of this and may switch the state themselves, so m_State is compared again after enter
 * hooks and events, before more is written. The controller can be shared, while state, time and
 * parameters belong to the animator.
 */
#include "platform/engine/ui/Animator.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "platform/engine/ui/RectTransform.h"

namespace engine {

// ---- Controller ----

AnimatorState& AnimatorController::AddState(std::string name, std::shared_ptr<const AnimationClip> clip) {
  // The first state added becomes the default if none is set. The name is copied here, before the
  // next line moves it away.
  if (defaultState.empty()) defaultState = name;
  states.push_back(AnimatorState{std::move(name), std::move(clip), {}});
  // The reference points into the states vector, so adding another state can leave it dangling.
  return states.back();
}

const AnimatorState* AnimatorController::FindState(const std::string& name) const {
  for (const AnimatorState& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

AnimatorState* AnimatorController::FindState(const std::string& name) {
  for (AnimatorState& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

namespace {

// Gives both keys the slope of the straight line between them: 0 to 1 over 0.2 seconds has slope 5
// throughout. With no length there is nothing to divide by, so a single key holds `to`.
AnimationTrack Track(AnimatedProperty property, float from, float to, float length) {
  AnimationTrack t;
  t.property = property;
  if (length > 0.0f) {
    const float slope = (to - from) / length;
    t.curve = AnimationCurve({{0.0f, from, slope, slope}, {length, to, slope, slope}});
  } else {
    t.curve = AnimationCurve({{0.0f, to, 0.0f, 0.0f}});
  }
  return t;
}

std::shared_ptr<AnimationClip> Clip(std::string name, float length, float alphaFrom, float alphaTo, float scaleFrom,
                                    float scaleTo, bool interactable) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = std::move(name);
  clip->length = std::max(0.0f, length);
  clip->tracks.push_back(Track(AnimatedProperty::Alpha, alphaFrom, alphaTo, clip->length));
  clip->tracks.push_back(Track(AnimatedProperty::Scale, scaleFrom, scaleTo, clip->length));
  const float on = interactable ? 1.0f : 0.0f;
  // A single constant key, so the group switches on entering the state: a hiding window stops
  // taking input before its fade has ended.
  clip->tracks.push_back(Track(AnimatedProperty::Interactable, on, on, 0.0f));
  return clip;
}

// A glide from `from` to `to` over `length`: easing out (arriving at rest) or in (leaving).
AnimationTrack Glide(const std::string& path, AnimatedProperty property, float from, float to, float length, bool easeOut) {
  AnimationTrack t;
  t.path = path;
  t.property = property;
  if (length > 0.0f) {
    // Twice the average speed, because the speed falls evenly to zero: 0 to 1 over 0.2 seconds
    // averages 5, so the fast end has slope 10.
    const float fast = 2.0f * (to - from) / length;  // a quadratic's slope at its fast end
    t.curve = easeOut ? AnimationCurve({{0.0f, from, fast, fast}, {length, to, 0.0f, 0.0f}})
                      : AnimationCurve({{0.0f, from, 0.0f, 0.0f}, {length, to, fast, fast}});
  } else {
    t.curve = AnimationCurve({{0.0f, to, 0.0f, 0.0f}});
  }
  return t;
}

// Adds the slides' tracks to a clip: each moved axis from `from` (0 rest, 1 away) to `to`.
void AddSlides(AnimationClip& clip, const std::vector<PanelSlide>& slides, float from, float to, bool easeOut) {
  for (const PanelSlide& slide : slides) {
    // With rest 100 and offset -300 on an axis, away (1) is -200 and at rest (0) is 100, so the
    // show runs from -200 to 100.
    const glm::vec2 a = slide.rest + slide.offset * from, b = slide.rest + slide.offset * to;
    if (slide.offset.x != 0.0f) clip.tracks.push_back(Glide(slide.path, AnimatedProperty::PositionX, a.x, b.x, clip.length, easeOut));
    if (slide.offset.y != 0.0f) clip.tracks.push_back(Glide(slide.path, AnimatedProperty::PositionY, a.y, b.y, clip.length, easeOut));
  }
}

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::ShowHide(float showSeconds, float hideSeconds,
                                                                 const std::vector<PanelSlide>& slides) {
  std::shared_ptr<AnimatorController> c = ShowHide(showSeconds, hideSeconds);
  const struct {
    const char* state;
    float alphaFrom, alphaTo, from, to;
    bool easeOut;
  } looks[] = {{"Hidden", 0.0f, 0.0f, 1.0f, 1.0f, true},
               {"Show", 0.0f, 1.0f, 1.0f, 0.0f, true},
               {"Shown", 1.0f, 1.0f, 0.0f, 0.0f, true},
               {"Hide", 1.0f, 0.0f, 0.0f, 1.0f, false}};
  for (const auto& look : looks) {
    // The base controller has just added all four names, so this finds a state. Its clip supplies
    // the length, already clamped to zero or more, before being replaced.
    AnimatorState* state = c->FindState(look.state);
    const bool interactable = std::string_view(look.state) == "Show" || std::string_view(look.state) == "Shown";
    auto clip = Clip(look.state, state->clip->length, look.alphaFrom, look.alphaTo, 1.0f, 1.0f, interactable);
    AddSlides(*clip, slides, look.from, look.to, look.easeOut);
    state->clip = std::move(clip);
  }
  return c;
}

std::shared_ptr<AnimatorController> AnimatorController::ShowHide(float showSeconds, float hideSeconds) {
  auto c = std::make_shared<AnimatorController>();
  c->AddState("Hidden", Clip("Hidden", 0.0f, 0.0f, 0.0f, 0.9f, 0.9f, false));
  c->AddState("Show", Clip("Show", showSeconds, 0.0f, 1.0f, 0.9f, 1.0f, true));
  c->AddState("Shown", Clip("Shown", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, true));
  c->AddState("Hide", Clip("Hide", hideSeconds, 1.0f, 0.0f, 1.0f, 0.9f, false));
  c->defaultState = "Hidden";
  using Mode = AnimatorCondition::Mode;
  // Order matters when both triggers are set in "Hidden": this one is taken first, and "Hide"
  // stays set for the next step.
  c->transitions.push_back({"", "Show", {{"Show", Mode::Trigger}}, false});
  c->transitions.push_back({"", "Hide", {{"Hide", Mode::Trigger}}, false});
  // With no conditions, the end of the clip alone moves the state on. The check comes before time
  // advances, so the change happens in the step after the one that reached the end.
  c->transitions.push_back({"Show", "Shown", {}, true});
  c->transitions.push_back({"Hide", "Hidden", {}, true});
  return c;
}

// ---- Animator ----

void Animator::SetTrigger(const std::string& name) { m_Triggers[name] = true; }
void Animator::ResetTrigger(const std::string& name) { m_Triggers[name] = false; }
bool Animator::IsTriggerSet(const std::string& name) const {
  // Looks up without inserting: a trigger never set reads as false.
  auto it = m_Triggers.find(name);
  return it != m_Triggers.end() && it->second;
}
void Animator::SetBool(const std::string& name, bool value) { m_Bools[name] = value; }
bool Animator::GetBool(const std::string& name) const {
  auto it = m_Bools.find(name);
  return it != m_Bools.end() && it->second;
}

void Animator::OnEnable() { Rebind(); }

// Starts over without calling Leave, so the old state's exit hooks do not run. Parameters are
// cleared before entering, so whatever an enter hook sets is kept.
void Animator::Rebind() {
  m_Triggers.clear();
  m_Bools.clear();
  m_State.clear();
  if (controller && !controller->defaultState.empty()) Enter(controller->defaultState);
}

void Animator::Play(const std::string& state) {
  if (!controller || !controller->FindState(state)) {
    Log::Warning("Animator on '{0}' has no state \"{1}\"", name(), state);
    return;
  }
  Leave();
  Enter(state);
}

void Animator::Leave() {
  if (!controller || m_State.empty()) return;
  // A copy, because an exit hook may call Play and change m_State while the name is still being
  // passed on.
  const std::string leaving = m_State;
  if (const AnimatorState* s = controller->FindState(leaving))
    for (const auto& b : s->behaviours) b->OnStateExit(*this, leaving);
}

void Animator::Enter(const std::string& state) {
  m_State = state;
  m_Time = 0.0f;
  m_Fresh = true;
  if (const AnimatorState* s = controller ? controller->FindState(state) : nullptr) {
    const auto behaviours = s->behaviours;  // a behaviour may change the controller
    for (const auto& b : behaviours) b->OnStateEnter(*this, state);
    // Applies the starting pose at once, so the object does not keep the old state's values until
    // the next step. Skipped if an enter hook has moved to another state, whose pose must stand.
    if (s->clip && m_State == state) ApplyTracks(*s->clip, 0.0f);
  }
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    switch (c.mode) {
      case AnimatorCondition::Mode::Trigger:
        if (!IsTriggerSet(c.parameter)) return false;
        break;
      case AnimatorCondition::Mode::If:
        if (!GetBool(c.parameter)) return false;
        break;
      case AnimatorCondition::Mode::IfNot:
        if (GetBool(c.parameter)) return false;
        break;
    }
  }
  if (t.hasExitTime) {
    const AnimatorState* s = controller->FindState(m_State);
    const float length = s && s->clip ? s->clip->length : 0.0f;
    // The small tolerance keeps rounding in the summed frame times from costing an extra step. A
    // state without a clip has length 0 and passes at once.
    if (m_Time < length - 1e-6f) return false;
  }
  return true;
}

void Animator::Consume(const AnimatorTransition& t) {
  for (const AnimatorCondition& c : t.conditions)
    if (c.mode == AnimatorCondition::Mode::Trigger) m_Triggers[c.parameter] = false;
}

void Animator::Update() {
  const TimeState& time = world().time();
  Advance(updateMode == UpdateMode::UnscaledTime ? time.unscaledDeltaTime() : time.deltaTime());
}

void Animator::Advance(float seconds) {
  if (!controller) return;
  // Covers a controller assigned after OnEnable, when Rebind had nothing to enter.
  if (m_State.empty() && !controller->defaultState.empty()) Enter(controller->defaultState);
  // 1. A transition, any-state ones first.
  const AnimatorTransition* chosen = nullptr;
  // Pass 0 looks at any-state transitions, pass 1 at those from the current state. So a set "Hide"
  // trigger beats the move from "Show" to "Shown" even when the show has just ended.
  for (int pass = 0; pass < 2 && !chosen; ++pass) {
    for (const AnimatorTransition& t : controller->transitions) {
      const bool any = t.from.empty();
      if (pass == 0 ? !any : (any || t.from != m_State)) continue;
      if (any && t.to == m_State) continue;
      if (ConditionsHold(t)) {
        chosen = &t;
        break;
      }
    }
  }
  if (chosen) {
    // Copied, and the triggers used up, before any hook runs: a hook may change the transitions
    // that `chosen` points into. A trigger is spent even if the target state is missing, so it
    // does not warn again every frame.
    const std::string to = chosen->to;
    Consume(*chosen);
    if (!controller->FindState(to)) {
      Log::Warning("Animator on '{0}' has a transition to the missing state \"{1}\"", name(), to);
    } else {
      Leave();
      Enter(to);
    }
  }
  // 2. Time, events, tracks.
  const AnimatorState* s = controller->FindState(m_State);
  if (!s || !s->clip) return;
  const AnimationClip& clip = *s->clip;
  const float before = m_Time;
  float after = m_Time + std::max(0.0f, std::isfinite(seconds) ? seconds : 0.0f);
  const bool first = m_Fresh;
  // Cleared before events go out, because an event may enter a state and set it again for that
  // state.
  m_Fresh = false;
  if (clip.loop && clip.length > 0.0f && after >= clip.length) {
    SendEvents(clip, before, clip.length, first);
    if (m_State != s->name) return;  // an event changed the state
    // With length 1, time 0.9 and a step of 0.3, events after 0.9 up to 1.0 go out first, then the
    // time wraps to 0.2 and those from 0 to 0.2 follow.
    after = std::fmod(after, clip.length);
    SendEvents(clip, 0.0f, after, true);
  } else {
    SendEvents(clip, before, after, first);
  }
  // After a switch, m_Time already belongs to the new state and must not be overwritten.
  if (m_State != s->name) return;
  m_Time = after;
  // A clip that does not loop holds its last pose while m_Time runs on past the length.
  ApplyTracks(clip, clip.loop ? m_Time : std::min(m_Time, clip.length));
}

void Animator::SendEvents(const AnimationClip& clip, float from, float to, bool first) {
  const std::string state = m_State;
  for (const AnimationEvent& e : clip.events) {
    // The start is left out except on a first step, so an event at exactly 0.5 is sent by the step
    // ending there and not again by the next. On a first step, events at time 0 count too.
    const bool due = (first ? e.time >= from : e.time > from) && e.time <= to;
    if (!due) continue;
    bool taken = false;
    for (Component* c : gameObject().components()) {
      if (c->IsDestroying()) continue;
      // The call stands before `|| taken`, so later receivers still get an event that one has
      // taken.
      if (auto* receiver = dynamic_cast<AnimationEventReceiver*>(c)) taken = receiver->OnAnimationEvent(e) || taken;
    }
    if (!taken) Log::Warning("Animation event \"{0}\" of clip \"{1}\" on '{2}' has no receiver", e.function, clip.name, name());
    // The remaining events belong to a state that has been left, or to an animator being
    // destroyed.
    if (m_State != state || IsDestroying()) return;
  }
}

void Animator::ApplyTracks(const AnimationClip& clip, float time) {
  for (const AnimationTrack& track : clip.tracks) {
    GameObject* target = &gameObject();
    if (!track.path.empty()) {
      Transform* t = transform().Find(track.path);
      if (!t) continue;
      target = &t->gameObject();
    }
    const float v = track.curve.Evaluate(time);
    switch (track.property) {
      case AnimatedProperty::Alpha:
      case AnimatedProperty::Interactable: {
        CanvasGroup* group = target->GetComponent<CanvasGroup>();
        if (!group) group = &target->AddComponent<CanvasGroup>();
        if (track.property == AnimatedProperty::Alpha) {
          group->alpha = std::clamp(v, 0.0f, 1.0f);
        } else {
          group->interactable = group->blocksRaycasts = v >= 0.5f;
        }
        break;
      }
      case AnimatedProperty::Scale: {
        const glm::vec3 s = target->transform().localScale();
        // Only x and y are animated; z keeps its present value.
        target->transform().SetLocalScale({v, v, s.z});
        break;
      }
      case AnimatedProperty::PositionX:
      case AnimatedProperty::PositionY:
        if (auto* r = target->GetComponent<RectTransform>()) {
          if (track.property == AnimatedProperty::PositionX) r->anchoredPosition.x = v;
          else r->anchoredPosition.y = v;
        }
        break;
    }
  }
}

}  // namespace engine
