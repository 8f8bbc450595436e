#pragma once
// UI::EditorUI: the editor's main window, the UI core's root component for one
// window cycle. It owns what draws the scene (the scene record, the technique
// table, the mesh buffer expansion, the VBO and VAO caches and the editor
// renderer), builds the whole widget tree (the menu row, the model bar, the
// viewport, the open and import dialogs and the floating windows) and wires the
// widgets to the commands that act on the document's one open model.
//
// Layout: a column of the top area (menu row, open dialog, import dialog) over
// the viewport; above it the lower window container (Vehicle, Model, Metadata,
// Materials and Options windows), the darkening overlay and the upper container
// (texture chooser, colour picker). "Import", "Save", "GUI icons", "Website", the
// toggles "Vehicle", "Model", "Metadata", "Materials", the "Color:" selector and
// the model bar's second separator are built but stay hidden.
//
// Without a model the model bar is disabled. Opening a model (the open dialog,
// OpenModelFile) shows it as the scene's main instance with the reference object
// and the crew and passengers as extra instances, each holding references on the
// textures its model uses until Close drops them. The key 'r' (any modifiers)
// reloads the shader programs; a failed reload is reported and the programs stay
// as they were.

#include "lib/ui/component.h"
#include "ui/editoroptions.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Editor;
class FileChangeTracker;
class MeshBufferManager;
class MeshVBOManager;
class Renderer;
class TechniqueProvider;
class TextureManager;
class VaoManager;
struct ModelInstance;
struct Scene;
struct VehiclePreview;

namespace lua {
struct Table;
}

namespace UI {

class Button;
class CLabel;
class ColorPicker;
class MaterialsEditor;
class OpenDialog;
class SpinBox;
class ToggleButton;
class Viewport;
class Window;

class EditorUI : public CComponent {
 public:
  // The widgets of the model bar, read from its layout by index.
  struct ModelBarItems {
    SpinBox* material;
    SpinBox* color;
    SpinBox* animation;
    CLabel* animationName;
    Button* play;
    ToggleButton* loop;
    ToggleButton* vehicle;
    ToggleButton* model;
    ToggleButton* metadata;
    ToggleButton* materials;
  };

  // The document must outlive the window; importFolder ends in "/".
  EditorUI(Editor* editor, const std::string& importFolder);
  // Closes an open model before the renderer and its caches go.
  ~EditorUI() override;

  // Plays the scene's animations at the speed scale, or steps the drive preview
  // while it runs.
  void DoStep(std::int64_t time, std::int64_t dt) override;

  // Commands on the open model.
  // Requires an open model.
  void Close();
  // Writes the open model; a failure is reported on the error stream and in an
  // error box, and the model stays open.
  void Save();
  // Shows the model the document has just opened or imported; nothing without one.
  void AfterOpen();
  // The document opens fileName (relative to the model folder), then AfterOpen.
  // No model may be open.
  void OpenModelFile(const std::string& fileName);
  // An extra instance of the scene, holding references on its model's textures.
  void AddInstance(ModelInstance instance);
  // The reference object (the option "model file") as an extra instance, when a
  // model is open and the file is a model file below the model folder.
  void AddRefObject();
  // The crew and passengers on the open model's seats, placed by its transform
  // and carried by it from then on (the scene's seatedPeople).
  void AddCrewAndPassengers(float passengerShare);
  // Removes every extra instance.
  void RemoveRefObject();
  // Shows the texture chooser: first gets the chosen file name, second a cancel.
  void RequestTexture(const std::pair<std::function<void(const std::string&)>, std::function<void()>>& callbacks);
  // Shows the colour picker at initial; every colour picked goes to callback.
  void RequestColor(const CVec3f& initial, std::function<void(const CVec3f&)> callback);
  // Opens every model below folder + "building/era_a/" in turn and prints the
  // ground rectangle of its bounding box.
  void PrintFootprints(const std::string& folder);
  // Brings the model bar in line with the document's open model.
  void SyncModelBar();

  void StepVehiclePreview(float dt);
  void MakeVehicleScreenshots(const std::string& modelPath, bool makeSide, bool make3D, bool make3Dspecial,
                              bool makeLargeOrtho, bool turnAround, float scale, const std::string& sideDir,
                              const std::string& dir3D, const std::string& dir3Dspecial,
                              const std::string& dirLargeOrtho, bool fixedOrthoHeight, float passengerShare,
                              float satExp, float valExp, int smallHeight, float smallSatExp, float smallValExp,
                              const std::string& smallDir, const std::string& modelName);
  // The file watcher of the open model (editorui_autoupdate.cpp): a tracker of
  // its files and a timer that looks at them every 100,000 microseconds; a change
  // reopens the model from a call posted to the core. None may be installed /
  // one must be.
  void InstallAutoUpdater();
  void ReleaseAutoUpdater();

  // What the other windows work with.
  Editor* GetEditor() const { return m_editor; }
  EditorOptions& GetOptions() { return m_options; }
  Scene& GetScene() const { return *m_scene; }
  Renderer* GetRenderer() const { return m_renderer.get(); }
  Viewport* GetViewport() const { return m_viewport; }
  TextureManager* GetModelTextureManager() const { return m_textureManager; }
  bool IsImported() const { return m_imported; }
  const std::vector<std::string>& GetModelAnimationNames() const { return m_animationNames; }
  VehiclePreview& GetVehiclePreview() const { return *m_vehiclePreview; }
  FileChangeTracker* GetFileChangeTracker() const { return m_fileChangeTracker.get(); }
  CComponent* GetModelBar() const { return m_modelBar; }
  ModelBarItems GetModelBarItems() const;
  Window* GetMetadataWindow() const { return m_metadataWindow; }
  Window* GetMaterialsWindow() const { return m_materialsWindow; }
  Window* GetTextureWindow() const { return m_textureWindow; }
  OpenDialog* GetTextureDialog() const { return m_textureDialog; }
  Window* GetColorWindow() const { return m_colorWindow; }
  ColorPicker* GetColorPicker() const { return m_colorPicker; }
  // The materials window's editor, or null while it holds its placeholder.
  MaterialsEditor* GetMaterialsEditor() const;
  CComponent* GetModalOverlay() const { return m_modalOverlay; }

 private:
  // The model bar row (item indices as ModelBarItems reads them) in its wrap.
  CComponent* BuildModelBar();
  // The open and import dialogs' commands.
  void OnOpen(const std::string& fileName, const std::pair<std::string, int>& mod);
  void OnImport(const std::string& fileName, const std::pair<std::string, int>& mod);
  // Runs an open or import step; an error leaves no model open.
  void OpenGuarded(const std::function<void()>& open);
  // The textures of the model: one reference more (add) or less.
  void VisitTextures(int modelId, bool add);
  // The instance as AddInstance and AfterOpen place and tint it.
  void PrepareInstance(ModelInstance& instance) const;
  // Whether "Loop" is lit: the loop flag that a fresh main instance or reference
  // object takes, as "Loop" gives it to every instance when it is clicked.
  bool IsLoopShown() const;
  // Every instance of the scene.
  void ForEachInstance(const std::function<void(ModelInstance&)>& fn);

  // The editors' windows and the colour range (editorui_editors.cpp).
  void OnMetadataToggled(bool on);
  void OnMaterialsToggled(bool on);
  void UpdateColorRange();
  void WriteBackMaterial(int materialId, const lua::Table& table);
  // What Save needs of the editors before it writes: false, with the reason
  // reported, while an editor holds an edit that the model could not take.
  bool CheckEditorsBeforeSave();
  // The screenshot series of the three menu buttons (editorui_screenshots.cpp).
  void OnScreenshotClicked();
  void OnGuiIconsClicked();
  void OnWebsiteClicked();
  // The watcher's timer step, and the reopening that it posts.
  void CheckModelFiles();
  void ReloadModel(const std::string& name);

  Editor* m_editor;
  std::unique_ptr<Scene> m_scene;
  std::unique_ptr<std::vector<std::string>> m_logoFiles;
  TextureManager* m_textureManager;
  std::unique_ptr<TechniqueProvider> m_techniqueProvider;
  std::unique_ptr<MeshBufferManager> m_meshBufferManager;
  std::unique_ptr<MeshVBOManager> m_meshVboManager;
  std::unique_ptr<VaoManager> m_vaoManager;
  std::unique_ptr<Renderer> m_renderer;
  Viewport* m_viewport = nullptr;
  EditorOptions m_options;
  std::unique_ptr<FileChangeTracker> m_fileChangeTracker;
  CComponent* m_modelBar = nullptr;
  std::vector<std::string> m_animationNames;
  std::unique_ptr<VehiclePreview> m_vehiclePreview;
  Window* m_metadataWindow = nullptr;
  Window* m_materialsWindow = nullptr;
  Window* m_textureWindow = nullptr;
  OpenDialog* m_textureDialog = nullptr;
  boost::signals2::connection m_textureChosenConnection;
  boost::signals2::connection m_textureClosedConnection;
  Window* m_colorWindow = nullptr;
  ColorPicker* m_colorPicker = nullptr;
  boost::signals2::connection m_colorChangedConnection;
  CComponent* m_modalOverlay = nullptr;
  bool m_imported = false;
  std::string m_importFolder;
};

}  // namespace UI
