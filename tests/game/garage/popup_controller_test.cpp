/*
 * Checks how one shared pop-up layer builds, shows and hides its panels. The fixture registers a
 * single template and two empty scenes. Each test gets the layer from EnsurePopupLayer, opens a
 * panel by name and then reads the active flags of layer and panel separately, since one can be on
 * while the other is off. The layer is reached through a static instance and is expected to
 * outlive scene loads.
 */
#include <gtest/gtest.h>

#include "game/core/fader_manager.h"
#include "game/core/template_catalog.h"
#include "game/garage/popup_panel.h"
#include "platform/ui.h"
#include "tests/support/test_world.h"

namespace kestrova::testing {
namespace {

struct PopupFixture : ::testing::Test {
  PopupFixture() {
    // Neither scene builds anything, so a layer or panel found after the change to SceneB was
    // carried over, not made again.
    world.scenes().RegisterScene("SceneA", SceneDefinition{nullptr, [](SceneBuild&) {}});
    world.scenes().RegisterScene("SceneB", SceneDefinition{nullptr, [](SceneBuild&) {}});
    world.scenes().LoadScene("SceneA");
    world.Step(1);
    RegisterSimplePopup("CarScanPopup", {.title = "Scan", .text = "Point the camera", .cancel = "Later"});
  }
  // The catalog is static, so a template left in it would still be registered for the next test in
  // this process.
  ~PopupFixture() override { TemplateCatalog::Clear(); }
  TestWorld world;
};

TEST_F(PopupFixture, LayerStartsHiddenAndPanelsComeFromTheirTemplatesOnce) {
  PopupController& layer = EnsurePopupLayer();
  world.Step(1);
  EXPECT_FALSE(layer.gameObject().activeSelf());
  EXPECT_EQ(&EnsurePopupLayer(), &layer);

  EXPECT_EQ(layer.GetPanel("CarScanPopup"), nullptr);  // not made yet, and GetPanel does not make it
  PopupInfo* first = layer.OpenPanel("CarScanPopup");
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(layer.gameObject().activeSelf());
  EXPECT_EQ(first->Title->text, "Scan");
  ASSERT_TRUE(first->CancelButton);
  EXPECT_EQ(first->gameObject().name, "CarScanPopup");
  // Names match without regard to case. Index 0 is the first panel built, and -1 means that no
  // such panel has been built.
  EXPECT_EQ(layer.PanelIndex("carscanpopup"), 0);
  EXPECT_EQ(layer.PanelIndex("WelcomePanel"), -1);

  first->ExitPopup();
  EXPECT_FALSE(layer.gameObject().activeSelf());
  EXPECT_FALSE(first->gameObject().activeSelf());
  // Asking again shows the same panel instead of building a second one.
  EXPECT_EQ(layer.OpenPanel("CarScanPopup"), first);
  EXPECT_EQ(layer.m_panelsParent->transform().childCount(), 1);

  // GetPanel shows the panel but leaves the layer as it is.
  layer.ExitPopup();
  EXPECT_EQ(layer.GetPanel("CARSCANPOPUP"), first);
  EXPECT_TRUE(first->gameObject().activeSelf());
  EXPECT_FALSE(layer.gameObject().activeSelf());
}

TEST_F(PopupFixture, UnknownTemplateIsLoggedAndGivesNothing) {
  PopupController& layer = EnsurePopupLayer();
  EXPECT_EQ(layer.OpenPanel("NoSuchPopup"), nullptr);
  EXPECT_TRUE(world.log().Contains("No pop-up template Prefabs/UI/Popups/NoSuchPopup"));
}

TEST_F(PopupFixture, LayerSurvivesSceneChangesAndASecondOneRemovesItself) {
  PopupController& layer = EnsurePopupLayer();
  PopupInfo* panel = layer.OpenPanel("CarScanPopup");
  // A Ref turns false once its object is destroyed, which a raw pointer cannot show, so it is
  // asserted before the panel is used again.
  Ref<PopupInfo> kept(panel);
  world.scenes().LoadScene("SceneB");
  world.Step(2);
  ASSERT_TRUE(kept);
  EXPECT_EQ(PopupController::Instance(), &layer);
  EXPECT_EQ(layer.GetPanel("CarScanPopup"), panel);

  GameObject* other = ui::CreateUIObject("Second layer");
  other->AddComponent<PopupController>();
  world.Step(1);
  EXPECT_EQ(PopupController::Instance(), &layer);
  EXPECT_EQ(GameObject::Find("Second layer"), nullptr);

  // A faded scene change closes the open pop-up through the fader's hook.
  ASSERT_TRUE(FaderManager::closeOpenPopup);
  layer.OpenPanel("CarScanPopup");
  FaderManager::closeOpenPopup();
  EXPECT_FALSE(layer.gameObject().activeSelf());
}

TEST_F(PopupFixture, ConfirmClosesThePopupUnlessRebound) {
  PopupController& layer = EnsurePopupLayer();
  PopupInfo* panel = layer.OpenPanel("CarScanPopup");
  panel->ConfirmButton->Press();
  EXPECT_FALSE(layer.gameObject().activeSelf());

  int confirmed = 0;
  layer.OpenPanel("CarScanPopup");
  // Closing on confirm is itself a listener on the button. Without this removal the popup would
  // close as well as count the press.
  panel->ConfirmButton->onClick.RemoveAllListeners();
  panel->ConfirmButton->onClick.AddListener([&] { ++confirmed; });
  panel->ConfirmButton->Press();
  EXPECT_EQ(confirmed, 1);
  EXPECT_TRUE(layer.gameObject().activeSelf());
}

}  // namespace
}  // namespace kestrova::testing
