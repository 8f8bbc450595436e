/*
 * Serves colours and mouse cursors out of two maps keyed by plain integers. The colour map is
 * filled in the constructor and only read after that, so a reference from GetColor stays valid as
 * long as the object. The cursor map holds owning raw pointers that change between registration
 * and clearing.
 */
#include "lib/ui/lookandfeel.h"

#include "lib/core/assert.h"
#include "lib/ui/mousecursor.h"
#include "lib/ui/style/stylesheet.h"

namespace UI {

CLookAndFeel& CLookAndFeel::GetInstance() {
  static CLookAndFeel instance;
  return instance;
}

CLookAndFeel::CLookAndFeel() {
  m_mapColors[0][0] = MakeColor(58, 58, 58, 255);
  m_mapColors[0][3] = MakeColor(255, 255, 255, 255);
  m_mapColors[1][0] = MakeColor(225, 226, 228, 255);
  m_mapColors[1][3] = MakeColor(55, 88, 123, 255);
  m_mapColors[2][0] = MakeColor(52, 85, 120, 255);
  m_mapColors[2][3] = MakeColor(52, 85, 120, 255);
}

CLookAndFeel::~CLookAndFeel() { VANDRELLE_ASSERT(m_mapCursors.empty()); }

const CVec4f& CLookAndFeel::GetColor(int id, int state) const {
  const auto it = m_mapColors.find(id);
  VANDRELLE_ASSERT(it != m_mapColors.end());
  const std::map<int, CVec4f>& stateMap = it->second;
  VANDRELLE_ASSERT(!stateMap.empty());
  const auto entry = stateMap.find(state);
  return entry != stateMap.end() ? entry->second : stateMap.begin()->second;
}

void CLookAndFeel::RegisterMouseCursor(int name, IMouseCursor* cursor) {
  // Checked before the write because the assignment below would replace an earlier pointer, and
  // that cursor would then never be deleted.
  VANDRELLE_ASSERT(m_mapCursors.find(name) == m_mapCursors.end());
  m_mapCursors[name] = cursor;
}

IMouseCursor* CLookAndFeel::GetMouseCursor(int id) const {
  auto it = m_mapCursors.find(id);
  if (it == m_mapCursors.end()) it = m_mapCursors.find(0);
  VANDRELLE_ASSERT(it != m_mapCursors.end());
  return it->second;
}

void CLookAndFeel::ClearMouseCursors() {
  for (const auto& entry : m_mapCursors) delete entry.second;
  m_mapCursors.clear();
}

}  // namespace UI
