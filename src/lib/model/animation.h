#pragma once
// Animations of groups, levels of detail and meshes, the sampled tracks of animation
// files, and the entries that say what a node plays for an event.
//
// Every time here is an int64 count of microseconds; files hold milliseconds and
// the readers convert.

#include "lib/core/mat.h"

#include <cstdint>
#include <string>
#include <vector>

// An animation file: one transform per key time, times in playing order. The last
// time is the track's length.
struct AnimationFile {
  std::vector<std::int64_t> times;
  std::vector<CMat4f> transfs;
};

// A named animation. All three parameter records are present; only the one that
// `type` selects is read, written or played.
struct Animation {
  enum class Type : std::int32_t { KEYFRAME = 0, KEYFRAME_MATRIX = 1, FILE_REF = 2 };

  // Rotation (Euler angles in radians) about `origin`, then translation.
  struct KeyframeParamList {
    struct Keyframe {
      std::int64_t time = 0;
      CVec3f rot;
      CVec3f transl;
    };
    CVec3f origin;
    std::vector<Keyframe> keyframes;
  };

  struct KeyframeMatrixParamList {
    struct Keyframe {
      std::int64_t time = 0;
      CMat4f transf = CMat4f::Identity();
    };
    std::vector<Keyframe> keyframes;
  };

  // An id in ModelData::animations; -1 when unset.
  struct FileRefParamList {
    int id = -1;
  };

  Type type = Type::KEYFRAME;
  KeyframeParamList keyframeParams;
  KeyframeMatrixParamList keyframeMatrixParams;
  FileRefParamList fileRefParams;
};

// What one node plays for an event. In a group's list for an event, entry 0 names
// an animation of the group itself; entry i + 1 names, for mesh child i, one of the
// mesh's animations and, for group child i, an event of that group. An empty name
// does nothing. `forward` false plays from the end backwards.
struct EventConfigEntry {
  std::string name;
  bool forward = true;
};
