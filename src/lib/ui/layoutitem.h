#pragma once
// The layout interfaces that components and layouts share.
//
// A layout item is sized and placed by the layout that holds it: it tells its
// preferred size and alignment, and takes the rectangle it is given. Components
// are layout items, and so are layouts, which lets a layout stand inside another;
// a layout that is attached to a component makes its component items children of
// that component (AddToComp) and detaches them again (RemoveFromComp). A layout
// owns its items.
//
// Sizes and rectangles are window pixels. An alignment pair holds per axis -1 to
// fill the room a layout gives, 0..1 to place the item inside it at its preferred
// length (0 left or top, 0.5 centre, 1 right or bottom), or -2 for unset.

#include "lib/core/mat.h"
#include "lib/renderer/uirenderer/rect.h"

namespace UI {

class CComponent;

class ILayoutItem {
 public:
  virtual ~ILayoutItem() = default;
  virtual void AddToComp(CComponent* comp) = 0;
  virtual void RemoveFromComp(CComponent* comp) = 0;
  // The item takes no room.
  virtual bool IsHidden() const = 0;
  virtual CVec2f GetAlignment() const = 0;
  virtual CVec2i GetPreferredSize() const = 0;
  // Whether the height depends on the width, and the height a width needs.
  virtual bool HasHeightForWidth() const { return false; }
  virtual int GetHeightForWidth(int /*width*/) const { return -1; }
  virtual void SetGeometry(const CRect& rect) = 0;
  // Brings layout and style up to date.
  virtual void Validate() = 0;
  // Marks the item as needing Validate.
  virtual void Invalidate() = 0;
};

class ILayout : public ILayoutItem {
 public:
  // Invalidates every item, from the first to the last.
  void Invalidate() override {
    for (int i = 0; i < NumItems(); ++i) GetItem(i)->Invalidate();
  }
  // Takes the item out (detaching it when the layout is attached) without deleting
  // it: the caller owns it again.
  virtual void RemoveItem(ILayoutItem* item) = 0;
  virtual int NumItems() const = 0;
  // No range test.
  virtual ILayoutItem* GetItem(int index) const = 0;
};

}  // namespace UI
