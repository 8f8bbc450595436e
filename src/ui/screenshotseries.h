#pragma once
// The screenshot series without a window: the category table, the settings of
// the three series the main window starts, which models of a category folder a
// series takes, where the stage pieces go, the shots of one model in their order
// and the colour change of the side views. The main window runs a series with
// these (UI::EditorUI::MakeVehicleScreenshots).
//
// Lengths are in model units, pictures in pixels; every file name is relative to
// the screenshot folder and without its extension.

#include "lib/core/mat.h"
#include "lib/gl/util/screenshot_util.h"

#include <string>
#include <vector>

struct ModelData;
struct ModelInstance;

namespace UI {
class Viewport;
}

// One row of the category table.
struct VehicleScreenshotCategory {
  std::string folder;      // below the model folder, ending in "/"
  std::string stageModel;  // model file below the model folder; empty: no stage
  int oldMaterialConfig;   // of the stage, for vehicles from before 1925
  int newMaterialConfig;
  float orthoHeight;     // height of the side view
  float cameraDistance;  // of the perspective shots
  float closeUpFovy;     // radians
  bool liftToGround;     // the vehicle's lowest point goes to height 0
  bool makeSideViews;
  bool sideViewsOnly;
  bool turnFirstInstance;  // extra instance 0 faces the other way in the front view
};

// The rows in the order a series works through them; a folder that occurs twice
// is photographed once per row.
const std::vector<VehicleScreenshotCategory>& GetVehicleScreenshotCategories();

// The arguments of one series but the model folder and the model name.
struct VehicleScreenshotSettings {
  bool makeSide = false;
  bool make3D = false;
  bool make3Dspecial = false;
  bool makeLargeOrtho = false;
  bool turnAround = false;  // the vehicle turned by 180 degrees about z
  float scale = 0.0f;       // pixels per unit of the side view
  std::string sideDir;
  std::string dir3D;
  std::string dir3Dspecial;
  std::string dirLargeOrtho;
  bool fixedOrthoHeight = false;  // side views 7 units high in every category
  float passengerShare = 0.0f;
  float satExp = -1.0f;  // colour exponents of the side view; negative: none
  float valExp = -1.0f;
  int smallHeight = 0;  // pixels of the extra small side view; 0: none
  float smallSatExp = -1.0f;
  float smallValExp = -1.0f;
  std::string smallDir;
};

// "GUI icons": the side views of the game's menus, with a small view.
VehicleScreenshotSettings GuiIconSettings();
// "Website": side, three-quarter, close-up and large orthographic pictures.
VehicleScreenshotSettings WebsiteSettings();
// "Screenshot": the icon series into the game's own icon folders, then the
// website series, both for the open model only.
std::vector<VehicleScreenshotSettings> OpenModelSettings();

// The models a series takes of one category folder, as names relative to it:
// the ".mdl" files listed there, plus the rest of modelName when it lies in the
// folder and is not listed (a model of a mod); with a modelName only that one.
std::vector<std::string> SeriesModelFiles(std::vector<std::string> listed, const std::string& folder,
                                          const std::string& modelName);

// Ortho shot samples: 16 on a GL vendor whose name contains "nvidia" in any
// case, 8 elsewhere.
int OrthoShotSamples(const std::string& vendor);

// Stage pieces under a vehicle of the given length with 0.3 units to spare at
// each end: at least one piece; spare is what the pieces give beyond that.
struct StagePieces {
  int count;
  float spare;
};
// A piece length of 0 or less (a flat stage model) gives one piece.
StagePieces CountStagePieces(float vehicleLength, float pieceLength);

// The transforms of the stage pieces under a vehicle of bounding box vehicle,
// from its front end backwards, each raised so that the stage's lowest point is
// at height 0 (the vehicle must be raised as much); turnAround mirrors them with
// the vehicle.
std::vector<CMat4f> StagePieceTransforms(const Box3& vehicle, const Box3& stage, bool turnAround);
// The stage's material configuration for a vehicle available from yearFrom.
int StageMaterialConfig(const VehicleScreenshotCategory& category, int yearFrom);

// Negates the x and y axes of the transform: a half turn about its z axis.
void TurnAround(CMat4f& transform);
// The transform with the model of bounding box box standing on height 0.
CMat4f LiftToGround(const CMat4f& transform, const Box3& box);
// Before the front view: the main instance and the crew and passengers (extra
// instances from firstPerson on) back as opened when the series turned them
// (turnAround), then extra instance 0 turned on its place (turnFirstInstance).
void TurnForFrontView(CMat4f& mainTransform, std::vector<ModelInstance>& extraInstances, std::size_t firstPerson,
                      bool turnAround, bool turnFirstInstance);

// One step of a model's shots.
struct SeriesShot {
  enum Kind { ORTHO, PERSPECTIVE, TURN_FOR_FRONT };
  enum Shadows { SHADOWS_AS_BEFORE, SHADOWS_OFF, SHADOWS_ON };
  Kind kind = ORTHO;
  std::string file;
  Shadows shadows = SHADOWS_AS_BEFORE;
  // ORTHO: along axis (2 y, 3 z, -1 against x), the box widened by margin, up to
  // height when above 0, at scale pixels per unit, colour exponents.
  int axis = 0;
  CVec3f margin;
  float height = 0.0f;
  float scale = 0.0f;
  float satExp = -1.0f;
  float valExp = -1.0f;
  // PERSPECTIVE: the pose.
  CVec3f eye;
  CVec3f target;
  float fovy = 0.0f;
};

// Perspective shots before cropping, with their own sample count.
constexpr int kPerspectiveShotWidth = 3200;
constexpr int kPerspectiveShotHeight = 1800;
constexpr int kPerspectiveShotSamples = 8;

// The steps for one model of bounding box vehicle in category, its file names
// made of base (folder and name without ".mdl").
std::vector<SeriesShot> PlanShots(const VehicleScreenshotSettings& settings, const VehicleScreenshotCategory& category,
                                  const std::string& base, const Box3& vehicle);

// The box an orthographic shot shows of a model of bounding box box placed by
// transform: widened by margin across and above, from the ground up, up to
// height when that is above 0.
Box3 OrthoShotBox(const Box3& box, const CMat4f& transform, const CVec3f& margin, float height);

// The side views' colour change on blue, green, red, alpha pixels: saturation
// and value to the powers satExp and valExp, hue and alpha kept. A one-byte mask
// of the same size is left as it is. Both exponents negative: no function.
screenshot_util::PixelFilter MakeColorFilter(float satExp, float valExp);
void ChangeSaturationAndValue(std::vector<unsigned char>& pixels, int width, int height, float satExp, float valExp);

// The orthographic picture and colour-blend mask of model modelId placed by
// transform, seen along axis, through the viewport's orthographic shots: the box
// of OrthoShotBox at scale pixels per unit, the colour change of MakeColorFilter.
// The box is the model's alone: the instances (those shown with it) are taken and
// not read.
void ScreenshotOrtho(const ModelData& modelData, int modelId, const CMat4f& transform, int axis, const CVec3f& margin,
                     const std::vector<ModelInstance>& instances, float height, float scale, int samples,
                     UI::Viewport* viewport, const std::string& fileName, float satExp, float valExp);
