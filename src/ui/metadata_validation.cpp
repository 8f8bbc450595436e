/*
 * Judges the values in the metadata table's rows and puts them back to their stored reset values.
 * The validators leave their verdict as text in an ErrorComp, which turns it into an icon and a
 * tooltip on its next step, so they don't touch the widgets themselves. They erase no earlier
 * text, so the marker has to be emptied before each check. DescribeMismatch instead compares a
 * value's type with its schema entry and returns the text. The reset buttons write the value at
 * once but leave the rebuilding of rows to a queued call.
 */
#include "ui/metadata_validation.h"

#include "lib/ui/boxlayout.h"
#include "lib/ui/button.h"
#include "lib/ui/buttonfactory.h"
#include "lib/ui/imageview.h"
#include "lib/ui/ui_util.h"
#include "ui/metadatatable.h"

#include <algorithm>
#include <cmath>

namespace UI {

using metadata_util::MetaValueType;

// The filter sees only the typed character, not the text already in the field. An empty string or
// several characters at once are refused.
bool NumberFilter::operator()(const std::string& typed) const {
  if (typed.size() != 1) return false;
  const char c = typed[0];
  if (c >= '0' && c <= '9') return true;
  if (c == '.') return allowDecimalPoint;
  if (c == '-') return !forbidMinus;
  return false;
}

// The two results fill allowDecimalPoint and forbidMinus in that order, so swapping the struct's
// fields would swap their meaning here without a compile error.
NumberFilter MakeNumberFilter(const metadata_util::MetaMap& metaMap, const MetaKey& key) {
  return NumberFilter{metaMap.IsType<MetaValueType::FLOAT>(key, true),
                      metaMap.IsType<MetaValueType::MESHID>(key, true)};
}

ErrorComp::ErrorComp(bool alwaysShow) : CComponent("ErrorComp", ""), m_alwaysShow(alwaysShow) {
  m_icon = new ImageView("ui/invalid.tga", false, false, false);
  // The icon must exist first, because the space copies the size of its texture.
  m_space = CreateSpace(m_icon->GetTexture().width, m_icon->GetTexture().height);
  auto* layout = new CBoxLayout(0);
  layout->AddItem(m_icon);
  layout->AddItem(m_space);
  SetLayout(layout);
}

ErrorComp::~ErrorComp() = default;

// The texts are polled on each step, so a validator only has to set them. An error wins over the
// info text. Icon and space are switched in opposition, which keeps the row's width the same when
// the marker disappears.
void ErrorComp::DoStep(std::int64_t, std::int64_t) {
  const bool error = !m_error.empty();
  m_icon->SetImage(error ? "ui/invalid.tga" : "ui/valid.tga");
  m_icon->SetTooltipText(error ? m_error : m_info);
  const bool showIcon = error || m_alwaysShow;
  if (m_icon->IsVisible() != showIcon) m_icon->SetVisible(showIcon, true);
  if (m_space->IsVisible() == showIcon) m_space->SetVisible(!showIcon, true);
}

void MeshIdValidator::operator()(double value) const {
  if (!isInteger && !isMeshId) return;
  // The cast drops the fraction: 2.5 becomes 2, which differs from the value and is refused, while
  // 3.0 passes.
  const int index = static_cast<int>(value);
  if (static_cast<double>(index) != value) {
    errorComp->m_error = "Numer is not integral!";
    return;
  }
  // A plain integer is done here; only mesh ids are looked up in the node lists.
  if (!isMeshId) return;
  if (lodIndex < 0) {
    errorComp->m_error = "Lods missing!";
  } else if (lodIndex >= static_cast<int>(lodsAndMeshes.size())) {
    errorComp->m_error = "Number of lods missmatch";
  } else if (index < 0 || index >= static_cast<int>(lodsAndMeshes[lodIndex].size())) {
    errorComp->m_error = "Invalid mesh index";
  } else {
    // Indices count from 0, so a level with 4 names accepts 0 to 3. The name found becomes the
    // tooltip, telling the user which mesh the number means.
    errorComp->m_info = lodsAndMeshes[lodIndex][index];
  }
}

// A name that is found leaves both texts as they were; unlike the index check, there is no info to
// add.
void MeshValidator::operator()(const std::string& name) const {
  if (lodIndex < 0) {
    errorComp->m_error = "Lods missing!";
  } else if (lodIndex >= static_cast<int>(lodsAndMeshes.size())) {
    errorComp->m_error = "Number of lods missmatch!";
  } else {
    const auto& names = lodsAndMeshes[lodIndex];
    if (std::find(names.begin(), names.end(), name) == names.end()) errorComp->m_error = "Mesh not found!";
  }
}

namespace {

std::string TypeName(MetaValueType type) {
  for (const auto& entry : kMetaValueTypeNames.names)
    if (entry.value == type) return entry.name;
  return {};
}

bool IsNumberAt(const lua::Table& table, int index) {
  const lua::Value* v = table.Find(index);
  return v != nullptr && v->which() == 2;
}

// Exactly count entries, numbers under the keys 1 .. count.
bool IsNumberList(const lua::Table& table, int count) {
  // With the size fixed first, finding the keys 1 to count also proves that there are no others.
  if (static_cast<int>(table.entries.size()) != count) return false;
  for (int i = 1; i <= count; ++i)
    if (!IsNumberAt(table, i)) return false;
  return true;
}

// Steps of the slider beyond this are no use and would overflow its int positions.
constexpr double kMaxSliderSteps = 1e9;

// Both the order of the bounds and the sign of the step are checked, since a negative range over a
// negative step would also give a positive count. Min 0, max 10 and step 0.5 give 20 steps and
// pass.
bool CanMakeSlider(const metadata_util::MetaMap::Value& meta) {
  const double steps = (meta.max - meta.min) / meta.step;
  return meta.min < meta.max && meta.step > 0.0 && std::isfinite(steps) && steps <= kMaxSliderSteps;
}

}  // namespace

// The value's variant index picks the case: 1 is a bool, 2 a number, 3 a string and 4 a table.
// Other kinds are not reported.
std::string DescribeMismatch(const metadata_util::MetaMap::Value* meta, const lua::Value& value) {
  if (meta == nullptr) return {};
  const std::string expects = "The schema expects " + TypeName(meta->type);
  switch (value.which()) {
    case 1:
      return meta->type == MetaValueType::BOOLEAN ? std::string() : expects;
    case 2:
      // Only the type is judged here; whether the mesh index exists is up to MeshIdValidator.
      if (meta->type == MetaValueType::MESHID) return {};
      if (meta->type != MetaValueType::INTEGER && meta->type != MetaValueType::FLOAT) return expects;
      // -DBL_MAX and DBL_MAX stand for a missing bound. The range is checked only when both bounds
      // are set; with one of them open the number is accepted.
      if ((meta->min != -DBL_MAX || meta->max != DBL_MAX) && meta->min != -DBL_MAX && meta->max != DBL_MAX &&
          !CanMakeSlider(*meta))
        return expects + " with min below max and a positive step";
      return {};
    case 3: {
      if (meta->type == MetaValueType::MESH || meta->type == MetaValueType::TEXTURE) return {};
      if (meta->type != MetaValueType::STRING) return expects;
      const std::string& s = boost::get<std::string>(value);
      // A string entry without listed values takes any text.
      if (meta->values.empty() || std::find(meta->values.begin(), meta->values.end(), s) != meta->values.end())
        return {};
      std::string options;
      for (const std::string& option : meta->values) options += (options.empty() ? "" : ", ") + option;
      return expects + " of: " + options;
    }
    case 4: {
      const lua::Table& table = boost::get<lua::Table>(value);
      switch (meta->type) {
        case MetaValueType::COLOR:
          // A colour may hold further entries beside its three numbers, whereas the vectors below
          // must hold exactly theirs.
          return IsNumberAt(table, 1) && IsNumberAt(table, 2) && IsNumberAt(table, 3)
                     ? std::string()
                     : expects + ": numbers at 1, 2 and 3";
        case MetaValueType::VECTOR2:
          return IsNumberList(table, 2) ? std::string() : expects + ": 2 numbers";
        case MetaValueType::VECTOR3:
          return IsNumberList(table, 3) ? std::string() : expects + ": 3 numbers";
        case MetaValueType::TRANSF:
        case MetaValueType::TABLE:
        case MetaValueType::ARRAY:
        case MetaValueType::MAP:
          return {};
        default:
          return expects;
      }
    }
    default:
      return {};
  }
}

namespace {

Button* MakeResetButton(std::function<void()> onClick) {
  Button* button = CreateImageButton("ui/reset19.tga", "", "");
  button->SetTooltipText("Reset metadata element");
  button->ConnectClicked(std::move(onClick));
  return button;
}

// A number, string or bool: the parent's row is rebuilt, or every row for a
// top-level key, which has no parent row.
template <class T>
Button* CreateScalarResetButton(MetadataTable* table, const MetaKey& key, T* value) {
  // The click writes through value, so the pointer must still lead into the edited table then. The
  // queued call captures only the table and a copy of the key, and so doesn't depend on that
  // pointer or on the button after the rows are rebuilt.
  return MakeResetButton([table, key, value] {
    *value = GetResetValue<T>(key, table->GetResetValues());
    table->QueueCall([table, key] {
      if (key.GetDepth() > 0)
        table->Refresh(key.GetParent());
      else
        table->Rebuild();
      table->NotifyChanged();
    });
  });
}

}  // namespace

Button* CreateResetButton(MetadataTable* table, const MetaKey& key, double* value) {
  return CreateScalarResetButton(table, key, value);
}
Button* CreateResetButton(MetadataTable* table, const MetaKey& key, std::string* value) {
  return CreateScalarResetButton(table, key, value);
}
Button* CreateResetButton(MetadataTable* table, const MetaKey& key, bool* value) {
  return CreateScalarResetButton(table, key, value);
}
Button* CreateResetButton(MetadataTable* table, const MetaKey& key, lua::Table* value) {
  // Here the key's own row is refreshed, not the parent's, because the assignment replaces the
  // contents its child rows were made for.
  return MakeResetButton([table, key, value] {
    *value = GetResetValue<lua::Table>(key, table->GetResetValues());
    table->QueueCall([table, key] {
      table->Refresh(key);
      table->NotifyChanged();
    });
  });
}

}  // namespace UI
