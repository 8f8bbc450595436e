#pragma once
// The game's UI style: 345 class rules over 132 style class names, all compiled in.
// Called once per UI core, on the core's new store, before any component is styled;
// the rules follow the store's five built-in ones in a fixed order, which decides
// ties between equally specific rules. Rules limited to a widget class name it
// through the widget type table (widgettypes.h).

namespace UI {
class StyleSheetRep;
}

void BuildGameStyleSheet(UI::StyleSheetRep& rep);
