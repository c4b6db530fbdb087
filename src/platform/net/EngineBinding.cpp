/*
 * Gives networked views their game objects. Install attaches the binding to the client as its
 * object handler and keeps the client serviced; from then on OnInstantiate copies a registered
 * template for a view, and OnDestroy parts the two again. Templates must be registered before a
 * view that names them arrives, or that view stays without an object.
 */
#include "platform/net/EngineBinding.h"

#include "platform/engine/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/ServicePumps.h"
#include "platform/engine/World.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"

namespace net {

EngineBinding::~EngineBinding() {
  // The client is held weakly and may be gone already; if not, it must not keep a pointer to this
  // binding.
  if (auto client = m_Client.lock()) client->SetObjectHandler(nullptr);
}

EngineBinding& EngineBinding::Install() {
  engine::GameContext& context = engine::Context();
  EngineBinding& binding = context.Get<EngineBinding>();
  NetworkService& service = context.Get<NetworkService>();
  binding.m_Client = service.Handle();
  service.Get().SetObjectHandler(&binding);
  // Install may be called again: the handler is set anew, but an active pump is not added twice.
  if (!binding.m_Pump.Active())
    binding.m_Pump = engine::ServicePumps::Add("the networking client", [] { NetworkService::Current().Service(); });
  return binding;
}

void EngineBinding::RegisterTemplate(const std::string& name, engine::GameObject& original) {
  m_Templates[name] = engine::Ref<engine::GameObject>(&original);
}

engine::GameObject* EngineBinding::ObjectOf(std::int32_t viewId) const {
  auto it = m_Objects.find(viewId);
  return it == m_Objects.end() ? nullptr : it->second.Get();
}

void EngineBinding::OnInstantiate(View& view) {
  const InstantiateData& d = view.Data();
  auto it = m_Templates.find(d.templateName);
  engine::GameObject* original = it == m_Templates.end() ? nullptr : it->second.Get();
  if (!original) {
    engine::Log::Error("No template \"{0}\" for networked object {1}: register it with the network binding",
                       d.templateName, d.viewId);
    return;
  }
  engine::GameObject& copy = engine::World::Current().Instantiate(*original, d.position, d.rotation);
  NetworkView* networkView = copy.GetComponent<NetworkView>();
  if (!networkView) networkView = &copy.AddComponent<NetworkView>();
  // Bound before the copy is activated, so code that runs on activation finds its view in place.
  networkView->Bind(&view, m_Client);
  m_Objects[d.viewId] = engine::Ref<engine::GameObject>(&copy);
  copy.SetActive(true);
}

void EngineBinding::OnDestroy(View& view) {
  auto it = m_Objects.find(view.ViewId());
  if (it == m_Objects.end()) return;
  engine::GameObject* object = it->second.Get();
  // Erased before the object is destroyed, so ObjectOf stops returning it at once.
  m_Objects.erase(it);
  if (!object) return;
  // The view dies now, even when the game is already destroying the object (that happens at the
  // frame's end): the component must not keep pointing at it.
  if (auto* networkView = object->GetComponent<NetworkView>()) networkView->Unbind();
  view.SetObserver(nullptr);
  if (!object->IsDestroying()) engine::World::Current().Destroy(*object);
}

}  // namespace net
