// The main window's screenshot series.

#include "ui/editorui.h"

namespace UI {

void EditorUI::MakeVehicleScreenshots(const std::string& /*modelPath*/, bool /*makeSide*/, bool /*make3D*/,
                                      bool /*make3Dspecial*/, bool /*makeLargeOrtho*/, bool /*turnAround*/,
                                      float /*scale*/, const std::string& /*sideDir*/, const std::string& /*dir3D*/,
                                      const std::string& /*dir3Dspecial*/, const std::string& /*dirLargeOrtho*/,
                                      bool /*fixedOrthoHeight*/, float /*passengerShare*/, float /*satExp*/,
                                      float /*valExp*/, int /*smallHeight*/, float /*smallSatExp*/,
                                      float /*smallValExp*/, const std::string& /*smallDir*/,
                                      const std::string& /*modelName*/) {}

void EditorUI::OnScreenshotClicked() {}

void EditorUI::OnGuiIconsClicked() {}

void EditorUI::OnWebsiteClicked() {}

}  // namespace UI
