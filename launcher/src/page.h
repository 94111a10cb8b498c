// The game page's bytes, built into the executable.
#pragma once

#include <string_view>

namespace vorlixa {

std::string_view pageBytes();

}  // namespace vorlixa
