#pragma once
// engine::Animator: a small state machine that plays clips on its object (a window's show and
// hide), driven by triggers and bools.
//
// Contract:
// - The controller (AnimatorController, shared by every copy of the animator like an asset)
//   holds states (a clip and behaviours each), transitions and the default state.
// - Parameters: SetTrigger sets a trigger until a transition uses it (or ResetTrigger clears
//   it); SetBool sets a bool. Unknown names are simply new parameters.
// - Each frame (Update; in real time with UpdateMode::UnscaledTime, so menus animate while the
//   game is paused) the animator: takes the first transition whose conditions hold (from any
//   state first, in the order added, then from the current state), using up its triggers;
//   a transition with exit time also waits for the current clip to end; an any-state
//   transition never re-enters the state it leads to while already in it. Leaving a state
//   calls OnStateExit of its behaviours, entering one OnStateEnter. Then the state's time
//   advances, the clip's events whose time has come are sent, and its tracks are applied.
// - Animation events call a method by name on the components of the animator's object: every
//   component that implements AnimationEventReceiver gets OnAnimationEvent; an event that no
//   component takes is logged as a warning.
// - Tracks set a property of the animator's object or of a child found by path: Alpha (the
//   CanvasGroup's alpha, adding a CanvasGroup when there is none), Interactable (the group's
//   interactable and blocksRaycasts, on at 0.5 and above), Scale (localScale x and y),
//   PositionX / PositionY (the RectTransform's anchoredPosition).
// - Being enabled (its object switched on) starts the animator over: default state, time 0,
//   triggers and bools cleared (Rebind does the same at any time).

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"

namespace engine {

class Animator;

struct AnimationEvent {
  float time = 0.0f;
  std::string function;
  std::string stringParameter;
  float floatParameter = 0.0f;
};

class AnimationEventReceiver {
 public:
  // Returns true when this component took the event.
  virtual bool OnAnimationEvent(const AnimationEvent& event) = 0;

 protected:
  AnimationEventReceiver() = default;
  AnimationEventReceiver(const AnimationEventReceiver&) = default;
  AnimationEventReceiver& operator=(const AnimationEventReceiver&) = default;
  ~AnimationEventReceiver() = default;
};

enum class AnimatedProperty { Alpha, Interactable, Scale, PositionX, PositionY };

struct AnimationTrack {
  std::string path;  // child path from the animator's object ("" for the object itself)
  AnimatedProperty property = AnimatedProperty::Alpha;
  AnimationCurve curve;
};

struct AnimationClip {
  std::string name;
  float length = 0.0f;  // seconds
  bool loop = false;
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;  // by time
};

class StateMachineBehaviour {
 public:
  virtual ~StateMachineBehaviour() = default;
  virtual void OnStateEnter(Animator&, const std::string& /*state*/) {}
  virtual void OnStateExit(Animator&, const std::string& /*state*/) {}
};

struct AnimatorCondition {
  enum class Mode { Trigger, If, IfNot };
  std::string parameter;
  Mode mode = Mode::Trigger;
};

struct AnimatorTransition {
  std::string from;  // "" for any state
  std::string to;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
};

struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  // may be none: a state with no motion
  std::vector<std::shared_ptr<StateMachineBehaviour>> behaviours;
};

// A panel of a window that slides into place as the window shows and back out as it hides:
// the child at `path` (from the animator's object) rests at anchored position `rest` and is
// `offset` canvas units away from there while hidden.
struct PanelSlide {
  std::string path;
  glm::vec2 rest{0.0f};
  glm::vec2 offset{0.0f};
};

class AnimatorController {
 public:
  std::string defaultState;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;

  AnimatorState& AddState(std::string name, std::shared_ptr<const AnimationClip> clip = nullptr);
  const AnimatorState* FindState(const std::string& name) const;
  // The same, for behaviours added after set-up.
  AnimatorState* FindState(const std::string& name);

  // The window's controller: states "Hidden", "Show", "Shown", "Hide". Trigger "Show" plays a
  // fade and grow-in of showSeconds, trigger "Hide" the reverse in hideSeconds; the hidden
  // and hiding states are not interactable.
  static std::shared_ptr<AnimatorController> ShowHide(float showSeconds, float hideSeconds);
  // The same states and triggers, with panels that slide: the show fades the window in while
  // each panel glides from rest + offset to rest, slowing as it arrives; the hide fades it out
  // while they glide back out, gathering speed. The window itself does not grow. Only the
  // axes an offset moves are animated, and while shown the panels are held at rest.
  static std::shared_ptr<AnimatorController> ShowHide(float showSeconds, float hideSeconds,
                                                      const std::vector<PanelSlide>& slides);
};

class Animator final : public Component {
 public:
  enum class UpdateMode { Normal, UnscaledTime };

  std::shared_ptr<AnimatorController> controller;
  UpdateMode updateMode = UpdateMode::Normal;

  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool IsTriggerSet(const std::string& name) const;
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  // Back to the default state with every parameter cleared.
  void Rebind();
  // Jumps to a state at once (exit and enter hooks run).
  void Play(const std::string& state);

  const std::string& currentState() const { return m_State; }
  bool IsInState(const std::string& state) const { return m_State == state; }
  float stateTime() const { return m_Time; }

  // One step of `seconds` (what Update does with the frame's delta).
  void Advance(float seconds);

  void OnEnable() override;
  void Update() override;

 private:
  void Enter(const std::string& state);
  void Leave();
  bool ConditionsHold(const AnimatorTransition& t) const;
  void Consume(const AnimatorTransition& t);
  void SendEvents(const AnimationClip& clip, float from, float to, bool first);
  void ApplyTracks(const AnimationClip& clip, float time);

  std::string m_State;
  float m_Time = 0.0f;
  bool m_Fresh = true;  // no step taken in this state yet: events at time 0 are still due
  std::unordered_map<std::string, bool> m_Triggers;
  std::unordered_map<std::string, bool> m_Bools;
};

}  // namespace engine
