#pragma once
// The look of a car, built by code from its body's dimensions (CarBody): a painted shell (a
// lower body and a cabin with a sloped screen and rear window), and the unpainted details
// (dark windows and four wheels at the axles).
//
// Contract: meshes are in the car's local space (+z forward, y up, ground at y = 0), sized by
// CarBody's Length, Width, WheelBase, TrackWidth and WheelRadius; the same dimensions give
// the same shared mesh (BodyMeshFor caches by dimensions, so the cars of a grid share theirs).

#include "platform/engine/render/Mesh.h"

struct CarBody;

namespace kit {

engine::Mesh BuildCarBodyMesh(const ::CarBody& body);
engine::Mesh BuildCarDetailMesh(const ::CarBody& body);

engine::SharedMesh BodyMeshFor(const ::CarBody& body);
engine::SharedMesh DetailMeshFor(const ::CarBody& body);

}  // namespace kit
