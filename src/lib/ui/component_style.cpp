/*
 * Turns style rules into the four ComputedStyles a component keeps, one for each state.
 * ResolveStyles builds a ComputedStyle per state, and its constructor looks up every property
 * through Resolve. ComputeStyles either keeps a set of the component's own, when it has instance
 * rules, or takes one from the core's StyleSetCache. Inherited properties read the parent's
 * finished set, so a parent must have its styles before its children resolve theirs. Changing the
 * classes drops the interned list and invalidates upward; the styles themselves change only at the
 * next ComputeStyles.
 */
#include "lib/ui/component.h"

#include "lib/core/assert.h"
#include "lib/ui/computedstyle.h"
#include "lib/ui/core.h"
#include "lib/ui/style/stylesheetrep.h"
#include "lib/ui/stylesetcache.h"

#include <typeinfo>
#include <utility>

// A component's four resolved styles, its classes and its instance style.

namespace UI {

namespace {

// The field's type selects the overload: a plain field gets a copy, a pointer field the address of
// the value. What a pointer field refers to must therefore outlive the computed style.
template <class T>
void Assign(T& field, const T& value) {
  field = value;
}
template <class T>
void Assign(const T*& field, const T& value) {
  field = &value;
}

// One property of the component with its current class list: instance rule,
// class rule, the parent's state-0 value (inherited properties), default.
template <class T, bool inherit, class Field>
void Resolve(const CComponent* comp, const StyleSheetRep& store, StyleProperty<T, inherit> StyleSheet::*property,
             Field ComputedStyle::*field, ComputedStyle& out) {
  const std::vector<std::string>& classes = comp->GetStyleClasses();
  const T* value = detail::GetValueFromBestInstanceRule(comp->GetInstanceRules(), classes, property);
  if (value == nullptr) value = store.GetBestClassRuleValue(classes, typeid(*comp), property);
  if (value == nullptr) {
    if constexpr (inherit) {
      if (const CComponent* parent = comp->GetParent()) {
        // The parent's enabled style is used whatever state is being resolved, so a parent's hover
        // or active colour does not pass to its children through inheritance.
        out.*field = parent->GetStyle(STATE_ENABLED).*field;
        return;
      }
    }
    // Last resort: the default sheet's value is taken without a test here, so that sheet needs a
    // value for each property resolved this way.
    value = &(store.GetDefault().*property).Get();
  }
  Assign(out.*field, *value);
}

std::array<int, 4> Scale4(const std::array<int, 4>& v, float scale) {
  std::array<int, 4> scaled{};
  // Each side is rounded alone: two borders of 1 at scale 1.5 become 2 pixels each, 4 together,
  // not 3.
  for (std::size_t i = 0; i < v.size(); ++i) scaled[i] = ScaleToPixels(static_cast<float>(v[i]) * scale);
  return scaled;
}

std::array<int, 2> Scale2(const std::array<int, 2>& v, float scale) {
  return {ScaleToPixels(static_cast<float>(v[0]) * scale), ScaleToPixels(static_cast<float>(v[1]) * scale)};
}

}  // namespace

const char* GetStyleStateName(int state) {
  // The order must match the STATE_ values, because ResolveStyles uses the same number for the
  // name and for the slot in the set.
  static const char* const names[kNumStyleStates] = {":enabled", ":hover", ":active", ":disabled"};
  VANDRELLE_ASSERT(state >= 0 && state < kNumStyleStates);
  return names[state];
}

ComputedStyle::ComputedStyle(const CComponent* component, const StyleSheetRep& store) {
  // A property without a call here would never be filled from the rules. If it is a metric,
  // ScaleComputedStyle has to scale it as well.
  Resolve(component, store, &StyleSheet::backgroundColor, &ComputedStyle::backgroundColor, *this);
  Resolve(component, store, &StyleSheet::secondaryColor, &ComputedStyle::secondaryColor, *this);
  Resolve(component, store, &StyleSheet::tertiaryColor, &ComputedStyle::tertiaryColor, *this);
  Resolve(component, store, &StyleSheet::backgroundImage, &ComputedStyle::backgroundImage, *this);
  Resolve(component, store, &StyleSheet::borderColor, &ComputedStyle::borderColor, *this);
  Resolve(component, store, &StyleSheet::borderWidths, &ComputedStyle::borderWidths, *this);
  Resolve(component, store, &StyleSheet::color, &ComputedStyle::color, *this);
  Resolve(component, store, &StyleSheet::font, &ComputedStyle::font, *this);
  Resolve(component, store, &StyleSheet::fontSize, &ComputedStyle::fontSize, *this);
  Resolve(component, store, &StyleSheet::spacing, &ComputedStyle::spacing, *this);
  Resolve(component, store, &StyleSheet::margin, &ComputedStyle::margin, *this);
  Resolve(component, store, &StyleSheet::padding, &ComputedStyle::padding, *this);
  Resolve(component, store, &StyleSheet::frameImage, &ComputedStyle::frameImage, *this);
  Resolve(component, store, &StyleSheet::frameExtents, &ComputedStyle::frameExtents, *this);
}

ComputedStyle ScaleComputedStyle(const ComputedStyle& style, float scale) {
  // The copy carries over what is not scaled below: the colours, the images, the font and also
  // fontSize, which stays in unscaled units.
  ComputedStyle scaled = style;
  scaled.borderWidths = Scale4(style.borderWidths, scale);
  scaled.padding = Scale4(style.padding, scale);
  scaled.spacing = Scale2(style.spacing, scale);
  scaled.margin = Scale2(style.margin, scale);
  scaled.frameExtents = Scale4(style.frameExtents, scale);
  return scaled;
}

const ComputedStyle& CComponent::GetStyle(int state) const {
  VANDRELLE_ASSERT(state >= 0 && state < kNumStyleStates);
  return (*m_styles)[static_cast<std::size_t>(state)];
}

ComputedStyle CComponent::GetScaledStyle() const { return ScaleComputedStyle(GetStyle(), GetUiScale()); }

StyleSet CComponent::ResolveStyles() {
  const StyleSheetRep& store = m_pCore->GetStyleSheetRep();
  StyleSet styles;
  for (int state = 0; state < kNumStyleStates; ++state) {
    // The state name joins the class list for one lookup, so a component with the class "a" is
    // matched as "a", ":hover". It goes last and is popped again, which leaves the list as it was
    // and m_internedClasses still true to it.
    m_styleClasses.emplace_back(GetStyleStateName(state));
    styles[static_cast<std::size_t>(state)] = ComputedStyle(this, store);
    m_styleClasses.pop_back();
  }
  return styles;
}

void CComponent::ComputeStyles() {
  if (!m_instanceRules.empty()) {
    m_styles = std::make_shared<const StyleSet>(ResolveStyles());
    // The null type marks the set as not shared. Without it the early return below could later
    // keep these styles as if they came from the cache.
    m_sharedStylesType = nullptr;
    return;
  }
  // The shared set answers as long as the classes, the type and the parent's set
  // it was looked up with are still the component's.
  const std::shared_ptr<const StyleSet> none;
  const std::shared_ptr<const StyleSet>& parentStyles = m_pParent != nullptr ? m_pParent->m_styles : none;
  const std::type_info* type = &typeid(*this);
  // Sets are compared by address, not by content. Holding m_parentStyles keeps the old parent set
  // alive, so a new set cannot reuse its address and pass for it.
  if (m_internedClasses != nullptr && m_sharedStylesType == type && m_parentStyles == parentStyles) return;
  StyleSetCache& cache = m_pCore->GetStyleSetCache();
  if (m_internedClasses == nullptr) m_internedClasses = cache.Intern(m_styleClasses);
  m_styles = cache.Get(*this, m_internedClasses, [this] { return ResolveStyles(); });
  m_sharedStylesType = type;
  m_parentStyles = parentStyles;
}

// The kept styles become the component's own, whatever they were shared with.
void CComponent::RefreshStyleFields(const std::function<void(ComputedStyle& to, const ComputedStyle& from)>& copy) {
  // The current set may be in use by other components, so the changes go into a copy. The next
  // ComputeStyles replaces that copy, since the type is reset below.
  auto kept = std::make_shared<StyleSet>(*m_styles);
  const StyleSet fresh = ResolveStyles();
  for (std::size_t state = 0; state < kept->size(); ++state) copy((*kept)[state], fresh[state]);
  m_styles = std::move(kept);
  m_sharedStylesType = nullptr;
}

StyleSheet& CComponent::GetInstanceStyle() {
  // From the first call on the component has an instance rule, even an empty one, so ComputeStyles
  // no longer shares its styles. The sheet is held by pointer, so the returned reference survives
  // growth of the rule vector.
  if (m_instanceRules.empty()) m_instanceRules.push_back(InstanceRule{{}, std::make_unique<StyleSheet>()});
  return *m_instanceRules.front().sheet;
}

void CComponent::AddStyleClass(std::string name) {
  // Duplicates are not filtered, so one AddStyleClass is undone by exactly one PopStyleClass.
  m_styleClasses.push_back(std::move(name));
  m_internedClasses = nullptr;
  InvalidateWithParents();
}

void CComponent::SetStyleClasses(const std::vector<std::string>& classes) {
  // An equal list in the same order keeps the interned classes and the layout; a mere reordering
  // counts as a change.
  if (classes == m_styleClasses) return;
  m_styleClasses = classes;
  m_internedClasses = nullptr;
  InvalidateWithParents();
}

void CComponent::PopStyleClass() {
  // Popping from an empty list does nothing and leaves the layout valid.
  if (m_styleClasses.empty()) return;
  m_styleClasses.pop_back();
  m_internedClasses = nullptr;
  InvalidateWithParents();
}

}  // namespace UI
