#include <gtest/gtest.h>

#include "ui/qtservices.h"

namespace vormaline {
namespace {

TEST(AddressToUrl, ReadsAddressesTheWayABrowserReadsTypedOnes) {
  const struct {
    std::string address;
    QString url;
  } cases[] = {
      // A bare host name must become a web address, not a file name.
      {"www.vormaline.example", "http://www.vormaline.example"},
      {"www.vormaline.example/a/add/kzt.asp", "http://www.vormaline.example/a/add/kzt.asp"},
      {"http://shop.vormaline.example/?kzt", "http://shop.vormaline.example/?kzt"},
      {"https://a.example/x", "https://a.example/x"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AddressToUrl(c.address).toString(), c.url) << c.address;
  }
}

}  // namespace
}  // namespace vormaline
