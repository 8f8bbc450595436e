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
// One frame of Run: read the clock (microseconds since Run started); process the
// events (the posted calls, then the due timers); step the tree and let the
// texture manager unload idle textures; render the tree and swap the buffers. A
// quit requested while the events are processed ends the loop before that frame
// is stepped or drawn.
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
// timers and posted calls leave Run.

#include "lib/core/mat.h"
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
class Tooltip;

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
  // hands in its own.
  void SetClockCounter(CClock::Counter counter) { m_clockCounter = counter; }

  // Runs frames until an exit code is set; true for a restart.
  bool Run(UIRenderer* renderer);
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
  void SetMotionFirst(bool motionFirst) { m_motionFirst = motionFirst; }
  bool IsMotionFirst() const { return m_motionFirst; }

  TextureManager* GetTextureManager() const { return m_textureManager; }
  // The UI's sound buffers (other players may share them) and its effect player.
  audio::BufferCache& GetBufferCache() { return *m_bufferCache; }
  const audio::EffectPlayer& GetEffectPlayer() const { return *m_effectPlayer; }
  StyleSheetRep& GetStyleSheetRep() { return *m_styleSheetRep; }
  const StyleSheetRep& GetStyleSheetRep() const { return *m_styleSheetRep; }
  Tooltip& GetTooltip() { return *m_tooltip; }
  // The current frame time, microseconds since Run started.
  std::int64_t GetTime() const { return m_time; }
  // Frames per second over the last full second; 0 before.
  float GetFps() const { return m_fps; }
  // The last known mouse position in window pixels.
  CVec2i GetMousePosition() const { return CVec2i(m_mouse.x, m_mouse.y); }
  // The internal root (its rectangle is the screen) and the application's root.
  CComponent* GetRootComponent() const { return m_pRootComp; }
  CComponent* GetUserRootComponent() const { return m_pUserRootComp; }

  // Focus: the component that takes the keys, and the past holders, newest last.
  CComponent* GetFocus() const { return m_pFocusComp; }
  const std::vector<CComponent*>& GetFocusHistory() const { return m_focusHistory; }
  // It becomes the focus and the newest history entry, without any test.
  void SetFocus(CComponent* comp);
  // A key or text handler, and enabled and visible with every ancestor.
  static bool CanTakeFocus(const CComponent* comp);
  // The first of comp and its ancestors that can take the focus, or null.
  static CComponent* FindFocusable(CComponent* comp);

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
  struct MouseState {
    int x = 0;
    int y = 0;
  };

  // Moves comp to the top of the focus history.
  void PushFocusHistory(CComponent* comp);
  void EraseFromFocusHistory(CComponent* comp);
  void EraseRemovedTimers();

  PublisherImpl<ICoreListener> m_listeners;
  TextureManager* m_textureManager = nullptr;
  std::unique_ptr<StyleSheetRep> m_styleSheetRep;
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
  MouseState m_mouse;
  float m_fade = 1.0f;
  float m_wheelFactor = 1.0f;
  bool m_systemCursor = true;
  bool m_motionFirst = false;
  CComponent* m_pRootComp = nullptr;
  CComponent* m_pUserRootComp = nullptr;
  AbsoluteLayout* m_popupLayer = nullptr;
  CComponent* m_pFocusComp = nullptr;
  std::vector<CComponent*> m_focusHistory;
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
  UIRenderer* m_uiRendererHack = nullptr;
  CClock::Counter m_clockCounter = CClock::Monotonic();
};

}  // namespace UI
