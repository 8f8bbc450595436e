/*
 * Builds the main window's widgets and the rendering objects behind them, and joins the two
 * through the scene. The constructor makes the scene, caches and renderer before the widgets that
 * take them. The model bar's handlers write to the scene's instances, and DoStep then advances
 * those by the drive preview or the animation clock. SyncModelBar carries state the other way,
 * from the document's open model to the bar. The widgets of the bar are found by position in its
 * row, so the order in which the row is built matters to the rest of the code.
 */
#include "ui/editorui.h"

#include "data/editor.h"
#include "game/engine/programmanager.h"
#include "lib/core/assert.h"
#include "lib/core/exception.h"
#include "lib/model/io/converter_engine.h"
#include "lib/model/model.h"
#include "lib/model/model_util.h"
#include "lib/renderer/model/meshbuffermanager.h"
#include "lib/renderer/model/meshvbomanager.h"
#include "lib/renderer/model/techniqueprovider.h"
#include "lib/renderer/model/techniquetable.h"
#include "lib/renderer/model/vaomanager.h"
#include "lib/renderer/tex_load.h"
#include "lib/renderer/tex_util.h"
#include "lib/renderer/texturemanager.h"
#include "lib/ui/boxlayout.h"
#include "lib/ui/button.h"
#include "lib/ui/buttonfactory.h"
#include "lib/ui/colorpicker.h"
#include "lib/ui/core.h"
#include "lib/ui/event.h"
#include "lib/ui/floatinglayout.h"
#include "lib/ui/label.h"
#include "lib/ui/separator.h"
#include "lib/ui/spinbox.h"
#include "lib/ui/textview.h"
#include "lib/ui/togglebutton.h"
#include "lib/ui/ui_util.h"
#include "lib/ui/window.h"
#include "lib/ui/windowcontainer.h"
#include "lib/util/sdl_surface_util.h"
#include "renderer/renderer.h"
#include "renderer/scene.h"
#include "ui/animationclock.h"
#include "ui/filechangetracker.h"
#include "ui/modelpanel.h"
#include "ui/opendialog.h"
#include "ui/optionswindow.h"
#include "ui/vehiclepreview.h"
#include "ui/vehiclewindow.h"
#include "ui/viewport.h"

#include <SDL_keycode.h>

#include <algorithm>
#include <iostream>

namespace UI {

namespace {

// The model bar's layout items.
enum ModelBarIndex {
  // The values must follow the order in which BuildModelBar adds its items. An item inserted into
  // the row moves all later ones, so the constants after it have to move too.
  MATERIAL_LABEL = 0,
  MATERIAL_SPIN = 1,
  COLOR_LABEL = 2,
  COLOR_SPIN = 3,
  FIRST_SEPARATOR = 4,
  ANIMATION_LABEL = 5,
  ANIMATION_SPIN = 6,
  ANIMATION_NAME = 7,
  PLAY = 8,
  LOOP = 9,
  SECOND_SEPARATOR = 10,
  VEHICLE = 11,
  MODEL = 12,
  METADATA = 13,
  MATERIALS = 14,
};

// The constructor registers the logo array under this name and the destructor releases it by the
// same name.
const char* const kPlayerLogoArray = "player-logo-array";

Button* MakeButton(const std::string& text) { return CreateTextButton(text, "button-dark", false, false, ""); }

ToggleButton* MakeToggle(const std::string& text) {
  return CreateTextToggleButton(text, "button-dark", false, false, "");
}

CLabel* MakeLabel(const std::string& text) {
  auto* label = new CLabel(text, 0);
  label->AddStyleClass("main-menu");
  label->AddStyleClass("main-menu-label");
  return label;
}

SpinBox* MakeSpinBox() {
  auto* spinBox = new SpinBox(0, 0, 0, "spin-box", "spin-box");
  spinBox->AddStyleClass("spin-box");
  return spinBox;
}

Window* MakeTextWindow(const std::string& title, const std::string& text) {
  return new Window(title, new TextView(text), false);
}

// The toggle's check follows the window: closing it unchecks the toggle, whose
// own handler then hides it.
void UncheckOnClose(Window* window, ToggleButton* toggle) {
  window->ConnectClose([toggle] { toggle->SetChecked(false, true); });
}

// Looks up a layout item by position and checks its type, so an index that no longer fits the row
// fails the assertion here instead of giving a wrongly typed pointer.
template <class T>
T* ItemAs(ILayout* layout, int index) {
  auto* item = dynamic_cast<T*>(layout->GetItem(index));
  VANDRELLE_ASSERT(item != nullptr);
  return item;
}

// Reacts to the press only, not the release. The key counts as handled even when the reload fails,
// since the exception is reported here and does not reach the caller.
bool HandleKey(const KeyEvent& event) {
  if (!event.pressed || event.key != SDLK_r) return false;
  std::cout << "reloading shaders...\n" << std::flush;
  try {
    engine::ProgramManager::GetInstance().Reload(true);
  } catch (const std::exception&) {
    std::cerr << "\nShader reload failed!\n\n" << CurrentExceptionDiagnosticText() << std::flush;
  }
  return true;
}

}  // namespace

// The order of the steps matters: the texture manager needs the document's file system before the
// logos load, the renderer needs every cache, and the viewport and options window need the
// renderer. The handlers are connected once the widgets they capture exist.
EditorUI::EditorUI(Editor* editor, const std::string& importFolder)
    : CComponent("EditorUI", ""),
      m_editor(editor),
      m_textureManager(nullptr),
      m_vehiclePreview(std::make_unique<VehiclePreview>()),
      m_importFolder(importFolder) {
  m_scene = std::make_unique<Scene>();
  m_logoFiles = std::make_unique<std::vector<std::string>>(
      GetLogoFileNames(m_editor->GetFileSystem(), tex_load::GetTexturePath(), "logo/"));
  // The texture manager comes from the core and is not owned here; the window points it at the
  // document's file system and detaches it again in the destructor.
  m_textureManager = GetCore()->GetTextureManager();
  m_textureManager->SetFileSystem(&m_editor->GetFileSystem());

  ModelData& modelData = m_editor->GetModelData();
  m_techniqueProvider = render_util::CreateTechniqueProvider(m_textureManager);
  // Each of these caches is given a pointer to the one before it, which fixes the order here and
  // the reverse order in the destructor.
  m_meshBufferManager = std::make_unique<MeshBufferManager>(&modelData.meshes);
  m_meshVboManager = std::make_unique<MeshVBOManager>(m_meshBufferManager.get());
  m_vaoManager = std::make_unique<VaoManager>(&modelData.meshes, m_meshVboManager.get());

  // The logos every player-coloured material samples; in place before any
  // model takes its texture references.
  const Texture logos =
      tex_util::Load2DArray(&m_editor->GetFileSystem(), *m_logoFiles, engine::MagFilterMode::LINEAR,
                            engine::MinFilterMode::LINEAR_MIPMAP_LINEAR, engine::WrapMode::CLAMP_TO_EDGE,
                            engine::WrapMode::CLAMP_TO_EDGE, true, false, false);
  // The reference taken here is given back by RemoveRef in the destructor.
  m_textureManager->AddCustom(MakeCustomTextureDesc(kPlayerLogoArray), logos);

  m_renderer = std::make_unique<Renderer>(m_scene.get(), &modelData, m_textureManager, m_techniqueProvider.get(),
                                          m_meshBufferManager.get(), m_vaoManager.get());

  auto* lowerWindows = new WindowContainer();
  auto* upperWindows = new WindowContainer();

  ToggleButton* openToggle = MakeToggle("Open");
  ToggleButton* importToggle = MakeToggle("Import");
  Button* closeButton = MakeButton("Close");
  Button* saveButton = MakeButton("Save");
  Button* screenshotButton = MakeButton("Screenshot");
  Button* guiIconsButton = MakeButton("GUI icons");
  Button* websiteButton = MakeButton("Website");
  ToggleButton* optionsToggle = MakeToggle("Options");
  // The hidden buttons still get their handlers and their places in the menu row; the open toggle
  // also works on the import toggle.
  for (CComponent* hidden : std::vector<CComponent*>{importToggle, saveButton, guiIconsButton, websiteButton}) {
    hidden->SetVisible(false, true);
  }

  m_modelBar = BuildModelBar();
  // Reads the bar's widgets back from the row, so it can only follow BuildModelBar.
  const ModelBarItems bar = GetModelBarItems();

  m_viewport = new Viewport(m_renderer.get());

  const std::string& modelFolder = m_editor->GetPath(ModelType::MODEL);
  auto* openDialog = new OpenDialog(m_editor->GetModRep(), modelFolder, {".mdl"}, 5, false, true, nullptr);
  openDialog->SetVisible(false, true);
  auto* importDialog = new OpenDialog(m_editor->GetModRep(), importFolder, {".fbx"}, 5, false, false, nullptr);
  importDialog->SetVisible(false, true);
  Window* vehicleWindow = CreateVehicleWindow(this);
  vehicleWindow->SetVisible(false, true);
  Window* modelWindow = CreateModelPanel(this);
  modelWindow->SetVisible(false, true);
  m_metadataWindow = MakeTextWindow("Metadata editor", "No metadata available!");
  m_metadataWindow->SetVisible(false, true);
  m_materialsWindow = MakeTextWindow("Materials editor", "No materials available!");
  m_materialsWindow->SetVisible(false, true);
  m_textureDialog = new OpenDialog(m_editor->GetModRep(), tex_load::GetTexturePath(), {".tga", ".hdr", ".dds"}, 1, true,
                                   false, nullptr);
  m_textureDialog->SetMaximumSize(CVec2i(-1, 450));
  m_textureWindow = new Window("Select texture...", m_textureDialog, false);
  m_textureWindow->SetVisible(false, true);
  m_colorPicker = new ColorPicker("game-menu");
  m_colorWindow = new Window("Color picker", m_colorPicker, false);
  m_colorWindow->SetVisible(false, true);
  Window* optionsWindow = CreateOptionsWindow(this, m_renderer.get());
  optionsWindow->SetVisible(false, true);

  lowerWindows->AddWindow(vehicleWindow, 400, 50);
  lowerWindows->AddWindow(modelWindow, 400, 150);
  lowerWindows->AddWindow(m_metadataWindow, 400, 150);
  lowerWindows->AddWindow(m_materialsWindow, 400, 150);
  lowerWindows->AddWindow(optionsWindow, 60, 80);
  upperWindows->AddWindow(m_textureWindow, 400, 150);
  upperWindows->AddWindow(m_colorWindow, 400, 150);

  openDialog->ConnectOpen(
      [this](const std::string& name, const std::pair<std::string, int>& mod) { OnOpen(name, mod); });
  importDialog->ConnectOpen(
      [this](const std::string& name, const std::pair<std::string, int>& mod) { OnImport(name, mod); });
  // Open and Import exclude each other. With Import lit, switching Open on shows the open dialog
  // and unchecks Import, whose handler hides its own dialog. Only the "on" case touches the other
  // toggle, so the two handlers do not call each other in a circle.
  openToggle->ConnectToggled([openDialog, importToggle](bool on) {
    if (on) openDialog->Refresh();
    openDialog->SetVisible(on, true);
    if (on) importToggle->SetChecked(false, true);
  });
  importToggle->ConnectToggled([importDialog, openToggle](bool on) {
    if (on) importDialog->Refresh();
    importDialog->SetVisible(on, true);
    if (on) openToggle->SetChecked(false, true);
  });
  closeButton->ConnectClicked([this] {
    if (m_editor->GetModelId() >= 0) Close();
  });
  saveButton->ConnectClicked([this] {
    if (m_editor->GetModelId() >= 0) Save();
  });
  screenshotButton->ConnectClicked([this] { OnScreenshotClicked(); });
  guiIconsButton->ConnectClicked([this] { OnGuiIconsClicked(); });
  websiteButton->ConnectClicked([this] { OnWebsiteClicked(); });
  // Switching the window on or off ends a running drive preview. Clearing the event takes the main
  // instance off "drive", and the fresh record stops further preview steps and lets go of the
  // sound sources.
  bar.vehicle->ConnectToggled([this, vehicleWindow](bool on) {
    vehicleWindow->SetVisible(on, true);
    if (m_vehiclePreview->active) {
      m_scene->mainInstance.event.clear();
      *m_vehiclePreview = VehiclePreview();
    }
  });
  UncheckOnClose(vehicleWindow, bar.vehicle);
  bar.model->ConnectToggled([modelWindow](bool on) { modelWindow->SetVisible(on, true); });
  UncheckOnClose(modelWindow, bar.model);
  bar.metadata->ConnectToggled([this](bool on) { OnMetadataToggled(on); });
  UncheckOnClose(m_metadataWindow, bar.metadata);
  bar.materials->ConnectToggled([this](bool on) { OnMaterialsToggled(on); });
  UncheckOnClose(m_materialsWindow, bar.materials);
  optionsToggle->ConnectToggled([optionsWindow](bool on) { optionsWindow->SetVisible(on, true); });
  UncheckOnClose(optionsWindow, optionsToggle);

  auto* menuRow = new CBoxLayout(0);
  menuRow->AddItem(openToggle);
  menuRow->AddItem(importToggle);
  menuRow->AddItem(closeButton);
  menuRow->AddItem(saveButton);
  menuRow->AddSpace();
  menuRow->AddItem(m_modelBar);
  menuRow->AddSpace();
  menuRow->AddItem(screenshotButton);
  menuRow->AddItem(guiIconsButton);
  menuRow->AddItem(websiteButton);
  menuRow->AddSpace();
  menuRow->AddItem(optionsToggle);

  auto* topColumn = new CBoxLayout(1);
  topColumn->AddItem(menuRow);
  topColumn->AddItem(openDialog);
  topColumn->AddItem(importDialog);
  CComponent* topArea = WrapLayout(topColumn);
  // The colour is written in steps of 0 to 255 and scaled to 0 to 1: an alpha of 200 becomes about
  // 0.78, which lets the scene show through slightly.
  topArea->GetInstanceStyle().backgroundColor = (1.0f / 255.0f) * CVec4f(45.0f, 55.0f, 75.0f, 200.0f);

  auto* mainColumn = new CBoxLayout(1);
  mainColumn->SetSpacing(0, 0);
  mainColumn->AddItem(topArea);
  mainColumn->AddItem(m_viewport);

  m_modalOverlay = new CComponent("gray", "");
  m_modalOverlay->AddStyleClass("special-opaque-50");
  m_modalOverlay->SetVisible(false, true);

  // Later items lie above earlier ones. The overlay can therefore darken the main column and the
  // lower windows while the texture and colour choosers stay clear of it.
  auto* root = new CFloatingLayout(20, 0.6f);
  root->AddItem(mainColumn, 0);
  root->AddItem(lowerWindows, 0);
  root->AddItem(m_modalOverlay, 0);
  root->AddItem(upperWindows, 0);
  SetLayout(root);

  SetKeyHandler(&HandleKey);
  SetDropHandler([](const DropEvent&) { return false; });
  RequestFocus();
}

// Creates the row in the order of ModelBarIndex and connects the handlers that need only the scene
// and the bar's own widgets. The four window toggles are connected by the constructor, once their
// windows exist.
CComponent* EditorUI::BuildModelBar() {
  SpinBox* materialSpin = MakeSpinBox();
  // A new material configuration starts from a fresh instance: only the model and the loop flag
  // are carried over, so the event and the time go back to their defaults.
  materialSpin->ConnectValueChanged([this](int value) {
    ModelInstance fresh;
    fresh.modelId = m_scene->mainInstance.modelId;
    fresh.matConfig = value;
    fresh.loop = IsLoopShown();
    m_scene->mainInstance = fresh;
  });
  SpinBox* colorSpin = MakeSpinBox();
  // Value -1 stands for no colour configuration, which is why SyncModelBar starts the range there;
  // 0 and up select one.
  colorSpin->ConnectValueChanged([this](int value) {
    if (value < 0) {
      model_util::ClearColorConfig(m_scene->mainInstance);
    } else {
      model_util::ApplyColorConfig(m_editor->GetModelData().models, m_scene->mainInstance, value);
    }
  });
  CLabel* animationName = MakeLabel("");
  animationName->SetMinimumSize(CVec2i(100, 0));
  SpinBox* animationSpin = MakeSpinBox();
  // A model without animations leaves the range at 0 to 0 while the list of names is empty, so the
  // value is checked against the list before it is used as an index.
  animationSpin->ConnectValueChanged([this, animationName](int value) {
    if (value < static_cast<int>(m_animationNames.size())) animationName->SetText(m_animationNames[value]);
  });
  Button* play = MakeButton("Play");
  play->ConnectClicked([this, animationSpin] {
    const int index = animationSpin->GetValue();
    if (index >= static_cast<int>(m_animationNames.size())) return;
    const std::string name = m_animationNames[index];
    // The extra instances get the same event and start from 0 together with the main one.
    ForEachInstance([&name](ModelInstance& instance) {
      instance.event = name;
      instance.time = 0;
    });
  });
  ToggleButton* loop = MakeToggle("Loop");
  loop->ConnectToggled([this](bool on) { ForEachInstance([on](ModelInstance& instance) { instance.loop = on; }); });

  CLabel* colorLabel = MakeLabel("Color:");
  colorLabel->SetVisible(false, true);
  colorSpin->SetVisible(false, true);
  auto* secondSeparator = new Separator(1);
  secondSeparator->SetVisible(false, true);

  auto* row = new CBoxLayout(0);
  row->AddItem(MakeLabel("Material:"));
  row->AddItem(materialSpin);
  row->AddItem(colorLabel);
  row->AddItem(colorSpin);
  row->AddItem(new Separator(1));
  row->AddItem(MakeLabel("Animation:"));
  row->AddItem(animationSpin);
  row->AddItem(animationName);
  row->AddItem(play);
  row->AddItem(loop);
  row->AddItem(secondSeparator);
  // These texts must stay in the order VEHICLE, MODEL, METADATA, MATERIALS, as they take the
  // positions 11 to 14.
  for (const char* text : {"Vehicle", "Model", "Metadata", "Materials"}) {
    ToggleButton* toggle = MakeToggle(text);
    toggle->SetVisible(false, true);
    row->AddItem(toggle);
  }
  CComponent* bar = WrapLayout(row);
  bar->SetExpanding(1, 1);
  // Stays disabled until SyncModelBar finds an open model.
  bar->SetEnabled(false);
  return bar;
}

// The initializers are matched to the members of ModelBarItems by position. Swapping two of the
// same type, such as the material and colour spin boxes, would still compile and pass the type
// check in ItemAs.
EditorUI::ModelBarItems EditorUI::GetModelBarItems() const {
  ILayout* row = m_modelBar->GetLayout();
  return ModelBarItems{
      ItemAs<SpinBox>(row, MATERIAL_SPIN), ItemAs<SpinBox>(row, COLOR_SPIN), ItemAs<SpinBox>(row, ANIMATION_SPIN),
      ItemAs<CLabel>(row, ANIMATION_NAME), ItemAs<Button>(row, PLAY),        ItemAs<ToggleButton>(row, LOOP),
      ItemAs<ToggleButton>(row, VEHICLE),  ItemAs<ToggleButton>(row, MODEL), ItemAs<ToggleButton>(row, METADATA),
      ItemAs<ToggleButton>(row, MATERIALS)};
}

bool EditorUI::IsLoopShown() const { return GetModelBarItems().loop->IsChecked(); }

// Resets the members by hand because the order counts: Close still needs the scene and the caches,
// the renderer goes before the logo array and the caches it was given, and the VAO cache before
// the VBO cache and the mesh buffers. The file system is detached last.
EditorUI::~EditorUI() {
  if (m_editor->GetModelId() >= 0) Close();
  m_vehiclePreview.reset();
  m_renderer.reset();
  m_textureManager->RemoveRef(MakeCustomTextureDesc(kPlayerLogoArray));
  m_vaoManager.reset();
  m_meshVboManager.reset();
  m_meshBufferManager.reset();
  m_techniqueProvider.reset();
  m_logoFiles.reset();
  m_scene.reset();
  m_textureManager->SetFileSystem(nullptr);
}

// A running preview takes the whole step, and the early return keeps the animation clock from
// moving the scene as well. The preview gets seconds, so a dt of 16000 microseconds becomes 0.016,
// without the speed scale from the options.
void EditorUI::DoStep(std::int64_t /*time*/, std::int64_t dt) {
  if (m_vehiclePreview->active) {
    StepVehiclePreview(static_cast<float>(dt) * 1e-6f);
    return;
  }
  StepAnimationClock(*m_scene, m_editor->GetModelData(), m_options.speedScale, dt, m_viewport->GetModelRotation());
}

// Call it after the document's model and m_animationNames have changed, as both are read here. It
// puts the selectors back to their first values.
void EditorUI::SyncModelBar() {
  const int id = m_editor->GetModelId();
  m_modelBar->SetEnabled(id >= 0);
  const ModelBarItems bar = GetModelBarItems();
  if (id < 0) {
    // Unchecking runs the toggle's handler, which hides the vehicle window and ends a drive
    // preview.
    bar.vehicle->SetChecked(false, true);
    return;
  }
  const Model* model = m_editor->GetModelData().models.Get(id);
  // The count becomes an int before 1 is subtracted; an unsigned 0 would wrap round to a huge
  // maximum. Three configurations give the range 0 to 2, none gives 0 to 0.
  const int numMatConfigs = static_cast<int>(model->GetLod(0).matConfigs.size());
  bar.material->Init(0, std::max(numMatConfigs - 1, 0), 0);
  bar.material->SetEnabled(true);
  const int numColors = static_cast<int>(model_util::GetNumColorConfigs(m_editor->GetModelData().models, id));
  // Four colour configurations give -1 to 3; with none, -1 is the only value.
  bar.color->Init(-1, numColors - 1, -1);
  bar.color->SetEnabled(true);
  const int numAnimations = static_cast<int>(m_animationNames.size());
  bar.animation->Init(0, std::max(numAnimations - 1, 0), 0);
  bar.animation->SetEnabled(numAnimations > 0);
  bar.animationName->SetText(numAnimations > 0 ? m_animationNames.front() : std::string());
  bar.play->SetEnabled(numAnimations > 0);
  bar.vehicle->SetEnabled(true);
}

// Visits the main instance first, then the extras in their order. fn may change an instance but
// must not add or remove extras, since the loop is running over that container.
void EditorUI::ForEachInstance(const std::function<void(ModelInstance&)>& fn) {
  fn(m_scene->mainInstance);
  for (ModelInstance& instance : m_scene->extraInstances) fn(instance);
}

}  // namespace UI
