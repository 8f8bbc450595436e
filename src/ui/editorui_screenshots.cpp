// The main window's screenshot series: the three menu buttons and the series
// that puts each vehicle model on its stage and photographs it.

#include "ui/editorui.h"

#include "ui/screenshotseries.h"
#include "ui/viewport.h"
#include "renderer/renderer.h"
#include "renderer/scene.h"
#include "lib/ui/label.h"
#include "lib/ui/spinbox.h"
#include "lib/ui/togglebutton.h"
#include "data/editor.h"
#include "game/globalsettings.h"
#include "lib/model/io/importer.h"
#include "lib/model/metadatamap.h"
#include "lib/model/model.h"
#include "lib/model/model_metadata.h"
#include "lib/model/modeldata.h"
#include "lib/gl/gl.h"
#include "lib/lua/state.h"
#include "lib/util/io/fileio.h"
#include "lib/util/message_box.h"
#include "lib/core/assert.h"
#include "lib/core/exception.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cstdint>
#include <iostream>

namespace UI {

namespace {

// The stage warning goes out once per program run.
bool g_stageWarningShown = false;

std::string GlVendor() {
  const GLubyte* vendor = glGetString(GL_VENDOR);
  return vendor ? reinterpret_cast<const char*>(vendor) : "";
}

Box3 BoundingBox(const Model& model) { return Box3(model.boundingInfo->bbMin, model.boundingInfo->bbMax); }

// One series of the settings over the game's model folder.
void RunSeries(EditorUI& ui, const VehicleScreenshotSettings& s, const std::string& modelName) {
  ui.MakeVehicleScreenshots(ui.GetEditor()->GetPath(ModelType::MODEL), s.makeSide, s.make3D, s.make3Dspecial,
                            s.makeLargeOrtho, s.turnAround, s.scale, s.sideDir, s.dir3D, s.dir3Dspecial,
                            s.dirLargeOrtho, s.fixedOrthoHeight, s.passengerShare, s.satExp, s.valExp, s.smallHeight,
                            s.smallSatExp, s.smallValExp, s.smallDir, modelName);
}

// What the user chose for the open model in the model bar: the main instance's
// material configuration and animation, and the animation the selector shows.
// The loop flag needs no keeping: the reopened model takes it from "Loop".
struct ModelBarChoice {
  int matConfig = 0;
  std::string selected;  // empty: none
  std::string event;
  std::int64_t time = 0;
};

ModelBarChoice ReadModelBarChoice(const EditorUI& ui) {
  const ModelInstance& main = ui.GetScene().mainInstance;
  const std::vector<std::string>& names = ui.GetModelAnimationNames();
  const int selected = ui.GetModelBarItems().animation->GetValue();
  ModelBarChoice choice;
  choice.matConfig = main.matConfig;
  if (selected >= 0 && selected < static_cast<int>(names.size())) choice.selected = names[selected];
  choice.event = main.event;
  choice.time = main.time;
  return choice;
}

// The choice again on the model just opened, each part where the model still
// has it; the model bar shows it without announcing it.
void RestoreModelBarChoice(EditorUI& ui, const ModelBarChoice& choice) {
  ModelInstance& main = ui.GetScene().mainInstance;
  const EditorUI::ModelBarItems bar = ui.GetModelBarItems();
  if (choice.matConfig >= bar.material->GetMinimum() && choice.matConfig <= bar.material->GetMaximum()) {
    main.matConfig = choice.matConfig;
    bar.material->Init(bar.material->GetMinimum(), bar.material->GetMaximum(), choice.matConfig);
  }
  const std::vector<std::string>& names = ui.GetModelAnimationNames();
  const auto selected = std::find(names.begin(), names.end(), choice.selected);
  if (selected != names.end()) {
    bar.animation->Init(bar.animation->GetMinimum(), bar.animation->GetMaximum(),
                        static_cast<int>(selected - names.begin()));
    bar.animationName->SetText(choice.selected);
  }
  if (choice.event.empty() || std::find(names.begin(), names.end(), choice.event) != names.end()) {
    main.event = choice.event;
    main.time = choice.time;
  }
}

// What a series changes, for its length: renderer options, texture compression,
// the scene's light and fog and the open model. Afterwards the model that was
// open before is open again with fresh instances and the user's model bar
// choice (none is open when none was, or when it fails to open again).
class SeriesScope {
 public:
  explicit SeriesScope(EditorUI& ui)
      : m_ui(ui),
        m_light(ui.GetScene()),
        m_fogColor(ui.GetScene().fogColor),
        m_textureCompression(GetAppConfig().useTextureCompression) {
    const Editor& editor = *ui.GetEditor();
    if (editor.GetModelId() >= 0) {
      m_openModel = editor.GetModelData().models.GetName(editor.GetModelId());
      m_choice = ReadModelBarChoice(ui);
    }
    ui.GetRenderer()->SetRenderAxes(false);
    ui.GetRenderer()->SetManualExposure(1.0f);
    GetAppConfig().useTextureCompression = false;
  }
  ~SeriesScope() {
    GetAppConfig().useTextureCompression = m_textureCompression;
    Renderer& renderer = *m_ui.GetRenderer();
    renderer.SetRenderAxes(m_ui.GetOptions().renderAxes);
    renderer.SetShadowsEnabled(m_ui.GetOptions().enableShadows);
    renderer.SetManualExposure(-1.0f);
    try {
      if (m_ui.GetEditor()->GetModelId() >= 0) m_ui.Close();
      if (!m_openModel.empty()) {
        m_ui.OpenModelFile(m_openModel);
        if (m_ui.GetEditor()->GetModelId() >= 0) RestoreModelBarChoice(m_ui, m_choice);
      }
    } catch (const std::exception&) {
      std::cerr << "could not open " << m_openModel << " again:\n" << CurrentExceptionDiagnosticText() << std::endl;
      if (m_ui.GetEditor()->GetModelId() >= 0) m_ui.Close();
    }
    Scene& scene = m_ui.GetScene();
    static_cast<engine::LightSettings&>(scene) = m_light;
    scene.fogColor = m_fogColor;
  }
  SeriesScope(const SeriesScope&) = delete;
  SeriesScope& operator=(const SeriesScope&) = delete;

 private:
  EditorUI& m_ui;
  engine::LightSettings m_light;
  CVec3f m_fogColor;
  bool m_textureCompression;
  std::string m_openModel;
  ModelBarChoice m_choice;
};

// Steps 5 to 12 for one model file f of the category's folder: opens it in place
// of the open model and places its stage and people. False, after the line that
// says why, when there is nothing to photograph; an error raises.
bool StageModel(EditorUI& ui, const VehicleScreenshotSettings& settings, const VehicleScreenshotCategory& row,
                const std::string& f, Box3* box, std::size_t* firstPerson) {
  if (ui.GetEditor()->GetModelId() >= 0) ui.Close();
  ui.OpenModelFile(row.folder + f);
  Scene& scene = ui.GetScene();
  ModelInstance& main = scene.mainInstance;
  if (main.modelId < 0) {
    std::cout << "SKIP " << f << ": failed to open" << std::endl;
    return false;
  }
  // The pictures show what the series places, not what opening added (the
  // reference object, the crew and passengers of the options).
  ui.RemoveRefObject();
  Editor& editor = *ui.GetEditor();
  const int stage = row.stageModel.empty() ? -1 : editor.Load(row.stageModel);
  const ModelData& modelData = editor.GetModelData();
  const Model& model = *modelData.models.Get(main.modelId);
  if (!model.metadata->Has("availability")) {
    std::cout << "SKIP " << f << ": missing metadata" << std::endl;
    return false;
  }
  const int yearFrom = model.metadata->Get<model_metadata::Availability>("availability").yearFrom;
  *box = BoundingBox(model);

  if (settings.turnAround) TurnAround(main.transf);
  if (row.liftToGround) main.transf = LiftToGround(main.transf, *box);
  if (stage >= 0) {
    const Box3 stageBox = BoundingBox(*modelData.models.Get(stage));
    for (const CMat4f& transform : StagePieceTransforms(*box, stageBox, settings.turnAround)) {
      ModelInstance piece;
      piece.modelId = stage;
      piece.matConfig = StageMaterialConfig(row, yearFrom);
      piece.transf = transform;
      ui.AddInstance(piece);
    }
    main.transf.m[14] -= stageBox.min.z;
  }
  *firstPerson = scene.extraInstances.size();
  ui.AddCrewAndPassengers(settings.passengerShare);
  main.SetInstAttr(1, 0.4f);
  main.SetInstAttr(2, 0.0f);
  main.event = "forever";
  main.time = 0;
  return true;
}

// Steps 5 to 14 for one model file f of the category's folder. The open, its
// stage and its people are one operation, as an open from the dialog is.
void PhotographModel(EditorUI& ui, const VehicleScreenshotSettings& settings, const VehicleScreenshotCategory& row,
                     const std::string& f, int samples) {
  Box3 box;
  std::size_t firstPerson = 0;
  try {
    const lua::OperationBudget operation;
    if (!StageModel(ui, settings, row, f, &box, &firstPerson)) return;
  } catch (const std::exception&) {
    std::cerr << CurrentExceptionDiagnosticText() << std::endl;
    if (ui.GetEditor()->GetModelId() >= 0) ui.Close();
    std::cout << "SKIP " << f << ": failed to open" << std::endl;
    return;
  }
  Scene& scene = ui.GetScene();
  ModelInstance& main = scene.mainInstance;
  const ModelData& modelData = ui.GetEditor()->GetModelData();
  const std::string base = row.folder + f.substr(0, f.size() - 4);
  Renderer& renderer = *ui.GetRenderer();
  Viewport& viewport = *ui.GetViewport();
  for (const SeriesShot& shot : PlanShots(settings, row, base, box)) {
    if (shot.shadows != SeriesShot::SHADOWS_AS_BEFORE)
      renderer.SetShadowsEnabled(shot.shadows == SeriesShot::SHADOWS_ON);
    try {
      switch (shot.kind) {
        case SeriesShot::ORTHO:
          ScreenshotOrtho(modelData, main.modelId, main.transf, shot.axis, shot.margin, scene.extraInstances,
                          shot.height, shot.scale, samples, &viewport, shot.file, shot.satExp, shot.valExp);
          break;
        case SeriesShot::PERSPECTIVE:
          viewport.TakeScreenshot(kPerspectiveShotWidth, kPerspectiveShotHeight, kPerspectiveShotSamples, shot.eye,
                                  shot.target, shot.fovy, shot.file);
          break;
        case SeriesShot::TURN_FOR_FRONT:
          TurnForFrontView(main.transf, scene.extraInstances, firstPerson, settings.turnAround, row.turnFirstInstance);
          break;
      }
    } catch (const std::exception&) {
      std::cerr << "screenshot failed: " << shot.file << "\n" << CurrentExceptionDiagnosticText() << std::endl;
    }
  }
}

}  // namespace

void EditorUI::MakeVehicleScreenshots(const std::string& modelPath, bool makeSide, bool make3D, bool make3Dspecial,
                                      bool makeLargeOrtho, bool turnAround, float scale, const std::string& sideDir,
                                      const std::string& dir3D, const std::string& dir3Dspecial,
                                      const std::string& dirLargeOrtho, bool fixedOrthoHeight, float passengerShare,
                                      float satExp, float valExp, int smallHeight, float smallSatExp, float smallValExp,
                                      const std::string& smallDir, const std::string& modelName) {
  VANDRELLE_ASSERT(makeSide || make3D || make3Dspecial || makeLargeOrtho);
  VehicleScreenshotSettings settings;
  settings.makeSide = makeSide;
  settings.make3D = make3D;
  settings.make3Dspecial = make3Dspecial;
  settings.makeLargeOrtho = makeLargeOrtho;
  settings.turnAround = turnAround;
  settings.scale = scale;
  settings.sideDir = sideDir;
  settings.dir3D = dir3D;
  settings.dir3Dspecial = dir3Dspecial;
  settings.dirLargeOrtho = dirLargeOrtho;
  settings.fixedOrthoHeight = fixedOrthoHeight;
  settings.passengerShare = passengerShare;
  settings.satExp = satExp;
  settings.valExp = valExp;
  settings.smallHeight = smallHeight;
  settings.smallSatExp = smallSatExp;
  settings.smallValExp = smallValExp;
  settings.smallDir = smallDir;

  const SeriesScope scope(*this);
  const int samples = OrthoShotSamples(GlVendor());
  for (const VehicleScreenshotCategory& row : GetVehicleScreenshotCategories()) {
    const std::string dir = modelPath + row.folder;
    if (!boost::filesystem::is_directory(dir)) continue;
    std::vector<std::string> listed;
    try {
      listed = io::GetFileNamesFromDir(dir, true, ".mdl", false);
    } catch (const std::exception& e) {
      std::cerr << "filesystem error: " << e.what() << std::endl;
      continue;
    }
    for (const std::string& f : SeriesModelFiles(listed, row.folder, modelName)) {
      PhotographModel(*this, settings, row, f, samples);
    }
  }
}

void EditorUI::OnScreenshotClicked() {
  if (m_scene->mainInstance.modelId < 0) return;
  if (!m_editor->HasStageMod() && !g_stageWarningShown) {
    g_stageWarningShown = true;
    message_box::Request warning;
    warning.kind = message_box::KIND_WARNING;
    warning.title = "Vehicle stage missing";
    warning.text = "For best results, please install the vehicle stage mod ('" + m_editor->GetStageModName() + "').";
    message_box::Show(warning);
  }
  const std::string modelName = m_editor->GetModelData().models.GetName(m_scene->mainInstance.modelId);
  for (const VehicleScreenshotSettings& settings : OpenModelSettings()) RunSeries(*this, settings, modelName);
}

void EditorUI::OnGuiIconsClicked() { RunSeries(*this, GuiIconSettings(), ""); }

void EditorUI::OnWebsiteClicked() { RunSeries(*this, WebsiteSettings(), ""); }

}  // namespace UI
