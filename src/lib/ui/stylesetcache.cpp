/*
 * Finds or makes the shared resolved styles of a component by hashing its class list, dynamic type
 * and the parent values it inherits. Class lists are compared by address, so a list must go
 * through Intern before it reaches Get. Get calls resolve on a miss and keeps the result. A full
 * map is swept before the new set goes in.
 */
#include "lib/ui/stylesetcache.h"

#include "lib/ui/component.h"

#include <boost/container_hash/hash.hpp>

#include <algorithm>
#include <iterator>

namespace UI {

const std::vector<std::string>* StyleSetCache::Intern(const std::vector<std::string>& classes) {
  if (classes.empty()) return &m_noClasses;
  // The set's elements keep their address through rehashing, so the returned pointer stays valid
  // as more lists arrive.
  return &*m_classLists.insert(classes).first;
}

std::shared_ptr<const StyleSet> StyleSetCache::Get(const CComponent& comp, const std::vector<std::string>* classes,
                                                   const Resolve& resolve) {
  Key key{classes, &typeid(comp), Inherited()};
  if (const CComponent* parent = comp.GetParent()) {
    const ComputedStyle& style = parent->GetStyle(STATE_ENABLED);
    key.parent = Inherited{true, style.color, style.font, style.fontSize, style.spacing, style.margin};
  }
  const auto found = m_sets.find(key);
  if (found != m_sets.end()) return found->second;
  // Sweeping after the insertion would drop the new set, which nothing but the cache holds yet.
  if (m_sets.size() >= m_sweepAt) Sweep();
  return m_sets.emplace(key, std::make_shared<const StyleSet>(resolve())).first->second;
}

void StyleSetCache::Sweep() {
  for (auto it = m_sets.begin(); it != m_sets.end();) {
    it = it->second.use_count() == 1 ? m_sets.erase(it) : std::next(it);
  }
  // With 5000 sets left the next sweep comes at 10000, with 1000 left at 4096.
  m_sweepAt = std::max(kFirstSweep, 2 * m_sets.size());
}

std::size_t StyleSetCache::KeyHash::operator()(const Key& key) const {
  // Types by the address of their record: one per type in this program.
  std::size_t seed = std::hash<const void*>()(key.classes);
  boost::hash_combine(seed, static_cast<const void*>(key.widgetType));
  const Inherited& p = key.parent;
  boost::hash_combine(seed, p.hasParent);
  for (float c : {p.color.x, p.color.y, p.color.z, p.color.w}) boost::hash_combine(seed, c);
  boost::hash_combine(seed, p.font);
  boost::hash_combine(seed, p.fontSize);
  boost::hash_range(seed, p.spacing.begin(), p.spacing.end());
  boost::hash_range(seed, p.margin.begin(), p.margin.end());
  return seed;
}

bool StyleSetCache::KeyEqual::operator()(const Key& a, const Key& b) const {
  const Inherited& p = a.parent;
  const Inherited& q = b.parent;
  return a.widgetType == b.widgetType && p.hasParent == q.hasParent && p.color == q.color && p.font == q.font &&
         p.fontSize == q.fontSize && p.spacing == q.spacing && p.margin == q.margin && a.classes == b.classes;
}

}  // namespace UI
