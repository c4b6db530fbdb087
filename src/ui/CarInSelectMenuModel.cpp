/*
 * Builds the stand model of a car and paints it. BuildStandModel hangs two child objects under the
 * root and registers the shell's paint component with the model on the root. A later SetColor on
 * the model passes the paint to each registered part, which writes it into the renderer beside it.
 */
#include "ui/CarInSelectMenuModel.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/kit/CarBodyMesh.h"
#include "settings/CarColorPreset.h"

namespace ui {

void SetColorForMaskMaterial::SetColor(const GameBalance::CarColorPreset& color) {
  engine::MeshRenderer* renderer = GetComponent<engine::MeshRenderer>();
  if (!renderer) {
    engine::Log::Error("{0} has no renderer to paint", gameObject().name());
    return;
  }
  renderer->material.SetColor(engine::Material::kColor, color.Color());
  renderer->material.SetFloat(engine::Material::kSmoothness, color.Smoothness());
}

void CarInSelectMenuModel::SetColor(const GameBalance::CarColorPreset& color) {
  // Parts are held by Ref, so one that has been destroyed is skipped and the rest are still
  // painted.
  for (const auto& part : SetColorObjects)
    if (SetColorForMaskMaterial* p = part.Get()) p->SetColor(color);
}

void CarInSelectMenuModel::BuildStandModel(engine::GameObject& root, const ::CarBody& body) {
  engine::World& world = root.world();
  engine::GameObject& shell = world.CreateObject("Body", &root.transform());
  shell.AddComponent<engine::MeshRenderer>(kit::BodyMeshFor(body),
                                           engine::Material("Car Paint", {0.8f, 0.8f, 0.8f, 1.0f}, 0.5f));
  // Must sit on the same object as the shell's renderer, because SetColor looks for the renderer
  // through GetComponent.
  auto& paint = shell.AddComponent<SetColorForMaskMaterial>();
  engine::GameObject& details = world.CreateObject("Details", &root.transform());
  details.AddComponent<engine::MeshRenderer>(kit::DetailMeshFor(body),
                                             engine::Material("Car Details", {0.06f, 0.07f, 0.08f, 1.0f}, 0.6f));
  auto& model = root.AddComponent<CarInSelectMenuModel>();
  // The details object is not registered here, which is why it keeps its dark material whatever
  // paint is chosen.
  model.SetColorObjects.push_back(engine::Ref<SetColorForMaskMaterial>(&paint));
}

}  // namespace ui
