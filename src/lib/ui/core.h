#pragma once
// UI::CCore: the root object of the UI toolkit, one per window cycle.
//
// It owns the component tree (under an internal root that also holds the popup
// layer), the style store, the UI audio, the tooltip box and the delegate, and it
// runs the frame loop of the application. Set-up: make the core (no other core
// and no component may exist), fill the style store, give it the root component,
// a delegate and a texture manager, then Run with a UI renderer. Every component
// must be destroyed before the core: the core deletes its tree and then checks
// that no component is left.
//
// One frame of Run (RunFrame): take the frame time (microseconds since Run
// started); process the events (the SDL events turned into UI events, the
// pressed buttons recounted, the posted calls, the due timers, the hover and the
// tooltip); step the tree and let the texture manager unload idle textures;
// render the tree, the tooltip, a drawn cursor, the fade and the debug text, and
// swap the buffers. A quit requested while the events are processed ends the
// loop before that frame is stepped or drawn.
//
// Input (core_events.cpp): mouse events go along the chain of the hovered
// component (itself, then every ancestor); while a button is held the hover is
// frozen on the pressed component, which so receives the release and the click.
// Keys go along the chain of the keyboard focus, text to the focus alone. The
// chain is taken before delivery: a handler may destroy components of it, and
// the walk passes over them. Alt+Return (fullscreen) and Ctrl+Q (quit) are the
// core's own; an unhandled Tab moves the focus in post-order, Shift+Tab back.
//
// Popups (core_popup.cpp): one at a time, above the application's tree; it
// closes on another ShowPopup, ClosePopup, Escape, a press outside it that starts
// a press sequence, and a window resize.
//
// Posted calls run once, in the order posted, in the next frame's events; a call
// posted while a batch runs waits for the frame after. Timers run in the order
// added when the frame time has reached their due time; a repeating timer's due
// time grows by its interval, so a late timer runs once a frame until it has
// caught up. The calls and timers of a component die with it, also a call of the
// batch that is running.
//
// Misuse (a second core, components left over, a second or null delegate or
// root, running without them, an empty or duplicate id or tag, removing an id or
// tag not registered to that component) is an assertion failure. Exceptions from
// handlers, timers and posted calls leave Run.

#include "lib/core/mat.h"
#include "lib/ui/focushistory.h"
#include "lib/ui/style/stylesheetrep.h"
#include "lib/util/clock.h"
#include "lib/util/publisher.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class TextureManager;
class UIRenderer;

struct SDL_KeyboardEvent;
struct SDL_MouseButtonEvent;
struct SDL_MouseMotionEvent;
struct SDL_MouseWheelEvent;
struct SDL_TextInputEvent;
union SDL_Event;

namespace audio {
class BufferCache;
class Context;
class Device;
class EffectPlayer;
class SoundEffects;
}  // namespace audio

namespace UI {

class AbsoluteLayout;
class CComponent;
class CCore;
class StyleSetCache;
class Tooltip;
struct CMouseEvent;

// The application's answer to a close request of the window.
class ICoreDelegate {
 public:
  virtual ~ICoreDelegate() = default;
  virtual void OnQuitRequested(CCore* core) = 0;
};

// Told about the id and tag registries; every notification is empty here.
class ICoreListener {
 public:
  virtual ~ICoreListener() = default;
  virtual void OnIdAdded(const std::string& /*id*/, CComponent* /*comp*/) {}
  virtual void OnIdRemoved(const std::string& /*id*/, CComponent* /*comp*/) {}
  virtual void OnTagAdded(const std::string& /*tag*/, CComponent* /*comp*/) {}
  virtual void OnTagRemoved(const std::string& /*tag*/, CComponent* /*comp*/) {}
};

class CCore {
 public:
  enum ExitCode { RUNNING = 0, QUIT = 1, RESTART = 2 };

  // The last known mouse position in window pixels and which of the three buttons
  // are down, as the button events that reached the core left them.
  struct MouseState {
    int x = 0;
    int y = 0;
    bool left = false;
    bool middle = false;
    bool right = false;
  };

  // Opens the default audio device, reads "res/config/sound_effects.lua" (its
  // errors leave the constructor) and plays effects from effectsFolder (ending in "/").
  CCore(FontRegion region, const std::string& effectsFolder);
  ~CCore();
  CCore(const CCore&) = delete;
  CCore& operator=(const CCore&) = delete;

  // The one core, null while there is none; components take it when they are made.
  static CCore* s_pCurrent;
  static CCore* GetCurrent() { return s_pCurrent; }

  // Takes ownership.
  void SetDelegate(ICoreDelegate* delegate);
  // Takes ownership: the component and the popup layer fill the window under an
  // internal root, the popups above.
  void SetRootComponent(CComponent* comp);
  // Not owned.
  void SetTextureManager(TextureManager* textureManager) { m_textureManager = textureManager; }
  // The counter that Run's clock reads: the system's monotonic one unless a test
  // hands in its own. Widgets with clocks of their own (the text field's blink)
  // read it too.
  void SetClockCounter(CClock::Counter counter) { m_clockCounter = counter; }
  CClock::Counter GetClockCounter() const { return m_clockCounter; }
  // The mouse button mask (SDL_BUTTON_LMASK ...) that the recount after the
  // events reads: SDL_GetMouseState's unless a test hands in its own, since
  // pushed button events leave SDL's own state alone.
  using MouseButtonReader = std::uint32_t (*)();
  void SetMouseButtonReader(MouseButtonReader reader) { m_mouseButtonReader = reader; }

  // Runs frames until an exit code is set; true for a restart.
  bool Run(UIRenderer* renderer);
  // One frame at the given frame time, which must not be before the last one;
  // false when an exit code was set before it was drawn.
  bool RunFrame(std::int64_t time, UIRenderer* renderer);
  void ProcessEvents();
  void Step(std::int64_t dt);
  void Render(UIRenderer* renderer);
  // The loop stops at its next check.
  void Quit(bool restart) { m_exitCode = restart ? RESTART : QUIT; }
  int GetExitCode() const { return m_exitCode; }
  // Shows a frame at once from outside the loop (after Run has started).
  void UpdateHACK(bool processEvents);

  // Due at the current frame time + interval; the function's result says whether
  // the timer keeps running.
  void AddTimer(CComponent* owner, std::function<bool()> function, std::int64_t interval);
  void AddTimer(CComponent* owner, std::function<void()> function, std::int64_t interval, bool repeat);
  void RemoveTimers(CComponent* owner);
  void RunTimers();
  // Thread-safe. A null owner's call is never dropped.
  void QueueCall(CComponent* owner, std::function<void()> call);
  void RunQueuedCalls();
  void PurgeQueuedCalls(CComponent* owner);

  void AddId(const std::string& id, CComponent* comp);
  void RemoveId(const std::string& id, CComponent* comp);
  // Null when the id is not registered.
  CComponent* GetById(const std::string& id) const;
  void AddTag(const std::string& tag, CComponent* comp);
  void RemoveTag(const std::string& tag, CComponent* comp);
  // An empty list when the tag is not registered.
  const std::vector<CComponent*>& GetByTag(const std::string& tag) const;
  // Not owned; see PublisherImpl for changes during a notification.
  void Subscribe(ICoreListener* listener) { m_listeners.Subscribe(listener); }
  void Unsubscribe(ICoreListener* listener) { m_listeners.Unsubscribe(listener); }

  // One file of the effect, picked with rand(); nothing for an effect without files.
  void PlaySound(const std::string& effect);
  void PlaySound(const std::string& effect, const CVec3f& position, float referenceDistance);
  void PlaySound(const std::vector<std::string>& files, const CVec3f& position, float referenceDistance);

  // The scale for a window size: the smaller of width / 1920 and height / 1200,
  // mapped from [0.5, 1] onto [0.75, 1] (nothing below 0.75; above 1 unchanged),
  // to the nearest quarter.
  static float ComputeUiScale(int width, int height);
  // At least 0.25; the tree lays itself out again on the next frame.
  void SetUiScale(float scale);
  // On: the scale follows the window size; off: the given scale.
  void SetAutoUiScale(bool automatic, float scale);
  float GetUiScale() const { return m_uiScale; }
  bool IsAutoUiScale() const { return m_autoUiScale; }

  float GetWheelFactor() const { return m_wheelFactor; }
  int GetModState() const;
  void ShowCursor(bool show);
  bool IsSystemCursor() const { return m_systemCursor; }
  // Clamped to [0, 1]; below 1 darkens the frame.
  void SetFade(float fade);
  float GetFade() const { return m_fade; }
  // On: a mouse move goes to the hovered chain before the hover is updated, so a
  // component dragged by the mouse (a window by its title) gets every move.
  void SetMotionFirst(bool motionFirst) { m_motionFirst = motionFirst; }
  bool IsMotionFirst() const { return m_motionFirst; }
  // Drawn in the window's bottom-right corner, white on dark red; empty: nothing.
  void SetDebugText(const std::string& text) { m_debugText = text; }

  // Popups. Closes the open popup, then shows content (null: only closes) wrapped
  // in a ContentView of style class "popup" at (x, y) by placement, for the
  // popup's preferred size w x h (halves truncated): 1 left of the point (x - w,
  // y - h/2), 2 right of it (x, y - h/2), 3 below (x - w/2, y), 4 above (x - w/2,
  // y - h), any other the top-left corner at the point. The popup is not kept
  // inside the window. It takes the keyboard focus; Escape closes it.
  void ShowPopup(CComponent* content, int x, int y, int placement);
  // Removes and deletes the open popup with its content, if any.
  void ClosePopup();
  // Posts the closing of the popup open now, owned by it: the call does nothing
  // to a popup opened later. Nothing when none is open. Widgets close their popup
  // this way from their own handlers.
  void QueueClosePopup();
  // The open popup (the ContentView around the content), or null.
  CComponent* GetPopup() const { return m_pPopupComp; }

  // Hover and capture: the hovered component (frozen on the pressed one while a
  // button is held) and the component that took the press, or null.
  CComponent* GetHoveredComponent() const { return m_pHoverComp; }
  CComponent* GetPressedComponent() const { return m_pPressedComp; }
  // How many of the left, middle and right buttons the button reader says are down.
  int GetNumPressedButtons() const;

  // Delivery along a chain, as the pump delivers: to the event's target, then to
  // every ancestor, one record (so the handled flag carries over), passing over
  // components destroyed meanwhile by a handler. The handled flag after the walk.
  // The mouse event goes as a copy; the generic form hands the event itself
  // through the dispatcher, one of the component's HandleMouseEvent,
  // HandleKeyEvent, HandleTextEvent and HandleDropEvent.
  bool DispatchMouseEvent(const CMouseEvent& event);
  template <class E>
  bool DispatchMouseEvent(void (CComponent::*dispatcher)(E&), E& event);

  TextureManager* GetTextureManager() const { return m_textureManager; }
  // The UI's sound buffers (other players may share them) and its effect player.
  audio::BufferCache& GetBufferCache() { return *m_bufferCache; }
  const audio::EffectPlayer& GetEffectPlayer() const { return *m_effectPlayer; }
  StyleSheetRep& GetStyleSheetRep() { return *m_styleSheetRep; }
  const StyleSheetRep& GetStyleSheetRep() const { return *m_styleSheetRep; }
  // The resolved styles that components without instance rules share.
  StyleSetCache& GetStyleSetCache() { return *m_styleSetCache; }
  Tooltip& GetTooltip() { return *m_tooltip; }
  // The current frame time, microseconds since Run started.
  std::int64_t GetTime() const { return m_time; }
  // Frames per second over the last full second; 0 before.
  float GetFps() const { return m_fps; }
  // The last known mouse position in window pixels.
  CVec2i GetMousePosition() const { return CVec2i(m_mouse.x, m_mouse.y); }
  const MouseState& GetMouseState() const { return m_mouse; }
  // The internal root (its rectangle is the screen) and the application's root.
  CComponent* GetRootComponent() const { return m_pRootComp; }
  CComponent* GetUserRootComponent() const { return m_pUserRootComp; }

  // Focus: the component that takes the keys, and the past holders, newest last.
  CComponent* GetFocus() const { return m_pFocusComp; }
  std::vector<CComponent*> GetFocusHistory() const { return m_focusHistory.Entries(); }
  // It becomes the focus and the newest history entry, without any test; null
  // clears the focus and leaves the history as it is.
  void SetFocus(CComponent* comp);
  // A key or text handler, and enabled and visible with every ancestor.
  static bool CanTakeFocus(const CComponent* comp);
  // The first of comp and its ancestors that can take the focus, or null.
  static CComponent* FindFocusable(CComponent* comp);
  // Steps from start through the tree in post-order (a container after its
  // children), cyclic, forward or back, to the first component that can take the
  // focus; start itself when no other can, null when not even start can. Any
  // depth.
  static CComponent* GetNextFocusable(CComponent* start, bool forward);

  // Called by the component base.
  void OnComponentAdded(CComponent* comp);
  void OnVisibilityChanged(CComponent* comp, bool visible);
  void OnComponentRemoved(CComponent* comp);
  void OnComponentDestroyed(CComponent* comp);

 private:
  struct QueuedCall {
    CComponent* owner;
    std::function<void()> call;
    bool dropped = false;  // its owner was destroyed while its batch ran
  };
  struct Timer {
    CComponent* owner;
    std::function<bool()> function;
    std::int64_t interval;
    std::int64_t due;
    bool removed = false;  // erased once no walk runs
  };

  // Moves comp to the top of the focus history.
  void PushFocusHistory(CComponent* comp);
  void EraseFromFocusHistory(CComponent* comp);
  void EraseRemovedTimers();

  // The event pump's parts.
  void ProcessEvent(const SDL_Event& event);
  void ProcessWindowEvent(const SDL_Event& event);
  void ProcessMouseButtonEvent(const SDL_MouseButtonEvent& event);
  void ProcessMouseMotionEvent(const SDL_MouseMotionEvent& event);
  void ProcessMouseWheelEvent(const SDL_MouseWheelEvent& event);
  void HandleKeyboardEvent(const SDL_KeyboardEvent& event);
  void HandleTextInputEvent(const SDL_TextInputEvent& event);
  void UpdateHover(int x, int y, int dx, int dy);
  // The capture, the focus and the popup closing of the first press of a sequence.
  void StartPressSequence(int x, int y);
  // Records a press of the SDL button; true when it completes a double click.
  bool RegisterPress(int button, int x, int y);
  // The focus moved up to the first component that can take it; false without one.
  bool RevalidateFocus();

  // The tooltip timing at the end of the events.
  void UpdateTooltip();
  void HideTooltip();
  // The hovered component's cursor: set as the SDL cursor, or drawn.
  void RenderCursor(UIRenderer* renderer);
  void RenderDebugText(UIRenderer* renderer);

  PublisherImpl<ICoreListener> m_listeners;
  std::string m_debugText;
  TextureManager* m_textureManager = nullptr;
  std::unique_ptr<StyleSheetRep> m_styleSheetRep;
  std::unique_ptr<StyleSetCache> m_styleSetCache;
  std::unique_ptr<audio::Device> m_audioDevice;
  std::unique_ptr<audio::Context> m_audioContext;
  std::unique_ptr<audio::BufferCache> m_bufferCache;
  std::unique_ptr<audio::EffectPlayer> m_effectPlayer;
  std::unique_ptr<audio::SoundEffects> m_soundEffects;
  std::unique_ptr<ICoreDelegate> m_delegate;
  std::int64_t m_time = 0;
  float m_fps = 0.0f;
  int m_exitCode = RUNNING;
  std::unique_ptr<Tooltip> m_tooltip;
  CComponent* m_tooltipComp = nullptr;
  std::int64_t m_quickTooltipUntil = 0;
  MouseState m_mouse;
  CVec2i m_pressPos;
  // By SDL button number.
  std::vector<std::int64_t> m_lastPressTime;
  std::vector<CVec2i> m_lastPressPos;
  std::int64_t m_lastMotionTime = 0;
  bool m_dragged = false;
  bool m_mouseInWindow = true;
  float m_fade = 1.0f;
  float m_wheelFactor = 1.0f;
  bool m_systemCursor = true;
  bool m_motionFirst = false;
  CComponent* m_pRootComp = nullptr;
  CComponent* m_pUserRootComp = nullptr;
  CComponent* m_pHoverComp = nullptr;
  AbsoluteLayout* m_popupLayer = nullptr;
  CComponent* m_pPopupComp = nullptr;
  int m_numPressedButtons = 0;
  CComponent* m_pPressedComp = nullptr;
  CComponent* m_pFocusComp = nullptr;
  FocusHistory m_focusHistory;
  bool m_pressedCompLeft = false;
  bool m_autoUiScale = false;
  float m_uiScale = 1.0f;
  std::unordered_map<std::string, CComponent*> m_id2comp;
  std::unordered_map<std::string, std::vector<CComponent*>> m_tag2comps;
  std::vector<QueuedCall> m_queuedCalls;
  std::mutex m_queueMutex;
  // The batches whose calls are running (a posted call may run the loop's events).
  std::vector<std::vector<QueuedCall>*> m_runningBatches;
  // Elements keep their place while a timer function adds timers.
  std::deque<Timer> m_timers;
  int m_timerWalks = 0;
  // The chains being walked by deliveries; a destroyed component's entries become null.
  std::vector<std::vector<CComponent*>*> m_walkedChains;
  UIRenderer* m_uiRendererHack = nullptr;
  std::int64_t m_lastFpsTime = 0;
  int m_framesCounted = 0;
  CClock::Counter m_clockCounter = CClock::Monotonic();
  MouseButtonReader m_mouseButtonReader;
};

}  // namespace UI
