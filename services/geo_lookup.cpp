/*
 * Looks up a country code in one of two optional databases, picked by how the address parses. A
 * family without an open database yields no code, as does text that is no numeric address. One
 * mutex serializes the lookups on both handles.
 */
#include "services/geo_lookup.h"

#include <GeoIP.h>
#include <arpa/inet.h>

#include <cstring>
#include <filesystem>

namespace kestrova::services {
namespace {

void* Open(const std::string& path) {
  // With an error code, is_regular_file reports failures as false instead of throwing.
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return nullptr;
  return GeoIP_open(path.c_str(), GEOIP_MEMORY_CACHE | GEOIP_SILENCE);
}

bool IsCode(const char* code) {
  // The databases use "--", "A1", "A2", "AP", "EU" and "O1" for places that are no country.
  if (!code || std::strlen(code) != 2) return false;
  std::string text(code);
  return text != "--" && text != "A1" && text != "A2" && text != "AP" && text != "EU" && text != "O1";
}

}  // namespace

GeoLookup::GeoLookup(const std::string& path4, const std::string& path6) : v4_(Open(path4)), v6_(Open(path6)) {}

GeoLookup::~GeoLookup() {
  if (v4_) GeoIP_delete(static_cast<GeoIP*>(v4_));
  if (v6_) GeoIP_delete(static_cast<GeoIP*>(v6_));
}

std::optional<std::string> GeoLookup::CountryCode(const std::string& address) const {
  in_addr v4{};
  in6_addr v6{};
  const char* code = nullptr;
  std::lock_guard lock(mutex_);
  if (inet_pton(AF_INET, address.c_str(), &v4) == 1) {
    if (v4_) code = GeoIP_country_code_by_addr(static_cast<GeoIP*>(v4_), address.c_str());
  } else if (inet_pton(AF_INET6, address.c_str(), &v6) == 1) {
    if (v6_) code = GeoIP_country_code_by_ipnum_v6(static_cast<GeoIP*>(v6_), v6);
  }
  // The code is still null when no lookup ran, which IsCode turns down.
  if (!IsCode(code)) return std::nullopt;
  return std::string(code);
}

}  // namespace kestrova::services
