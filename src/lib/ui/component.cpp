/*
 * Keeps the tree of components and decides when and where each is laid out. Preferred sizes are
 * gathered upwards from hints, layouts and style insets, while rectangles are handed down through
 * SetGeometry to the layout. A change clears m_valid and sets m_geometryDirty up the parent chain;
 * Validate later recomputes styles and layout, and a component without a parent then lays itself
 * out again. Additions, removals, ids, tags and visibility are reported to the core, which must be
 * current before a component is constructed.
 */
#include "lib/ui/component.h"

#include "lib/core/assert.h"
#include "lib/renderer/texturemanager.h"
#include "lib/ui/core.h"
#include "lib/ui/lookandfeel.h"
#include "lib/ui/ui_util.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

// The component tree: construction and destruction, children, sizes, geometry,
// validation, visibility and flags.

namespace UI {

using std::find;

const NinePatch s_highlightPatch("ui/highlight.tga", {0, 12, 20, 32}, {0, 12, 20, 32});

// Rounds to the nearest pixel. The cast cuts towards zero, so negative values need the extra step
// down: 2.5 gives 3, -0.7 gives -1 and -1.5 gives -2.
int ScaleToPixels(float x) {
  const float t = x + 0.5f;
  const int truncated = static_cast<int>(t);
  return t < 0.0f ? truncated - 1 : truncated;
}

// -1 means no size set and must pass unscaled, or a scale of 2 would turn it into -2. A size of 10
// at scale 1.25 is 12.5 and gives 13.
int ScaleSizeValue(float value, float scale) { return value == -1.0f ? -1 : ScaleToPixels(value * scale); }

// The destructor rebuilds its descriptors here from the stored file names, so the settings must
// depend on nothing but the name for references to be released under an equal descriptor.
engine::TextureDesc MakeStyleTextureDesc(std::string fileName) {
  engine::TextureDesc desc;
  desc.type = engine::TexType::TWOD;
  desc.fileName = std::move(fileName);
  desc.magFilter = engine::MagFilterMode::LINEAR;
  desc.minFilter = engine::MinFilterMode::LINEAR;
  desc.wrapS = engine::WrapMode::CLAMP_TO_EDGE;
  desc.wrapT = engine::WrapMode::CLAMP_TO_EDGE;
  desc.mipmapAlphaScale = 0.0f;
  desc.compressionAllowed = false;
  desc.redGreen = false;
  desc.scaleDownAllowed = false;
  return desc;
}

namespace {

// Made once: every component takes a reference on it.
const engine::TextureDesc& HighlightDesc() {
  static const engine::TextureDesc desc = MakeStyleTextureDesc(s_highlightPatch.image);
  return desc;
}

// The layout among layout and its nested layouts whose own items hold item, or null.
ILayout* FindOwningLayout(ILayout* layout, const ILayoutItem* item) {
  for (int i = 0; i < layout->NumItems(); ++i) {
    ILayoutItem* entry = layout->GetItem(i);
    if (entry == item) return layout;
    // Only nested layouts are entered; the layout inside an item component belongs to that
    // component and is not searched.
    if (auto* nested = dynamic_cast<ILayout*>(entry)) {
      if (ILayout* owner = FindOwningLayout(nested, item)) return owner;
    }
  }
  return nullptr;
}

// Keeps the fraction so that scaling back returns the same pixels: 13 at scale 1.25 becomes 10.4,
// which scales to 13 again.
float Unscale(int pixels, float scale) { return pixels == -1 ? -1.0f : static_cast<float>(pixels) / scale; }

CVec2f Unscale(const CVec2i& pixels, float scale) { return CVec2f(Unscale(pixels.x, scale), Unscale(pixels.y, scale)); }

CVec2i ScaleSize(const CVec2f& size, float scale) {
  return CVec2i(ScaleSizeValue(size.x, scale), ScaleSizeValue(size.y, scale));
}

CVec2f ToFloat(const CVec2i& v) { return CVec2f(static_cast<float>(v.x), static_cast<float>(v.y)); }

// The borders and padding of a style, in pixels.
struct Insets {
  int top, right, bottom, left;
};

Insets ScaledInsets(const ComputedStyle& style, float scale) {
  // Border and padding are rounded separately, then added: 1 and 1 at scale 1.25 give 1 + 1 = 2
  // pixels, where rounding their sum of 2.5 would give 3.
  auto side = [&](int i) {
    return ScaleToPixels(static_cast<float>(style.borderWidths[static_cast<std::size_t>(i)]) * scale) +
           ScaleToPixels(static_cast<float>(style.padding[static_cast<std::size_t>(i)]) * scale);
  };
  return Insets{side(0), side(1), side(2), side(3)};
}

}  // namespace

CComponent::CComponent(std::string name, std::string id)
    : m_pCore(CCore::s_pCurrent), m_name(std::move(name)), m_pCursor(CLookAndFeel::GetInstance().GetMouseCursor(0)) {
  VANDRELLE_ASSERT(m_pCore != nullptr);
  ComputeStyles();
  if (!id.empty()) SetId(id);
  if (TextureManager* textures = GetTextureManager()) {
    textures->AddRef(HighlightDesc());
    // There may be no texture manager yet, so the destructor releases this reference only if it
    // was really taken.
    m_holdsHighlightRef = true;
  }
}

CComponent::~CComponent() {
  // Comes first, while the id, layout and children still exist, so the parent's layout and the
  // core deal with a component that is whole at this level.
  LeaveParent();
  if (TextureManager* textures = GetTextureManager()) {
    if (m_rare != nullptr && !m_rare->backgroundImageRef.empty()) {
      textures->RemoveRef(MakeStyleTextureDesc(m_rare->backgroundImageRef));
    }
    if (m_rare != nullptr && !m_rare->frameImageRef.empty()) {
      textures->RemoveRef(MakeStyleTextureDesc(m_rare->frameImageRef));
    }
    if (m_holdsHighlightRef) textures->RemoveRef(HighlightDesc());
  }
  m_onDestroyed();
  if (!GetTag().empty()) m_pCore->RemoveTag(GetTag(), this);
  if (!GetId().empty()) m_pCore->RemoveId(GetId(), this);
  if (m_pLayout != nullptr) {
    ILayout* layout = m_pLayout;
    layout->RemoveFromComp(this);
    // Cleared before the delete, so that a component destroyed along with the layout cannot search
    // it through LeaveParent.
    m_pLayout = nullptr;
    InvalidateUpward(this);
    delete layout;
  }
  // What is left was added with AddChild alone; each leaves this list by itself.
  while (!m_children.empty()) delete m_children.back();
  // Last, so that no focus can move back to this component while its children go.
  m_pCore->OnComponentDestroyed(this);
}

void CComponent::LeaveParent() {
  if (m_pParent == nullptr) return;
  ILayout* owner = m_pParent->m_pLayout != nullptr ? FindOwningLayout(m_pParent->m_pLayout, this) : nullptr;
  if (owner != nullptr) owner->RemoveItem(this);
  // Removing the item from its layout may already have detached this component and cleared
  // m_pParent; a second RemoveChild would fail its assertion.
  if (m_pParent != nullptr) m_pParent->RemoveChild(this);
}

CComponent::Rare& CComponent::GetRare() {
  // Allocated on first need, so components without id, tag, tooltip or images carry only a null
  // pointer.
  if (m_rare == nullptr) m_rare = std::make_unique<Rare>();
  return *m_rare;
}

const std::string& CComponent::RareText(std::string Rare::*field) const {
  static const std::string s_none;
  return m_rare != nullptr ? (*m_rare).*field : s_none;
}

const std::string& CComponent::GetId() const { return RareText(&Rare::id); }
const std::string& CComponent::GetTag() const { return RareText(&Rare::tag); }
const std::string& CComponent::GetTooltipText() const { return RareText(&Rare::tooltipText); }
const std::string& CComponent::GetBackgroundImageRef() const { return RareText(&Rare::backgroundImageRef); }
const std::string& CComponent::GetFrameImageRef() const { return RareText(&Rare::frameImageRef); }

void CComponent::SetId(const std::string& id) {
  // Clearing an id that was never set must not allocate the rare block.
  if (id.empty() && m_rare == nullptr) return;
  Rare& rare = GetRare();
  // The old id is unregistered while rare.id still holds it; after the assignment the core could
  // no longer be told which entry to drop.
  if (!rare.id.empty()) m_pCore->RemoveId(rare.id, this);
  rare.id = id;
  if (!rare.id.empty()) m_pCore->AddId(rare.id, this);
}

void CComponent::SetTag(const std::string& tag) {
  if (tag.empty() && m_rare == nullptr) return;
  Rare& rare = GetRare();
  if (!rare.tag.empty()) m_pCore->RemoveTag(rare.tag, this);
  rare.tag = tag;
  if (!rare.tag.empty()) m_pCore->AddTag(rare.tag, this);
}

TextureManager* CComponent::GetTextureManager() const { return m_pCore->GetTextureManager(); }

float CComponent::GetUiScale() const { return m_pCore->GetUiScale(); }

void CComponent::AddToComp(CComponent* comp) { comp->AddChild(this); }

void CComponent::RemoveFromComp(CComponent* comp) { comp->RemoveChild(this); }

void CComponent::AddChild(CComponent* comp) {
  // Only a component whose parent is this can be in the list: the search is made
  // then alone, so that adding many children takes time in proportion to them.
  if (comp->m_pParent == this) VANDRELLE_ASSERT(find(m_children.begin(), m_children.end(), comp) == m_children.end());
  // A component is a child of one parent at a time.
  VANDRELLE_ASSERT(comp->m_pParent == nullptr);
  comp->m_pParent = this;
  m_children.push_back(comp);
  // Climbs from the parent, not from comp, since it is the parent whose size and arrangement
  // change.
  InvalidateUpward(this);
  m_pCore->OnComponentAdded(comp);
}

void CComponent::RemoveChild(CComponent* comp) {
  // The core is told while comp still has its parent, so it can still walk up the tree from it;
  // AddChild links first and tells the core afterwards for the same view.
  m_pCore->OnComponentRemoved(comp);
  comp->m_pParent = nullptr;
  // Children leave first to last (a layout detaching its items) or last to first
  // (the destructor), so both ends are tried before the search.
  const auto it = !m_children.empty() && m_children.back() == comp ? std::prev(m_children.end())
                                                                   : find(m_children.begin(), m_children.end(), comp);
  VANDRELLE_ASSERT(it != m_children.end());
  m_children.erase(it);
  InvalidateUpward(this);
}

void CComponent::MoveToFront(CComponent* comp) {
  const auto it = find(m_children.begin(), m_children.end(), comp);
  VANDRELLE_ASSERT(it != m_children.end());
  m_children.erase(it);
  // The end of the list is the front: GetComponentAt searches from there. Only the order changes,
  // so no new layout is requested.
  m_children.push_back(comp);
}

CComponent* CComponent::GetChild(int index) {
  VANDRELLE_ASSERT(index >= 0);
  VANDRELLE_ASSERT(index < (int)m_children.size());
  return m_children[static_cast<std::size_t>(index)];
}

const CComponent* CComponent::GetChild(int index) const { return const_cast<CComponent*>(this)->GetChild(index); }

void CComponent::SetLayout(ILayout* layout) {
  // A component holds one layout at a time; to replace it, call ReleaseLayout first.
  VANDRELLE_ASSERT(m_pLayout == NULL);
  VANDRELLE_ASSERT(layout != NULL);
  m_pLayout = layout;
  layout->AddToComp(this);
  InvalidateUpward(this);
}

// Hands the layout to the caller, who must delete it or set it elsewhere, since the destructor no
// longer sees it. Returns null when there is none.
ILayout* CComponent::ReleaseLayout() {
  ILayout* layout = m_pLayout;
  if (layout == nullptr) return nullptr;
  layout->RemoveFromComp(this);
  m_pLayout = nullptr;
  InvalidateUpward(this);
  return layout;
}

bool CComponent::HitTest(int x, int y) const {
  // The right and bottom edges are outside: x = 10 with width 5 covers 10 to 14, so neighbours
  // that touch never both claim a pixel.
  const bool inside = m_geometry.x <= x && x < m_geometry.x + m_geometry.width && m_geometry.y <= y &&
                      y < m_geometry.y + m_geometry.height;
  // With m_hitChildrenOnly the gaps between visible children do not count as hits, and the point
  // can go to whatever lies behind.
  if (!inside || !m_hitChildrenOnly) return inside;
  return std::any_of(m_children.begin(), m_children.end(),
                     [&](const CComponent* child) { return child->m_visible && child->HitTest(x, y); });
}

CComponent* CComponent::GetComponentAt(int x, int y) {
  if (!HitTest(x, y)) return nullptr;
  for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
    CComponent* child = *it;
    // A disabled child is passed over together with its subtree, so the point goes to a sibling
    // behind it or to this component.
    if (!child->m_visible || !child->m_enabled) continue;
    if (CComponent* found = child->GetComponentAt(x, y)) return found;
  }
  return this;
}

CVec2f CComponent::GetAlignment() const {
  // -2 marks an axis as unset, and each axis falls back by itself: (-1, -2) without a layout gives
  // (-1, 0.5).
  if (m_alignment.x > -2.0f && m_alignment.y > -2.0f) return m_alignment;
  const CVec2f fallback = m_pLayout != nullptr ? m_pLayout->GetAlignment() : CVec2f(0.0f, 0.5f);
  return CVec2f(m_alignment.x > -2.0f ? m_alignment.x : fallback.x, m_alignment.y > -2.0f ? m_alignment.y : fallback.y);
}

void CComponent::SetAlignment(const CVec2f& alignment) {
  if (alignment == m_alignment) return;
  m_alignment = alignment;
  InvalidateUpward(this);
}

void CComponent::SetHorizontalAlignment(int alignment) {
  const float x = alignment == 0 ? 0.0f : alignment == 1 ? 0.5f : 1.0f;
  SetAlignment(CVec2f(x, m_alignment.y));
}

void CComponent::SetExpanding(int orientation, int mode) {
  CVec2f alignment = m_alignment;
  if (orientation == 0) {
    // Mode 0 returns the axis to unset, mode 1 uses the default position and any other mode stores
    // -1. The other axis keeps its value.
    alignment.x = mode == 0 ? -2.0f : mode == 1 ? 0.0f : -1.0f;
  } else {
    alignment.y = mode == 0 ? -2.0f : mode == 1 ? 0.5f : -1.0f;
  }
  SetAlignment(alignment);
}

void CComponent::SetSize(CVec2f& member, const CVec2f& size) {
  // Setting the same size again leaves the tree valid, so callers may repeat it without causing a
  // new layout.
  if (size == member) return;
  member = size;
  InvalidateUpward(this);
}

void CComponent::SetSizeHint(const CVec2i& size) { SetSizeHint(ToFloat(size)); }

void CComponent::SetSizeHint(const CVec2f& size) { SetSize(m_sizeHint, size); }

void CComponent::SetScaledSizeHint(const CVec2i& pixels) { SetSizeHint(Unscale(pixels, GetUiScale())); }

void CComponent::SetMinimumSize(const CVec2f& size) { SetSize(m_minimumSize, size); }

void CComponent::SetMinimumSize(const CVec2i& size) { SetMinimumSize(ToFloat(size)); }

// Pixels are stored unscaled, so the size follows later scale changes: 60 pixels at scale 1.5 are
// kept as 40 and become 80 at scale 2.
void CComponent::SetScaledMinimumSize(const CVec2i& pixels) { SetMinimumSize(Unscale(pixels, GetUiScale())); }

void CComponent::SetMaximumSize(const CVec2f& size) { SetSize(m_maximumSize, size); }

void CComponent::SetMaximumSize(const CVec2i& size) { SetMaximumSize(ToFloat(size)); }

void CComponent::SetScaledMaximumSize(const CVec2i& pixels) { SetMaximumSize(Unscale(pixels, GetUiScale())); }

CVec2i CComponent::GetScaledMaximumSize() const { return ScaleSize(m_maximumSize, GetUiScale()); }

void CComponent::SetTooltip(const std::string& text, int position) {
  SetTooltipText(text);
  SetTooltipPosition(position);
}

void CComponent::SetTooltipText(const std::string& text) {
  if (text.empty() && m_rare == nullptr) return;
  GetRare().tooltipText = text;
}

void CComponent::SetTooltipPosition(int position) {
  if (position == 0 && m_rare == nullptr) return;
  GetRare().tooltipPosition = position;
}

bool CComponent::HasHeightForWidth() const { return m_pLayout != nullptr && m_pLayout->HasHeightForWidth(); }

int CComponent::GetHeightForWidth(int width) const {
  return m_pLayout != nullptr ? m_pLayout->GetHeightForWidth(width) : -1;
}

CVec2i CComponent::GetContentSize(bool applyMaximum) const {
  const float scale = GetUiScale();
  const CVec2i minimum = ScaleSize(m_minimumSize, scale);
  const CVec2i maximum = ScaleSize(m_maximumSize, scale);
  CVec2i size = ScaleSize(m_sizeHint, scale);
  if (m_pLayout != nullptr) {
    const CVec2i layout = m_pLayout->GetPreferredSize();
    size = CVec2i(std::max(size.x, layout.x), std::max(size.y, layout.y));
  }
  // The maximum is applied after the minimum and wins: a hint of 100, a layout of 140 and a
  // maximum of 120 give 120, even with a minimum of 150. A negative maximum means no limit.
  size.x = std::max(size.x, minimum.x);
  if (applyMaximum && maximum.x >= 0) size.x = std::min(size.x, maximum.x);
  // Asked only once the width is final, because the height depends on it; an earlier width would
  // give the wrong height.
  if (HasHeightForWidth()) size.y = std::max(size.y, GetHeightForWidth(size.x));
  size.y = std::max(size.y, minimum.y);
  if (applyMaximum && maximum.y >= 0) size.y = std::min(size.y, maximum.y);
  return size;
}

CVec2i CComponent::GetPreferredSize(bool applyMaximum) const {
  const Insets insets = ScaledInsets(GetStyle(), GetUiScale());
  const CVec2i content = GetContentSize(applyMaximum);
  // Minimum and maximum limit the content alone; insets come on top, so 120 of content with 4 on
  // each side gives 128.
  return CVec2i(content.x + insets.left + insets.right, content.y + insets.top + insets.bottom);
}

void CComponent::SetContentOffset(const CVec2i& offset) {
  if (offset == m_contentOffset) return;
  m_contentOffset = offset;
  // Lays out again in the same area; when the content scrolls, SetGeometry also clamps the offset
  // just stored.
  SetGeometry(m_geometry);
}

void CComponent::SetGeometry(const CRect& rect) {
  // A copy: rect may be one of the members set below.
  const CRect geometry = rect;
  // Must precede the inset and size calculations below, which read the styles it recomputes.
  Validate();
  const CRect oldContent = m_contentRect;
  if (!m_scrollContent) {
    m_rect = geometry;
  } else {
    const CVec2i needed = GetPreferredSize(false);
    // The offset runs from the overflow, as a negative number, to 0. An area 100 high with 250 of
    // content allows -150 to 0, so -200 becomes -150; content that fits allows only 0.
    const int loX = std::min(0, geometry.width - needed.x);
    const int loY = std::min(0, geometry.height - needed.y);
    m_contentOffset = CVec2i(std::clamp(m_contentOffset.x, loX, 0), std::clamp(m_contentOffset.y, loY, 0));
    m_rect = CRect(geometry.x + m_contentOffset.x, geometry.y + m_contentOffset.y, std::max(geometry.width, needed.x),
                   std::max(geometry.height, needed.y));
  }
  const Insets insets = ScaledInsets(GetStyle(), GetUiScale());
  m_contentRect =
      CRect(m_rect.x + insets.left, m_rect.y + insets.top, std::max(0, m_rect.width - insets.left - insets.right),
            std::max(0, m_rect.height - insets.top - insets.bottom));
  m_geometry = geometry;
  // An unchanged content rectangle stops the pass here and spares the whole subtree, unless an
  // invalidation asked for a new layout.
  if (!m_geometryDirty && m_contentRect == oldContent) return;
  if (m_pLayout != nullptr) m_pLayout->SetGeometry(m_contentRect);
  // A mere move places the children again but does not call DoResize.
  if (m_contentRect.width != oldContent.width || m_contentRect.height != oldContent.height) {
    DoResize(CVec2i(oldContent.width, oldContent.height), CVec2i(m_contentRect.width, m_contentRect.height));
  }
  m_geometryDirty = false;
}

void CComponent::Validate() {
  if (m_valid) return;
  // Styles come before the layout, whose sizes can depend on their borders and padding.
  ComputeStyles();
  if (m_pLayout != nullptr) m_pLayout->Validate();
  DoValidate();
  m_onValidated();
  // Set before the call below, because SetGeometry calls Validate again and would otherwise
  // recurse without end. Until here m_valid is false, so invalidations made by DoValidate or the
  // slots stop at this component.
  m_valid = true;
  // The area it was given (its rectangle, unless its content scrolls).
  if (m_pParent == nullptr) SetGeometry(m_geometry);
}

void CComponent::Invalidate() {
  if (!m_valid) return;
  // Works downwards through the layout and leaves the parents alone; InvalidateWithParents marks
  // both directions.
  if (m_pLayout != nullptr) m_pLayout->Invalidate();
  m_valid = false;
  m_geometryDirty = true;
}

void InvalidateUpward(CComponent* comp) {
  // Stops at the first component already invalid, relying on its ancestors having been marked with
  // it, so a burst of changes pays for one climb.
  for (; comp != nullptr && comp->m_valid; comp = comp->m_pParent) {
    comp->m_valid = false;
    comp->m_geometryDirty = true;
  }
}

void CComponent::InvalidateWithParents() {
  if (!m_valid) return;
  InvalidateUpward(m_pParent);
  if (m_pLayout != nullptr) m_pLayout->Invalidate();
  m_valid = false;
  m_geometryDirty = true;
}

void CComponent::SetVisible(bool visible, bool notify) {
  if (visible == m_visible) return;
  m_visible = visible;
  // Passes the effective state: showing a component under a hidden parent still reports false.
  PropagateVisibility(IsVisibleRecursively(this), notify);
  InvalidateUpward(this);
}

void CComponent::PropagateVisibility(bool effective, bool notify) {
  // Goes by index and checks the size each time, since a slot may change the child list during the
  // loop and would invalidate an iterator.
  for (std::size_t i = 0; i < m_children.size(); ++i) {
    CComponent* child = m_children[i];
    // A child hidden by its own flag stays hidden for its whole subtree when an ancestor is shown.
    child->PropagateVisibility(effective && child->m_visible, notify);
  }
  m_pCore->OnVisibilityChanged(this, effective);
  if (notify) m_onVisibilityChanged(effective);
  // Runs even without notify, which silences only the signal.
  OnVisibilityChanged(effective);
}

void CComponent::SetComponentFlag(ComponentFlag flag, bool value) {
  const auto bit = static_cast<std::size_t>(flag);
  // Slots hear real changes only; setting a flag to the value it has is silent.
  if (m_flags.test(bit) == value) return;
  m_flags.set(bit, value);
  m_onFlagChanged(flag, value);
}

bool CComponent::HasInheritedComponentFlag(ComponentFlag flag) const {
  // Starts with the component itself, so its own flag counts as well as those of its ancestors.
  for (const CComponent* comp = this; comp != nullptr; comp = comp->m_pParent) {
    if (comp->GetComponentFlag(flag)) return true;
  }
  return false;
}

void CComponent::DoResize(const CVec2i& /*oldSize*/, const CVec2i& /*newSize*/) {}
void CComponent::DoMouseEvent(CMouseEvent& /*event*/) {}
void CComponent::DoStep(std::int64_t /*time*/, std::int64_t /*dt*/) {}
void CComponent::DoRender(UIRenderer* /*renderer*/) {}
void CComponent::DoRenderOverlay(UIRenderer* /*renderer*/) {}
void CComponent::DoValidate() {}
void CComponent::OnVisibilityChanged(bool /*visible*/) {}

// The slot runs from the base destructor: the children still exist, but the derived part of the
// component is already gone.
boost::signals2::connection CComponent::ConnectDestroyed(std::function<void()> slot) {
  return m_onDestroyed.connect(std::move(slot));
}

boost::signals2::connection CComponent::ConnectValidated(std::function<void()> slot) {
  return m_onValidated.connect(std::move(slot));
}

boost::signals2::connection CComponent::ConnectVisibilityChanged(std::function<void(bool)> slot) {
  return m_onVisibilityChanged.connect(std::move(slot));
}

boost::signals2::connection CComponent::ConnectFlagChanged(std::function<void(ComponentFlag, bool)> slot) {
  return m_onFlagChanged.connect(std::move(slot));
}

}  // namespace UI
