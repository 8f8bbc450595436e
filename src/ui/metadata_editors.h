#pragma once
// The value editors of the metadata table's rows. Each is bound to the value
// inside the edited Lua table: it writes the new value there and calls changed.

#include "lib/lua/value.h"
#include "lib/ui/component.h"
#include "ui/metadatatable.h"

#include <functional>
#include <string>
#include <vector>

namespace UI {

class Button;
class CBoxLayout;
class ComboBox;
class ToggleButtonGroup;

using ChangedFn = std::function<void()>;

// A double spin box in a row. Step: an integer's rounded step, at least 1; else
// the step, at least 0.05.
CBoxLayout* CreateNumberInput(double& value, bool isInteger, ChangedFn changed, double min, double max, double step);
// The number of steps of a slider over [min, max]: ceil((max - min) / step).
int SliderSteps(double min, double max, double step);
// A slider of SliderSteps positions, its edit field (hidden until the value label
// is clicked; Enter or the loss of focus commits it) and the value label, in a row.
CBoxLayout* CreateSliderInput(double min, double max, double step, double& value, ChangedFn changed,
                              std::function<bool(const std::string&)> filter);
// A text field of that width in a scroll area without bars; handler runs on every
// change of its text.
CComponent* CreateTextInput(const std::string& text, std::function<void(const std::string&)> handler, int width,
                            std::function<bool(const std::string&)> filter);
// value must be one of the options.
ComboBox* CreateOptionInput(const std::vector<std::string>& options, std::string& value, ChangedFn changed);
// The file name and a "..." button that asks the owner for a texture.
CBoxLayout* CreateTextureInput(std::string& value, ChangedFn changed,
                               std::function<void(const MetadataTable::TextureRequest&)> request);
// The colour sample ("ColorComp") in a button that asks the owner for a colour.
Button* CreateColorInput(lua::Table& table, ChangedFn changed,
                         std::function<void(const CVec3f&, MetadataTable::ColorAnswer)> request);
// numCols x numRows spin boxes over the numbers of table, row by row.
CComponent* CreateMatrixInput(int numCols, int numRows, lua::Table& table, ChangedFn changed);
// "No" and "Yes", one of them always checked.
ToggleButtonGroup* CreateBoolInput(bool current, ChangedFn changed, bool* value);

}  // namespace UI
