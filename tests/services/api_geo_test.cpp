/*
 * Checks which address the /geo endpoint takes for the client and which country it reports. Each
 * case passes its own peer address and forwarded-for header to the handler, without a token. An
 * address with no known country is still answered with 200, and the body's status field tells the
 * difference.
 */
#include "services_fixture.h"

namespace kestrova::services::testing {
namespace {

using ApiGeo = ApiFixture;

TEST_P(ApiGeo, AnswersTheCountryOfTheClientAddress) {
  // settings_.trustedProxies holds 10.1.1.1 only.
  struct Case {
    const char* name;
    const char* peer;
    const char* forwardedFor;
    const char* status;
    const char* country;
    const char* query;
  } cases[] = {
      {"direct", "81.246.0.1", "", "success", "BE", "81.246.0.1"},
      {"loopback is unknown", "127.0.0.1", "", "unknown", "", "127.0.0.1"},
      {"untrusted peer's header is ignored", "127.0.0.1", "8.8.8.8", "unknown", "", "127.0.0.1"},
      {"trusted proxy", "10.1.1.1", "8.8.8.8", "success", "US", "8.8.8.8"},
      {"client-written hops are ignored", "10.1.1.1", "81.246.0.1, 8.8.8.8", "success", "US", "8.8.8.8"},
      {"chained trusted proxies", "10.1.1.1", "81.246.0.1, 10.1.1.1", "success", "BE", "81.246.0.1"},
      {"garbage header", "10.1.1.1", "not-an-address", "unknown", "", "not-an-address"},
      {"private address", "192.168.1.20", "", "unknown", "", "192.168.1.20"},
      {"invalid UTF-8 is echoed replaced", "10.1.1.1", "81.\xff", "unknown", "", "81.\xef\xbf\xbd"},
  };
  for (const auto& c : cases) {
    ApiRequest request{"GET", "/geo", {}, "", c.forwardedFor, c.peer, ""};
    auto response = api_->Handle(request);
    ASSERT_EQ(response.status, 200) << c.name;
    auto body = nlohmann::json::parse(response.body);
    EXPECT_EQ(body["status"], c.status) << c.name;
    EXPECT_EQ(body["countryCode"], c.country) << c.name;
    EXPECT_EQ(body["query"], c.query) << c.name;
  }
}

TEST_P(ApiGeo, WithoutDatabasesEveryAddressIsUnknown) {
  GeoLookup none("/nonexistent/GeoIP.dat", "");
  EXPECT_FALSE(none.Available());
  // The same address resolves to BE in the table above, so the empty result comes from the missing
  // database.
  EXPECT_FALSE(none.CountryCode("81.246.0.1").has_value());
}

INSTANTIATE_TEST_SUITE_P(Backends, ApiGeo, ::testing::Values("sqlite"), BackendName);

}  // namespace
}  // namespace kestrova::services::testing
