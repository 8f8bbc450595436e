/*
 * Checks how style rules, a component's own instance style and values inherited from its parent
 * combine into one computed style per state. Rules go into the core's shared store; UpdateStyle,
 * or Validate after a class change, resolves them for a component, and GetStyle reads the result.
 * Resolved sets are cached and shared between alike components, so several cases compare addresses
 * or scan counts rather than values. Order matters throughout: a child reads its parent's resolved
 * values, so the parent has to be updated first. The last case checks how a step chooses the state
 * from the flags of a component and its ancestors.
 */
#include "lib/ui/component.h"

#include "lib/ui/core.h"
#include "lib/ui/instancestyle.h"
#include "lib/ui/stylesetcache.h"
#include "lib/ui/style/classrule.h"
#include "lib/ui/style/stylesheetrep.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace {

using UI::CComponent;
using UI::MakeClassList;
using UI::StyleSheetRep;

// A type of its own, so that rules can be tied to it by typeid.
class TestButton : public CComponent {
 public:
  TestButton() : CComponent("TestButton", "") {}
};
// Adds nothing but a different typeid, which is enough for rules typed for TestButton to pass it
// by.
class DerivedButton : public TestButton {};

// The three differ from each other, so the colour found in a computed style tells which rule
// supplied it.
const CVec4f kRed(1, 0, 0, 1);
const CVec4f kGreen(0, 1, 0, 1);
const CVec4f kBlue(0, 0, 1, 1);

class ComponentStyleTest : public test_support::UiTest {
 protected:
  // Rules added here are seen by whatever component is resolved later in the same test.
  StyleSheetRep& Store() { return Core().GetStyleSheetRep(); }

  // A component of type T with these classes, styled.
  template <class T = CComponent>
  std::unique_ptr<T> Styled(const std::vector<std::string>& classes) {
    std::unique_ptr<T> comp;
    // The choice has to be made at compile time: a TestButton cannot be built from a name and
    // classes, so that branch would not compile for it. Another T needs a default constructor.
    if constexpr (std::is_same_v<T, CComponent>) {
      comp = std::make_unique<T>("styled", "");
    } else {
      comp = std::make_unique<T>();
    }
    comp->SetStyleClasses(classes);
    // The component has no parent here, so what no rule sets falls back to the default sheet.
    comp->UpdateStyle();
    return comp;
  }
};

TEST_F(ComponentStyleTest, MoreClassesWinThenMoreTypedLevelsThenTheLaterRule) {
  // For "tb-a" the untyped hover rule comes first, for "tb-b" last: the typed one wins both.
  Store().AddStyleSheet(MakeClassList("tb-a", ":hover")).backgroundColor = kGreen;
  for (const char* name : {"tb-a", "tb-b"}) {
    Store().AddStyleSheet(typeid(TestButton), MakeClassList(name)).backgroundColor = kRed;
    Store().AddStyleSheet(typeid(TestButton), MakeClassList(name, ":hover")).backgroundColor = kBlue;
  }
  // Added after the typed hover rule for "tb-b", so going by order alone would make the hover
  // green; the typed rule has to keep it blue.
  Store().AddStyleSheet(MakeClassList("tb-b", ":hover")).backgroundColor = kGreen;
  // More names beat a widget type, in either order of the rules.
  Store().AddStyleSheet(MakeClassList("tb-c", ":hover")).backgroundColor = kGreen;
  Store().AddStyleSheet(typeid(TestButton), MakeClassList("tb-c")).backgroundColor = kRed;
  Store().AddStyleSheet(typeid(TestButton), MakeClassList("tb-d")).backgroundColor = kRed;
  Store().AddStyleSheet(MakeClassList("tb-d", ":hover")).backgroundColor = kGreen;

  for (const char* name : {"tb-a", "tb-b"}) {
    auto button = Styled<TestButton>({name});
    // The rules with ":hover" do not match in the enabled state, so only the plain typed rule is
    // left.
    EXPECT_EQ(button->GetStyle(UI::STATE_ENABLED).backgroundColor, kRed) << name;
    EXPECT_EQ(button->GetStyle(UI::STATE_HOVER).backgroundColor, kBlue) << name;
  }
  for (const char* name : {"tb-c", "tb-d"}) {
    auto button = Styled<TestButton>({name});
    // In the hover state both rules match: the untyped one with two names beats the typed one with
    // a single name, whether it was added before or after it.
    EXPECT_EQ(button->GetStyle(UI::STATE_ENABLED).backgroundColor, kRed) << name;
    EXPECT_EQ(button->GetStyle(UI::STATE_HOVER).backgroundColor, kGreen) << name;
  }
  // A rule typed for a base class does not apply to a derived widget.
  auto derived = Styled<DerivedButton>({"tb-a"});
  EXPECT_EQ(derived->GetStyle(UI::STATE_ENABLED).backgroundColor, Store().GetDefault().backgroundColor.Get());
  // Of the "tb-a" rules only the untyped hover rule matches, so the hover is green and the enabled
  // state above keeps the default.
  EXPECT_EQ(derived->GetStyle(UI::STATE_HOVER).backgroundColor, kGreen);
}

TEST_F(ComponentStyleTest, TiesBetweenDifferentSelectorsGoToTheLaterRule) {
  Store().AddStyleSheet(MakeClassList("tx")).backgroundColor = kRed;
  Store().AddStyleSheet(MakeClassList("ty")).backgroundColor = kBlue;
  // The same two names in another order make a second selector of equal weight, not a replacement
  // of the first.
  Store().AddStyleSheet(MakeClassList("tu", "tv")).color = kRed;
  Store().AddStyleSheet(MakeClassList("tv", "tu")).color = kGreen;
  for (const auto& classes : {std::vector<std::string>{"tx", "ty"}, {"ty", "tx"}}) {
    auto comp = Styled(classes);
    // The later rule decides, not the order of the classes on the component.
    EXPECT_EQ(comp->GetStyle().backgroundColor, kBlue);
  }
  for (const auto& classes : {std::vector<std::string>{"tu", "tv"}, {"tv", "tu"}}) {
    auto comp = Styled(classes);
    EXPECT_EQ(comp->GetStyle().color, kGreen);
  }
}

TEST_F(ComponentStyleTest, AnEqualComponentResolvesFromTheCacheAndOtherOrdersGetTheirOwnEntries) {
  Store().AddStyleSheet(MakeClassList("tx")).backgroundColor = kRed;
  auto first = Styled({"tx", "ty"});
  // Read after the first component is resolved, so that its own scans are not counted.
  const long scans = Store().NumRuleScans();
  auto second = Styled({"tx", "ty"});
  // An unchanged count shows that the second component was served without looking through the
  // rules again.
  EXPECT_EQ(Store().NumRuleScans(), scans);
  auto reordered = Styled({"ty", "tx"});
  // The order of the classes is part of what the cache looks up, so the swapped list misses and is
  // resolved anew, with the same red as result.
  EXPECT_GT(Store().NumRuleScans(), scans);
  EXPECT_EQ(reordered->GetStyle().backgroundColor, kRed);
  EXPECT_EQ(second->GetStyle().backgroundColor, kRed);
}

// Components without instance rules that agree in classes, type and their
// parent's inherited values hold one resolved set; a change of one of them (its
// instance style) stays its own.
TEST_F(ComponentStyleTest, AlikeComponentsShareOneResolvedSetAndAChangeOfOneStaysItsOwn) {
  Store().AddStyleSheet(MakeClassList("tx")).backgroundColor = kRed;
  Store().AddStyleSheet(MakeClassList("tq")).color = kGreen;
  CComponent parent("parent", "");
  CComponent other("other", "");
  other.SetStyleClasses({"tq"});
  // Has to come before its child is styled below, or the child would not inherit the green.
  other.UpdateStyle();
  std::vector<CComponent*> children;
  // Children 0 and 1 share a parent, while child 2 sits under one whose inherited colour differs.
  for (CComponent* owner : {&parent, &parent, &other}) {
    children.push_back(new CComponent("child", ""));
    children.back()->SetStyleClasses({"tx"});
    owner->AddChild(children.back());
    // Done after AddChild, since the inherited values are read from the parent.
    children.back()->UpdateStyle();
  }
  // The addresses are compared, since equal values alone would not prove that the set is shared.
  EXPECT_EQ(&children[0]->GetStyle(), &children[1]->GetStyle());
  EXPECT_NE(&children[0]->GetStyle(), &children[2]->GetStyle());
  EXPECT_EQ(children[2]->GetStyle().color, kGreen);
  EXPECT_EQ(children[2]->GetStyle().backgroundColor, kRed);

  // Takes effect at once, without UpdateStyle. As children 0 and 1 hold the same set, writing into
  // it directly would turn child 1 blue too.
  UI::SetInstanceStyleProperty(children[0], &UI::StyleSheet::backgroundColor, &UI::ComputedStyle::backgroundColor,
                               boost::optional<CVec4f>(kBlue));
  EXPECT_EQ(children[0]->GetStyle().backgroundColor, kBlue);
  EXPECT_EQ(children[1]->GetStyle().backgroundColor, kRed);
  // Resolving again must find the instance value for child 0 and must not carry it over to child
  // 1.
  children[0]->UpdateStyle();
  children[1]->UpdateStyle();
  EXPECT_EQ(children[0]->GetStyle().backgroundColor, kBlue);
  EXPECT_EQ(children[1]->GetStyle().backgroundColor, kRed);
  // A parent with an inherited value of its own gives its children another set.
  parent.GetInstanceStyle().color = kBlue;
  parent.UpdateStyle();
  children[1]->UpdateStyle();
  EXPECT_EQ(children[1]->GetStyle().color, kBlue);
  EXPECT_EQ(children[1]->GetStyle().backgroundColor, kRed);
}

// A parent whose inherited values keep changing makes a new set for its child
// each time; the sets nobody holds any longer are dropped.
TEST_F(ComponentStyleTest, SetsThatNoComponentHoldsAreDropped) {
  CComponent parent("parent", "");
  auto* child = new CComponent("child", "");
  parent.AddChild(child);
  for (int i = 0; i < 6000; ++i) {
    // The colour differs in each round, so no earlier set of the child can be reused.
    parent.GetInstanceStyle().color = CVec4f(static_cast<float>(i) / 6000.0f, 0, 0, 1);
    parent.UpdateStyle();
    child->UpdateStyle();
  }
  EXPECT_EQ(child->GetStyle().color, CVec4f(5999.0f / 6000.0f, 0, 0, 1));
  // Without dropping, the child's sets alone would come to 6000. The bound leaves room for sets
  // that are released but not yet dropped.
  EXPECT_LT(Core().GetStyleSetCache().Size(), 4500u);
}

TEST_F(ComponentStyleTest, InheritedPropertiesComeFromTheParentsEnabledStateAfterTheChildsOwnRules) {
  UI::StyleSheet& parentRule = Store().AddStyleSheet(MakeClassList("tp"));
  parentRule.fontSize = 20;
  parentRule.padding = UI::MakeInt4(4, 4, 4, 4);
  Store().AddStyleSheet(MakeClassList("tp", ":hover")).fontSize = 30;
  // The child's only rule matches in the active state; in the others the font size is left to
  // inheritance.
  Store().AddStyleSheet(MakeClassList("tc", ":active")).fontSize = 9;
  auto parent = Styled({"tp"});
  auto* child = new CComponent("child", "");
  child->SetStyleClasses({"tc"});
  parent->AddChild(child);
  child->UpdateStyle();
  EXPECT_EQ(parent->GetStyle(UI::STATE_HOVER).fontSize, 30);
  EXPECT_EQ(child->GetStyle(UI::STATE_ENABLED).fontSize, 20);
  // The parent's own hover size is 30, yet the child gets 20: inheritance reads the parent's
  // enabled state whatever the child's state.
  EXPECT_EQ(child->GetStyle(UI::STATE_HOVER).fontSize, 20);
  // The child's own rule comes before the inherited 20.
  EXPECT_EQ(child->GetStyle(UI::STATE_ACTIVE).fontSize, 9);
  // Padding is not inherited.
  EXPECT_EQ(child->GetStyle().padding, UI::MakeInt4(0, 0, 0, 0));
  // Restyling the parent leaves the child's inherited values until it is restyled.
  parent->GetInstanceStyle().fontSize = 25;
  parent->UpdateStyle();
  EXPECT_EQ(child->GetStyle().fontSize, 20);
  child->UpdateStyle();
  EXPECT_EQ(child->GetStyle().fontSize, 25);
}

TEST_F(ComponentStyleTest, TheInstanceStyleOverridesClassRulesInEveryState) {
  Store().AddStyleSheet(MakeClassList("tx", ":hover")).backgroundColor = kRed;
  auto comp = Styled({"tx"});
  UI::StyleSheet& own = comp->GetInstanceStyle();
  // Repeated calls return the same object, so a reference to it can be kept and changed later.
  EXPECT_EQ(&own, &comp->GetInstanceStyle());
  own.backgroundColor = kBlue;
  // Changing it invalidates nothing; the styles follow on UpdateStyle.
  EXPECT_EQ(comp->GetStyle(UI::STATE_HOVER).backgroundColor, kRed);
  comp->UpdateStyle();
  // The class rule applies to the hover state only, but the instance value has to win there and
  // fill the other states too.
  for (int state = 0; state < UI::kNumStyleStates; ++state) {
    EXPECT_EQ(comp->GetStyle(state).backgroundColor, kBlue) << state;
  }
}

TEST_F(ComponentStyleTest, ImagesAndFontsPointIntoTheRecordThatSuppliedThem) {
  UI::StyleSheet& rule = Store().AddStyleSheet(MakeClassList("tx"));
  rule.backgroundImage = UI::NinePatch("ui/special_opaque.tga", {0, 16, 48, 64}, {0, 16, 48, 64});
  auto comp = Styled({"tx"});
  // The computed style holds a pointer into the rule, not a copy, so a rule must stay at its
  // address for as long as styles resolved from it are in use.
  EXPECT_EQ(comp->GetStyle().backgroundImage, &rule.backgroundImage.Get());
  // No rule sets a font, so the pointer leads into the default sheet.
  EXPECT_EQ(comp->GetStyle().font, &Store().GetDefault().font.Get());
  EXPECT_EQ(*comp->GetStyle().font, "Lato-Regular.ttf");
  EXPECT_EQ(comp->GetStyle().frameImage->image, "");
}

TEST_F(ComponentStyleTest, TheScaledStyleScalesTheMetricsOnly) {
  auto comp = Styled({});
  UI::StyleSheet& own = comp->GetInstanceStyle();
  own.padding = UI::MakeInt4(2, 4, 2, 5);
  own.spacing = UI::MakeInt2(3, -1);
  own.fontSize = 14;
  comp->UpdateStyle();
  // Set after UpdateStyle: the scale is applied when the scaled style is asked for, with no need
  // to resolve again.
  Core().SetUiScale(1.5f);
  const UI::ComputedStyle scaled = comp->GetScaledStyle();
  // Halves round up here: 5 * 1.5 = 7.5 gives 8, while 2 and 4 give exactly 3 and 6.
  EXPECT_EQ(scaled.padding, UI::MakeInt4(3, 6, 3, 8));
  // Halves round away from zero: 3 gives 4.5 and then 5, -1 gives -1.5 and then -2.
  EXPECT_EQ(scaled.spacing, UI::MakeInt2(5, -2));
  // The font size is passed on unscaled; 1.5 times 14 would be 21.
  EXPECT_EQ(scaled.fontSize, 14);
  // The stored style must not have been changed by the scaling.
  EXPECT_EQ(comp->GetStyle().padding, UI::MakeInt4(2, 4, 2, 5));
}

TEST_F(ComponentStyleTest, ClassChangesRestyleAtTheNextValidation) {
  Store().AddStyleSheet(MakeClassList("tx")).backgroundColor = kRed;
  auto comp = Styled({});
  comp->Validate();
  comp->AddStyleClass("tx");
  EXPECT_FALSE(comp->IsValid());
  comp->Validate();
  EXPECT_EQ(comp->GetStyle().backgroundColor, kRed);
  comp->SetStyleClasses({"tx"});
  // Setting the list it already has changes nothing, so the component stays valid.
  EXPECT_TRUE(comp->IsValid());
  comp->PopStyleClass();
  comp->Validate();
  EXPECT_EQ(comp->GetStyleClasses(), std::vector<std::string>());
  EXPECT_NE(comp->GetStyle().backgroundColor, kRed);
}

// The state of each component after a step from the root.
TEST_F(ComponentStyleTest, TheStepPicksEachComponentsStateFromItsAndItsAncestorsFlags) {
  CComponent root("root", "");
  auto* button = new CComponent("button", "");
  auto* label = new CComponent("label", "");
  auto* other = new CComponent("other", "");
  root.AddChild(button);
  button->AddChild(label);
  root.AddChild(other);
  auto step = [&] { CComponent::StepTree(&root, 0, 0); };

  step();
  EXPECT_EQ(label->GetState(), UI::STATE_ENABLED);
  // Hovered under SHOW_HOVER: the hover shows on the hovered descendants.
  button->SetComponentFlag(UI::SHOW_HOVER, true);
  button->SetComponentFlag(UI::HOVERED, true);
  step();
  EXPECT_EQ(button->GetState(), UI::STATE_HOVER);
  // The label's own HOVERED flag is never set; the state comes down from the button.
  EXPECT_EQ(label->GetState(), UI::STATE_HOVER);
  EXPECT_EQ(other->GetState(), UI::STATE_ENABLED);
  // Active only while hovered.
  button->SetComponentFlag(UI::ACTIVE, true);
  button->SetComponentFlag(UI::ACTIVE_ONLY_WHEN_HOVERED, true);
  step();
  // ACTIVE goes before the hover, which is still set on the button.
  EXPECT_EQ(label->GetState(), UI::STATE_ACTIVE);
  button->SetComponentFlag(UI::HOVERED, false);
  step();
  // ACTIVE is still set, but without the hover it does not count.
  EXPECT_EQ(button->GetState(), UI::STATE_ENABLED);
  // Active for itself only.
  other->SetComponentFlag(UI::ACTIVE_SELF, true);
  step();
  EXPECT_EQ(other->GetState(), UI::STATE_ACTIVE);
  // Disabled beats everything, down the subtree.
  button->SetEnabled(false);
  step();
  EXPECT_EQ(label->GetState(), UI::STATE_DISABLED);
  // A step that starts below the root finds the same from the ancestors.
  button->SetEnabled(true);
  button->SetComponentFlag(UI::HOVERED, true);
  // The button is not stepped this time, so the label's state has to be worked out from the flags
  // of its ancestors.
  CComponent::StepTree(label, 0, 0);
  EXPECT_EQ(label->GetState(), UI::STATE_ACTIVE);
}

}  // namespace
