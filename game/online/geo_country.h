#pragma once
// Finds the player's country once, from the network or else the device's language, and
// stores "ID" or "MY": the regional pictures and the announced-car dates follow it.

#include <string>

#include "platform/objects.h"

namespace kestrova {

class GeoCountry : public Component {
 public:
  void Start() override;

  // One request to the geolocation service; every failure ends in the language choice, so a
  // country is always stored after one attempt.
  void LookForCountry();
  void AssignCountryWithLanguage();
  void SetCountry(const std::string& id);

  // The service's answer, read by the fields the detection needs.
  void HandleAnswer(const std::string& transportError, const std::string& body);

  // The geolocation address: the setting, else the game services' own endpoint.
  static std::string GeolocationUrl();
};

}  // namespace kestrova
