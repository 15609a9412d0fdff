/*
 * Exercises a label component that shows the text of its key and rewrites it when the shared
 * Localization changes language. The text goes out through the setText callback, or into the
 * ui::Text on the same object when no callback is set. An inactive label misses the change and
 * reads the current text again when it is activated.
 */
#include "platform/localization/localized_text.h"

#include <gtest/gtest.h>

#include "platform/localization/localization.h"
#include "platform/ui/text.h"
#include "tests/support/test_world.h"

namespace kestrova {
namespace {

class LocalizedTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The Localization instance is shared by the whole process, so it is cleared before and after
    // each test to keep one test's table from leaking into the next.
    Localization::Instance().Clear();
    ASSERT_TRUE(
        Localization::Instance().LoadCsv("Key,en,fr,nl\nGarage,Garage,Garage,Garage\nBack,Back,Retour,Terug\n"));
  }
  void TearDown() override { Localization::Instance().Clear(); }
  testing::TestWorld world;
};

TEST_F(LocalizedTextTest, ShowsItsKeyAndFollowsTheLanguage) {
  std::string shown;
  auto* go = GameObject::Create("Label");
  auto* text = go->AddComponent<LocalizedText>();
  // The callback is set before the key, because SetKey writes the text at once.
  text->setText = [&](const std::string& s) { shown = s; };
  text->SetKey("Back");
  EXPECT_EQ(shown, "Back");
  Localization::Instance().SetLanguage("fr");
  EXPECT_EQ(shown, "Retour");
  text->SetKey("Garage");
  EXPECT_EQ(shown, "Garage");
}

TEST_F(LocalizedTextTest, StopsListeningWhenDisabledAndCatchesUpWhenEnabled) {
  std::string shown;
  auto* go = GameObject::Create("Label");
  auto* text = go->AddComponent<LocalizedText>();
  text->setText = [&](const std::string& s) { shown = s; };
  text->SetKey("Back");
  go->SetActive(false);
  Localization::Instance().SetLanguage("nl");
  EXPECT_EQ(shown, "Back");
  go->SetActive(true);
  EXPECT_EQ(shown, "Terug");
  DestroyImmediate(go);
  Localization::Instance().SetLanguage("en");  // a destroyed label is not called
  EXPECT_EQ(shown, "Terug");
}

TEST_F(LocalizedTextTest, WithoutASetterItWritesTheTextBesideIt) {
  auto* go = GameObject::Create("Title");
  auto* label = go->AddComponent<ui::Text>();
  auto* text = go->AddComponent<LocalizedText>();
  text->SetKey("Back");
  EXPECT_EQ(label->text, "Back");
  Localization::Instance().SetLanguage("nl");
  EXPECT_EQ(label->text, "Terug");
}

}  // namespace
}  // namespace kestrova
