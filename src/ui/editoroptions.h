#pragma once
// EditorOptions: the main window's option values, edited through the Options
// window. What a change does is up to the control that makes it; the main window
// reads the values when it adds instances and steps the animations.

#include "lib/core/mat.h"

#include <string>

struct EditorOptions {
  bool enableAutoUpdate = true;
  bool enableSsao = true;
  bool enableShadows = true;
  bool enableHdr = true;
  bool renderEnvironment = true;
  bool renderAxes = true;
  bool renderDebugInfo = false;
  bool wireframeOnly = false;
  CVec3f backgroundColor = CVec3f(0.0f, 0.0f, 0.0f);
  // The reference object shown beside every open model, relative to the model folder.
  std::string refObjectFile = "_ref_obj.mdl";
  float speedScale = 1.0f;
  // New instances are moved so that their bounding box is centred on x = 0.
  bool centerX = false;
  // Instance attribute slot 0 (a negative channel: no colour), slot 1 and slot 2.
  CVec3f color = CVec3f(-1.0f, -1.0f, -1.0f);
  float age = 0.0f;
  float logo = 0.0f;
  // The share of passenger seats filled when a vehicle is opened.
  float passengers = 0.0f;
};
