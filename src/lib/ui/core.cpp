/*
 * Sets up and tears down the services the UI shares, and keeps the registries and waiting lists
 * that components use: ids, tags, timers and posted calls. The constructor publishes the object in
 * s_pCurrent; the delegate and the root component are then each set once, before the first Step.
 * Timers and posted calls carry an owner, so that work waiting for a component can be withdrawn
 * even while it is being run; entries in use are then marked instead of erased. The mutex guards
 * the posting queue alone.
 */
#include "lib/ui/core.h"

#include "game/engine/glcontext.h"
#include "lib/audio/buffer.h"
#include "lib/audio/device.h"
#include "lib/audio/effect_player.h"
#include "lib/audio/sound_effects.h"
#include "lib/core/assert.h"
#include "lib/renderer/texturemanager.h"
#include "lib/renderer/uirenderer/fontmanager.h"
#include "lib/ui/absolutelayout.h"
#include "lib/ui/component.h"
#include "lib/ui/floatinglayout.h"
#include "lib/ui/stylesetcache.h"
#include "lib/ui/tooltip.h"
#include "lib/ui/ui_util.h"

#include <SDL_events.h>
#include <SDL_keyboard.h>
#include <SDL_mouse.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <utility>

namespace UI {

CCore* CCore::s_pCurrent = nullptr;

namespace {

std::uint32_t SdlMouseButtons() { return SDL_GetMouseState(nullptr, nullptr); }

// Keeps a nested walk count for the scope, also when a call throws.
class CountScope {
 public:
  explicit CountScope(int& count) : m_count(count) { ++m_count; }
  ~CountScope() { --m_count; }
  CountScope(const CountScope&) = delete;
  CountScope& operator=(const CountScope&) = delete;

 private:
  int& m_count;
};

// A function returning nothing as a timer function: it keeps the timer running
// when repeat is set.
template <class Function>
class TimerFunctionWrapper {
 public:
  TimerFunctionWrapper(Function function, bool repeat) : m_function(std::move(function)), m_repeat(repeat) {}
  bool operator()() {
    m_function();
    return m_repeat;
  }

 private:
  Function m_function;
  bool m_repeat;
};

}  // namespace

// Members are built in the order the class declares them, which this list follows. The context
// needs the device, the effect player the buffer cache and the tooltip the style store's font
// name, so those declarations must keep their order.
CCore::CCore(FontRegion region, const std::string& effectsFolder)
    : m_styleSheetRep(std::make_unique<StyleSheetRep>(region)),
      m_styleSetCache(std::make_unique<StyleSetCache>()),
      m_audioDevice(std::make_unique<audio::Device>(nullptr)),
      m_audioContext(std::make_unique<audio::Context>(*m_audioDevice, nullptr)),
      m_bufferCache(std::make_unique<audio::BufferCache>(effectsFolder)),
      m_effectPlayer(std::make_unique<audio::EffectPlayer>(m_bufferCache.get())),
      m_soundEffects(std::make_unique<audio::SoundEffects>("res/config/sound_effects.lua")),
      m_tooltip(std::make_unique<Tooltip>(m_styleSheetRep->GetRegularFontName())),
      m_mouseButtonReader(&SdlMouseButtons) {
  VANDRELLE_ASSERT(s_pCurrent == NULL);
  // The pointer is set only after the members are built, so their constructors cannot reach this
  // core through GetCurrent.
  s_pCurrent = this;
  SDL_GetMouseState(&m_mouse.x, &m_mouse.y);
  VANDRELLE_ASSERT(CComponent::NumInstances() == 0);
  m_audioContext->MakeCurrent();
  m_tooltip->SetScreenSize(engine::GLContext::GetInstance().GetSize());
}

// The tree goes first, while s_pCurrent and the services still exist, because components report to
// the core as they are destroyed.
CCore::~CCore() {
  if (m_pRootComp != nullptr) {
    delete m_pRootComp;
    // While an exception unwinds the stack, components held elsewhere may still be alive, so the
    // count is not checked then.
    if (std::uncaught_exceptions() == 0) VANDRELLE_ASSERT(CComponent::NumInstances() == 0);
  }
  m_delegate.reset();
  m_tooltip.reset();
  m_soundEffects.reset();
  // The player holds a pointer to the buffer cache and so goes before it. The context stops being
  // current before it is destroyed, and its device follows.
  m_effectPlayer.reset();
  m_bufferCache.reset();
  audio::Context::ReleaseCurrent();
  m_audioContext.reset();
  m_audioDevice.reset();
  m_styleSetCache.reset();
  m_styleSheetRep.reset();
  s_pCurrent = nullptr;
}

void CCore::SetDelegate(ICoreDelegate* delegate) {
  VANDRELLE_ASSERT(m_delegate == NULL);
  VANDRELLE_ASSERT(delegate != NULL);
  m_delegate.reset(delegate);
}

void CCore::SetRootComponent(CComponent* comp) {
  VANDRELLE_ASSERT(m_pRootComp == NULL);
  VANDRELLE_ASSERT(comp != NULL);
  m_popupLayer = new AbsoluteLayout();
  auto* rootLayout = new CFloatingLayout(20, 0.6f);
  rootLayout->AddItem(comp, -1.0f, -1.0f);
  rootLayout->AddItem(m_popupLayer, -1.0f, -1.0f);
  m_pRootComp = WrapLayout(rootLayout);
  m_pUserRootComp = comp;
  const CVec2i size = engine::GLContext::GetInstance().GetSize();
  // No parent layout places the root, so it gets the window rectangle here.
  m_pRootComp->SetGeometry(CRect(0, 0, size.x, size.y));
}

// A hidden root stops the tree from stepping, but the textures are still updated. Unlike the
// delegate and the root, the texture manager may be absent.
void CCore::Step(std::int64_t dt) {
  VANDRELLE_ASSERT(m_delegate != NULL);
  VANDRELLE_ASSERT(m_pRootComp != NULL);
  if (m_pRootComp->IsVisible()) CComponent::StepTree(m_pRootComp, m_time, dt);
  if (m_textureManager != nullptr) m_textureManager->Update(dt);
}

// The due time counts from the frame time, not from the moment of the call: at m_time 1000 an
// interval of 500 gives 1500.
void CCore::AddTimer(CComponent* owner, std::function<bool()> function, std::int64_t interval) {
  m_timers.push_back(Timer{owner, std::move(function), interval, m_time + interval});
}

void CCore::AddTimer(CComponent* owner, std::function<void()> function, std::int64_t interval, bool repeat) {
  AddTimer(owner, std::function<bool()>(TimerFunctionWrapper<std::function<void()>>(std::move(function), repeat)),
           interval);
}

// A timer function may destroy its own owner and so arrive here during RunTimers. Erasing at once
// would destroy the running function and shift the indices of the walk, so entries are only marked
// until no walk is left. A null owner matches the timers added without one.
void CCore::RemoveTimers(CComponent* owner) {
  for (Timer& timer : m_timers) {
    if (timer.owner == owner) timer.removed = true;
  }
  if (m_timerWalks == 0) EraseRemovedTimers();
}

void CCore::RunTimers() {
  {
    // A count and not a flag, because a timer function may start a nested walk; the inner one then
    // leaves the erasing to the outermost.
    CountScope walk(m_timerWalks);
    // By index: a timer function may add timers, which join this walk.
    for (std::size_t i = 0; i < m_timers.size(); ++i) {
      // The reference survives the call below: push_back on a deque does not move its elements,
      // and erasing waits for the walk to end.
      Timer& timer = m_timers[i];
      if (timer.removed || timer.due > m_time) continue;
      if (timer.function()) {
        // Added to the old due time, not to m_time: due 100 with interval 50, run at 230, becomes
        // 150 and is due again in the next frame.
        timer.due += timer.interval;
      } else {
        timer.removed = true;
      }
    }
  }
  if (m_timerWalks == 0) EraseRemovedTimers();
}

void CCore::EraseRemovedTimers() {
  m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), [](const Timer& timer) { return timer.removed; }),
                 m_timers.end());
}

void CCore::QueueCall(CComponent* owner, std::function<void()> call) {
  std::lock_guard<std::mutex> lock(m_queueMutex);
  m_queuedCalls.push_back(QueuedCall{owner, std::move(call)});
}

void CCore::RunQueuedCalls() {
  if (m_queuedCalls.empty()) return;
  std::vector<QueuedCall> batch;
  {
    // The lock covers only the swap. The calls run without it, since a call that posts another
    // would otherwise block on the mutex its own thread holds.
    std::lock_guard<std::mutex> lock(m_queueMutex);
    batch.swap(m_queuedCalls);
  }
  m_runningBatches.push_back(&batch);
  // Also runs when a call throws, so that no pointer to the local batch outlives it; the calls
  // left in that batch are then discarded.
  struct PopBatch {
    std::vector<std::vector<QueuedCall>*>& batches;
    ~PopBatch() { batches.pop_back(); }
  } pop{m_runningBatches};
  for (QueuedCall& entry : batch) {
    if (entry.dropped) continue;
    // Moved out: the entry's function must not be the one that runs if the batch
    // is touched by a purge meanwhile.
    std::function<void()> call = std::move(entry.call);
    call();
  }
}

// Entries of a running batch are marked and not erased, because RunQueuedCalls is iterating over
// them; those still in the queue can be erased under the lock.
void CCore::PurgeQueuedCalls(CComponent* owner) {
  if (owner == nullptr) return;
  for (std::vector<QueuedCall>* batch : m_runningBatches) {
    for (QueuedCall& entry : *batch) {
      if (entry.owner == owner) entry.dropped = true;
    }
  }
  if (m_queuedCalls.empty()) return;
  std::lock_guard<std::mutex> lock(m_queueMutex);
  m_queuedCalls.erase(std::remove_if(m_queuedCalls.begin(), m_queuedCalls.end(),
                                     [owner](const QueuedCall& entry) { return entry.owner == owner; }),
                      m_queuedCalls.end());
}

// The id is registered before the listeners hear of it, so GetById already finds it in OnIdAdded;
// RemoveId tells them first, while it is still found.
void CCore::AddId(const std::string& id, CComponent* comp) {
  VANDRELLE_ASSERT(!id.empty());
  VANDRELLE_ASSERT(comp != nullptr);
  const auto pr = m_id2comp.emplace(id, comp);
  VANDRELLE_ASSERT(pr.second);
  m_listeners.ForEachSubscriber([&](ICoreListener* listener) { listener->OnIdAdded(id, comp); });
}

void CCore::RemoveId(const std::string& id, CComponent* comp) {
  VANDRELLE_ASSERT(!id.empty());
  VANDRELLE_ASSERT(comp != nullptr);
  m_listeners.ForEachSubscriber([&](ICoreListener* listener) { listener->OnIdRemoved(id, comp); });
  const auto it = m_id2comp.find(id);
  VANDRELLE_ASSERT(it != m_id2comp.end());
  VANDRELLE_ASSERT(it->second == comp);
  m_id2comp.erase(it);
}

CComponent* CCore::GetById(const std::string& id) const {
  VANDRELLE_ASSERT(!id.empty());
  const auto it = m_id2comp.find(id);
  return it != m_id2comp.end() ? it->second : nullptr;
}

void CCore::AddTag(const std::string& tag, CComponent* comp) {
  VANDRELLE_ASSERT(!tag.empty());
  VANDRELLE_ASSERT(comp != nullptr);
  std::vector<CComponent*>& comps = m_tag2comps[tag];
  VANDRELLE_ASSERT(std::find(comps.begin(), comps.end(), comp) == comps.end());
  comps.push_back(comp);
  m_listeners.ForEachSubscriber([&](ICoreListener* listener) { listener->OnTagAdded(tag, comp); });
}

// The listeners run before the lookup, so that changes they make to the registry cannot invalidate
// the iterators used below.
void CCore::RemoveTag(const std::string& tag, CComponent* comp) {
  VANDRELLE_ASSERT(!tag.empty());
  VANDRELLE_ASSERT(comp != nullptr);
  m_listeners.ForEachSubscriber([&](ICoreListener* listener) { listener->OnTagRemoved(tag, comp); });
  const auto it = m_tag2comps.find(tag);
  VANDRELLE_ASSERT(it != m_tag2comps.end());
  std::vector<CComponent*>& comps = it->second;
  const auto it2 = std::find(comps.begin(), comps.end(), comp);
  VANDRELLE_ASSERT(it2 != comps.end());
  if (comps.size() > 1) {
    comps.erase(it2);
  } else {
    // The last holder takes the tag's entry with it, so no empty list stays in the map.
    m_tag2comps.erase(it);
  }
}

// The result refers to the live list: AddTag and RemoveTag change it, and removing the last holder
// destroys it, so copy it before a loop that may do so.
const std::vector<CComponent*>& CCore::GetByTag(const std::string& tag) const {
  VANDRELLE_ASSERT(!tag.empty());
  static const std::vector<CComponent*> s_none;
  const auto it = m_tag2comps.find(tag);
  return it != m_tag2comps.end() ? it->second : s_none;
}

void CCore::PlaySound(const std::string& effect) {
  const std::vector<std::string>& files = m_soundEffects->Get(effect);
  if (files.empty()) return;
  // The remainder keeps the index in range: with three files, a rand() of 7 picks index 1. The
  // empty check above also prevents a division by zero.
  m_effectPlayer->Play(files[static_cast<std::size_t>(std::rand()) % files.size()]);
}

void CCore::PlaySound(const std::string& effect, const CVec3f& position, float referenceDistance) {
  PlaySound(m_soundEffects->Get(effect), position, referenceDistance);
}

void CCore::PlaySound(const std::vector<std::string>& files, const CVec3f& position, float referenceDistance) {
  if (files.empty()) return;
  m_effectPlayer->Play(files[static_cast<std::size_t>(std::rand()) % files.size()], position, referenceDistance);
}

// A 1600 x 1000 window gives s = 0.833, mapped to 0.917 and rounded to 1.0; 1280 x 720 gives 0.6,
// then 0.8, then 0.75. At 3840 x 2160 the 1.8 skips the mapping and rounds to 1.75.
float CCore::ComputeUiScale(int width, int height) {
  float s = std::min(static_cast<float>(width) / 1920.0f, static_cast<float>(height) / 1200.0f);
  if (s <= 1.0f) s = std::clamp((s - 0.5f) * 2.0f * 0.25f + 0.75f, 0.75f, 1.0f);
  return std::floor(s * 4.0f + 0.5f) * 0.25f;
}

void CCore::SetUiScale(float scale) {
  if (scale == m_uiScale) return;
  m_uiScale = scale <= 0.25f ? 0.25f : scale;
  CFontManager::GetInstance().SetScale(m_uiScale);
  // Before SetRootComponent there is no tree to lay out, so only the stored scale and the fonts
  // change.
  if (m_pRootComp != nullptr) {
    m_pRootComp->Validate();
    m_pRootComp->InvalidateWithParents();
  }
}

void CCore::SetAutoUiScale(bool automatic, float scale) {
  if (automatic == m_autoUiScale) return;
  m_autoUiScale = automatic;
  // Switching on takes the scale from the current window size at once and ignores the argument.
  if (automatic) {
    const CVec2i size = engine::GLContext::GetInstance().GetSize();
    SetUiScale(ComputeUiScale(size.x, size.y));
  } else {
    SetUiScale(scale);
  }
}

int CCore::GetModState() const { return static_cast<int>(SDL_GetModState()); }

void CCore::ShowCursor(bool show) {
  m_systemCursor = show;
  SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void CCore::SetFade(float fade) { m_fade = std::clamp(fade, 0.0f, 1.0f); }

}  // namespace UI
