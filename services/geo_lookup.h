#pragma once
// Country of an address from the GeoIP country databases (IPv4 and IPv6 files).

#include <mutex>
#include <optional>
#include <string>

namespace kestrova::services {

class GeoLookup {
 public:
  // Opens whichever of the two files exists; a missing file only disables its family.
  GeoLookup(const std::string& path4, const std::string& path6);
  ~GeoLookup();
  GeoLookup(const GeoLookup&) = delete;
  GeoLookup& operator=(const GeoLookup&) = delete;

  bool Available() const { return v4_ || v6_; }
  // Two-letter code, or none for private, loopback, malformed or unlisted addresses.
  std::optional<std::string> CountryCode(const std::string& address) const;

 private:
  void* v4_ = nullptr;  // GeoIP*; kept opaque so users need not see the library's header
  void* v6_ = nullptr;
  mutable std::mutex mutex_;
};

}  // namespace kestrova::services
