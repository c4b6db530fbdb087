/*
 * Carries one game's objects from creation through the per-frame hooks to destruction. Step drives
 * a frame in a fixed order: clocks, due destroys, Start, fixed steps, Update, routines,
 * LateUpdate, then the flush. Destruction has three stages: MarkForDestroy flags and queues,
 * DestroyNow runs the last hooks and sets m_Destroyed, and Sweep drops the pointers and frees the
 * memory. m_Depth and m_InFrame decide whether queued work runs at once or waits, so code that
 * calls hooks has to keep m_Depth raised meanwhile.
 */
#include "platform/engine/World.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/detail/HookCall.h"

namespace engine {

// Members declared after m_Scenes, m_Routines and m_Objects among them, are not constructed yet
// when it receives this reference.
World::World() : m_Context(GameContext::Current()), m_Scenes(*this) {}

World::~World() {
  m_ShuttingDown = true;
  ++m_Depth;  // everything below happens here and now, nothing is deferred to a flush
  m_Routines.StopAll();
  // Hooks may create objects while the world shuts down; a few rounds take those too.
  for (int round = 0; round < 8 && !m_Objects.empty(); ++round) {
    // RootObjects tests m_Destroyed, not IsDestroying, so an object that a hook created and
    // already marked is still picked up in the next round.
    std::vector<GameObject*> roots = RootObjects();
    for (GameObject* go : roots) {
      MarkForDestroy(*go);
      DestroyNow(*go);
    }
    // The queue can be dropped because DestroyNow was called directly; the pointers in roots stay
    // valid until the Sweep that follows.
    m_PendingDestroy.clear();
    Sweep();
  }
  m_Routines.StopAll();
  --m_Depth;
}

World& World::Current() { return Context().Get<World>(); }

World::HookScope::~HookScope() {
  // The decrement has to come first in the condition so that it happens on every exit. With two
  // nested scopes the inner one goes from 2 to 1 and does nothing, the outer one from 1 to 0 and
  // flushes.
  if (--m_World.m_Depth == 0 && !m_World.m_InFrame && !m_World.m_Flushing) m_World.FlushDeferred();
}

GameObject& World::NewObject(std::string name) {
  auto owned = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& go = *owned;
  // Objects and components draw from the same counter, so serials give one creation order across
  // both.
  go.m_Serial = m_NextSerial++;
  go.m_Scene = m_Scenes.SceneForNewObject();
  m_Objects.push_back(std::move(owned));
  return go;
}

GameObject& World::CreateObject(std::string name, Transform* parent) {
  GameObject& go = NewObject(std::move(name));
  if (parent) go.transform().SetParent(parent, false);
  return go;
}

// Enters a component into the lists the frame and the queries read. They hold plain pointers,
// which stay valid only because Sweep removes them before the component is freed. Appending keeps
// each list in creation order.
void World::Register(Component& c) {
  c.m_Serial = m_NextSerial++;
  // Type id 7 with 4 buckets grows the index to 8; buckets 4 to 6 stay empty until their types
  // appear.
  if (c.m_TypeId >= m_ByType.size()) m_ByType.resize(c.m_TypeId + 1);
  m_ByType[c.m_TypeId].push_back(&c);
  if (c.m_Hooks & detail::kHookFixedUpdate) m_FixedUpdaters.push_back(&c);
  if (c.m_Hooks & detail::kHookUpdate) m_Updaters.push_back(&c);
  if (c.m_Hooks & detail::kHookLateUpdate) m_LateUpdaters.push_back(&c);
}

// The result refers into m_Queries, which a query for a higher type id can reallocate. VisitType
// therefore copies what it needs from it before it calls visit.
const std::vector<std::uint32_t>& World::BucketsOf(std::uint32_t queryType, IsA isA) const {
  if (queryType >= m_Queries.size()) m_Queries.resize(queryType + 1);
  TypeQuery& q = m_Queries[queryType];
  // A bucket's answer is settled the first time it is seen holding a component; the list of
  // buckets only changes when a type gets its first component.
  bool changed = false;
  if (q.match.size() < m_ByType.size()) q.match.resize(m_ByType.size(), 0);
  for (std::size_t i = 0; i < m_ByType.size(); ++i) {
    // An empty bucket has no component to ask, so it stays 0 and is looked at again on the next
    // query.
    if (q.match[i] != 0 || m_ByType[i].empty()) continue;
    // One component answers for the whole bucket, since a bucket holds exactly one type.
    q.match[i] = isA(*m_ByType[i].front()) ? 1 : 2;
    changed = changed || q.match[i] == 1;
  }
  if (changed) {
    // Rebuilt from the start to keep the indices ascending: match {1, 2, 0, 1} gives buckets {0,
    // 3}.
    q.buckets.clear();
    for (std::size_t i = 0; i < m_ByType.size(); ++i)
      if (q.match[i] == 1) q.buckets.push_back(static_cast<std::uint32_t>(i));
  }
  return q.buckets;
}

void World::EnqueueStart(Component& c) {
  // Keeps a component in the queue at most once; RunStarts resets the flag when it takes the
  // entry.
  if (c.m_StartQueued) return;
  c.m_StartQueued = true;
  m_StartQueue.push_back(&c);
}

std::vector<GameObject*> World::Objects() const {
  std::vector<GameObject*> out;
  out.reserve(m_Objects.size());
  for (const auto& go : m_Objects)
    if (!go->IsDestroying()) out.push_back(go.get());
  return out;
}

std::vector<GameObject*> World::RootObjects() const {
  std::vector<GameObject*> out;
  for (const auto& go : m_Objects)
    if (!go->m_Destroyed && !go->transform().parent()) out.push_back(go.get());
  return out;
}

std::size_t World::ObjectCount() const {
  return static_cast<std::size_t>(std::count_if(m_Objects.begin(), m_Objects.end(),
                                                [](const auto& go) { return !go->IsDestroying(); }));
}

// ---- Destroy ----

void World::Destroy(GameObject& object, float delaySeconds) {
  // A delay of 2.5 asked at frame time 10 falls due at 12.5. The target is held as a Ref, so one
  // that is gone by then reads empty and its entry is dropped.
  if (delaySeconds > 0.0f) {
    m_DelayedDestroy.push_back({Ref<Object>(&object), m_Time.frameTime() + static_cast<double>(delaySeconds)});
    return;
  }
  MarkForDestroy(object);
}

void World::Destroy(Component& component, float delaySeconds) {
  if (delaySeconds > 0.0f) {
    m_DelayedDestroy.push_back({Ref<Object>(&component), m_Time.frameTime() + static_cast<double>(delaySeconds)});
    return;
  }
  MarkForDestroy(component);
}

namespace {
void MarkTree(GameObject& go, const std::function<void(Object&)>& mark) {
  mark(go);
  for (Component* c : go.components()) mark(*c);
  for (Transform* child : go.transform().children()) MarkTree(child->gameObject(), mark);
}
}  // namespace

// Only flags and queues; no hook runs before the flush. A second Destroy of the same object
// returns at once.
void World::MarkForDestroy(Object& object) {
  if (object.IsDestroying()) return;
  if (auto* go = dynamic_cast<GameObject*>(&object)) {
    // Every object marked now is destroyed at the flush, even one moved out of the tree
    // meanwhile; objects hung under a marked one meanwhile go with it too.
    MarkTree(*go, [this](Object& o) {
      o.MarkDestroying();
      // Components are flagged but not queued, because DestroyNow takes them along with their
      // object. A child marked earlier may be queued twice, which its m_Destroyed flag or an empty
      // Ref makes harmless.
      if (dynamic_cast<GameObject*>(&o)) m_PendingDestroy.emplace_back(&o);
    });
  } else {
    object.MarkDestroying();
    m_PendingDestroy.emplace_back(&object);
  }
  if (m_Depth == 0 && !m_InFrame) FlushDeferred();
}

void World::RunDueDelayedDestroys() {
  if (m_DelayedDestroy.empty()) return;
  const double now = m_Time.frameTime();
  std::vector<Object*> due;
  std::erase_if(m_DelayedDestroy, [&](const DelayedDestroy& d) {
    Object* target = d.target.Get();
    if (!target) return true;
    // The tolerance absorbs rounding in the summed clock: a deadline of 1.0 is due at 0.99999995
    // instead of one frame later.
    if (d.at > now + 1e-7) return false;
    due.push_back(target);
    return true;
  });
  // Marking waits until the erase is done, so nothing it triggers can touch m_DelayedDestroy while
  // that list is being walked.
  for (Object* o : due) MarkForDestroy(*o);
}

// Works until nothing is left: all queued destruction first, then scene loads, then the sweep.
// Hooks run here may queue more of either, and the raised m_Depth together with m_Flushing makes
// them queue instead of starting a nested flush.
void World::FlushDeferred() {
  if (m_Flushing) return;
  if (m_PendingDestroy.empty() && !m_Scenes.HasPendingLoads() && !m_NeedsSweep) return;
  m_Flushing = true;
  ++m_Depth;
  for (;;) {
    if (!m_PendingDestroy.empty()) {
      std::vector<Ref<Object>> batch;
      // Hooks append to m_PendingDestroy while this batch is walked, so the batch is moved out
      // first.
      batch.swap(m_PendingDestroy);
      for (const Ref<Object>& ref : batch) {
        Object* o = ref.Get();
        if (!o) continue;  // went with an object destroyed before it in this batch
        if (auto* go = dynamic_cast<GameObject*>(o)) {
          DestroyNow(*go);
        } else {
          // The cast relies on MarkForDestroy being given nothing but GameObjects and Components.
          DestroyNow(static_cast<Component&>(*o));
        }
      }
      continue;
    }
    if (m_Scenes.HasPendingLoads()) {
      m_Scenes.RunPending();
      continue;
    }
    Sweep();  // destructors of what is freed may ask for more destruction: loop for it
    if (m_PendingDestroy.empty() && !m_Scenes.HasPendingLoads()) break;
  }
  --m_Depth;
  m_Flushing = false;
}

// Each flag is set before its hook runs, so a hook that leads back here cannot run twice.
// OnDestroy is only for components that woke. The memory stays until Sweep, so pointers held by
// the loops above remain usable.
void World::DestroyNow(Component& c) {
  if (c.m_Destroyed) return;
  c.MarkDestroying();
  m_Routines.StopAll(c);
  if (c.m_Live) {
    c.m_Live = false;
    detail::CallHook(c, "OnDisable", [&] { c.OnDisable(); });
  }
  c.m_Destroyed = true;
  if (c.m_Awoken) detail::CallHook(c, "OnDestroy", [&] { c.OnDestroy(); });
  m_Routines.StopAll(c);  // one started by OnDisable or OnDestroy ends with it
  c.CutAnchor();
  m_NeedsSweep = true;
}

namespace {
void CollectTree(GameObject& go, std::vector<GameObject*>& out) {
  out.push_back(&go);
  for (Transform* child : go.transform().children()) CollectTree(child->gameObject(), out);
}
}  // namespace

// Goes in waves. Within a wave every object is marked, then all routines stop, then every
// OnDisable runs, and only then the first OnDestroy, so no OnDisable meets a wave member that is
// already destroyed.
void World::DestroyNow(GameObject& root) {
  if (root.m_Destroyed) return;
  // Hooks run below may hang new objects under dying ones or move dying ones elsewhere, so
  // the work list grows from the children of everything processed until nothing new shows up.
  std::vector<GameObject*> processed;
  std::vector<GameObject*> todo;
  CollectTree(root, todo);
  while (!todo.empty()) {
    // Sorting by address brings duplicates together for unique; the sort by serial below restores
    // creation order. Duplicates arise when a new child holds a dead object with children of its
    // own, which are then reached from both.
    std::sort(todo.begin(), todo.end());
    todo.erase(std::unique(todo.begin(), todo.end()), todo.end());
    std::erase_if(todo, [](GameObject* go) { return go->m_Destroyed; });
    std::stable_sort(todo.begin(), todo.end(),
                     [](GameObject* a, GameObject* b) { return a->m_Serial < b->m_Serial; });
    for (GameObject* go : todo) {
      go->MarkDestroying();
      for (std::size_t i = 0; i < go->m_Components.size(); ++i) go->m_Components[i]->MarkDestroying();
    }
    for (GameObject* go : todo)
      for (std::size_t i = 0; i < go->m_Components.size(); ++i) m_Routines.StopAll(*go->m_Components[i]);
    for (GameObject* go : todo) {
      // By index, with the size read again each time: a hook may add a component, which would
      // invalidate an iterator and has to be covered as well.
      for (std::size_t i = 0; i < go->m_Components.size(); ++i) {
        Component& c = *go->m_Components[i];
        if (!c.m_Live) continue;
        c.m_Live = false;
        detail::CallHook(c, "OnDisable", [&] { c.OnDisable(); });
      }
    }
    for (GameObject* go : todo) {
      for (std::size_t i = 0; i < go->m_Components.size(); ++i) {
        Component& c = *go->m_Components[i];
        // A component destroyed on its own earlier stays in the list until Sweep and must not get
        // OnDestroy again.
        if (c.m_Destroyed) continue;
        c.m_Destroyed = true;
        if (c.m_Awoken) detail::CallHook(c, "OnDestroy", [&] { c.OnDestroy(); });
        m_Routines.StopAll(c);  // one started by OnDisable or OnDestroy ends with it
        c.CutAnchor();
      }
      go->m_Destroyed = true;
      go->m_ActiveInHierarchy = false;
      processed.push_back(go);
    }
    todo.clear();
    // All processed objects are scanned again, not just the last wave, because a hook can hang a
    // new child under any of them.
    for (GameObject* go : processed)
      for (Transform* child : go->m_Transform.m_Children)
        if (!child->m_Owner->m_Destroyed) CollectTree(*child->m_Owner, todo);
  }
  // Cut the dead objects out of the living tree; links among dead ones go with them.
  for (GameObject* go : processed) {
    Transform* parent = go->m_Transform.m_Parent;
    // Destroying B between a living A and its child C unhooks B from A, while C keeps its link to
    // B.
    if (parent && !parent->m_Owner->m_Destroyed) go->m_Transform.DetachFromParent();
    // Object anchors are cut only after the last hook of the whole tree has run.
    go->CutAnchor();
  }
  m_NeedsSweep = true;
}

// The pointer lists are cleaned before anything is freed, since the test reads m_Destroyed through
// each pointer. Surviving objects lose single components; dead ones take theirs with them.
// erase_if keeps the order of what remains.
void World::Sweep() {
  if (!m_NeedsSweep) return;
  m_NeedsSweep = false;
  auto dead = [](Component* c) { return c == nullptr || c->m_Destroyed; };
  for (std::vector<Component*>& bucket : m_ByType) std::erase_if(bucket, dead);
  std::erase_if(m_FixedUpdaters, dead);
  std::erase_if(m_Updaters, dead);
  std::erase_if(m_LateUpdaters, dead);
  std::erase_if(m_StartQueue, dead);
  for (auto& go : m_Objects)
    if (!go->m_Destroyed)
      std::erase_if(go->m_Components, [](const std::unique_ptr<Component>& c) { return c->m_Destroyed; });
  std::erase_if(m_Objects, [](const std::unique_ptr<GameObject>& go) { return go->m_Destroyed; });
}

// ---- The frame ----

void World::Step(float deltaSeconds) {
  if (m_InFrame || m_Depth > 0) {
    Log::Error("World::Step was called from inside a frame or a hook; the call is ignored");
    return;
  }
  // Hooks reach the game through the current context: make it this World's own.
  if (m_Context && m_Context->Find<World>() != this) m_Context = nullptr;
  std::optional<ContextScope> ownContext;
  if (m_Context && GameContext::Current() != m_Context) ownContext.emplace(*m_Context);
  m_InFrame = true;
  // Keeps every HookScope in the frame from reaching 0, so destroys wait for the flush below.
  ++m_Depth;
  m_Time.BeginFrame(deltaSeconds);
  m_Input.BeginFrame(m_Time.unscaledDeltaTime());
  RunDueDelayedDestroys();
  RunStarts();
  while (m_Time.BeginFixedStep()) {
    RunBehaviours(m_FixedUpdaters, "FixedUpdate", &Component::FixedUpdate);
    if (m_Physics) {
      try {
        m_Physics->Step(m_Time.fixedDeltaTime());
      } catch (const std::exception& e) {
        Log::Error("The physics step failed: {0}", e.what());
      }
    }
    m_Routines.ResumeFixed(m_Time);
    m_Time.EndFixedStep();
  }
  // Lets components that went live in the fixed steps start before their first Update.
  RunStarts();
  RunBehaviours(m_Updaters, "Update", &Component::Update);
  m_Routines.ResumeFrame(m_Time);
  RunBehaviours(m_LateUpdaters, "LateUpdate", &Component::LateUpdate);
  // Still counted as inside the frame, so what these hooks destroy is queued and taken by the same
  // flush.
  FlushDeferred();
  --m_Depth;
  m_InFrame = false;
}

void World::StepFor(double seconds, float frameSeconds) {
  // Written as a negation so that NaN is refused too.
  if (!(frameSeconds > 0.0f)) {
    Log::Error("StepFor needs a frame time above 0, got {0}; no frame was run", frameSeconds);
    return;
  }
  // Count in whole frames so that 1 s at 0.02 s is exactly 50 frames.
  const double frame = frameSeconds;
  const double frames = seconds / frame;
  // 0.1f is slightly above 0.1, so 1 s gives 9.99999985 frames; the small addition makes that 10
  // instead of 9.
  const auto whole = static_cast<std::int64_t>(std::floor(frames + 1e-6));
  for (std::int64_t i = 0; i < whole; ++i) Step(frameSeconds);
  const double rest = seconds - static_cast<double>(whole) * frame;
  // 0.05 s at 0.02 s runs two whole frames and one of 0.01 s.
  if (rest > 1e-6) Step(static_cast<float>(rest));
}

void World::RunStarts() {
  for (std::size_t i = 0; i < m_StartQueue.size(); ++i) {  // Start may make more components live
    Component* c = m_StartQueue[i];
    c->m_StartQueued = false;
    // A component disabled before its turn leaves the queue unstarted and can be queued again
    // later.
    if (c->m_Live && !c->m_Started && !c->IsDestroying()) {
      c->m_Started = true;
      detail::CallHook(*c, "Start", [c] { c->Start(); });
    }
  }
  m_StartQueue.clear();
}

// The per-frame loops read the list by index: components added meanwhile are appended and
// wait for the next pass; nothing is freed before the frame's end.
void World::RunBehaviours(const std::vector<Component*>& list, const char* hook, void (Component::*run)()) {
  const std::size_t count = list.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = list[i];
    // Checked at each turn, so a component that an earlier hook disabled or destroyed is skipped
    // in the same pass.
    if (c->m_Live && c->m_Started && !c->IsDestroying()) detail::CallHook(*c, hook, [c, run] { (c->*run)(); });
  }
}

// ---- Free functions ----

void Destroy(GameObject& object, float delaySeconds) { object.world().Destroy(object, delaySeconds); }
void Destroy(Component& component, float delaySeconds) { component.world().Destroy(component, delaySeconds); }
void Destroy(GameObject* object, float delaySeconds) {
  if (object) Destroy(*object, delaySeconds);
}
void Destroy(Component* component, float delaySeconds) {
  if (component) Destroy(*component, delaySeconds);
}

// Goes by the original's World, whichever context is current.
GameObject& Instantiate(const GameObject& original, Transform* parent) {
  return original.world().Instantiate(original, parent);
}
GameObject& Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent) {
  return original.world().Instantiate(original, position, rotation, parent);
}

}  // namespace engine
