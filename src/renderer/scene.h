#pragma once
// Scene: what the editor draws around the open model, a plain record owned by
// the main window. Its light part is the render passes' own light record, so the
// light helper and the shadow map read the scene directly.
//
// mainInstance is the open model, drawn while its model id is 0 or more;
// extraInstances (crew, passengers, reference objects) are all drawn and each
// must carry a model. seatedPeople names the extra instances that sit on the
// open model's seats: each is carried by the open model's transform.

#include "game/engine/lightsettings.h"
#include "lib/core/mat.h"
#include "lib/model/modelinstance.h"

#include <cstddef>
#include <vector>

// The sun's default direction, normalize(cos 60°, sin 60°, tan 50°), computed
// once at program start in single precision.
extern const CVec3f kDefaultLightDir;

// A person of extraInstances (by index) on a seat of the open model, with the
// seat's transform relative to the model.
struct SeatedPerson {
  std::size_t instance;
  CMat4f seat;
};

struct Scene : engine::LightSettings {
  Scene();

  CVec3f fogColor;
  ModelInstance mainInstance;
  std::vector<ModelInstance> extraInstances;
  std::vector<SeatedPerson> seatedPeople;
};
