/*
 * These tests pass detail settings through the fake host's storage and check what is read back,
 * including for records that can't be used.
 */
#include "ranking/settings.h"

#include <gtest/gtest.h>

#include "fake_host.h"

namespace game {
namespace {

using nlohmann::json;

TEST(SettingsRecord, ReadsTheDetailSettingAndFallsBackToAutomatic) {
  struct Case {
    const char* stored;
    DetailSetting expected;
  };
  // Matching is exact: capitals, a number, an array, null and broken JSON give Auto, while an
  // extra key such as "other" does no harm.
  const Case cases[] = {
      {R"({"detail":"full"})", DetailSetting::Full},
      {R"({"detail":"hairline"})", DetailSetting::Hairline},
      {R"({"detail":"lowres","other":1})", DetailSetting::LowResolution},
      {R"({"detail":"auto"})", DetailSetting::Auto},
      {R"({"detail":"HAIRLINE"})", DetailSetting::Auto},
      {R"({"detail":2})", DetailSetting::Auto},
      {R"(["hairline"])", DetailSetting::Auto},
      {R"(null)", DetailSetting::Auto},
      {R"({"detail":)", DetailSetting::Auto},  // cut short
  };
  for (const Case& c : cases) {
    fakehost::reset();
    fakehost::state().storage[SETTINGS_KEY] = c.stored;
    EXPECT_EQ(loadDetailSetting(), c.expected) << c.stored;
  }
  fakehost::reset();
  EXPECT_EQ(loadDetailSetting(), DetailSetting::Auto) << "nothing stored";
}

TEST(SettingsRecord, EverySettingComesBackAsStored) {
  for (DetailSetting s : {DetailSetting::Auto, DetailSetting::Full, DetailSetting::Hairline,
                          DetailSetting::LowResolution}) {
    // Without this reset, a value left from the previous pass could hide a store that wrote
    // nothing.
    fakehost::reset();
    ASSERT_TRUE(storeDetailSetting(s));
    EXPECT_EQ(loadDetailSetting(), s);
  }
  fakehost::reset();
  // A failed write has to show in the return value.
  fakehost::state().storageFails = true;
  EXPECT_FALSE(storeDetailSetting(DetailSetting::Full));
}

}  // namespace
}  // namespace game
