#pragma once
// UI::MetadataTable: a Lua table edited in place as an indented, collapsible tree
// of rows, one row per key path, the editors chosen by a schema.
//
// Each row has three cells: the name (an indent of 19 x 19 per depth, the expand
// toggle or one more space, the key's label or rename group), the value editor,
// and the row buttons (show all, add, reset, delete, or 23 x 19 spaces in their
// places, so that the buttons of all rows line up). Rows are kept in key order
// (numbers before strings), each followed by its whole subtree.
//
// Every change a row makes is written at once into the table handed to the
// constructor, then `changed` fires. Row buttons that rebuild rows queue their
// work on the widget, so it runs after the handler that started it. Colours and
// textures are chosen by the owner, asked through the request signals and
// answered through the callbacks they carry.
//
// Data from files may not fit the schema. A value whose kind, options, bounds or
// shape does not fit its schema entry gets the editor of a key without entry and
// an invalid marker that says what the schema expects; a key that is neither a
// string nor (below the top) a number is left out and left untouched.

#include "data/metadata_util.h"
#include "lib/core/mat.h"
#include "lib/lua/value.h"
#include "lib/ui/component.h"
#include "lib/ui/widgetsignal.h"

#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace UI {

class Button;
class ILayoutItem;
class Table;
class ToggleButton;

class MetadataTable : public CComponent {
 public:
  using Key = metadata_util::MetaMap::Key;
  // First: called with the chosen file; second: called when the choice is cancelled.
  using TextureRequest = std::pair<std::function<void(const std::string&)>, std::function<void()>>;
  using ColorAnswer = std::function<void(const CVec3f&)>;

  // One row's bookkeeping.
  class Internal {
   public:
    struct Data {
      CComponent* valueCell = nullptr;  // the middle cell: identifies the row
      lua::Table* table = nullptr;      // the row's table in the edited data, or null
      ToggleButton* expandButton = nullptr;
      Button* showAllButton = nullptr;
      std::vector<Key> children;  // in the order their rows were added
    };

    const Data& Get(const Key& key) const;
    // A new key; below the top its parent must have a row, which lists it.
    void Insert(const Key& key, Data data);
    void Remove(const Key& key);
    bool Has(const Key& key) const { return key2data.count(key) != 0; }
    void Clear() { key2data.clear(); }

    std::map<Key, Data> key2data;
  };

  // metadata must outlive the widget. metadataKey2Value: per top-level key, its
  // default and its element template (every ARRAY or MAP level of it holding one
  // example element). Without editable, rows have no rename, add or delete.
  MetadataTable(const metadata_util::MetaMap* metaMap, lua::Table* metadata,
                const std::map<std::string, std::pair<lua::Value, lua::Value>>& metadataKey2Value, bool editable);
  ~MetadataTable() override;

  boost::signals2::connection ConnectChanged(std::function<void()> slot);
  boost::signals2::connection ConnectTextureRequest(std::function<void(const TextureRequest&)> slot);
  boost::signals2::connection ConnectColorRequest(std::function<void(const CVec3f&, ColorAnswer)> slot);

  // Structural edits. Each rebuilds the affected rows, keeping the expansion of the
  // rows that survive; new rows come collapsed.
  // The table as it was when the widget was made; reset values are taken afresh.
  void ResetAll();
  void DeleteAll();
  bool Has(const Key& key) const { return m_internalData.Has(key); }
  // An array element's removal closes the gap.
  void Delete(const Key& key, bool notify);
  // A key of a map gets a new name; a name already used there is refused (the
  // rows are rebuilt, showing the old name).
  void Rename(const Key& key, const std::string& newName);
  // A new element from the record's template: n + 1 in an array, the map's name
  // followed by the smallest free number from n + 1 in a map.
  void AddChild(const Key& key);
  // Whether AddChild can make an element for key: a map or array below the top
  // whose template holds an example element.
  bool CanAddChild(const Key& key) const;
  // key must be new in its table.
  void AddMetadata(const Key& key, const lua::Value& value, bool notify);

  // Rows.
  // Rebuilds the rows of a table-valued key and its subtree.
  void Refresh(const Key& key);
  void Rebuild();
  int GetRowIndex(const Key& key) const;
  void AddItemWithKey(const Key& key, ILayoutItem* valueItem, Button* resetButton, lua::Table* table);

  // The row of one value; the reference is the value inside the edited table.
  void AddMetadata(const Key& key, double& value);
  void AddMetadata(const Key& key, std::string& value);
  void AddMetadata(const Key& key, bool& value);
  void AddMetadata(const Key& key, lua::Table& table);

  // Tree.
  void SetRowVisible(const Key& key, bool visible);
  void SetChildrenVisible(const Key& key, bool visible);
  void SetExpanded(const Key& key, bool expanded, bool recursive);

  // For tests and the editors.
  const Internal& GetInternal() const { return m_internalData; }
  Table* GetTable() const { return m_table; }
  const lua::Table& GetInitialMetadata() const { return m_initialMetadata; }
  const std::map<Key, lua::Value>& GetResetValues() const { return m_key2resetValue; }
  const metadata_util::MetaMap* GetMetaMap() const { return m_metaMap; }
  // Fires `changed`.
  void NotifyChanged();

 private:
  class ExpandedStateKeeper;

  // The row of a value visited at key (a tagged table shows its "val").
  void Visit(const Key& key, lua::Value& value);
  // The children of a container row, in key order.
  void AddChildren(const Key& key, lua::Table& table);
  void AddContainerRow(const Key& key, lua::Table& table, const std::string& error);
  ILayoutItem* CreateRenameGroup(const Key& key);
  // The template of one new element at key, or null.
  const lua::Value* FindElementTemplate(const Key& elementKey) const;
  void OnToggled(const Key& key, bool checked);
  void ShowAll(const Key& key);
  void Collapse(const Key& key);
  void CollapseChildren(const Key& key, bool recursive);

  const metadata_util::MetaMap* m_metaMap;
  lua::Table* m_metadata;
  lua::Table m_initialMetadata;
  bool m_editable;
  Table* m_table;
  Internal m_internalData;
  std::map<std::string, std::pair<lua::Value, lua::Value>> m_metadataKey2Value;
  std::map<Key, lua::Value> m_key2resetValue;
  // The row of each value cell, made by GetRowIndex; emptied when rows change.
  mutable std::unordered_map<const CComponent*, int> m_rowOfValueCell;
  WidgetSignal<void()> m_onChanged;
  WidgetSignal<void(const TextureRequest&)> m_onTextureRequest;
  WidgetSignal<void(const CVec3f&, ColorAnswer)> m_onColorRequest;
};

// Removes element index of an array of number keys and moves the later ones down
// by one, so that the array stays dense.
void DeleteArrayElement(lua::Table* table, int index);

}  // namespace UI
