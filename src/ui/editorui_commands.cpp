// The main window's commands on the open model: open, import, close, save, the
// extra instances and the footprint listing.

#include "ui/editorui.h"

#include "data/editor.h"
#include "lib/core/assert.h"
#include "lib/core/exception.h"
#include "lib/model/io/importer.h"
#include "lib/model/model.h"
#include "lib/model/modeldata.h"
#include "lib/renderer/model/meshbuffermanager.h"
#include "lib/renderer/model/meshvbomanager.h"
#include "lib/renderer/model/texturerefvisitor.h"
#include "lib/renderer/model/vaomanager.h"
#include "lib/renderer/texturemanager.h"
#include "lib/ui/textview.h"
#include "lib/ui/window.h"
#include "lib/util/filesystem.h"
#include "lib/util/io/fileio.h"
#include "renderer/scene.h"
#include "ui/animationclock.h"
#include "ui/crew.h"
#include "ui/errorreport.h"

#include <boost/filesystem.hpp>

#include <iomanip>
#include <iostream>
#include <sstream>
#include <vector>

namespace UI {

namespace {

// The translation that centres the model's bounding box on x = 0.
CMat4f CenteringTransform(const Model& model) {
  // Starting from minX, half the width gives the middle: a box from -2 to 6 yields -(-2 + 8 * 0.5)
  // = -2 and then spans -4 to 4. Element 12 is the x translation, so y and z stay as they are.
  const float minX = model.boundingInfo->bbMin.x;
  const float maxX = model.boundingInfo->bbMax.x;
  CMat4f transform = CMat4f::Identity();
  transform[12] = -(minX + (maxX - minX) * 0.5f);
  return transform;
}

// A reference object name must lie below the model folder.
bool IsNameBelowFolder(const std::string& name) {
  // CheckFileName reports a bad name by throwing; only ConversionException becomes false here, and
  // other exceptions reach the caller.
  try {
    CheckFileName(name);
    return true;
  } catch (const ConversionException&) {
    return false;
  }
}

}  // namespace

void EditorUI::OnOpen(const std::string& fileName, const std::pair<std::string, int>& mod) {
  if (m_editor->GetModelId() >= 0) Close();
  m_editor->SetMod(mod);
  OpenGuarded([this, &fileName] {
    m_editor->Open(fileName);
    AfterOpen();
  });
}

void EditorUI::OnImport(const std::string& fileName, const std::pair<std::string, int>& mod) {
  if (m_editor->GetModelId() >= 0) Close();
  m_editor->SetMod(mod);
  OpenGuarded([this, &fileName] {
    m_editor->Import(m_importFolder + fileName);
    // Set between the import and AfterOpen, which reads it to leave an imported model unwatched.
    // When Import throws, the flag is not set.
    m_imported = true;
    AfterOpen();
  });
}

// Neither closes the open model nor catches errors: callers close first and either go through
// OpenGuarded or handle the exception themselves.
void EditorUI::OpenModelFile(const std::string& fileName) {
  m_editor->Open(fileName);
  AfterOpen();
}

// Runs open before returning, so the callers' lambdas may capture their arguments by reference. On
// an error the half-opened model is closed again, provided the editor already had an id for it.
void EditorUI::OpenGuarded(const std::function<void()>& open) {
  try {
    open();
  } catch (const std::exception& e) {
    ReportError("Could not open the model", DescribeError(e));
    if (m_editor->GetModelId() >= 0) Close();
  }
}

// Adding is all or nothing: when a texture fails to load, the references the
// walk took are given back.
void EditorUI::VisitTextures(int modelId, bool add) {
  std::vector<engine::TextureDesc> taken;
  try {
    // Only an adding walk records what it took. A removing walk leaves the list empty, so an error
    // there gives nothing back.
    render_util::CreateTextureRefVisitor(&m_editor->GetModelData(), m_textureManager, add, add ? &taken : nullptr)
        .VisitModel(modelId);
  } catch (...) {
    for (const engine::TextureDesc& desc : taken) m_textureManager->RemoveRef(desc);
    throw;
  }
}

void EditorUI::PrepareInstance(ModelInstance& instance) const {
  // The transform is replaced, not multiplied, so a placement set by the caller is lost when
  // centring is on.
  if (m_options.centerX) {
    instance.transf = CenteringTransform(*m_editor->GetModelData().models.Get(instance.modelId));
  }
  instance.SetInstAttr(0, m_options.color);
  instance.SetInstAttr(1, m_options.age);
  instance.SetInstAttr(2, m_options.logo);
}

void EditorUI::AfterOpen() {
  const int id = m_editor->GetModelId();
  if (id < 0) return;
  ModelInstance instance;
  instance.modelId = id;
  instance.loop = IsLoopShown();
  PrepareInstance(instance);
  // Must come before the scene gets the instance: if it throws, mainInstance stays without a model
  // and Close does not give back references that were never kept.
  VisitTextures(id, true);
  m_scene->mainInstance = instance;  // holds the model's texture references from here on
  AddRefObject();
  if (!m_imported && m_options.enableAutoUpdate) InstallAutoUpdater();
  // Needs mainInstance in place, since the seats are computed from it.
  AddCrewAndPassengers(m_options.passengers);
  m_animationNames = GetAnimationNames(*m_editor->GetModelData().models.Get(id));
  SyncModelBar();
}

void EditorUI::Close() {
  const int modelId = m_editor->GetModelId();
  VANDRELLE_ASSERT(modelId >= 0);
  m_textureWindow->SetVisible(false, true);
  m_colorWindow->SetVisible(false, true);
  m_modalOverlay->SetVisible(false, true);
  // The editor windows work on the open model's data, so their content goes before the model does.
  // It also makes the next toggle build a new editor, because the toggles keep one that is already
  // there.
  m_metadataWindow->SetContent(new TextView("No metadata available!"));
  m_metadataWindow->Close();
  m_materialsWindow->SetContent(new TextView("No materials available!"));
  m_materialsWindow->Close();
  // A failed open may have stopped before the watcher or the references.
  if (m_fileChangeTracker != nullptr) ReleaseAutoUpdater();
  // The references are found by walking the model, so this and RemoveRefObject must run before the
  // editor closes it. The purge follows them, when the textures are no longer referenced.
  if (m_scene->mainInstance.modelId >= 0) VisitTextures(modelId, false);
  RemoveRefObject();
  m_textureManager->PurgeUnused();
  m_editor->Close();
  m_meshBufferManager->Clear();
  m_meshVboManager->Clear();
  m_vaoManager->Clear();
  m_scene->mainInstance = ModelInstance();
  SyncModelBar();
  m_animationNames.clear();
  m_imported = false;
}

void EditorUI::Save() {
  if (!CheckEditorsBeforeSave()) return;
  // The save writes model files itself, which the watcher would take for an outside change and
  // answer with a reload.
  if (m_fileChangeTracker != nullptr) ReleaseAutoUpdater();
  try {
    for (const auto& copy : m_editor->CopyTextures()) {
      const auto& [oldDesc, newDesc, count] = copy.second;
      // Moves each use separately to keep the counts equal: with a count of 3, the old texture
      // loses three references and the new one gains three.
      for (int i = 0; i < count; ++i) {
        m_textureManager->RemoveRef(oldDesc);
        m_textureManager->AddRef(newDesc);
      }
    }
    m_editor->Save();
    m_imported = false;
  } catch (const std::exception& e) {
    ReportError("Could not save the model", DescribeError(e));
  }
  // Also reached after a failed save, so a watched model is watched again. An import starts being
  // watched once its first save succeeds.
  if (!m_imported && m_options.enableAutoUpdate) InstallAutoUpdater();
}

void EditorUI::AddInstance(ModelInstance instance) {
  PrepareInstance(instance);
  // Taken before the instance joins the list, so each listed instance owns its references and
  // RemoveRefObject can give them back.
  VisitTextures(instance.modelId, true);
  m_scene->extraInstances.push_back(instance);
}

void EditorUI::AddRefObject() {
  if (m_editor->GetModelId() < 0) return;
  const std::string& name = m_options.refObjectFile;
  if (!IsNameBelowFolder(name)) return;
  const std::string path = m_editor->GetFileSystem().Resolve(m_editor->GetPath(ModelType::MODEL) + name, true, nullptr);
  boost::system::error_code error;
  const boost::filesystem::file_status status = boost::filesystem::status(path, error);
  if (error || status.type() == boost::filesystem::file_not_found) return;
  // The comparison is case-sensitive: a name ending in ".MDL" is ignored.
  if (boost::filesystem::path(name).extension() != ".mdl") return;
  const int id = m_editor->Load(name);
  if (id < 0) return;
  ModelInstance instance;
  instance.modelId = id;
  instance.loop = IsLoopShown();
  AddInstance(instance);
}

// The seats are found on the unturned vehicle; its transform then carries each
// person to its place, now and at every frame that turns the vehicle.
void EditorUI::AddCrewAndPassengers(float passengerShare) {
  ModelInstance vehicle = m_scene->mainInstance;
  vehicle.transf = CMat4f::Identity();
  for (ModelInstance person : GetCrewAndPassengers(m_editor, vehicle, passengerShare)) {
    const CMat4f seat = person.transf;
    // The seat applies first, then the vehicle's transform.
    person.transf = m_scene->mainInstance.transf * seat;
    // Appends the person, so its index is the new size minus one: with a reference object at 0,
    // the first person gets 1.
    AddInstance(person);
    // Centred instances lose their seat placement (AddInstance).
    if (!m_options.centerX) m_scene->seatedPeople.push_back({m_scene->extraInstances.size() - 1, seat});
  }
}

// Drops all extra instances, including people and stage pieces. The seat list holds indices into
// them and must be cleared along with them.
void EditorUI::RemoveRefObject() {
  for (const ModelInstance& instance : m_scene->extraInstances) {
    VANDRELLE_ASSERT(instance.modelId >= 0);
    VisitTextures(instance.modelId, false);
  }
  m_scene->extraInstances.clear();
  m_scene->seatedPeople.clear();
}

// The folder serves only for listing; models are opened by their name relative to the model
// folder. The last model that opened stays open.
void EditorUI::PrintFootprints(const std::string& folder) {
  const std::string buildings = "building/era_a/";
  for (const std::string& name : io::GetFileNamesFromDir(folder + buildings, true, ".mdl", false)) {
    if (m_editor->GetModelId() >= 0) Close();
    OpenGuarded([this, &buildings, &name] { OpenModelFile(buildings + name); });
    // OpenGuarded has already reported the failure, so the listing goes on with the next file.
    if (m_editor->GetModelId() < 0) continue;
    const BoundingInfo& box = *m_editor->GetModelData().models.Get(m_scene->mainInstance.modelId)->boundingInfo;
    // A stream of its own keeps the fixed two-decimal format from sticking to std::cout. The
    // corners run around the box from its minimum.
    std::ostringstream line;
    line << std::fixed << std::setprecision(2) << name << "\n"
         << "    { { " << box.bbMin.x << ", " << box.bbMin.y << " }, { " << box.bbMax.x << ", " << box.bbMin.y
         << " }, { " << box.bbMax.x << ", " << box.bbMax.y << " }, { " << box.bbMin.x << ", " << box.bbMax.y
         << " } },\n";
    std::cout << line.str();
  }
  std::cout << std::flush;
}

}  // namespace UI
