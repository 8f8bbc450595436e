#pragma once
// UI::CComponent: the base of every widget, a node of the one component tree of
// the UI core and a layout item of its parent's layout.
//
// Ownership: a component owns its layout, a layout owns its items. A component is
// in its parent's children exactly once; the children are its layout's component
// items (attached through the layout) and any component added with AddChild
// alone. The destructor first leaves its parent (the parent's layout gives the
// component up, so no pointer to it is left behind), deletes its layout with the
// items, then deletes the children that AddChild alone added. Every component is
// made while a UI core exists (it keeps that core) and destroyed before the core.
//
// Sizes set on a component (size hint, minimum, maximum, alignment) are unscaled
// UI units; what leaves it towards a layout or the renderer is pixels: the value
// times the core's UI scale, rounded by ScaleToPixels; -1 means none or unbounded
// and is never scaled.
//
// Layout is lazy: a change marks the component and its ancestors invalid
// (InvalidateUpward stops at the first invalid ancestor); Validate recomputes the
// styles and the layout bottom-up, SetGeometry places top-down and skips the
// layout pass when the content rectangle is unchanged. The root validates itself
// into its own rectangle.
//
// Each frame the core steps the tree (StepTree: the style state from the hover
// and active flags, DoStep, step callbacks, step timers, then the visible
// children) and renders it (Render: frame image, background and borders, then
// the content clip with DoRender, the visible children and DoRenderOverlay).
//
// Input arrives through the Handle... dispatchers, which the core calls along
// the parent chain; the mouse, key, drop and text handlers run before the
// DoMouseEvent hook. Misuse (a child added twice, removing a component that is
// not a child, GetChild out of range, a second or null layout, a negative timer
// period) is an assertion failure; flag positions of 32 or more throw
// std::out_of_range.

#include "lib/core/mat.h"
#include "lib/renderer/texturedesc.h"
#include "lib/ui/childlist.h"
#include "lib/ui/computedstyle.h"
#include "lib/ui/layoutitem.h"
#include "lib/ui/widgetsignal.h"
#include "lib/util/counted.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

class TextureManager;
class UIRenderer;

namespace UI {

class CCore;
class IMouseCursor;
struct CMouseEvent;
struct DropEvent;
struct KeyEvent;
struct TextEvent;

// The 32 flag bits of a component; the unnamed ones carry no meaning.
enum ComponentFlag : int {
  SHOW_HOVER = 0,                    // shows ":hover" while hovered, and so do hovered descendants
  ACTIVE_ONLY_WHEN_HOVERED = 1,      // ":active" only while it counts as hovered
  RECEIVE_HANDLED_MOUSE_EVENTS = 2,  // handled mouse events still reach the handlers
  RECEIVE_HANDLED_KEY_EVENTS = 3,    // handled key events still reach the key handler
  NO_KEYBOARD_NAVIGATION = 4,        // keyboard navigation off (lists and tables)
  NO_FOCUS_ON_SHOW = 5,              // takes no keyboard focus when added or shown
  HOVERED = 6,                       // the mouse is over the component or a descendant
  DIRECTLY_HOVERED = 7,              // the component itself was the target of the enter event
  ACTIVE_SELF = 8,                   // ":active" for this component only
  ACTIVE = 9,                        // ":active" for the component and its subtree
};

// The pixel rule: t = x + 0.5 truncated toward zero, less 1 when t is negative.
int ScaleToPixels(float x);
// value x scale by the pixel rule; exactly -1 stays -1.
int ScaleSizeValue(float value, float scale);

// A periodic call of a component's step (OnStepTimer).
struct StepTimer {
  std::function<void()> call;
  std::int64_t interval;  // microseconds
  std::int64_t due;       // microseconds; -1 when new
};

// What a step hands from a parent to its children: each flag combines the
// parent's value with the child's own bits.
struct StepState {
  bool enabled = true;
  bool active = false;
  bool showHover = false;
  bool activeOnlyWhenHovered = false;
  bool hovered = false;
};

// The texture description of every style image: a 2D texture, linear filters
// without mipmaps, clamped edges, neither compressed nor scaled down.
engine::TextureDesc MakeStyleTextureDesc(std::string fileName);

class CComponent : public ILayoutItem, public CCounted<CComponent> {
 public:
  using MouseHandler = std::function<bool(const CMouseEvent&)>;
  using KeyHandler = std::function<bool(const KeyEvent&)>;
  using DropHandler = std::function<bool(const DropEvent&)>;
  using TextHandler = std::function<void(const TextEvent&)>;
  using StepCallback = std::function<void(std::int64_t time, std::int64_t dt)>;

  // name: the widget's class-like name (not a style class); a non-empty id is
  // registered with the core.
  CComponent(std::string name, std::string id);
  ~CComponent() override;
  CComponent(const CComponent&) = delete;
  CComponent& operator=(const CComponent&) = delete;

  // ILayoutItem. AddToComp and RemoveFromComp are comp->AddChild(this) and
  // comp->RemoveChild(this). GetPreferredSize is GetPreferredSize(true).
  void AddToComp(CComponent* comp) override;
  void RemoveFromComp(CComponent* comp) override;
  bool IsHidden() const override { return !m_visible; }
  // Per axis the own value when set, else the layout's, else (0, 0.5).
  CVec2f GetAlignment() const override;
  CVec2i GetPreferredSize() const override { return GetPreferredSize(true); }
  bool HasHeightForWidth() const override;
  int GetHeightForWidth(int width) const override;
  void SetGeometry(const CRect& geometry) override;
  void Validate() override;
  // When valid: invalidates the layout (and so the valid subtree below) and itself;
  // the ancestors stay as they are.
  void Invalidate() override;

  // Scroll offset of a scroll-content component, clamped into
  // [min(0, geometry size - needed size), 0] by the next SetGeometry.
  virtual void SetContentOffset(const CVec2i& offset);
  // 0 left, 1 centre, any other value right.
  virtual void SetHorizontalAlignment(int alignment);
  virtual void SetMouseCursor(IMouseCursor* cursor) { m_pCursor = cursor; }
  // Neither invalidates nor restyles: the state follows at the next step.
  virtual void SetEnabled(bool enabled) { m_enabled = enabled; }
  virtual void SetAlignment(const CVec2f& alignment);
  // Orientation 0 changes x: mode 0 unset, 1 left (0), other fill (-1); any other
  // orientation changes y: 0 unset, 1 centre (0.5), other fill.
  virtual void SetExpanding(int orientation, int mode);
  // Takes ownership; a second layout or a null one is an assertion failure.
  virtual void SetLayout(ILayout* layout);
  virtual void SetMaximumSize(const CVec2f& size);
  virtual void SetMinimumSize(const CVec2f& size);
  virtual void SetScrollContent(bool scrollContent) { m_scrollContent = scrollContent; }
  virtual void SetTooltip(const std::string& text, int position);
  virtual void SetTooltipText(const std::string& text);
  // 0 at the mouse, 1 left of the component, 2 right, 3 below, 4 above.
  virtual void SetTooltipPosition(int position);
  virtual void SetHitChildrenOnly(bool hitChildrenOnly) { m_hitChildrenOnly = hitChildrenOnly; }
  // Hooks, all empty here. DoMouseEvent may mark the event handled.
  virtual void DoResize(const CVec2i& oldSize, const CVec2i& newSize);
  virtual IMouseCursor* GetMouseCursor() const { return m_pCursor; }
  virtual void DoMouseEvent(CMouseEvent& event);
  virtual void DoStep(std::int64_t time, std::int64_t dt);
  virtual void DoRender(UIRenderer* renderer);
  virtual void DoRenderOverlay(UIRenderer* renderer);
  virtual void DoValidate();
  virtual void OnVisibilityChanged(bool visible);

  // Identity and registries.
  CCore* GetCore() const { return m_pCore; }
  const std::string& GetName() const { return m_name; }
  const std::string& GetId() const;
  void SetId(const std::string& id);
  const std::string& GetTag() const;
  void SetTag(const std::string& tag);
  TextureManager* GetTextureManager() const;

  // Tree.
  CComponent* GetParent() const { return m_pParent; }
  ILayout* GetLayout() const { return m_pLayout; }
  void AddChild(CComponent* child);
  void RemoveChild(CComponent* child);
  // Drawn last, hit first; no invalidation.
  void MoveToFront(CComponent* child);
  CComponent* GetChild(int index);
  const CComponent* GetChild(int index) const;
  int GetNumChildren() const { return static_cast<int>(m_children.size()); }
  const ChildList& GetChildren() const { return m_children; }
  // Hands the layout back to the caller, detached; null without one.
  ILayout* ReleaseLayout();
  // Inside the geometry (right and bottom edges excluded); with hit-children-only,
  // only where a visible child is hit.
  bool HitTest(int x, int y) const;
  // The topmost visible and enabled component under the point, or null.
  CComponent* GetComponentAt(int x, int y);

  // Sizes. SetSizeHint and the unscaled setters take units; the Scaled setters take
  // pixels and divide by the UI scale (-1 stays -1).
  void SetSizeHint(const CVec2i& size);
  void SetSizeHint(const CVec2f& size);
  void SetScaledSizeHint(const CVec2i& pixels);
  void SetMinimumSize(const CVec2i& size);
  void SetScaledMinimumSize(const CVec2i& pixels);
  void SetMaximumSize(const CVec2i& size);
  void SetScaledMaximumSize(const CVec2i& pixels);
  const CVec2f& GetSizeHint() const { return m_sizeHint; }
  const CVec2f& GetMinimumSize() const { return m_minimumSize; }
  const CVec2f& GetMaximumSize() const { return m_maximumSize; }
  CVec2i GetScaledMaximumSize() const;
  const CVec2f& GetOwnAlignment() const { return m_alignment; }
  // The hint, raised to the layout's size and the minimum, bounded by the maximum
  // when applyMaximum, with the height for the width.
  CVec2i GetContentSize(bool applyMaximum) const;
  // The content size plus the borders and padding of the current state.
  CVec2i GetPreferredSize(bool applyMaximum) const;
  const CRect& GetRect() const { return m_rect; }
  const CRect& GetContentRect() const { return m_contentRect; }
  // The rectangle last given to SetGeometry.
  const CRect& GetGeometry() const { return m_geometry; }
  const CVec2i& GetContentOffset() const { return m_contentOffset; }
  bool IsScrollContent() const { return m_scrollContent; }
  bool IsValid() const { return m_valid; }
  float GetUiScale() const;

  // Validation.
  // When valid: the ancestors, the layout (and the valid subtree below) and itself.
  void InvalidateWithParents();

  // Visibility and state.
  bool IsVisible() const { return m_visible; }
  bool IsEnabled() const { return m_enabled; }
  bool IsHitChildrenOnly() const { return m_hitChildrenOnly; }
  void SetVisible(bool visible, bool notify);
  // Tells the subtree, children first, its effective visibility.
  void PropagateVisibility(bool effective, bool notify);
  // Nothing when the bit has that value already; else changes it and fires the
  // flag signal.
  void SetComponentFlag(ComponentFlag flag, bool value);
  bool GetComponentFlag(ComponentFlag flag) const { return m_flags.test(static_cast<std::size_t>(flag)); }
  // Set on the component or an ancestor.
  bool HasInheritedComponentFlag(ComponentFlag flag) const;

  // Style.
  const ComputedStyle& GetStyle() const { return (*m_styles)[static_cast<std::size_t>(m_state)]; }
  const ComputedStyle& GetStyle(int state) const;
  // The current state's style with the metrics in pixels.
  ComputedStyle GetScaledStyle() const;
  int GetState() const { return m_state; }
  // Resolves the four states now. A component without instance rules shares the
  // result with every alike component (StyleSetCache).
  void ComputeStyles();
  // Resolves the four states now but changes only what copy takes from each
  // fresh style (to: the kept style, from: the fresh one); nothing is invalidated.
  void RefreshStyleFields(const std::function<void(ComputedStyle& to, const ComputedStyle& from)>& copy);
  void UpdateStyle() { ComputeStyles(); }
  // The sheet of the first instance rule, made (classless, empty) on first use. It
  // overrides every class rule in every state; changing it invalidates nothing.
  StyleSheet& GetInstanceStyle();
  const std::vector<InstanceRule>& GetInstanceRules() const { return m_instanceRules; }
  const std::vector<std::string>& GetStyleClasses() const { return m_styleClasses; }
  void AddStyleClass(std::string name);
  void SetStyleClasses(const std::vector<std::string>& classes);
  void PopStyleClass();

  // Rendering and stepping.
  void Render(UIRenderer* renderer);
  // Validates top, builds its step state from its ancestors and steps it.
  static void StepTree(CComponent* top, std::int64_t time, std::int64_t dt);
  void Step(std::int64_t time, std::int64_t dt, const StepState& state);
  void AddStepCallback(StepCallback callback);
  // A call every period (0 to 2,147,483 ms), the first at the next step; with
  // randomize the period varies by up to 10 %, drawn from one generator that the
  // process shares (mt19937, seed 5489).
  void OnStepTimer(std::function<void()> call, int milliseconds, bool randomize);
  const std::list<StepTimer>& GetStepTimers() const;

  // Calls and focus.
  // Runs the call from the frame loop after this frame's events, unless the
  // component is destroyed first.
  void QueueCall(std::function<void()> call);
  bool AcceptsFocus() const { return m_keyHandler || (m_rare != nullptr && m_rare->textHandler); }
  // Queues the focus for this component when it accepts it, else for the first
  // child (depth first, in order) that does; false when none does.
  bool RequestFocus();
  // The focus component is this one or a descendant.
  bool HasFocus() const;

  // Input.
  void SetMouseHandler(MouseHandler handler) { m_mouseHandler = std::move(handler); }
  void SetKeyHandler(KeyHandler handler) { m_keyHandler = std::move(handler); }
  void SetDropHandler(DropHandler handler) { GetRare().dropHandler = std::move(handler); }
  void SetTextHandler(TextHandler handler) { GetRare().textHandler = std::move(handler); }
  void HandleMouseEvent(CMouseEvent& event);
  void HandleKeyEvent(KeyEvent& event);
  void HandleDropEvent(DropEvent& event);
  void HandleTextEvent(const TextEvent& event);

  // Tooltips.
  const std::string& GetTooltipText() const;
  int GetTooltipPosition() const { return m_rare != nullptr ? m_rare->tooltipPosition : 0; }
  // Shows the core's tooltip box at the anchor of the tooltip position when the
  // point hits the component.
  bool ShowTooltip(int x, int y);
  // The first of comp and its ancestors with tooltip text shows it.
  static bool ShowTooltipOfNearest(CComponent* comp, int x, int y);

  // Signals; each connector appends its slot.
  boost::signals2::connection ConnectDestroyed(std::function<void()> slot);
  boost::signals2::connection ConnectValidated(std::function<void()> slot);
  boost::signals2::connection ConnectVisibilityChanged(std::function<void(bool)> slot);
  boost::signals2::connection ConnectFlagChanged(std::function<void(ComponentFlag, bool)> slot);

  // The texture names the component holds references on for its style images.
  const std::string& GetBackgroundImageRef() const;
  const std::string& GetFrameImageRef() const;

 private:
  friend void InvalidateUpward(CComponent* comp);
  friend class FocusHistory;

  void ChooseState(const StepState& state);
  // The four states resolved from the rules, the store and the parent.
  StyleSet ResolveStyles();
  // Stores a size and invalidates upward when it differs (exact comparison).
  void SetSize(CVec2f& member, const CVec2f& size);
  // What few components have: an id or tag, a tooltip, style images, drop and
  // text handlers, step timers. Made on first use, so that the many plain
  // components of a large tree stay small.
  struct Rare {
    std::string id;
    std::string tag;
    std::string tooltipText;
    int tooltipPosition = 0;
    std::string backgroundImageRef;
    std::string frameImageRef;
    DropHandler dropHandler;
    TextHandler textHandler;
    std::list<StepTimer> stepTimers;
  };
  Rare& GetRare();
  // The rare part's field, or an empty string without one.
  const std::string& RareText(std::string Rare::*field) const;

  // Takes or drops a texture reference so that the rare part's ref names image
  // (empty: none).
  void FollowImage(std::string Rare::*ref, const NinePatch* image);
  void LeaveParent();

  // What every layout, step and validation pass reads comes first, grouped by the
  // pass, so that a pass over a large tree touches few cache lines of each
  // component: the flags a pass tests for every child (hidden ones included) in
  // the first line with the virtual table; then what validation compares to keep
  // the shared styles and what the step reads; then the sizes, the geometry and
  // the rest.
  CCore* m_pCore;
  bool m_valid = false;
  bool m_geometryDirty = false;
  bool m_enabled = true;
  bool m_visible = true;
  bool m_scrollContent = false;
  bool m_hitChildrenOnly = false;
  bool m_holdsHighlightRef = false;
  // In the core's focus history: set and cleared by FocusHistory alone.
  bool m_inFocusHistory = false;
  int m_state = STATE_ENABLED;
  std::bitset<32> m_flags;
  CComponent* m_pParent = nullptr;
  ILayout* m_pLayout = nullptr;
  std::shared_ptr<const StyleSet> m_styles;
  // m_styleClasses as the core's style set cache keeps it; null until the next
  // ComputeStyles after a change of classes.
  const std::vector<std::string>* m_internedClasses = nullptr;
  // When m_styles is the cache's set: the dynamic type and the parent's set it
  // was looked up with (null without a parent); else a null type.
  const std::type_info* m_sharedStylesType = nullptr;
  std::shared_ptr<const StyleSet> m_parentStyles;
  std::vector<InstanceRule> m_instanceRules;
  std::unique_ptr<Rare> m_rare;
  ChildList m_children;
  WidgetSignal<void()> m_onValidated;
  // A list (as the timers): a callback may add others while it runs.
  std::list<StepCallback> m_stepCallbacks;
  CVec2f m_alignment{-2.0f, -2.0f};
  CVec2f m_sizeHint{0.0f, 0.0f};
  CVec2f m_minimumSize{0.0f, 0.0f};
  CVec2f m_maximumSize{-1.0f, -1.0f};
  CRect m_rect;
  CRect m_contentRect;
  CRect m_geometry;
  CVec2i m_contentOffset;
  std::string m_name;
  std::vector<std::string> m_styleClasses;
  IMouseCursor* m_pCursor;
  MouseHandler m_mouseHandler;
  KeyHandler m_keyHandler;
  WidgetSignal<void()> m_onDestroyed;
  WidgetSignal<void(bool)> m_onVisibilityChanged;
  WidgetSignal<void(ComponentFlag, bool)> m_onFlagChanged;
};

// When comp is valid: its ancestors first, then comp itself become invalid and
// dirty; an invalid component ends the walk.
void InvalidateUpward(CComponent* comp);

// The highlight frame image every component holds a reference on while the core
// has a texture manager: a 32 x 32 image with a 12-pixel frame. Nothing draws it.
extern const NinePatch s_highlightPatch;

}  // namespace UI
