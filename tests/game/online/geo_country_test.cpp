/*
 * Hands GeoCountry the answers of a geolocation service and checks the country that it stores,
 * logs and reports to analytics. The table of answers goes straight to HandleAnswer, so no server
 * is needed; where the address comes from and what a stored country changes are tested apart. The
 * game, the analytics sink and the locale are global to the component, so they are put in place
 * before it is created.
 */
#include "game/online/geo_country.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "game/core/profile_keys.h"
#include "platform/analytics.h"
#include "platform/device.h"
#include "platform/settings.h"
#include "tests/game/core/core_fixture.h"

namespace kestrova {
namespace {

class CapturedAnalytics : public AnalyticsSink {
 public:
  std::vector<AnalyticsEvent> events;
  bool Record(const AnalyticsEvent& e) override {
    events.push_back(e);
    return true;
  }
};

struct GeoCase {
  const char* locale;
  const char* transportError;
  const char* body;
  const char* stored;
  const char* logged;
};

TEST(GeoCountry, AnswersAndFailuresEndInAStoredCountry) {
  // The stored country follows the locale, not the answer: each row with locale C stores MY and
  // the others store ID, so SG under C still ends as MY. The answer's own code shows up in the
  // log.
  const GeoCase cases[] = {
      {"fr_BE.UTF-8", "", R"({"status":"success","countryCode":"ID","query":"1.2.3.4"})", "ID",
       "User's Country: \"ID\""},
      {"C", "", R"({"status":"success","countryCode":"SG","query":"1.2.3.4"})", "MY", "Query: \"1.2.3.4\""},
      {"C", "", R"({"countryCode":"TH"})", "MY", "User's Country: \"TH\""},
      {"fr_BE.UTF-8", "", R"({"status":"success","countryCode":"FR","query":"x"})", "ID", "User's Country"},
      {"C", "", R"({"status":"success","countryCode":"FR","query":"x"})", "MY", "User's Country"},
      {"nl_NL.UTF-8", "", "<html>busy</html>", "ID", "Could not get geo data: "},
      {"C", "", R"({"status":"success"})", "MY", "Could not get geo data: "},
      {"C", "", R"({"countryCode":7})", "MY", "Could not get geo data: "},
      {"en_GB.UTF-8", "cannot connect", "", "ID", "Error : cannot connect"},
  };
  for (const GeoCase& c : cases) {
    // Each row gets a new game, so that no country is left over from the row before.
    testing::CoreGame game;
    CapturedAnalytics analytics;
    Analytics::SetSink(&analytics);
    setenv("LC_ALL", c.locale, 1);
    GameObject* object = GameObject::Create("Geo");
    auto* geo = object->AddComponent<GeoCountry>();
    geo->HandleAnswer(c.transportError, c.body);
    EXPECT_EQ(PlayerPrefs::GetString(profile_keys::kCountry, "NotFound"), c.stored) << c.body;
    EXPECT_TRUE(game.world().log().Contains(c.logged)) << c.body;
    // One event for each answer, failures included.
    ASSERT_EQ(analytics.events.size(), 1u) << c.body;
    EXPECT_EQ(analytics.events[0].name, "SetCountry");
    EXPECT_EQ(std::get<std::string>(analytics.events[0].params.at("countryID")), c.stored);
    // The sink is a local of this pass, so it is unhooked before it is destroyed.
    Analytics::SetSink(nullptr);
  }
  unsetenv("LC_ALL");
}

TEST(GeoCountry, TheAddressComesFromTheSettingElseTheGameServices) {
  Settings::Override("geolocationUrl", "");
  Settings::Override("servicesUrl", "");
  EXPECT_EQ(GeoCountry::GeolocationUrl(), "");
  Settings::Override("servicesUrl", "http://127.0.0.1:8420/");
  EXPECT_EQ(GeoCountry::GeolocationUrl(), "http://127.0.0.1:8420/geo");
  // servicesUrl is still set at this point, which shows that the more specific setting wins.
  Settings::Override("geolocationUrl", "https://geo.example/json");
  EXPECT_EQ(GeoCountry::GeolocationUrl(), "https://geo.example/json");
  Settings::Reload();
}

TEST(GeoCountry, AStoredCountryIsNeverLookedUpAgain) {
  testing::CoreGame game;
  // Stored before the step, so the component finds it when it starts.
  PlayerPrefs::SetString(profile_keys::kCountry, "MY");
  GameObject* object = GameObject::Create("Geo");
  object->AddComponent<GeoCountry>();
  game.world().Step();
  EXPECT_TRUE(game.world().log().Contains("Country : MY"));
  EXPECT_FALSE(game.world().log().Contains("Text : "));
  EXPECT_EQ(PlayerPrefs::GetString(profile_keys::kCountry), "MY");
}

}  // namespace
}  // namespace kestrova
