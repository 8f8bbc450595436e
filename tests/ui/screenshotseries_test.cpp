/*
 * Checks the planning side of the vehicle screenshot series with plain values, without creating a
 * window or a GL context. PlanShots turns settings, a category row, a base name and the vehicle's
 * box into an ordered list of steps, and other functions place the stage, turn the vehicle, choose
 * the models, frame the orthographic views and change the colours. The order of the steps carries
 * meaning: shadows persist from one shot to the next, and a turn comes before the front view.
 * Expected numbers are mostly worked out from one bus box.
 */
#include "ui/screenshotseries.h"

#include "lib/model/modelinstance.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

const std::vector<VehicleScreenshotCategory>& Rows() { return GetVehicleScreenshotCategories(); }
// Rows are numbered from 1 here, and at() throws for a number outside the table.
const VehicleScreenshotCategory& Row(int number) { return Rows().at(number - 1); }

// A bus 12 units long, its wheels 0.2 below the origin.
const Box3 kBus(CVec3f(-6, -1.25f, -0.2f), CVec3f(6, 1.25f, 3.2f));

// The image files a step list writes: each orthographic shot with its mask.
Strings FilesOf(const std::vector<SeriesShot>& shots) {
  // A turn writes no file, a perspective shot writes one, and an orthographic shot writes its
  // image followed by the mask.
  Strings files;
  for (const SeriesShot& shot : shots) {
    if (shot.kind == SeriesShot::TURN_FOR_FRONT) continue;
    files.push_back(shot.file);
    if (shot.kind == SeriesShot::ORTHO) files.push_back(shot.file + "_cblend");
  }
  return files;
}

// Compares each component with a tolerance, since many expected values come from sines and
// products.
void ExpectNear(const CVec3f& actual, const CVec3f& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST(ScreenshotSeriesTest, ScreenshotOfTheOpenBusWritesFourteenFilesOverItsTwoRows) {
  const std::string base = "vehicle/bus/city_bus";
  Strings files;
  // Settings are the outer loop, so both icon sizes come before the website images. Two rows share
  // the bus folder and each adds its own part: 8 files for the icons and side views, then 6 for
  // the rest.
  for (const VehicleScreenshotSettings& settings : OpenModelSettings()) {
    for (const VehicleScreenshotCategory& row : Rows()) {
      if (row.folder != "vehicle/bus/") continue;
      const Strings some = FilesOf(PlanShots(settings, row, base, kBus));
      files.insert(files.end(), some.begin(), some.end());
    }
  }
  const std::string icons = "gui_icons/res/textures/ui/models_small/" + base;
  const std::string small = "gui_icons/res/textures/ui/models_20/" + base;
  const std::string large = "website/largeOrtho/" + base;
  EXPECT_EQ(files, (Strings{icons, icons + "_cblend", small, small + "_cblend",
                            // the sidewalk-less stage: the side views
                            "website/side/" + base, "website/side/" + base + "_cblend", large + "_side",
                            large + "_side_cblend",
                            // the full street: the rest
                            "website/3d/" + base, "website/3d_special/" + base, large + "_top", large + "_top_cblend",
                            large + "_front", large + "_front_cblend"}));
}

TEST(ScreenshotSeriesTest, TheFrontViewComesAfterTheTurnAndShadowsFollowTheShots) {
  const std::vector<SeriesShot> shots = PlanShots(WebsiteSettings(), Row(7), "vehicle/train/loco", kBus);
  std::vector<SeriesShot::Kind> kinds;
  std::vector<SeriesShot::Shadows> shadows;
  for (const SeriesShot& shot : shots) {
    kinds.push_back(shot.kind);
    shadows.push_back(shot.shadows);
  }
  using S = SeriesShot;
  EXPECT_EQ(kinds, (std::vector<S::Kind>{S::ORTHO, S::PERSPECTIVE, S::PERSPECTIVE, S::ORTHO, S::ORTHO,
                                         S::TURN_FOR_FRONT, S::ORTHO}));
  // Shadows are switched off for the first side view and on for the first perspective shot, then
  // left alone. Moving a shot in the list could therefore change the shadows of those after it.
  EXPECT_EQ(shadows, (std::vector<S::Shadows>{S::SHADOWS_OFF, S::SHADOWS_ON, S::SHADOWS_AS_BEFORE, S::SHADOWS_AS_BEFORE,
                                              S::SHADOWS_AS_BEFORE, S::SHADOWS_AS_BEFORE, S::SHADOWS_AS_BEFORE}));
  EXPECT_EQ(shots[3].file, "website/largeOrtho/vehicle/train/loco_side");
  // Axis 2 looks from the side, 3 from the top and -1 from the front, which is last because the
  // turn must come before it.
  EXPECT_EQ(shots.back().axis, -1);
  EXPECT_EQ(shots[4].axis, 3);
  // The three large views; index 5 is the turn. A height of 0 means the vehicle's own height, and
  // a negative exponent means no colour change.
  for (int i : {3, 4, 6}) {
    EXPECT_EQ(shots[i].scale, 80.0f);
    EXPECT_EQ(shots[i].height, 0.0f);
    ExpectNear(shots[i].margin, CVec3f(0.5f, 0.5f, 0.5f));
    EXPECT_LT(shots[i].satExp, 0.0f);
  }
}

TEST(ScreenshotSeriesTest, SideViewsHaveTheirCategorysHeightOrSevenAtTheirScale) {
  struct Case {
    const char* what;
    VehicleScreenshotSettings settings;
    int row;
    std::size_t shot;
    float height, scale, satExp, valExp;
  };
  // The small icon's scale is its 20 pixels divided by the height of the category: 20 / 5 = 4 for
  // a bus and 20 / 6 for a tram. The website's side views use 7 for both vehicles.
  const Case cases[] = {
      {"icon of a bus", GuiIconSettings(), 1, 0, 5, 8, 0.7f, 0.85f},
      {"small icon of a bus: 20 pixels high", GuiIconSettings(), 1, 1, 5, 4, 0.6f, 0.8f},
      {"small icon of a tram", GuiIconSettings(), 3, 1, 6, 20.0f / 6, 0.6f, 0.8f},
      {"website side of a bus", WebsiteSettings(), 1, 0, 7, 12, -1, -1},
      {"website side of a ship", WebsiteSettings(), 10, 0, 7, 12, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<SeriesShot> shots = PlanShots(c.settings, Row(c.row), "x", kBus);
    // Must hold before the shot is taken by its index.
    ASSERT_GT(shots.size(), c.shot);
    const SeriesShot& shot = shots[c.shot];
    EXPECT_EQ(shot.axis, 2);
    EXPECT_EQ(shot.height, c.height);
    EXPECT_FLOAT_EQ(shot.scale, c.scale);
    EXPECT_EQ(shot.satExp, c.satExp);
    EXPECT_EQ(shot.valExp, c.valExp);
    ExpectNear(shot.margin, CVec3f(0, 0, 0));
  }
  // Icons have no small view without a small height.
  VehicleScreenshotSettings noSmall = GuiIconSettings();
  // With the small height at 0 one shot is left, the larger icon. This also avoids a scale worked
  // out from no height.
  noSmall.smallHeight = 0;
  EXPECT_EQ(PlanShots(noSmall, Row(1), "x", kBus).size(), 1u);
}

TEST(ScreenshotSeriesTest, PerspectivePosesLookAtTheVehicleAndItsFrontEnd) {
  const std::vector<SeriesShot> shots = PlanShots(WebsiteSettings(), Row(4), "x", kBus);
  ASSERT_EQ(shots[0].kind, SeriesShot::PERSPECTIVE);
  // The camera distance for this bus, 12 units long.
  const float d = 30;
  // The cosine of 135 degrees, about -0.707. The sine is its negative, so the eye stands near
  // (-21.2, 21.2, 7.5).
  const float c135 = std::cos(3.14159265f * 0.75f);
  ExpectNear(shots[0].eye, CVec3f(d * c135, -d * c135, d * 0.25f));
  ExpectNear(shots[0].target, CVec3f(0, 0, 0));
  // 0.5235988 is 30 degrees in radians.
  EXPECT_NEAR(shots[0].fovy, 0.5235988f, 1e-6f);
  // Turned round, the front end is at -max x and the camera looks back along +x.
  const float c145 = std::cos(3.14159265f * 145 / 180);
  const float s145 = std::sin(3.14159265f * 145 / 180);
  // The eye is 0.35 * 30 = 10.5 from the front end at x = -6, at 145 degrees, which puts it near
  // (-14.6, 6.0, 2.1).
  ExpectNear(shots[1].eye, CVec3f(-6 + 0.35f * d * c145, 0.35f * d * s145, 0.07f * d));
  // A third of the length behind the front end: -6 + 0.333 * 12 is about -2, at the height of the
  // eye.
  ExpectNear(shots[1].target, CVec3f(-6 + 0.333f * 12, 0, 0.07f * d));
  EXPECT_EQ(shots[1].fovy, 0.45f);
  VehicleScreenshotSettings unturned = WebsiteSettings();
  unturned.turnAround = false;
  // Not turned, the front end is at x = 6 and the target is mirrored to about 2.
  ExpectNear(PlanShots(unturned, Row(4), "x", kBus)[1].target, CVec3f(6 - 0.333f * 12, 0, 0.07f * d));
}

TEST(ScreenshotSeriesTest, StagePiecesCoverTheVehicleWithRoomAtBothEnds) {
  struct Case {
    float vehicle, piece;
    int count;
    float spare;
  };
  // The vehicle needs 0.3 of room at each end. For 20 on pieces of 6 that is 20.6, so 4 pieces
  // give 24 and spare 3.4. A vehicle of length 0 still gets one piece, and a piece of length 0
  // gives one piece with nothing to spare.
  const Case cases[] = {{12, 10, 2, 7.4f}, {9, 10, 1, 0.4f}, {0, 10, 1, 9.4f}, {20, 6, 4, 3.4f}, {12, 0, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.vehicle) + " on " + std::to_string(c.piece));
    const StagePieces pieces = CountStagePieces(c.vehicle, c.piece);
    EXPECT_EQ(pieces.count, c.count);
    EXPECT_NEAR(pieces.spare, c.spare, 1e-5f);
  }

  const Box3 stage(CVec3f(-5, -3.5f, -0.2f), CVec3f(5, 3.5f, 0));
  for (bool turnAround : {false, true}) {
    SCOPED_TRACE(turnAround ? "turned" : "as opened");
    const std::vector<CMat4f> t = StagePieceTransforms(kBus, stage, turnAround);
    ASSERT_EQ(t.size(), 2u);
    // Turning round mirrors the row of pieces along x, so every x offset changes its sign.
    const float sign = turnAround ? -1.0f : 1.0f;
    // The front piece ends a third of the spare beyond the bus's front room.
    EXPECT_NEAR(t[0].m[12], sign * (6 + 0.3f - 5 + 7.4f * 0.333f), 1e-4f);
    // The second piece lies one length behind the first. As opened, the centres are near 3.76 and
    // -6.24, so the stage runs from about -11.24 to 8.76 and covers the bus from -6 to 6.
    EXPECT_NEAR(t[1].m[12], t[0].m[12] - sign * 10, 1e-4f);
    for (const CMat4f& piece : t) {
      EXPECT_EQ(piece.m[14], 0.2f);
      // Negative x and y axes with an unchanged z axis are a half turn about the vertical.
      EXPECT_EQ(piece.m[0], sign);
      EXPECT_EQ(piece.m[5], sign);
      EXPECT_EQ(piece.m[10], 1.0f);
    }
  }
}

TEST(ScreenshotSeriesTest, TheStageConfigurationChangesIn1925) {
  // 1925 itself belongs to the later configuration. Row 7 shows configuration 0 even in 2000, so
  // the year does not matter for every category.
  EXPECT_EQ(StageMaterialConfig(Row(3), 1924), 2);
  EXPECT_EQ(StageMaterialConfig(Row(3), 1925), 3);
  EXPECT_EQ(StageMaterialConfig(Row(1), 1850), 0);
  EXPECT_EQ(StageMaterialConfig(Row(1), 2000), 1);
  EXPECT_EQ(StageMaterialConfig(Row(7), 2000), 0);
}

TEST(ScreenshotSeriesTest, TurnsAndLiftsMoveOnlyWhatTheyShould) {
  CMat4f placed = CMat4f::Identity();
  // Elements 12 to 14 hold the position.
  placed.m[12] = 2;
  placed.m[13] = 3;
  placed.m[14] = 4;
  CMat4f turned = placed;
  // Turns about the object's own origin: the x and y axes are negated and the position is kept.
  TurnAround(turned);
  EXPECT_EQ(turned.m[0], -1.0f);
  EXPECT_EQ(turned.m[5], -1.0f);
  EXPECT_EQ(turned.m[10], 1.0f);
  EXPECT_EQ(turned.m[12], 2.0f) << "the position stays";

  // Planes stand on their lowest point, also when turned.
  const Box3 plane(CVec3f(-10, -9, -1.5f), CVec3f(10, 9, 4));
  EXPECT_EQ(LiftToGround(CMat4f::Identity(), plane).m[14], 1.5f);
  // The lift of 1.5 is added to the height of 4 the plane already has. A half turn about the
  // vertical leaves the lowest point where it is.
  EXPECT_EQ(LiftToGround(turned, plane).m[14], 5.5f);

  // Before the front view: the bus and its people face the way it was opened,
  // the reference object (before the people) stays, extra instance 0 turns on its place.
  for (bool turnFirst : {false, true}) {
    CMat4f main = turned;
    // Extra 0 is the one that can turn on its place, 1 stands for the reference object, and 2, the
    // index passed below, is where the people start.
    std::vector<ModelInstance> extras(3);
    for (ModelInstance& extra : extras) extra.transf = turned;
    TurnForFrontView(main, extras, 2, true, turnFirst);
    EXPECT_EQ(main, placed);
    // People turn about the origin of the world and not about themselves, so they stay at their
    // places in the vehicle: (2, 3) becomes (-2, -3).
    CMat4f mirrored = placed;
    mirrored.m[12] = -2;
    mirrored.m[13] = -3;
    EXPECT_EQ(extras[2].transf, mirrored);
    EXPECT_EQ(extras[1].transf, turned);
    EXPECT_EQ(extras[0].transf, turnFirst ? placed : turned);
  }
  CMat4f main = placed;
  std::vector<ModelInstance> extras(2);
  // The vehicle was not turned, so neither it nor the people are turned back. Extra 0 still turns,
  // as that has a flag of its own.
  TurnForFrontView(main, extras, 0, false, true);
  EXPECT_EQ(main, placed);
  EXPECT_EQ(extras[0].transf.m[0], -1.0f);
  EXPECT_EQ(extras[1].transf, CMat4f::Identity());
  // With no extras there is no instance 0 to turn, and the call must cope with that.
  std::vector<ModelInstance> none;
  TurnForFrontView(main, none, 0, false, true);
}

TEST(ScreenshotSeriesTest, ASeriesTakesTheFolderOrTheOneModelNamed) {
  const Strings listed = {"city_bus.mdl", "old/horse_bus.mdl"};
  struct Case {
    const char* modelName;
    Strings files;
  };
  // An empty name takes the whole list. A full name loses the folder in front, so subfolders
  // remain, as in "old/horse_bus.mdl". A name from another folder, or the folder without its final
  // slash, gives no file.
  const Case cases[] = {
      {"", listed},
      {"vehicle/bus/old/horse_bus.mdl", {"old/horse_bus.mdl"}},
      {"vehicle/bus/mod_bus.mdl", {"mod_bus.mdl"}},  // from a mod: not in the game's folder
      {"vehicle/tram/tram.mdl", {}},
      {"vehicle/bus", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modelName);
    EXPECT_EQ(SeriesModelFiles(listed, "vehicle/bus/", c.modelName), c.files);
  }
  // A model name outside every category folder gets no shot at all.
  for (const VehicleScreenshotCategory& row : Rows()) {
    EXPECT_TRUE(SeriesModelFiles(listed, row.folder, "building/house.mdl").empty()) << row.folder;
  }
}

TEST(ScreenshotSeriesTest, OrthoSamplesAreSixteenOnNvidiaOnly) {
  // The vendor text is searched without regard to case. Other vendors, and an empty text, get 8
  // samples.
  EXPECT_EQ(OrthoShotSamples("NVIDIA Corporation"), 16);
  EXPECT_EQ(OrthoShotSamples("nVidia"), 16);
  EXPECT_EQ(OrthoShotSamples("Mesa"), 8);
  EXPECT_EQ(OrthoShotSamples(""), 8);
}

TEST(ScreenshotSeriesTest, AnOrthoBoxStandsOnTheGroundWithItsMargin) {
  CMat4f turned = CMat4f::Identity();
  TurnAround(turned);
  turned.m[14] = 0.2f;
  // The turn swaps and negates the x range -7 to 5 into -5 to 7, and y likewise. The margin widens
  // both ranges on either side, but upwards it is added to the top alone: 3 + 0.2 + 0.5 = 3.7,
  // with the bottom at 0.
  const Box3 box = OrthoShotBox(Box3(CVec3f(-7, -1, -0.2f), CVec3f(5, 1.5f, 3)), turned, CVec3f(0.5f, 0.5f, 0.5f), 0);
  ExpectNear(box.min, CVec3f(-5.5f, -2, 0));
  ExpectNear(box.max, CVec3f(7.5f, 1.5f, 3.7f));
  // A height other than 0 replaces the vehicle's own top of 3.2.
  EXPECT_EQ(OrthoShotBox(kBus, CMat4f::Identity(), CVec3f(0, 0, 0), 5).max.z, 5.0f);
}

// Pixels as blue, green, red, alpha.
using Pixels = std::vector<unsigned char>;

// Works on a copy and treats it as an image one pixel high, with four bytes a pixel.
Pixels Changed(Pixels pixels, float satExp, float valExp) {
  ChangeSaturationAndValue(pixels, static_cast<int>(pixels.size() / 4), 1, satExp, valExp);
  return pixels;
}

TEST(ScreenshotSeriesTest, TheColourChangeKeepsHueAndAlpha) {
  struct Case {
    const char* what;
    Pixels in, out;
  };
  // For pale red the saturation is 127 / 255 = 0.498, raised to about 0.614, so the weaker
  // channels drop to 255 * (1 - 0.614), stored as 98. Black and white cover value 0 and saturation
  // 0, where a hue is not defined.
  const Case cases[] = {
      {"black", {0, 0, 0, 255}, {0, 0, 0, 255}},
      {"white", {255, 255, 255, 7}, {255, 255, 255, 7}},
      {"grey: value 0.502 to the power 0.85", {128, 128, 128, 0}, {142, 142, 142, 0}},
      {"pure red", {0, 0, 255, 200}, {0, 0, 255, 200}},
      {"pale red: saturation 0.498 to the power 0.7", {128, 128, 255, 9}, {98, 98, 255, 9}},
      {"pale green", {128, 255, 128, 9}, {98, 255, 98, 9}},
      {"pale blue", {255, 128, 128, 9}, {255, 98, 98, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Changed(c.in, 0.7f, 0.85f), c.out);
  }
  // Exponents 1 give every colour back, through all six hue sectors.
  Pixels all;
  // Steps of 15 reach 255 exactly, which gives 18 levels a channel and 5832 colours, greys
  // included.
  for (int b = 0; b < 256; b += 15) {
    for (int g = 0; g < 256; g += 15) {
      for (int r = 0; r < 256; r += 15)
        all.insert(all.end(), {(unsigned char)b, (unsigned char)g, (unsigned char)r, 1});
    }
  }
  EXPECT_EQ(Changed(all, 1, 1), all);
  // The filter is made only for exponents of 0 and more.
  EXPECT_FALSE(MakeColorFilter(-1, -1));
  Pixels grey = {128, 128, 128, 0};
  MakeColorFilter(0.7f, 0.85f)(grey, 1, 1);
  EXPECT_EQ(grey, (Pixels{142, 142, 142, 0}));
}

TEST(ScreenshotSeriesTest, TheColourChangeLeavesTheOneByteMaskAlone) {
  Pixels mask = {0, 128, 255, 64, 10, 20};
  // Six bytes for 3 by 2 pixels is one byte a pixel. The size of the data tells a mask from a
  // colour image.
  ChangeSaturationAndValue(mask, 3, 2, 0.6f, 0.8f);
  EXPECT_EQ(mask, (Pixels{0, 128, 255, 64, 10, 20}));
}

TEST(ScreenshotSeriesDeathTest, ColourExponentsAreBothSetOrBothNot) {
  // One exponent set and the other not is an assertion. As the death test reads stderr, the
  // child's stdout is sent there first.
  EXPECT_DEATH((dup2(2, 1), MakeColorFilter(0.7f, -1)), "satExp");
  // Three bytes fit neither format for 2 by 1 pixels: a mask would have 2 and a colour image 8.
  Pixels odd = {1, 2, 3};
  EXPECT_DEATH((dup2(2, 1), ChangeSaturationAndValue(odd, 2, 1, 1, 1)), "data.size");
}

}  // namespace
