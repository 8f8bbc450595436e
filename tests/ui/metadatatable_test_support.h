#pragma once
// The metadata table tests' fixture: a schema and a Lua table written in the
// test, the widget filling the window, and lookups of a row's widgets.

#include "data/metadata_util.h"
#include "lib/lua/value.h"
#include "lib/ui/component.h"
#include "lib/ui/table.h"
#include "lib/ui/textview.h"
#include "../lib/ui/placed_test_support.h"
#include "ui/metadatatable.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

using Key = UI::MetadataTable::Key;

inline Key K(std::initializer_list<lua::Value> values) { return Key{std::vector<lua::Value>(values)}; }

// A schema entry as the schema file writes it.
inline lua::Table Entry(const std::string& name, const std::string& type) {
  lua::Table t;
  t.Put("name", name);
  t.Put("type", type);
  return t;
}
inline lua::Table Range(lua::Table entry, double min, double max, double step) {
  entry.Put("min", min);
  entry.Put("max", max);
  entry.Put("step", step);
  return entry;
}
inline lua::Table Options(lua::Table entry, const std::vector<std::string>& options) {
  lua::Table values;
  for (std::size_t i = 0; i < options.size(); ++i) values.Put(static_cast<int>(i + 1), options[i]);
  entry.Put("values", values);
  return entry;
}

inline lua::Table Array(std::initializer_list<lua::Value> values) {
  lua::Table t;
  int i = 1;
  for (const lua::Value& v : values) t.Put(i++, v);
  return t;
}
inline lua::Table Map(std::initializer_list<std::pair<const char*, lua::Value>> entries) {
  lua::Table t;
  for (const auto& e : entries) t.Put(e.first, e.second);
  return t;
}

class MetadataTableTest : public PlacedTest {
 protected:
  // schema: key pattern to entry. Call Make after filling m_data.
  void SetSchema(std::initializer_list<std::pair<const char*, lua::Value>> schema) {
    m_schema = std::make_unique<metadata_util::MetaMap>(nullptr, -1, Map(schema));
  }
  UI::MetadataTable* Make(bool editable = true,
                          std::map<std::string, std::pair<lua::Value, lua::Value>> templates = {}) {
    if (!m_schema) SetSchema({});
    m_widget = Place(new UI::MetadataTable(m_schema.get(), &m_data, templates, editable), UI::CRect(0, 0, 1024, 768));
    m_widget->ConnectChanged([this] { ++m_changed; });
    NextFrame();
    return m_widget;
  }

  UI::CComponent* Cell(const Key& key, int col) const {
    return m_widget->GetTable()->GetItem(m_widget->GetRowIndex(key), col);
  }
  bool RowVisible(const Key& key) const { return Cell(key, 1)->IsVisible(); }

  // Depth first, the components of type T under comp that pass the test.
  template <class T, class Pred>
  static std::vector<T*> FindAll(UI::CComponent* comp, Pred pred) {
    std::vector<T*> found;
    for (UI::CComponent* child : comp->GetChildren()) {
      if (auto* t = dynamic_cast<T*>(child))
        if (pred(t)) found.push_back(t);
      auto below = FindAll<T>(child, pred);
      found.insert(found.end(), below.begin(), below.end());
    }
    return found;
  }
  template <class T>
  static std::vector<T*> FindAll(UI::CComponent* comp) {
    return FindAll<T>(comp, [](T*) { return true; });
  }
  template <class T>
  static T* Find(UI::CComponent* comp) {
    auto all = FindAll<T>(comp);
    return all.empty() ? nullptr : all.front();
  }
  // The component under comp with that tooltip, or null.
  static UI::CComponent* WithTooltip(UI::CComponent* comp, const std::string& tooltip) {
    auto all = FindAll<UI::CComponent>(comp, [&](UI::CComponent* c) { return c->GetTooltipText() == tooltip; });
    return all.empty() ? nullptr : all.front();
  }
  // The text of the row's key label.
  std::string Name(const Key& key) const { return Find<UI::TextView>(Cell(key, 0))->GetText(); }

  void ClickOn(UI::CComponent* comp) {
    const UI::CRect& r = comp->GetRect();
    ClickAt(r.x + r.width / 2, r.y + r.height / 2);
    NextFrame();
  }

  std::unique_ptr<metadata_util::MetaMap> m_schema;
  lua::Table m_data;
  UI::MetadataTable* m_widget = nullptr;
  int m_changed = 0;
};

}  // namespace test_support
