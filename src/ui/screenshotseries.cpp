/*
 * Plans a series of vehicle pictures and does the geometry and colour work behind it. PlanShots
 * combines one category row with one set of settings into an ordered list of steps. The order
 * matters, because a shot can keep the shadows of the one before it, and the turn step changes the
 * transforms for the front view that follows. Other functions choose the model names, lay the
 * stage pieces and compute the box of an orthographic shot, whose colour change goes to the
 * viewport as a pixel filter. Nothing is kept between calls but the constant category table.
 */
#include "ui/screenshotseries.h"

#include "ui/viewport.h"
#include "lib/model/model.h"
#include "lib/model/modeldata.h"
#include "lib/model/modelinstance.h"
#include "lib/core/assert.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

float Radians(float degrees) { return degrees * kPi / 180.0f; }

// Room left free in front of and behind a vehicle on its stage.
constexpr float kStageEndRoom = 0.3f;
// The side view's height when every category shares one.
constexpr float kFixedOrthoHeight = 7.0f;
// Large orthographic shots: pixels per unit and room around the vehicle.
constexpr float kLargeOrthoScale = 80.0f;
// At 80 pixels per unit this leaves 40 pixels free on each widened side.
constexpr float kLargeOrthoMargin = 0.5f;

// satExp and valExp must be both negative or both not, as MakeColorFilter asserts. The shadows
// stay as the previous shot left them unless the caller sets them on the result.
SeriesShot Ortho(const std::string& file, int axis, const CVec3f& margin, float height, float scale, float satExp,
                 float valExp) {
  SeriesShot shot;
  shot.kind = SeriesShot::ORTHO;
  shot.file = file;
  shot.axis = axis;
  shot.margin = margin;
  shot.height = height;
  shot.scale = scale;
  shot.satExp = satExp;
  shot.valExp = valExp;
  return shot;
}

SeriesShot Perspective(const std::string& file, const CVec3f& eye, const CVec3f& target, float fovy) {
  SeriesShot shot;
  shot.kind = SeriesShot::PERSPECTIVE;
  shot.file = file;
  shot.eye = eye;
  shot.target = target;
  shot.fovy = fovy;
  return shot;
}

// Hue in degrees, saturation and value of r, g, b in 0..1.
void ToHsv(double r, double g, double b, double& hue, double& saturation, double& value) {
  const double max = std::max({r, g, b});
  const double min = std::min({r, g, b});
  const double delta = max - min;
  hue = 0.0;
  saturation = 0.0;
  value = max;
  // Black leaves here, before the division by max, with hue and saturation 0.
  if (max == 0.0) return;
  saturation = delta / max;
  // A grey has no hue.
  if (delta == 0.0) return;
  if (max == r) {
    // With red largest the result lies between -60 and 60: r 1, g 0, b 0.5 gives -30, which the
    // last line of the function turns into 330.
    hue = 60.0 * (g - b) / delta;
  } else if (max == g) {
    hue = 60.0 * (b - r) / delta + 120.0;
  } else {
    hue = 60.0 * (r - g) / delta + 240.0;
  }
  if (hue < 0.0) hue += 360.0;
}

// The inverse of ToHsv for a hue from 0 to below 360. The hue is split into a sector of 60 degrees
// and the fraction f within it; p is the lowest channel, q the falling and t the rising one. Hue
// 90 with saturation and value 1 gives sector 1, f 0.5 and q 0.5, so r 0.5, g 1, b 0.
void FromHsv(double hue, double saturation, double value, double& r, double& g, double& b) {
  if (saturation == 0.0) {
    r = g = b = value;
    return;
  }
  const double sector = std::floor(hue / 60.0);
  const double f = hue / 60.0 - sector;
  const double p = value * (1.0 - saturation);
  const double q = value * (1.0 - saturation * f);
  const double t = value * (1.0 - saturation * (1.0 - f));
  // clang-format off
  switch (static_cast<int>(sector)) {
    case 0: r = value, g = t, b = p; break;
    case 1: r = q, g = value, b = p; break;
    case 2: r = p, g = value, b = t; break;
    case 3: r = p, g = q, b = value; break;
    case 4: r = t, g = p, b = value; break;
    // Sector 5, from magenta back to red: hue 330 at full saturation and value gives r 1, g 0, b
    // 0.5.
    default: r = value, g = p, b = q; break;
  }
  // clang-format on
}

// Rounds to the nearest byte, so 0.5 becomes 128. Only the upper end is capped; the channel must
// not be negative.
unsigned char ToByte(double channel) {
  return static_cast<unsigned char>(std::min(std::floor(channel * 255.0 + 0.5), 255.0));
}

}  // namespace

// Buses, trucks and trams have two rows with different stages: the first makes only side views,
// the second everything but side views, so no picture is made twice. The rows are filled by
// position and must follow the field order of the struct. The table is built on the first call and
// the reference stays valid afterwards.
const std::vector<VehicleScreenshotCategory>& GetVehicleScreenshotCategories() {
  static const std::vector<VehicleScreenshotCategory> categories = {
      // folder, stage, old / new configuration, height, distance, close-up fovy,
      // lift to ground, side views, side views only, turn first instance
      {"vehicle/bus/", "StreetStage_no-sidewalk.mdl", 0, 1, 5, 30, 0.45f, false, true, true, false},
      {"vehicle/truck/", "StreetStage_no-sidewalk.mdl", 0, 1, 5, 30, 0.45f, false, true, true, false},
      {"vehicle/tram/", "StreetStage_no-sidewalk.mdl", 2, 3, 6, 45, 0.45f, false, true, true, false},
      {"vehicle/bus/", "StreetStage.mdl", 0, 1, 5, 30, 0.45f, false, false, false, false},
      {"vehicle/truck/", "StreetStage.mdl", 0, 1, 5, 30, 0.45f, false, false, false, false},
      {"vehicle/tram/", "StreetStage.mdl", 2, 3, 6, 45, 0.45f, false, false, false, false},
      {"vehicle/train/", "GleisStage.mdl", 0, 0, 7, 45, 0.45f, false, true, false, true},
      {"vehicle/waggon/", "GleisStage.mdl", 0, 0, 7, 45, 0.45f, false, true, false, true},
      {"vehicle/plane/", "", 0, 0, 10, 80, 0.35f, true, true, false, false},
      {"vehicle/ship/", "", 0, 0, 12, 120, 0.4f, true, true, false, false},
  };
  return categories;
}

// Exponents below 1 raise saturation and value, which lie in 0..1: a saturation of 0.5 becomes
// about 0.62 with 0.7.
VehicleScreenshotSettings GuiIconSettings() {
  VehicleScreenshotSettings settings;
  settings.makeSide = true;
  settings.scale = 8.0f;
  settings.sideDir = "gui_icons/base/";
  settings.satExp = 0.7f;
  settings.valExp = 0.85f;
  settings.smallHeight = 20;
  settings.smallSatExp = 0.6f;
  settings.smallValExp = 0.8f;
  settings.smallDir = "gui_icons/base_20/";
  return settings;
}

// The exponents and smallHeight keep their defaults, so these pictures get no colour change and no
// small view. The side view is 7 units high at 12 pixels per unit, 84 pixels.
VehicleScreenshotSettings WebsiteSettings() {
  VehicleScreenshotSettings settings;
  settings.makeSide = settings.make3D = settings.make3Dspecial = settings.makeLargeOrtho = true;
  settings.turnAround = true;
  settings.scale = 12.0f;
  settings.sideDir = "website/side/";
  settings.dir3D = "website/3d/";
  settings.dir3Dspecial = "website/3d_special/";
  settings.dirLargeOrtho = "website/largeOrtho/";
  settings.fixedOrthoHeight = true;
  settings.passengerShare = 1.0f;
  return settings;
}

std::vector<VehicleScreenshotSettings> OpenModelSettings() {
  VehicleScreenshotSettings icons = GuiIconSettings();
  icons.sideDir = "gui_icons/res/textures/ui/models_small/";
  icons.smallDir = "gui_icons/res/textures/ui/models_20/";
  return {icons, WebsiteSettings()};
}

std::vector<std::string> SeriesModelFiles(std::vector<std::string> listed, const std::string& folder,
                                          const std::string& modelName) {
  // A prefix test: a name shorter than the folder, the empty one included, does not match.
  // "vehicle/bus/a.mdl" in "vehicle/bus/" leaves "a.mdl", which is added only if it is not listed,
  // so it is not photographed twice.
  if (modelName.compare(0, folder.size(), folder) == 0) {
    const std::string rest = modelName.substr(folder.size());
    if (std::find(listed.begin(), listed.end(), rest) == listed.end()) listed.push_back(rest);
  }
  std::vector<std::string> files;
  for (const std::string& f : listed) {
    // A model name from another folder matches nothing here, so the result is empty for this
    // category.
    if (modelName.empty() || modelName == folder + f) files.push_back(f);
  }
  return files;
}

int OrthoShotSamples(const std::string& vendor) {
  std::string lower = vendor;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find("nvidia") != std::string::npos ? 16 : 8;
}

// A vehicle 18.4 long needs 19 units; with pieces of 10 that makes 2 pieces and a spare of 1.
StagePieces CountStagePieces(float vehicleLength, float pieceLength) {
  const float needed = vehicleLength + 2.0f * kStageEndRoom;
  // Must come before the division by pieceLength below.
  if (pieceLength <= 0.0f) return {1, 0.0f};
  const int count = std::max(static_cast<int>(std::ceil(needed / pieceLength)), 1);
  return {count, std::max(count * pieceLength - needed, 0.0f)};
}

std::vector<CMat4f> StagePieceTransforms(const Box3& vehicle, const Box3& stage, bool turnAround) {
  const float vehicleLength = vehicle.max.x - vehicle.min.x;
  const float pieceLength = stage.max.x - stage.min.x;
  const StagePieces pieces = CountStagePieces(vehicleLength, pieceLength);
  // A third of the spare goes in front of the vehicle and the rest behind it. With a vehicle from
  // -9.4 to 9 and a stage from -5 to 5, start is 9 + 0.3 - 5 + 0.333 = 4.633, so the first piece
  // ends at 9.633 and the second, 10 further back, reaches -10.367.
  const float start = vehicle.max.x + kStageEndRoom - stage.max.x + pieces.spare * 0.333f;
  const float sign = turnAround ? -1.0f : 1.0f;
  std::vector<CMat4f> transforms;
  for (int i = 0; i < pieces.count; ++i) {
    CMat4f t = CMat4f::Identity();
    // TurnAround leaves the translation alone, so the mirrored position has to come from the sign.
    t.m[12] = (start - i * pieceLength) * sign;
    if (turnAround) TurnAround(t);
    t.m[14] -= stage.min.z;
    transforms.push_back(t);
  }
  return transforms;
}

// 1925 itself already takes the new configuration.
int StageMaterialConfig(const VehicleScreenshotCategory& category, int yearFrom) {
  return yearFrom >= 1925 ? category.newMaterialConfig : category.oldMaterialConfig;
}

// Elements 0 to 7 are the x and y axes; the translation in 12 to 14 is untouched, so the object
// turns on its place. A second call restores the transform.
void TurnAround(CMat4f& transform) {
  for (int i = 0; i < 8; ++i) transform.m[i] = -transform.m[i];
}

// Only the lowest z of the box counts: -2 gives a lift of 2, while a box that starts above 0 is
// lowered.
CMat4f LiftToGround(const CMat4f& transform, const Box3& box) {
  CMat4f lift = CMat4f::Identity();
  lift.m[14] = -box.min.z;
  return transform * lift;
}

// Works in place, and a second call would undo the turns, so it belongs exactly once between the
// top and the front view of a model.
void TurnForFrontView(CMat4f& mainTransform, std::vector<ModelInstance>& extraInstances, std::size_t firstPerson,
                      bool turnAround, bool turnFirstInstance) {
  if (turnAround) {
    TurnAround(mainTransform);
    for (std::size_t i = firstPerson; i < extraInstances.size(); ++i) {
      CMat4f& t = extraInstances[i].transf;
      TurnAround(t);
      // The people must also change places, not just direction: one at x 3, y 1 goes to -3, -1.
      // Height stays.
      t.m[12] = -t.m[12];
      t.m[13] = -t.m[13];
    }
  }
  if (!extraInstances.empty() && turnFirstInstance) TurnAround(extraInstances[0].transf);
}

// Shadows carry over from step to step: the side view switches them off for the small view after
// it, the three-quarter view switches them on for the close-up and the large pictures after it.
std::vector<SeriesShot> PlanShots(const VehicleScreenshotSettings& settings, const VehicleScreenshotCategory& category,
                                  const std::string& base, const Box3& vehicle) {
  const float height = settings.fixedOrthoHeight ? kFixedOrthoHeight : category.orthoHeight;
  const float distance = category.cameraDistance;
  const CVec3f none(0, 0, 0);
  std::vector<SeriesShot> shots;

  if (settings.makeSide && category.makeSideViews) {
    shots.push_back(Ortho(settings.sideDir + base, 2, none, height, settings.scale, settings.satExp, settings.valExp));
    shots.back().shadows = SeriesShot::SHADOWS_OFF;
    if (settings.smallHeight > 0) {
      // Dividing by the view's height keeps the small picture equally high in every category: 20
      // pixels over 5 units is 4 pixels per unit, over 10 units it is 2.
      shots.push_back(Ortho(settings.smallDir + base, 2, none, height, settings.smallHeight / height,
                            settings.smallSatExp, settings.smallValExp));
    }
  }
  if (settings.make3D && !category.sideViewsOnly) {
    const CVec3f eye(distance * std::cos(Radians(135)), distance * std::sin(Radians(135)), distance * 0.25f);
    shots.push_back(Perspective(settings.dir3D + base, eye, none, Radians(30)));
    shots.back().shadows = SeriesShot::SHADOWS_ON;
  }
  if (settings.make3Dspecial && !category.sideViewsOnly) {
    // From beside the vehicle's front end, looking along it.
    const float sign = settings.turnAround ? -1.0f : 1.0f;
    const float length = vehicle.max.x - vehicle.min.x;
    const CVec3f front(sign * vehicle.max.x, 0, 0);
    const CVec3f eye = front + CVec3f(0.35f * distance * std::cos(Radians(145)),
                                      0.35f * distance * std::sin(Radians(145)), 0.07f * distance);
    // Eye and target are both 0.07 * distance above the ground, so the view is level. The target
    // lies a third of the vehicle's length behind its front end: turned, with max.x 6 and length
    // 12, the front is at -6 and the target at -2.
    const CVec3f target = front + CVec3f(-sign * 0.333f * length, 0, 0.07f * distance);
    shots.push_back(Perspective(settings.dir3Dspecial + base, eye, target, category.closeUpFovy));
  }
  if (settings.makeLargeOrtho) {
    const CVec3f margin(kLargeOrthoMargin, kLargeOrthoMargin, kLargeOrthoMargin);
    const std::string stem = settings.dirLargeOrtho + base;
    // Height 0 lets OrthoShotBox take the top from the model, and the negative exponents mean no
    // colour change.
    if (category.makeSideViews) shots.push_back(Ortho(stem + "_side", 2, margin, 0, kLargeOrthoScale, -1, -1));
    if (!category.sideViewsOnly) {
      shots.push_back(Ortho(stem + "_top", 3, margin, 0, kLargeOrthoScale, -1, -1));
      // A step without a picture: its file stays empty. It has to stand after the top view, which
      // still shows the vehicle as the series placed it.
      SeriesShot turn;
      turn.kind = SeriesShot::TURN_FOR_FRONT;
      shots.push_back(turn);
      shots.push_back(Ortho(stem + "_front", -1, margin, 0, kLargeOrthoScale, -1, -1));
    }
  }
  return shots;
}

Box3 OrthoShotBox(const Box3& box, const CMat4f& transform, const CVec3f& margin, float height) {
  // The transformed box is used, so a turned or lifted model is framed where it stands.
  Box3 shot = transform * box;
  shot.min.x -= margin.x;
  shot.min.y -= margin.y;
  shot.max.x += margin.x;
  shot.max.y += margin.y;
  shot.max.z += margin.z;
  shot.min.z = 0.0f;
  // Comes last because a given height replaces the model's top together with margin.z. A box up to
  // 3.2 with margin 0.5 ends at 3.7 for height 0 and at 7 for height 7.
  if (height > 0.0f) shot.max.z = height;
  return shot;
}

screenshot_util::PixelFilter MakeColorFilter(float satExp, float valExp) {
  VANDRELLE_ASSERT((satExp >= .0f) == (valExp >= .0f));
  if (satExp < 0.0f) return nullptr;
  // The exponents are captured by value, so the filter can be used after this call has returned.
  return [satExp, valExp](std::vector<unsigned char>& pixels, int width, int height) {
    ChangeSaturationAndValue(pixels, width, height, satExp, valExp);
  };
}

void ChangeSaturationAndValue(std::vector<unsigned char>& data, int width, int height, float satExp, float valExp) {
  // The colour-blend mask of the same shot: one byte a pixel, no colour.
  if (static_cast<int>(data.size()) == width * height) return;
  VANDRELLE_ASSERT((int)data.size() == 4 * width * height);
  std::vector<unsigned char>& pixels = data;
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    double hue, saturation, value;
    // Blue comes first in the pixel, so the indices run backwards; alpha at i + 3 is never
    // written.
    ToHsv(pixels[i + 2] / 255.0, pixels[i + 1] / 255.0, pixels[i] / 255.0, hue, saturation, value);
    // With a positive exponent 0 stays 0 and 1 stays 1, so greys stay grey and black stays black.
    saturation = std::pow(saturation, static_cast<double>(satExp));
    value = std::pow(value, static_cast<double>(valExp));
    double r, g, b;
    FromHsv(hue, saturation, value, r, g, b);
    pixels[i] = ToByte(b);
    pixels[i + 1] = ToByte(g);
    pixels[i + 2] = ToByte(r);
  }
}

void ScreenshotOrtho(const ModelData& modelData, int modelId, const CMat4f& transform, int axis, const CVec3f& margin,
                     const std::vector<ModelInstance>& /*instances*/, float height, float scale, int samples,
                     UI::Viewport* viewport, const std::string& fileName, float satExp, float valExp) {
  VANDRELLE_ASSERT(modelId >= 0);
  VANDRELLE_ASSERT((satExp >= .0f) == (valExp >= .0f));
  // The model must already have its boundingInfo, since it is read here without a test.
  const BoundingInfo& bounds = *modelData.models.Get(modelId)->boundingInfo;
  const Box3 box = OrthoShotBox(Box3(bounds.bbMin, bounds.bbMax), transform, margin, height);
  viewport->TakeOrthoScreenshots(axis, box, scale, samples, fileName, MakeColorFilter(satExp, valExp));
}
