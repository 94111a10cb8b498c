// The country of a client address, from a database the operator supplies;
// "ZZ" without one, and whenever the database has no answer. Never guessed
// from what the request says about itself.
#pragma once

#include <memory>
#include <string>

namespace rank {

class CountryLookup {
 public:
  virtual ~CountryLookup() = default;
  virtual std::string country(const std::string& address) = 0;
};

// "ZZ" for every address.
std::unique_ptr<CountryLookup> noCountries();
// A country database in the common .mmdb format; throws when it cannot be opened.
std::unique_ptr<CountryLookup> openCountryDatabase(const std::string& path);

}  // namespace rank
