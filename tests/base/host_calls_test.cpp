// The host call list against the native fake, and the C++ conveniences that sit
// over the raw calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/host.h"
#include "fake_host.h"

namespace {

// Taking the address of each listed call, at the signature the list declares,
// turns a call the fake lacks (or declares differently) into a link or compile
// error here instead of a surprise in whichever test first needs it.
using AnyCall = void (*)();
struct Listed {
  const char* name;
  AnyCall call;
};
#define HOST_CALL(name, result, params, args) \
  {#name, reinterpret_cast<AnyCall>(static_cast<result(*) params>(&host::name))},
const Listed LISTED[] = {
#include "base/host_calls.h"
};
#undef HOST_CALL

// The check itself happens when this file links; the loop names what was listed.
TEST(HostCalls, EveryListedCallLinksAgainstTheFake) {
  for (const Listed& c : LISTED) EXPECT_NE(c.call, nullptr) << c.name;
}

class HostStorage : public ::testing::Test {
 protected:
  void SetUp() override { fakehost::reset(); }
};

// storageGet reads through a first buffer of 256 bytes and retries once at the
// length the host reports; the lengths around that buffer are where it can slip.
TEST_F(HostStorage, ValuesOfAnyLengthComeBackWhole) {
  const std::vector<std::string> values = {
      "short",
      std::string(254, 'a'),
      std::string(255, 'b'),  // with its NUL, exactly the first buffer
      std::string(256, 'c'),  // its NUL no longer fits
      std::string(257, 'd'),
      std::string(5000, 'e'),
      "ÉCHO • ⛶",
  };
  for (const std::string& v : values) {
    host::storageSet("record", v);
    std::string read = "stale";
    ASSERT_TRUE(host::storageGet("record", &read)) << v.size() << " bytes";
    EXPECT_EQ(read, v) << v.size() << " bytes";
  }
  // Stored values are never empty: an empty write removes the key.
  ASSERT_TRUE(host::storageSet("record", ""));
  std::string read = "kept";
  EXPECT_FALSE(host::storageGet("record", &read));
  EXPECT_EQ(read, "kept");
}

TEST_F(HostStorage, AbsentOrFailingStorageLeavesTheTargetUntouched) {
  std::string read = "kept";
  EXPECT_FALSE(host::storageGet("missing", &read));
  EXPECT_EQ(read, "kept");

  host::storageSet("record", std::string(300, 'x'));
  fakehost::state().storageFails = true;
  EXPECT_FALSE(host::storageGet("record", &read));
  EXPECT_EQ(read, "kept");
  host::storageSet("other", "dropped");
  fakehost::state().storageFails = false;
  EXPECT_FALSE(host::storageGet("other", &read));
}

}  // namespace
