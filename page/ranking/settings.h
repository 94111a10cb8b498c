// The player's settings record in local storage: choices that outlive the page.
// Read once at start-up and written when the player changes one.
#pragma once

#include <nlohmann/json.hpp>

#include "game/render_types.h"

namespace game {

inline constexpr char SETTINGS_KEY[] = "vorlixa.settings.v1";

// The detail setting of a parsed record: its "detail" text ("auto", "full",
// "hairline", "lowres"); automatic for anything else.
DetailSetting detailSettingFromJson(const nlohmann::json& record);
// The record holding this setting.
nlohmann::json settingsJson(DetailSetting detail);

// What storage holds, automatic when nothing valid is stored.
DetailSetting loadDetailSetting();
// Stores the record; false when storage refuses it (the setting then holds for this page only).
bool storeDetailSetting(DetailSetting detail);

}  // namespace game
