/*
 * Converts the detail setting to and from its stored JSON record, with one word table serving both
 * directions so that reading and writing cannot disagree. Loading and storing go through loadLocal
 * and storeLocal, and whatever cannot be read as a known word becomes Auto.
 */
#include "ranking/settings.h"

#include <array>
#include <string_view>

#include "ranking/records.h"

namespace game {

using nlohmann::json;

namespace {
struct DetailWord {
  DetailSetting setting;
  std::string_view word;
};
constexpr std::array<DetailWord, 4> DETAIL_WORDS = {{
    {DetailSetting::Auto, "auto"},
    {DetailSetting::Full, "full"},
    {DetailSetting::Hairline, "hairline"},
    {DetailSetting::LowResolution, "lowres"},
}};
}  // namespace

DetailSetting detailSettingFromJson(const json& record) {
  if (!record.is_object()) return DetailSetting::Auto;
  const auto it = record.find("detail");
  if (it == record.end() || !it->is_string()) return DetailSetting::Auto;
  // The reference avoids a copy and is valid only because is_string was checked above; get_ref
  // throws on another type.
  const std::string& text = it->get_ref<const std::string&>();
  for (const DetailWord& w : DETAIL_WORDS)
    if (w.word == text) return w.setting;
  return DetailSetting::Auto;
}

json settingsJson(DetailSetting detail) {
  for (const DetailWord& w : DETAIL_WORDS)
    if (w.setting == detail) return json{{"detail", std::string(w.word)}};
  // Reached only by a value missing from DETAIL_WORDS, which is then stored as automatic.
  return json{{"detail", "auto"}};
}

DetailSetting loadDetailSetting() {
  return detailSettingFromJson(loadLocal(SETTINGS_KEY, json::object()));
}

bool storeDetailSetting(DetailSetting detail) {
  return storeLocal(SETTINGS_KEY, settingsJson(detail));
}

}  // namespace game
