/*
 * Maps a client address to a two-letter country code behind one interface with two
 * implementations: a constant "ZZ", and a lookup in a MaxMind database that stays open as long as
 * its object. A failed open throws, whereas a failed lookup gives "ZZ".
 */
#include "country.h"

#include <maxminddb.h>

#include <stdexcept>

namespace rank {
namespace {

class Unknown final : public CountryLookup {
 public:
  std::string country(const std::string&) override { return "ZZ"; }
};

// "DE" passes; "de", "DEU" and an empty string do not.
bool twoCapitals(const std::string& s) {
  return s.size() == 2 && s[0] >= 'A' && s[0] <= 'Z' && s[1] >= 'A' && s[1] <= 'Z';
}

class Mmdb final : public CountryLookup {
 public:
  explicit Mmdb(const std::string& path) {
    // Throwing from the constructor means the destructor never runs, so MMDB_close is not called
    // on a database that did not open.
    if (const int status = MMDB_open(path.c_str(), MMDB_MODE_MMAP, &db_); status != MMDB_SUCCESS)
      throw std::runtime_error("country database " + path + ": " + MMDB_strerror(status));
  }
  ~Mmdb() override { MMDB_close(&db_); }

  // MMDB lookups only read the mapped file, so threads may share it.
  std::string country(const std::string& address) override {
    int gaiError = 0, mmdbError = 0;
    MMDB_lookup_result_s result = MMDB_lookup_string(&db_, address.c_str(), &gaiError, &mmdbError);
    if (gaiError != 0 || mmdbError != MMDB_SUCCESS || !result.found_entry) return "ZZ";
    MMDB_entry_data_s data;
    if (MMDB_get_value(&result.entry, &data, "country", "iso_code", nullptr) != MMDB_SUCCESS ||
        !data.has_data || data.type != MMDB_DATA_TYPE_UTF8_STRING)
      return "ZZ";
    // The library's string is not null-terminated, so its length must be passed along.
    const std::string code(data.utf8_string, data.data_size);
    return twoCapitals(code) ? code : "ZZ";
  }

 private:
  MMDB_s db_{};
};

}  // namespace

std::unique_ptr<CountryLookup> noCountries() {
  return std::make_unique<Unknown>();
}

std::unique_ptr<CountryLookup> openCountryDatabase(const std::string& path) {
  return std::make_unique<Mmdb>(path);
}

}  // namespace rank
