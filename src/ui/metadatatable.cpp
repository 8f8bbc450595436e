/*
 * Shows a nested Lua table as an indented tree of three-cell rows and writes each edit straight
 * back into that table. Visit picks an AddMetadata overload by the kind of value, the overload
 * picks an editor from the schema entry, and AddItemWithKey inserts the widgets and the
 * bookkeeping for the row together. Container rows call Visit again for their entries, so a
 * parent's row exists before its children's. Editors hold addresses of values inside the edited
 * table, so structural edits change the table first and then replace the rows through Refresh or
 * Rebuild. The expansion of rows is saved by key path before such a rebuild and applied again
 * after it.
 */
#include "ui/metadatatable.h"

#include "lib/core/assert.h"
#include "lib/ui/boxlayout.h"
#include "lib/ui/button.h"
#include "lib/ui/buttonfactory.h"
#include "lib/ui/combobox.h"
#include "lib/ui/imageview.h"
#include "lib/ui/table.h"
#include "lib/ui/tablelayout.h"
#include "lib/ui/textinputfield.h"
#include "lib/ui/textview.h"
#include "lib/ui/togglebutton.h"
#include "lib/ui/ui_util.h"
#include "lib/util/cast.h"
#include "ui/metadata_editors.h"
#include "ui/metadata_validation.h"

#include <boost/format.hpp>
#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <cmath>

namespace UI {

using metadata_util::MetaValueType;

namespace {

constexpr int kIndent = 19;
constexpr int kButtonSpace = 23;

MetadataTable::Key ChildKey(const MetadataTable::Key& key, const lua::Value& element) {
  MetadataTable::Key child = key;
  child.values.push_back(element);
  return child;
}

// The numbers are positions in the value's variant and must agree with the cases in Visit: 1 bool,
// 2 double, 3 string, 4 table.
bool IsString(const lua::Value& value) { return value.which() == 3; }
bool IsNumber(const lua::Value& value) { return value.which() == 2; }

// Moving the later elements of an array down by one cannot meet a taken key only
// when every number key is an integer.
bool HasIntegralNumberKeys(const lua::Table& table) {
  for (const auto& entry : table.entries) {
    const double* k = boost::get<double>(&entry.first);
    // With keys 1.5, 2 and 2.5, deleting 2 would move 2.5 onto the kept 1.5, so a single
    // fractional key is enough to answer false.
    if (k != nullptr && *k != std::floor(*k)) return false;
  }
  return true;
}

bool HasType(const metadata_util::MetaMap::Value* meta, MetaValueType type) {
  return meta != nullptr && meta->type == type;
}

// meta: the schema entry of the key, or null.
std::string GetKeyIcon(const metadata_util::MetaMap::Value* meta, const MetadataTable::Key& key) {
  // A key of one element has depth 0: depth counts the levels below a top-level key.
  if (key.GetDepth() == 0) return "ui/metadata.tga";
  if (HasType(meta, MetaValueType::ARRAY) || HasType(meta, MetaValueType::TABLE)) return "ui/folder.tga";
  return "ui/mesh_icon.tga";
}

std::string GetDisplayName(const metadata_util::MetaMap& metaMap, const metadata_util::MetaMap::Value* meta,
                           const MetadataTable::Key& key) {
  // For a key that ends in a number, the entry passed in is dropped and only an exact match may
  // supply the name; without one the row shows the key's own name.
  if (!IsString(key.GetValue(-1))) meta = metaMap.FindExact(key);
  return meta != nullptr ? meta->name : key.GetName();
}

// The icon and the display name of the key in a row.
CBoxLayout* CreateKeyLabel(const metadata_util::MetaMap& metaMap, const metadata_util::MetaMap::Value* meta,
                           const MetadataTable::Key& key, const std::string& styleClass) {
  auto* text = new TextView(GetDisplayName(metaMap, meta, key));
  if (!styleClass.empty()) text->AddStyleClass(styleClass);
  return CreateBoxLayout(0, new ImageView(GetKeyIcon(meta, key), false, false, false), text, false);
}

// Gives an editor a component of its own, whose address GetRowIndex later uses to find the row.
CComponent* Cell(ILayoutItem* item) {
  auto* layout = new CBoxLayout(0);
  layout->AddItem(item);
  return WrapLayout(layout);
}

// The editor with the invalid marker beside it when there is an error.
ILayoutItem* WithMismatchMarker(ILayoutItem* editor, const std::string& error) {
  if (error.empty()) return editor;
  auto* marker = new ErrorComp(false);
  marker->m_error = error;
  return CreateBoxLayout(0, editor, marker, false);
}

}  // namespace

// Saves the expansion of rows before they are rebuilt and applies it again after.
class MetadataTable::ExpandedStateKeeper {
 public:
  explicit ExpandedStateKeeper(MetadataTable& table) : m_table(table) {}

  // Must run while the row still has its bookkeeping and widgets, because the state is read from
  // the live toggle. Rows without a toggle leave no state.
  void Save(const Key& key) {
    const Internal::Data& data = m_table.m_internalData.Get(key);
    if (data.expandButton != nullptr) m_states[key] = data.expandButton->IsChecked();
  }
  void SaveAll() {
    for (const auto& entry : m_table.m_internalData.key2data) Save(entry.first);
  }
  void Restore() {
    for (const auto& state : m_states) {
      // A deleted or renamed key has no row any more, so its state is dropped.
      if (!m_table.Has(state.first)) continue;
      ToggleButton* toggle = m_table.m_internalData.Get(state.first).expandButton;
      // The same key path can come back as a row without a toggle, for instance when a value of
      // another kind now sits there.
      if (toggle == nullptr) continue;
      toggle->SetChecked(state.second, true);
      if (!state.second) m_table.CollapseChildren(state.first, false);
    }
  }

 private:
  MetadataTable& m_table;
  std::map<Key, bool> m_states;
};

// The reference points into the map and holds only until that key is removed or the map is
// cleared, so callers that go on to change rows copy what they need first.
const MetadataTable::Internal::Data& MetadataTable::Internal::Get(const Key& key) const {
  auto it = key2data.find(key);
  VANDRELLE_ASSERT(it != key2data.end());
  return it->second;
}

// Parents must be inserted before their children, because the child is added to the parent's list
// here. A duplicate key trips the first assertion.
void MetadataTable::Internal::Insert(const Key& key, Data data) {
  auto it = key2data.emplace(key, std::move(data));
  VANDRELLE_ASSERT(it.second);
  if (key.GetDepth() == 0) return;
  auto it2 = key2data.find(key.GetParent());
  VANDRELLE_ASSERT(it2 != key2data.end());
  // Appending keeps the order of insertion, not key order: when b of the siblings a, b, c is
  // refreshed, the list becomes a, c, b.
  it2->second.children.push_back(key);
}

// Children must be removed before their parent, since the parent's entry is looked up to take the
// key off its list.
void MetadataTable::Internal::Remove(const Key& key) {
  auto it = key2data.find(key);
  VANDRELLE_ASSERT(it != key2data.end());
  // key is still read after this erase, so it must not be a reference to the copy stored in the
  // map; Refresh passes keys from its own list.
  key2data.erase(it);
  if (key.GetDepth() == 0) return;
  auto parent = key2data.find(key.GetParent());
  VANDRELLE_ASSERT(parent != key2data.end());
  auto& children = parent->second.children;
  auto it2 = std::find(children.begin(), children.end(), key);
  VANDRELLE_ASSERT(it2 != children.end());
  children.erase(it2);
}

// metaMap is kept as a pointer, like metadata, and is read on later rebuilds, so it must outlive
// the widget too. metadataKey2Value is copied.
MetadataTable::MetadataTable(const metadata_util::MetaMap* metaMap, lua::Table* metadata,
                             const std::map<std::string, std::pair<lua::Value, lua::Value>>& metadataKey2Value,
                             bool editable)
    : CComponent("MetadataTable", ""),
      m_metaMap(metaMap),
      m_metadata(metadata),
      m_editable(editable),
      m_metadataKey2Value(metadataKey2Value) {
  VANDRELLE_ASSERT(metadata);
  // Taken before any row exists, so no editor can have changed the values that ResetAll brings
  // back.
  m_initialMetadata = *m_metadata;
  // Three columns: names, value, buttons. SetRowVisible counts on this number and GetRowIndex on
  // the value being in column 1.
  m_table = new Table(3, false, true, false);
  Rebuild();
  auto* layout = new CBoxLayout(1);
  layout->AddItem(m_table);
  SetLayout(layout);
}

MetadataTable::~MetadataTable() = default;

void MetadataTable::Rebuild() {
  ExpandedStateKeeper keeper(*this);
  // Has to come before the clearing below, which takes away the toggles it reads. On the first
  // call from the constructor there are no rows and nothing is saved.
  keeper.SaveAll();
  m_table->Clear(true);
  m_rowOfValueCell.clear();
  m_internalData.Clear();
  for (auto& entry : m_metadata->entries) {
    if (!IsString(entry.first)) continue;  // cannot be shown: left as it is
    const Key key{{entry.first}};
    Visit(key, entry.second);
    // Visit makes no row for some kinds of value, hence the check. Each top-level row is closed
    // first, and Restore then reopens those that were open before.
    if (Has(key)) Collapse(key);
  }
  keeper.Restore();
}

void MetadataTable::Refresh(const Key& key) {
  // Read before the bookkeeping goes, as the pointer is needed to build the rows again. For a
  // tagged table it is the inner "val" table, because that is what Visit handed on.
  lua::Table* table = m_internalData.Get(key).table;
  VANDRELLE_ASSERT(table);
  std::vector<Key> keys;
  // Collects the subtree children first, the order Remove needs: for a with child a.b and
  // grandchild a.b.c the list is a.b.c, a.b, a. The keys are copies, so they stay valid while the
  // entries are removed.
  std::function<void(const Key&)> collect = [&](const Key& k) {
    for (const Key& child : m_internalData.Get(k).children) collect(child);
    keys.push_back(k);
  };
  collect(key);
  ExpandedStateKeeper keeper(*this);
  for (const Key& k : keys) {
    keeper.Save(k);
    const int row = GetRowIndex(k);
    m_table->DeleteRows(row, row + 1, true);
    // The rows below the deleted one have moved up, so the cached indexes are wrong for the next
    // GetRowIndex call.
    m_rowOfValueCell.clear();
    m_internalData.Remove(k);
  }
  AddMetadata(key, *table);
  // Runs last because it needs the new toggles in place; keys that did not come back are skipped.
  keeper.Restore();
}

void MetadataTable::Visit(const Key& key, lua::Value& value) {
  switch (value.which()) {
    case 1:
      AddMetadata(key, boost::get<bool>(value));
      break;
    case 2:
      AddMetadata(key, boost::get<double>(value));
      break;
    case 3:
      AddMetadata(key, boost::get<std::string>(value));
      break;
    case 4: {
      lua::Table& table = boost::get<lua::Table>(value);
      auto tag = table.entries.find("__metatag__");
      auto val = table.entries.find("val");
      // The inner value is shown under the same key, so the tag and "val" never appear as parts of
      // a path, and edits go into "val" while the tag stays.
      if (tag != table.entries.end() && val != table.entries.end())
        Visit(key, val->second);
      else
        AddMetadata(key, table);
      break;
    }
    // Other kinds get no row, which is why callers test Has before they use the key.
    default:
      break;
  }
}

// The rows are indexed by one scan after each change of rows, so that showing or
// hiding the many children of a row takes time in proportion to them.
int MetadataTable::GetRowIndex(const Key& key) const {
  const CComponent* valueCell = m_internalData.Get(key).valueCell;
  const int rows = m_table->GetTableLayout()->GetNumRows();
  // A differing count also catches an emptied cache. It cannot notice a deletion followed by an
  // insertion, which leaves the count equal, so code that changes rows must clear the cache
  // itself.
  if (static_cast<int>(m_rowOfValueCell.size()) != rows) {
    m_rowOfValueCell.clear();
    for (int row = 0; row < rows; ++row) m_rowOfValueCell.emplace(m_table->GetItem(row, 1), row);
  }
  const auto it = m_rowOfValueCell.find(valueCell);
  VANDRELLE_ASSERT(it != m_rowOfValueCell.end());
  return it->second;
}

// Builds the three cells, inserts them at the place given by key order and records the row.
// valueItem is the finished editor; a null resetButton leaves a space, and table is what Refresh
// and the structural edits later work on, or null for plain values.
void MetadataTable::AddItemWithKey(const Key& key, ILayoutItem* valueItem, Button* resetButton, lua::Table* table) {
  VANDRELLE_VERIFY(!m_internalData.Has(key));
  auto* names = new CBoxLayout(0);
  auto* buttons = new CBoxLayout(0);
  for (int i = 0; i < key.GetDepth(); ++i) names->AddItem(CreateSpace(kIndent, kIndent));

  const metadata_util::MetaMap::Value* meta = m_metaMap->Find(key);
  // A top-level key has no parent entry, and HasType answers false for null, so the tests on
  // parentMeta below need no check of their own.
  const metadata_util::MetaMap::Value* parentMeta = key.GetDepth() >= 1 ? m_metaMap->Find(key.GetParent()) : nullptr;
  const bool isList = HasType(meta, MetaValueType::ARRAY) || HasType(meta, MetaValueType::MAP);
  ToggleButton* expand = nullptr;
  Button* showAll = nullptr;
  if (isList || HasType(meta, MetaValueType::TABLE)) {
    expand = CreateImageToggleButton("ui/down15.tga", "", "");
    expand->GetInstanceStyle().padding = MakeInt4(2, 2, 2, 2);
    expand->SetTooltipText("Show/hide metadata children");
    // The key is captured by value because the handler outlives this call.
    expand->ConnectToggled([this, key](bool checked) { OnToggled(key, checked); });
    // The row starts open, as its children are inserted visible after it. Its bookkeeping does not
    // exist until the end of this method, so OnToggled must not run yet.
    expand->SetChecked(true, false);
    showAll = CreateImageButton("ui/eye19.tga", "", "");
    showAll->SetTooltipText("Show all metadata children (recursive)");
    showAll->ConnectClicked([this, key] { ShowAll(key); });
    names->AddItem(expand);
    buttons->AddItem(showAll);
  } else {
    names->AddItem(CreateSpace(kIndent, kIndent));
    buttons->AddItem(CreateSpace(kButtonSpace, kIndent));
  }

  // Only entries of a map have free names; array elements are numbered and the fields of a TABLE
  // are named by the schema.
  const bool renamable = m_editable && HasType(parentMeta, MetaValueType::MAP);
  if (renamable) {
    names->AddItem(CreateRenameGroup(key));
  } else if (expand != nullptr) {
    auto* labelButton = new Button(CreateKeyLabel(*m_metaMap, meta, key, "simple-button"));
    labelButton->AddStyleClass("simple-button");
    // Clicking the name works like clicking the arrow, so both go through the same toggle.
    labelButton->ConnectClicked([expand] { expand->SetChecked(!expand->IsChecked(), true); });
    names->AddItem(labelButton);
  } else {
    names->AddItem(CreateKeyLabel(*m_metaMap, meta, key, ""));
  }

  if (m_editable && isList && CanAddChild(key)) {
    Button* add = CreateImageButton("ui/plus19.tga", "", "");
    add->SetTooltipText("Add new metadata element");
    add->ConnectClicked([this, key] { QueueCall([this, key] { AddChild(key); }); });
    buttons->AddItem(add);
  } else {
    buttons->AddItem(CreateSpace(kButtonSpace, kIndent));
  }
  buttons->AddItem(resetButton != nullptr ? static_cast<CComponent*>(resetButton) : CreateSpace(kButtonSpace, kIndent));
  // Top-level keys, array elements and map entries can go; fields of a TABLE belong to its schema
  // and get a space instead.
  const bool deletable = m_editable && (key.GetDepth() == 0 || HasType(parentMeta, MetaValueType::ARRAY) ||
                                        HasType(parentMeta, MetaValueType::MAP));
  if (deletable) {
    Button* remove = CreateImageButton("ui/trash_bin19.tga", "", "");
    remove->SetTooltipText("Delete metadata element");
    remove->ConnectClicked([this, key] { QueueCall([this, key] { Delete(key, true); }); });
    buttons->AddItem(remove);
  } else {
    buttons->AddItem(CreateSpace(kButtonSpace, kIndent));
  }

  // Rows are mostly made in key order: a key after the last row's goes last
  // without a search.
  const auto& rows = m_internalData.key2data;
  int position = m_table->GetTableLayout()->GetNumRows();
  // key has no row yet, so upper_bound gives the first row that must come after it. With rows a,
  // a.x, c, a new b finds c at row 2 and is inserted there, pushing c to row 3.
  const auto after = rows.empty() || rows.rbegin()->first < key ? rows.end() : rows.upper_bound(key);
  if (after != rows.end()) position = GetRowIndex(after->first);

  CComponent* valueCell = Cell(valueItem);
  m_table->InsertRow(position, {WrapLayout(names), valueCell, WrapLayout(buttons)});
  // Every row from position on has moved, so the cached indexes no longer hold.
  m_rowOfValueCell.clear();
  Internal::Data data;
  data.valueCell = valueCell;
  data.table = table;
  data.expandButton = expand;
  data.showAllButton = showAll;
  m_internalData.Insert(key, std::move(data));
}

// Builds a label with an edit button and a hidden text field. The button swaps the first two for
// the field, and Enter swaps them back and starts the rename.
ILayoutItem* MetadataTable::CreateRenameGroup(const Key& key) {
  auto* layout = new CBoxLayout(0);
  layout->SetSpacing(0, 0);
  auto* label = new TextView(key.GetName());
  Button* edit = CreateImageButton("ui/button/xxsmall/edit.tga", "simple-button", "");
  edit->SetTooltipText("Rename");
  auto* field = new CTextInputField("Key");
  field->AddStyleClass("game-menu");
  field->SetMaxLength(50);
  field->SetVisible(false, false);
  edit->ConnectClicked([label, edit, field] {
    label->SetVisible(false, true);
    edit->SetVisible(false, true);
    field->SetVisible(true, true);
    field->SetText(label->GetText(), true);
    field->RequestFocus();
  });
  field->ConnectEnter([this, key, label, edit, field] {
    label->SetVisible(true, true);
    edit->SetVisible(true, true);
    field->SetVisible(false, true);
    const std::string name = field->GetText();
    // An empty or unchanged name only closes the field: no rename is queued and no change is
    // signalled.
    if (name.empty() || name == label->GetText()) return;
    // The label shows the new name at once; if Rename finds it taken, its Refresh puts the old one
    // back.
    label->SetText(name);
    // Rename rebuilds the rows, this field included, so it must not run while the field's own
    // handler is still active.
    QueueCall([this, key, name] { Rename(key, name); });
  });
  layout->AddItem(label);
  layout->AddItem(edit);
  layout->AddItem(field);
  return layout;
}

// Tree.

void MetadataTable::OnToggled(const Key& key, bool checked) {
  SetChildrenVisible(key, checked);
  ToggleButton* toggle = m_internalData.Get(key).expandButton;
  // The arrow image is the toggle's content, so it has to be exchanged by hand to match the state.
  downcast<ImageView*>(toggle->GetContent())->SetImage(checked ? "ui/down15.tga" : "ui/right15.tga");
}

void MetadataTable::SetRowVisible(const Key& key, bool visible) {
  const int row = GetRowIndex(key);
  for (int col = 0; col < 3; ++col) m_table->GetItem(row, col)->SetVisible(visible, true);
}

// Showing affects the direct children only. Hiding also closes each child, so the whole subtree
// disappears and reopening the row shows one level.
void MetadataTable::SetChildrenVisible(const Key& key, bool visible) {
  const std::vector<Key> children = m_internalData.Get(key).children;
  for (const Key& child : children) {
    SetRowVisible(child, visible);
    if (visible) continue;
    ToggleButton* toggle = m_internalData.Get(child).expandButton;
    if (toggle == nullptr) continue;
    // Closing the child's toggle hides the grandchildren in turn through OnToggled.
    toggle->SetChecked(false, true);
    CollapseChildren(child, true);
  }
}

// recursive matters only when expanding: collapsing goes down the whole subtree either way. Rows
// without a toggle end the descent.
void MetadataTable::SetExpanded(const Key& key, bool expanded, bool recursive) {
  ToggleButton* toggle = m_internalData.Get(key).expandButton;
  if (toggle == nullptr) return;
  toggle->SetChecked(expanded, true);
  if (!expanded || recursive) {
    const std::vector<Key> children = m_internalData.Get(key).children;
    for (const Key& child : children) SetExpanded(child, expanded, recursive);
  }
}

void MetadataTable::CollapseChildren(const Key& key, bool recursive) {
  const std::vector<Key> children = m_internalData.Get(key).children;
  for (const Key& child : children) SetExpanded(child, false, recursive);
}

void MetadataTable::Collapse(const Key& key) {
  ToggleButton* toggle = m_internalData.Get(key).expandButton;
  if (toggle == nullptr) return;
  toggle->SetChecked(false, true);
  CollapseChildren(key, false);
}

void MetadataTable::ShowAll(const Key& key) {
  // Needs no null check, since the button that leads here is made only together with a toggle. The
  // row itself is opened first, then its subtree from the top down.
  m_internalData.Get(key).expandButton->SetChecked(true, true);
  const std::vector<Key> children = m_internalData.Get(key).children;
  for (const Key& child : children) SetExpanded(child, true, true);
}

// Value rows.

void MetadataTable::AddMetadata(const Key& key, double& value) {
  // Emplacing never replaces an existing entry, so the first value seen stays the reset value: if
  // 5 is edited to 7 and the row rebuilt, reset still means 5. The end is a good hint because rows
  // are mostly made in key order.
  m_key2resetValue.emplace_hint(m_key2resetValue.end(), key, value);
  const metadata_util::MetaMap::Value* meta = m_metaMap->Find(key);
  const std::string error = DescribeMismatch(meta, value);
  auto changed = [this] { m_onChanged(); };
  Button* reset = CreateResetButton(this, key, &value);
  if (meta != nullptr && (meta->type == MetaValueType::INTEGER || meta->type == MetaValueType::FLOAT)) {
    ILayoutItem* editor;
    // A slider needs a fitting value and two real ends. With min 0 and max DBL_MAX the range is
    // open above, so the number field is used.
    if (error.empty() && meta->min != -DBL_MAX && meta->max != DBL_MAX)
      editor = CreateSliderInput(meta->min, meta->max, meta->step, value, changed, MakeNumberFilter(*m_metaMap, key));
    else
      editor =
          CreateNumberInput(value, meta->type == MetaValueType::INTEGER, changed, meta->min, meta->max, meta->step);
    AddItemWithKey(key, WithMismatchMarker(editor, error), reset, nullptr);
    return;
  }
  const bool isMeshId = error.empty() && meta != nullptr && meta->type == MetaValueType::MESHID;
  auto* marker = new ErrorComp(isMeshId);
  const MeshIdValidator validator{false, isMeshId, key.GetIndexFromBack(1), m_metaMap->lodsAndMeshes, marker};
  marker->m_error = error;
  // Run once now, so that the marker is right before the first edit.
  if (error.empty()) validator(value);
  // The handler writes through this address, so the row must be rebuilt whenever its entry is
  // moved or erased.
  double* address = &value;
  auto handler = [marker, validator, address, error, changed](const std::string& text) {
    // Goes back to the message the row started with, which removes a conversion error left by the
    // previous text.
    marker->m_error = error;
    marker->m_info.clear();
    double number;
    try {
      // The whole text must be a number: "12a" throws, and then the marker is set while the stored
      // value stays as it was and no change is signalled.
      number = boost::lexical_cast<double>(text);
    } catch (const boost::bad_lexical_cast&) {
      marker->m_error = "Error converting text to number!";
      return;
    }
    *address = number;
    if (error.empty()) validator(number);
    changed();
  };
  CComponent* field = CreateTextInput((boost::format("%1%") % value).str(), handler, 50,
                                      error.empty() ? MakeNumberFilter(*m_metaMap, key) : NumberFilter{});
  AddItemWithKey(key, CreateBoxLayout(0, field, marker, false), reset, nullptr);
}

void MetadataTable::AddMetadata(const Key& key, std::string& value) {
  m_key2resetValue.emplace_hint(m_key2resetValue.end(), key, value);
  const metadata_util::MetaMap::Value* meta = m_metaMap->Find(key);
  const std::string error = DescribeMismatch(meta, value);
  auto changed = [this] { m_onChanged(); };
  Button* reset = CreateResetButton(this, key, &value);
  // The option list is used only when the value fits the schema; otherwise the text field below
  // shows the value as it is.
  if (error.empty() && meta != nullptr && meta->type == MetaValueType::STRING && !meta->values.empty()) {
    AddItemWithKey(key, CreateOptionInput(meta->values, value, changed), reset, nullptr);
    return;
  }
  if (error.empty() && meta != nullptr && meta->type == MetaValueType::TEXTURE) {
    auto request = [this](const TextureRequest& r) { m_onTextureRequest(r); };
    AddItemWithKey(key, CreateTextureInput(value, changed, request), reset, nullptr);
    return;
  }
  const bool isMesh = error.empty() && meta != nullptr && meta->type == MetaValueType::MESH;
  auto* marker = new ErrorComp(isMesh);
  const MeshValidator validator{key.GetIndexFromBack(1), m_metaMap->lodsAndMeshes, marker};
  marker->m_error = error;
  if (isMesh) validator(value);
  std::string* address = &value;
  // The text is stored before it is checked, so a mesh name that the validator marks is still
  // written to the table and signalled.
  auto handler = [marker, validator, address, error, isMesh, changed](const std::string& text) {
    marker->m_error = error;
    marker->m_info.clear();
    *address = text;
    if (isMesh) validator(text);
    changed();
  };
  CComponent* field = CreateTextInput(value, handler, 300, nullptr);
  AddItemWithKey(key, CreateBoxLayout(0, field, marker, false), reset, nullptr);
}

void MetadataTable::AddMetadata(const Key& key, bool& value) {
  m_key2resetValue.emplace_hint(m_key2resetValue.end(), key, value);
  const std::string error = DescribeMismatch(m_metaMap->Find(key), value);
  // A bool gets this editor with or without a schema entry; a mismatch only adds the marker.
  ILayoutItem* editor = CreateBoolInput(
      value, [this] { m_onChanged(); }, &value);
  AddItemWithKey(key, WithMismatchMarker(editor, error), CreateResetButton(this, key, &value), nullptr);
}

void MetadataTable::AddMetadata(const Key& key, lua::Table& table) {
  m_key2resetValue.emplace_hint(m_key2resetValue.end(), key, table);
  const metadata_util::MetaMap::Value* meta = m_metaMap->Find(key);
  const std::string error = DescribeMismatch(meta, table);
  auto changed = [this] { m_onChanged(); };
  // A table whose shape does not fit its entry falls through to a container row, where its entries
  // can still be seen one by one.
  if (error.empty() && meta != nullptr) {
    switch (meta->type) {
      case MetaValueType::COLOR: {
        auto request = [this](const CVec3f& color, ColorAnswer answer) { m_onColorRequest(color, std::move(answer)); };
        AddItemWithKey(key, CreateColorInput(table, changed, request), CreateResetButton(this, key, &table), &table);
        return;
      }
      case MetaValueType::TRANSF:
        // Plain text without editor, reset button or table pointer; with a null table this key
        // cannot be given to Refresh, which asserts on it.
        AddItemWithKey(key, new TextView("[transf]"), nullptr, nullptr);
        return;
      case MetaValueType::VECTOR2:
      case MetaValueType::VECTOR3: {
        // The vector is edited as a matrix of n rows and one column.
        const int n = meta->type == MetaValueType::VECTOR2 ? 2 : 3;
        AddItemWithKey(key, CreateMatrixInput(n, 1, table, changed), CreateResetButton(this, key, &table), &table);
        return;
      }
      // The remaining types, containers among them, get a container row below.
      default:
        break;
    }
  }
  AddContainerRow(key, table, error);
}

void MetadataTable::AddContainerRow(const Key& key, lua::Table& table, const std::string& error) {
  // The container's own row comes first, because Insert requires the parent's entry when the
  // children are added.
  AddItemWithKey(key, WithMismatchMarker(new TextView(""), error), CreateResetButton(this, key, &table), &table);
  for (auto& entry : table.entries) {
    if (!IsString(entry.first) && !IsNumber(entry.first)) continue;  // cannot be shown: left as it is
    // Passes a reference to the value inside the table, not a copy, so the child's editor changes
    // the real data.
    Visit(ChildKey(key, entry.first), entry.second);
  }
}

// Structural edits.

void MetadataTable::AddMetadata(const Key& key, const lua::Value& value, bool notify) {
  // Below the top the entry goes into the parent's table and only the parent's subtree is rebuilt;
  // a top-level key goes into the root table and needs a full Rebuild.
  if (key.GetDepth() > 0) {
    const Key parent = key.GetParent();
    lua::Table* table = m_internalData.Get(parent).table;
    VANDRELLE_ASSERT(table);
    auto it2 = table->entries.emplace(key.GetValue(-1), value);
    VANDRELLE_ASSERT(it2.second);
    Refresh(parent);
    // New rows are made open, so the added one is closed here. Has guards against a value that got
    // no row.
    if (Has(key)) Collapse(key);
  } else {
    auto it2 = m_metadata->entries.emplace(key.GetValue(-1), value);
    VANDRELLE_ASSERT(it2.second);
    Rebuild();
  }
  if (notify) m_onChanged();
}

const lua::Value* MetadataTable::FindElementTemplate(const Key& elementKey) const {
  if (elementKey.values.empty() || !IsString(elementKey.values[0])) return nullptr;
  auto it = m_metadataKey2Value.find(boost::get<std::string>(elementKey.values[0]));
  if (it == m_metadataKey2Value.end()) return nullptr;
  // The second of the pair is the element template; the first, the default value, is not used
  // here.
  const lua::Value* current = &it->second.second;
  Key walked{{elementKey.values[0]}};
  for (std::size_t i = 1; i < elementKey.values.size(); ++i) {
    const lua::Table* table = boost::get<lua::Table>(current);
    if (table == nullptr) return nullptr;
    // walked is the path to the table in current. In an array or map the key part is ignored and
    // the single example entry taken instead: for {"lights", 7, "color"} with "lights" an array, 7
    // leads to the example element and "color" is then looked up in it by name.
    if (m_metaMap->IsType<MetaValueType::ARRAY>(walked, true) || m_metaMap->IsType<MetaValueType::MAP>(walked, true)) {
      // With no example or more than one there is no clear template, so nothing can be added.
      if (table->entries.size() != 1) return nullptr;
      current = &table->entries.begin()->second;
    } else {
      current = table->Find(elementKey.values[i]);
      if (current == nullptr) return nullptr;
    }
    walked.values.push_back(elementKey.values[i]);
  }
  return current;
}

bool MetadataTable::CanAddChild(const Key& key) const {
  if (key.GetDepth() < 1) return false;
  const bool isArray = m_metaMap->IsType<MetaValueType::ARRAY>(key, true);
  if (!isArray && !m_metaMap->IsType<MetaValueType::MAP>(key, true)) return false;
  // The probe needs only some last part of the right kind: the last step is through an array or
  // map, where its value is not looked at.
  return FindElementTemplate(ChildKey(key, isArray ? lua::Value(1) : lua::Value(key.GetName() + "1"))) != nullptr;
}

void MetadataTable::AddChild(const Key& key) {
  // The add button queues this call, so the row may be gone by the time it runs.
  if (!CanAddChild(key) || !Has(key)) return;
  const lua::Table* table = m_internalData.Get(key).table;
  VANDRELLE_ASSERT(table);
  const bool isArray = m_metaMap->IsType<MetaValueType::ARRAY>(key, true);
  // The first free element from n + 1 on, so that a gap left by a deleted entry
  // never makes a taken name.
  auto element = [&](int k) { return isArray ? lua::Value(k) : lua::Value(key.GetName() + std::to_string(k)); };
  // A map "bone" holding bone1 and bone3 has two entries, so the search starts at bone3, finds it
  // taken and settles on bone4.
  int k = static_cast<int>(table->entries.size()) + 1;
  while (table->Find(element(k)) != nullptr) ++k;
  const Key elementKey = ChildKey(key, element(k));
  const lua::Value* value = FindElementTemplate(elementKey);
  VANDRELLE_ASSERT(value);
  // Hands over a copy, so edits of the new element leave the template as it was.
  AddMetadata(elementKey, lua::Value(*value), true);
}

void MetadataTable::Delete(const Key& key, bool notify) {
  if (key.GetDepth() > 0) {
    const Key parent = key.GetParent();
    lua::Table* table = m_internalData.Get(parent).table;
    VANDRELLE_ASSERT(table);
    const lua::Value last = key.GetValue(-1);
    // Only non-negative keys in a table without fractional keys are closed up; otherwise the one
    // entry is erased and the other keys stay.
    if (IsNumber(last) && boost::get<double>(last) >= 0.0 && HasIntegralNumberKeys(*table))
      DeleteArrayElement(table, static_cast<int>(boost::get<double>(last)));
    else
      table->entries.erase(last);
    Refresh(parent);
  } else {
    m_metadata->entries.erase(key.GetValue(-1));
    Rebuild();
  }
  if (notify) m_onChanged();
}

void DeleteArrayElement(lua::Table* table, int index) {
  // Later entries are taken out first and put back after the loop, so a shifted key cannot meet
  // one not yet handled. With keys 1, 2, 3, 4 and index 2, entry 2 is dropped, 3 and 4 are taken
  // out, and they return as 2 and 3.
  std::vector<std::pair<double, lua::Value>> moved;
  for (auto it = table->entries.begin(); it != table->entries.end();) {
    const double* k = boost::get<double>(&it->first);
    // String keys and smaller numbers stay where they are.
    if (k == nullptr || *k < index) {
      ++it;
      continue;
    }
    if (*k > index) moved.emplace_back(*k - 1, std::move(it->second));
    it = table->entries.erase(it);
  }
  for (auto& entry : moved) {
    auto it2 = table->entries.emplace(entry.first, std::move(entry.second));
    // Holds for integer keys, since the key below each moved one was either deleted or taken out;
    // Delete checks for that before calling.
    VANDRELLE_ASSERT(it2.second);
  }
}

void MetadataTable::Rename(const Key& key, const std::string& newName) {
  if (key.GetDepth() < 1) return;
  const Key parent = key.GetParent();
  lua::Table* table = m_internalData.Get(parent).table;
  VANDRELLE_ASSERT(table);
  auto it = table->entries.find(key.GetValue(-1));
  if (it == table->entries.end()) return;
  if (table->Find(newName) != nullptr) {
    // The name is taken: the entry keeps its name and value, and its row shows
    // the old name again.
    Refresh(parent);
    return;
  }
  // The value must be moved out before the erase, which destroys the entry holding it.
  lua::Value value = std::move(it->second);
  table->entries.erase(it);
  table->entries.emplace(newName, std::move(value));
  // The old path's row goes and the new path gets one; its reset value is the present value unless
  // that path already had one.
  Refresh(parent);
  m_onChanged();
}

void MetadataTable::ResetAll() {
  *m_metadata = m_initialMetadata;
  // Must come before Rebuild, since recording a reset value never replaces one that exists;
  // without it, rows would keep the values recorded earlier.
  m_key2resetValue.clear();
  Rebuild();
  m_onChanged();
}

// The initial copy is not touched, so ResetAll can still bring the entries back.
void MetadataTable::DeleteAll() {
  m_metadata->entries.clear();
  Rebuild();
  m_onChanged();
}

boost::signals2::connection MetadataTable::ConnectChanged(std::function<void()> slot) {
  return m_onChanged.connect(std::move(slot));
}

boost::signals2::connection MetadataTable::ConnectTextureRequest(std::function<void(const TextureRequest&)> slot) {
  return m_onTextureRequest.connect(std::move(slot));
}

boost::signals2::connection MetadataTable::ConnectColorRequest(std::function<void(const CVec3f&, ColorAnswer)> slot) {
  return m_onColorRequest.connect(std::move(slot));
}

void MetadataTable::NotifyChanged() { m_onChanged(); }

}  // namespace UI
