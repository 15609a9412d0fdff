/*
 * Settles the country in a single pass: Start stops if one is already stored, and otherwise sends
 * one web request. The reply arrives later through a callback and goes to HandleAnswer. A usable
 * country code picks "ID" or "MY"; with no address, no network or no usable answer, the device
 * language decides. Each path ends in SetCountry, which writes the preference that makes the next
 * Start stop early.
 */
#include "game/online/geo_country.h"

#include <nlohmann/json.hpp>

#include "game/core/profile_keys.h"
#include "platform/analytics.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "platform/web.h"

namespace kestrova {

namespace {
// The default for a preference that does not exist yet. Start compares against it and nothing here
// stores it.
constexpr const char* kNotFound = "NotFound";

// The three fields of the answer, each required to be a string.
struct GeoData {
  std::string status, countryCode, query;
};

bool ReadGeoData(const std::string& body, GeoData& out, std::string& failure) {
  JsonResult parsed = ParseJson(body);
  if (!parsed.error.empty()) {
    failure = parsed.error;
    return false;
  }
  const nlohmann::json& v = parsed.value;
  if (!v.is_object()) {
    failure = "the answer is not a JSON object";
    return false;
  }
  // An absent field passes only when it is optional, and `to` then stays empty. A field that is
  // present with another type, null included, fails even when optional.
  auto field = [&](const char* name, std::string& to, bool required) {
    auto it = v.find(name);
    if (it == v.end()) return !required;
    if (!it->is_string()) return false;
    to = it->get<std::string>();
    return true;
  };
  if (!field("countryCode", out.countryCode, true)) {
    failure = "\"countryCode\" is missing or not a string";
    return false;
  }
  if (!field("status", out.status, false) || !field("query", out.query, false)) {
    failure = "\"status\" or \"query\" is not a string";
    return false;
  }
  return true;
}
}  // namespace

std::string GeoCountry::GeolocationUrl() {
  std::string url = Settings::GetString("geolocationUrl");
  if (!url.empty()) return url;
  // Slashes at the end are dropped before the path is added, so "host/" and "host//" both give
  // "host/geo".
  std::string services = Settings::GetString("servicesUrl");
  if (services.empty()) return "";
  while (!services.empty() && services.back() == '/') services.pop_back();
  return services + "/geo";
}

void GeoCountry::Start() {
  std::string stored = PlayerPrefs::GetString(profile_keys::kCountry, kNotFound);
  Log::Info("Country : " + stored);
  if (stored == kNotFound) LookForCountry();
}

void GeoCountry::LookForCountry() {
  WebClient* web = WebClient::Current();
  std::string url = GeolocationUrl();
  if (!web || url.empty()) {
    // Nothing to ask: not a failure, the language decides.
    Log::Info(web ? "No geolocation address is set: the country follows the language"
                  : "No network access: the country follows the language");
    AssignCountryWithLanguage();
    return;
  }
  WebRequest request;
  request.url = url;
  // The reply can come after this component is destroyed; the Ref then tests false and the answer
  // is dropped.
  Ref<GeoCountry> self(this);
  web->Send(request, [self](const WebResponse& response) {
    if (!self) return;
    std::string error = response.error;
    // A refused request still counts as a completed transfer, so its status is turned into an
    // error text here, such as "HTTP 404", and HandleAnswer needs only one failure test.
    if (error.empty() && !response.Ok()) error = "HTTP " + std::to_string(response.status);
    self->HandleAnswer(error, response.body);
  });
}

void GeoCountry::HandleAnswer(const std::string& transportError, const std::string& body) {
  if (!transportError.empty()) {
    Log::Error("Error : " + transportError);
    AssignCountryWithLanguage();
    return;
  }
  Log::Info("Text : " + body);
  GeoData data;
  std::string failure;
  if (!ReadGeoData(body, data, failure)) {
    Log::Error("Could not get geo data: " + failure);
    AssignCountryWithLanguage();
    return;
  }
  const std::string q = "\"";
  Log::Info("User's Country: " + q + data.countryCode + q + "; Query: " + q + data.query + q);
  // Only two values are ever stored: "SG" and "TH" become "MY", while a code such as "FR" leaves
  // the choice to the language.
  if (data.countryCode == "ID")
    SetCountry("ID");
  else if (data.countryCode == "MY" || data.countryCode == "SG" || data.countryCode == "TH")
    SetCountry("MY");
  else
    AssignCountryWithLanguage();
}

void GeoCountry::AssignCountryWithLanguage() {
  SetCountry(SystemInfo::systemLanguage() == SystemLanguage::Unknown ? "MY" : "ID");
}

void GeoCountry::SetCountry(const std::string& id) {
  PlayerPrefs::SetString(profile_keys::kCountry, id);
  Analytics::CustomEvent("SetCountry", {{"countryID", id}});
}

}  // namespace kestrova
