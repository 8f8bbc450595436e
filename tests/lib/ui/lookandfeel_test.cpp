/*
 * Checks the colour lookup and the mouse cursor registry of CLookAndFeel, including the fallbacks
 * for missing entries and the assertions that end the process on misuse. TestCursor objects write
 * their ids to a vector when deleted, which makes ownership visible: a registered cursor belongs
 * to the registry until ClearMouseCursors deletes it. Tests clear what they registered before the
 * object goes out of scope, because the destructor asserts that no cursor is left.
 */
#include "lib/ui/lookandfeel.h"

#include "lib/ui/mousecursor.h"
#include "lib/ui/style/stylesheet.h"
#include "style/style_printers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

namespace {

using UI::CLookAndFeel;
using UI::MakeColor;

// Records its id into a log when it is deleted.
class TestCursor : public UI::IMouseCursor {
 public:
  TestCursor(int id, std::vector<int>* deleted) : m_id(id), m_deleted(deleted) {}
  ~TestCursor() override {
    if (m_deleted != nullptr) m_deleted->push_back(m_id);
  }
  void Draw(int, int, UIRenderer*) override {}
  SDL_Cursor* GetSdlCursor(float) override { return nullptr; }

 private:
  int m_id;
  // Not owned, so the vector must outlive the cursor; null means that the deletion is not
  // recorded.
  std::vector<int>* m_deleted;
};

TEST(LookAndFeel, ColoursByIdAndStateWithTheLowestStateForAMissingOne) {
  struct Case {
    int id;
    int state;
    CVec4f expected;
  };
  // Id 1 tells the fallback from a nearest match: state 2 is next to 3, yet it gives the colour of
  // state 0.
  const Case cases[] = {
      {0, 0, MakeColor(58, 58, 58, 255)},    {0, 3, CVec4f(1, 1, 1, 1)},
      {0, 1, MakeColor(58, 58, 58, 255)},    {1, 0, MakeColor(225, 226, 228, 255)},
      {1, 1, MakeColor(225, 226, 228, 255)}, {1, 2, MakeColor(225, 226, 228, 255)},
      {1, 3, MakeColor(55, 88, 123, 255)},   {2, 0, MakeColor(52, 85, 120, 255)},
      {2, 3, MakeColor(52, 85, 120, 255)},   {2, 7, MakeColor(52, 85, 120, 255)},
  };
  const CLookAndFeel lookAndFeel;
  for (const Case& c : cases) EXPECT_EQ(lookAndFeel.GetColor(c.id, c.state), c.expected) << c.id << " " << c.state;
}

TEST(LookAndFeelDeathTest, AnUnknownColourIdIsAnAssertion) {
  const CLookAndFeel lookAndFeel;
  // EXPECT_DEATH matches only what the child process writes to stderr, so dup2 points the child's
  // stdout there as well.
  EXPECT_DEATH((dup2(2, 1), lookAndFeel.GetColor(3, 0)), "Assertion `it != m_mapColors.end\\(\\)' failed.");
}

TEST(LookAndFeel, ClearingDeletesTheCursorsInAscendingIdOrder) {
  std::vector<int> deleted;
  CLookAndFeel lookAndFeel;
  lookAndFeel.ClearMouseCursors();  // nothing registered: nothing happens
  TestCursor* arrow = new TestCursor(0, &deleted);
  TestCursor* text = new TestCursor(1, &deleted);
  // Registered in the order 2, 0, 1, so that the expected log 0, 1, 2 cannot come from the order
  // of registration.
  lookAndFeel.RegisterMouseCursor(2, new TestCursor(2, &deleted));
  lookAndFeel.RegisterMouseCursor(0, arrow);
  lookAndFeel.RegisterMouseCursor(1, text);
  EXPECT_EQ(lookAndFeel.GetMouseCursor(0), arrow);
  EXPECT_EQ(lookAndFeel.GetMouseCursor(1), text);

  lookAndFeel.ClearMouseCursors();
  EXPECT_EQ(deleted, (std::vector<int>{0, 1, 2}));

  // The ids are free again.
  lookAndFeel.RegisterMouseCursor(0, new TestCursor(0, &deleted));
  lookAndFeel.RegisterMouseCursor(1, new TestCursor(1, &deleted));
  lookAndFeel.ClearMouseCursors();
  // Three from the first clearing and two from the second; deleting an earlier cursor again would
  // give more.
  EXPECT_EQ(deleted.size(), 5u);
}

TEST(LookAndFeel, AnUnregisteredCursorIdAnswersTheArrow) {
  CLookAndFeel lookAndFeel;
  TestCursor* arrow = new TestCursor(0, nullptr);
  lookAndFeel.RegisterMouseCursor(0, arrow);
  lookAndFeel.RegisterMouseCursor(1, new TestCursor(1, nullptr));
  EXPECT_EQ(lookAndFeel.GetMouseCursor(2), arrow);
  lookAndFeel.ClearMouseCursors();
}

TEST(LookAndFeelDeathTest, CursorMisuseIsAnAssertion) {
  CLookAndFeel lookAndFeel;
  EXPECT_DEATH((dup2(2, 1), lookAndFeel.GetMouseCursor(0)), "Assertion `it != m_mapCursors.end\\(\\)' failed.");
  // With id 1 alone registered, the lookup of id 2 falls back to id 0 and finds that missing too.
  lookAndFeel.RegisterMouseCursor(1, new TestCursor(1, nullptr));
  EXPECT_DEATH((dup2(2, 1), lookAndFeel.GetMouseCursor(2)), "Assertion `it != m_mapCursors.end\\(\\)' failed.");
  EXPECT_DEATH((dup2(2, 1), lookAndFeel.RegisterMouseCursor(1, nullptr)),
               "Assertion `m_mapCursors.find\\(name\\) == m_mapCursors.end\\(\\)' failed.");
  lookAndFeel.ClearMouseCursors();
  // leftOver is destroyed at the closing brace with a cursor still registered, so its destructor
  // asserts.
  EXPECT_DEATH(
      {
        dup2(2, 1);
        CLookAndFeel leftOver;
        leftOver.RegisterMouseCursor(0, new TestCursor(0, nullptr));
      },
      "Assertion `m_mapCursors.empty\\(\\)' failed.");
}

TEST(LookAndFeel, TheInstanceIsMadeOnce) {
  CLookAndFeel& instance = CLookAndFeel::GetInstance();
  EXPECT_EQ(&CLookAndFeel::GetInstance(), &instance);
  instance.RegisterMouseCursor(0, new TestCursor(0, nullptr));
  EXPECT_NE(CLookAndFeel::GetInstance().GetMouseCursor(0), nullptr);
  // The instance outlives this test, and registering id 0 on it again would assert while the id is
  // taken.
  instance.ClearMouseCursors();
}

}  // namespace
