// Animation files.

#include "lib/model/io/serialization_util.h"

#include "lib/core/assert.h"
#include "lib/model/animation.h"
#include "lib/model/io/converter_model.h"
#include "lib/model/io/serialization_util_detail.h"

#include <memory>

namespace serialization_util {

using namespace detail;

// Converts between the Lua table of an animation, whose key times are in milliseconds, and
// AnimationFile, which holds them as integer microseconds beside one transform per time. Reading
// refuses unequal counts and decreasing times, and the caller owns the object it returns; writing
// asserts the equal counts before it converts back.
AnimationFile* ReadAnimation(const lua::Table& table) {
  std::unique_ptr<AnimationFile> animation(new AnimationFile());
  const std::vector<double> times = Get<std::vector<double>>(table, "times");
  Get(animation->transfs, table, "transfs");
  if (times.size() != animation->transfs.size()) {
    Fail("an animation file needs one transform per key time: " + std::to_string(times.size()) + " times, " +
         std::to_string(animation->transfs.size()) + " transforms");
  }
  animation->times.reserve(times.size());
  ReadAtKey("times", [&] {
    for (std::size_t i = 0; i < times.size(); ++i) {
      ReadAtKey(std::to_string(i + 1), [&] {
        const std::int64_t us = MillisecondsToMicroseconds(times[i]);
        // Compared after conversion, and equal neighbours pass: 0, 40, 40 is accepted, while 0,
        // 40, 39 fails with position 3 of "times" on the key path.
        if (!animation->times.empty() && us < animation->times.back()) Fail("key times must not decrease");
        animation->times.push_back(us);
      });
    }
  });
  return animation.release();
}

void WriteAnimation(const AnimationFile* animation, lua::Table& out) {
  VANDRELLE_ASSERT(animation->times.size() == animation->transfs.size());
  std::vector<double> times;
  times.reserve(animation->times.size());
  for (std::int64_t us : animation->times) times.push_back(MicrosecondsToMilliseconds(us));
  out.Put("times", Write(times));
  out.Put("transfs", Write(animation->transfs));
}

}  // namespace serialization_util
