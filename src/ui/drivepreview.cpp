/*
 * Moves a vehicle along a straight run and turns its motion into animation time and sound.
 * StartVehiclePreview fills the VehiclePreview record and must come first, since a step divides by
 * its mass. Each StepVehiclePreview then goes from speed to effort, acceleration, new speed and
 * new distance, and from these to the animation time, the effects due and the gains.
 */
#include "ui/drivepreview.h"

#include "ui/vehiclepreview.h"
#include "lib/audio/buffer.h"
#include "lib/audio/device.h"
#include "lib/audio/source.h"
#include "lib/model/modelinstance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace {

const char kFolder[] = "vehicle/train_steam_old/";
// Where the tractive effort stops being full: the speed limiter fades it out
// between 95 % of this and this.
const float kLimiterOffset = 0.136f;
// A chuff at every stretch of this length, the first at kChuffStart.
const float kChuffStart = 0.01f;
const float kChuffStretch = 1.2754866f;
const float kHornDistance = 10.0f;
// The fast loop fades in over kFastFade from kFastFrom; its pitch is 1 at kFastPitchOne.
const float kFastFrom = 10.407971f;
const float kFastFade = 3.6734009f;
const float kFastPitchOne = 15.30584f;

std::string File(const std::string& name) { return kFolder + name + ".wav"; }

bool HasSound() { return audio::Context::GetCurrent() != nullptr; }

// The gain is set before Play, so a silent loop is not heard at full volume for a moment.
std::shared_ptr<audio::Source> StartLoop(audio::BufferCache& sounds, const std::string& name, bool silent) {
  auto source = std::make_shared<audio::Source>(true);
  source->SetBuffer(*sounds.Get(File(name)));
  if (silent) source->SetGain(0.0f);
  source->SetLooping(true);
  source->Play();
  return source;
}

// Rounds down, also below zero: distance 0 gives -0.0078 and so stretch -1, and passing 0.01 m
// enters stretch 0.
std::int64_t ChuffIndex(float distance) {
  return static_cast<std::int64_t>(std::floor((distance - kChuffStart) / kChuffStretch));
}

// Chuff k plays file 1 + (k mod 10), taken on k's unsigned value: the one before
// the first stretch (k = -1) is number 6.
std::string ChuffFile(std::int64_t k) {
  return File("chuff_" + std::to_string(1 + static_cast<std::uint64_t>(k) % 10));
}

// Effort is power over speed, capped at the maximum. With 100 and 20 the cap holds up to 5 m/s; at
// 10 m/s the effort is 10. Standstill takes the capped branch, so speed 0 is never a divisor.
float TractiveEffort(const VehiclePreview& preview) {
  if (preview.maxTractiveEffort == 0.0f) return 0.0f;
  if (preview.power / preview.maxTractiveEffort >= preview.speed) return preview.maxTractiveEffort;
  return preview.power / preview.speed;
}

}  // namespace

void StartVehiclePreview(VehiclePreview& preview, ModelInstance& vehicle, audio::BufferCache& sounds) {
  vehicle.event = "drive";
  vehicle.reverse = false;
  vehicle.loop = true;
  vehicle.time = 0;
  preview = VehiclePreview();
  preview.active = true;
  preview.mass = kPreviewMass;
  preview.power = kPreviewPower;
  preview.maxTractiveEffort = kPreviewMaxTractiveEffort;
  preview.maxSpeed = kPreviewMaxSpeed;
  if (!HasSound()) return;
  preview.idleSound = StartLoop(sounds, "idle", false);
  preview.fastSound = StartLoop(sounds, "fast", true);
}

std::vector<std::string> StepVehiclePreview(VehiclePreview& preview, ModelInstance& vehicle, audio::BufferCache& sounds,
                                            float dt) {
  preview.tractiveEffort = TractiveEffort(preview);
  const float a0 = preview.tractiveEffort / preview.mass;
  // Halfway through the fade, at 97.5 %, u is 0.5 and 75 % of the acceleration is left.
  const float u = std::min(std::max((preview.speed / (preview.maxSpeed + kLimiterOffset) - 0.95f) * 20.0f, 0.0f), 1.0f);
  preview.acceleration = (1.0f - u * u) * a0;

  preview.speed = preview.speed + preview.acceleration * dt;
  const float old = preview.distance;
  preview.distance = old + preview.speed * dt;
  // The product is formed in double, as a float cannot hold every microsecond of a longer run;
  // adding 0.5 rounds to the nearest.
  vehicle.time = static_cast<std::int64_t>(std::floor(static_cast<double>(preview.distance) * 1000000.0 + 0.5));

  std::vector<std::string> played;
  // One chuff for each boundary crossed, named after the stretch being left, so a long step can
  // give several.
  for (std::int64_t k = ChuffIndex(old), end = ChuffIndex(preview.distance); k < end; ++k) {
    played.push_back(ChuffFile(k));
  }
  if (old < kHornDistance && preview.distance >= kHornDistance) played.push_back(File("horn"));

  const float f = std::min(std::max((preview.speed - kFastFrom) / kFastFade, 0.0f), 1.0f);
  float o = 1.0f - preview.speed / kFastFrom * 0.5f;
  if (o < 0.5f) {
    o = 0.5f;
  } else if (o > 1.0f) {
    o = 1.0f;
  }
  // The idle gain falls to 0.75 at 5.2 m/s and 0.5 at kFastFrom, then fades to 0 as the fast loop
  // reaches full gain at about 14.08 m/s.
  const float g = (1.0f - f) * o;
  if (!HasSound() || !preview.idleSound) return played;

  for (const std::string& file : played) {
    audio::Source* source = audio::GetFreeSource(preview.effectSounds);
    source->SetBuffer(*sounds.Get(file));
    source->Play();
  }
  preview.fastSound->SetGain(f);
  preview.fastSound->SetPitch(std::sqrt(preview.speed / kFastPitchOne));
  preview.idleSound->SetGain(g);
  for (const std::shared_ptr<audio::Source>& source : preview.effectSounds) source->SetGain(g);
  return played;
}
