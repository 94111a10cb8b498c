/*
 * Checks how score rows are read from storage, filtered, ordered, merged and written back,
 * together with the helpers for callsigns, row ids and country cells. Raw text is planted under a
 * key and comes back from rowsLocal as rows, while rowsJson and storeLocal take the opposite way.
 * Bad input is expected to cost no more than the row or field it stands in, or to give an empty
 * list. Tests on the Records fixture share the fake host's global state and reset it first; the
 * others work on values built in memory.
 */
#include "ranking/records.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "fake_host.h"
#include "frontend/commander_gate.h"

namespace game {
namespace {

// The reset also has to undo switches that a test leaves changed at its end, such as
// regionNamesAvailable or the next crypto byte.
class Records : public ::testing::Test {
 protected:
  void SetUp() override { fakehost::reset(); }
  // Plants the text as it is, without going through storeLocal, so that broken JSON can be stored
  // too.
  void store(const char* key, const std::string& text) { fakehost::state().storage[key] = text; }
};

// Level and date can vary because they break ties between equal scores. An empty date, written {}
// or std::nullopt, makes an undated row, and leaving out the id makes one without a name of its
// own.
ScoreRow row(double score, double level, std::optional<double> date, std::string id = "") {
  ScoreRow r;
  r.id = std::move(id);
  r.name = "ALPHA";
  r.score = score;
  r.start = 1;
  r.level = level;
  r.date = date;
  r.country = "ZZ";
  return r;
}

std::vector<std::string> ids(const std::vector<ScoreRow>& rows) {
  std::vector<std::string> out;
  for (const ScoreRow& r : rows) out.push_back(r.id);
  return out;
}

// Both limits are tested from either side, with 4, 5, 8 and 9 letters. "ÄBCDE" and "<B>AB" have an
// acceptable length, so it is their characters that must refuse them.
TEST(ValidCall, OnlyFiveToEightCapitalLetters) {
  const struct {
    const char* text;
    bool valid;
  } table[] = {
      {"ABCDE", true},  {"ABCDEFGH", true}, {"ABCD", false},  {"ABCDEFGHI", false},
      {"abcde", false}, {"ABCDe", false},   {"ABC1E", false}, {"ABC E", false},
      {"ÄBCDE", false}, {"", false},        {"<B>AB", false},
  };
  for (const auto& c : table) EXPECT_EQ(validCall(c.text), c.valid) << c.text;
}

// A stored null counts as missing, while another valid value, such as the list, is returned as it
// stands. With storage failing, even a key that was readable a moment ago gives the fallback, and
// storing reports false.
TEST_F(Records, LoadLocalFallsBackOnMissingNullBrokenOrUnavailableStorage) {
  const nlohmann::json fallback = {{"fallback", true}};
  EXPECT_EQ(loadLocal("absent", fallback), fallback);
  store("null", "null");
  EXPECT_EQ(loadLocal("null", fallback), fallback);
  store("broken", "[{\"name\":");
  EXPECT_EQ(loadLocal("broken", fallback), fallback);
  store("list", "[1,2]");
  EXPECT_EQ(loadLocal("list", fallback), nlohmann::json::array({1, 2}));
  fakehost::state().storageFails = true;
  EXPECT_EQ(loadLocal("list", fallback), fallback);
  EXPECT_FALSE(storeLocal("list", nlohmann::json::array()));
  fakehost::state().storageFails = false;
  EXPECT_TRUE(storeLocal("list", nlohmann::json::array()));
  EXPECT_EQ(fakehost::state().storage["list"], "[]");
}

// A bad entry is left out without harm to its neighbours, whether it is no object at all or lacks
// a proper number. Date and country are optional: JULIET keeps its place although both have the
// wrong type.
TEST_F(Records, RowsLocalKeepsOnlyRowsWithAValidNameAndFiniteNumbers) {
  store(SCORE_KEY, R"([
    {"id":"a","name":"ALPHA","score":120,"start":3,"level":4,"date":5,"country":"DE"},
    {"name":"BRAVO","score":7.5,"start":1,"level":1},
    null, 5, "CHARLIE", [],
    {"name":"delta","score":1,"start":1,"level":1},
    {"name":"ECHO","score":"100","start":1,"level":1},
    {"name":"FOXTR","score":1,"start":1},
    {"name":"GOLFS","score":1,"start":null,"level":1},
    {"name":"HOTEL","score":true,"start":1,"level":1},
    {"name":"<img src=x onerror=alert(1)>","score":9,"start":1,"level":1},
    {"name":"JULIET","score":2,"start":1,"level":1,"date":"yesterday","country":7}
  ])");
  const std::vector<ScoreRow> rows = rowsLocal(SCORE_KEY);
  std::vector<std::string> names;
  for (const ScoreRow& r : rows) names.push_back(r.name);
  ASSERT_EQ(names, (std::vector<std::string>{"ALPHA", "BRAVO", "JULIET"}));
  EXPECT_EQ(rows[0].id, "a");
  EXPECT_EQ(rows[0].date, 5);
  EXPECT_EQ(rows[0].country, "DE");
  EXPECT_EQ(rows[1].score, 7.5);
  EXPECT_FALSE(rows[2].date.has_value());  // a date that is no number counts as none
  EXPECT_EQ(rows[2].country, "");
}

TEST_F(Records, ANumberBeyondTheDoubleRangeFailsOnlyItsOwnRowAsInTheBrowser) {
  // JSON.parse reads such a number as Infinity; the row filter then drops the
  // rows where it stands for a required number. Strings that look like
  // numbers, and numbers next to them, are read as they are.
  store(SCORE_KEY, R"([
    {"name":"ALPHA","score":1e400,"start":1,"level":1},
    {"name":"BRAVO","score":20,"start":-1e400,"level":2},
    {"name":"CHARLIE","score":30,"start":1,"level":3,"date":1E+999,"country":"1e400"},
    {"name":"DELTA","score":40,"start":1,"level":4,"date":12},
    {"name":"ECHOS","score":50,"start":1,"level":1e-400}
  ])");
  // ALPHA has an infinite score and BRAVO an infinite start, so both go. CHARLIE stays, since
  // there the number stands for the optional date.
  const std::vector<ScoreRow> rows = rowsLocal(SCORE_KEY);
  std::vector<std::string> names;
  for (const ScoreRow& r : rows) names.push_back(r.name);
  ASSERT_EQ(names, (std::vector<std::string>{"CHARLIE", "DELTA", "ECHOS"}));
  EXPECT_FALSE(rows[0].date.has_value());  // an infinite date counts as none
  EXPECT_EQ(rows[0].country, "1e400");
  EXPECT_EQ(rows[1].date, 12);
  EXPECT_EQ(rows[2].level, 0);  // too small to tell from 0, as in the browser

  // The escaped quote checks that a string is followed to its real end. Taking \" for the end
  // would expose the 1e400 behind it as a number. The sign must survive as well.
  const nlohmann::json read = parseLikeBrowser(R"({"a":[-1e400,"x\"1e400",2e400],"b":7})");
  ASSERT_FALSE(read.is_discarded());
  EXPECT_EQ(read["a"][0].get<double>(), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(read["a"][1], "x\"1e400");
  EXPECT_EQ(read["a"][2].get<double>(), std::numeric_limits<double>::infinity());
  EXPECT_EQ(read["b"], 7);
  EXPECT_TRUE(parseLikeBrowser("[1e400").is_discarded());  // still not JSON
}

// The first text would be a good row inside a list, but it is not accepted on its own. The last
// check covers a key that is absent, as opposed to one holding an empty text.
TEST_F(Records, RowsLocalIsEmptyForAnythingButAList) {
  for (const char* text : {R"({"name":"ALPHA","score":1,"start":1,"level":1})", "\"ALPHA\"", "5",
                           "null", "true", "not json", ""}) {
    store(SCORE_KEY, text);
    EXPECT_TRUE(rowsLocal(SCORE_KEY).empty()) << text;
  }
  fakehost::state().storage.clear();
  EXPECT_TRUE(rowsLocal(SCORE_KEY).empty());
}

TEST_F(Records, RowsWrittenAndReadBackAreTheSameRows) {
  ScoreRow r = row(1200, 7, 1.7e12, "0123456789abcdef0123456789abcdef");
  r.start = 3;
  // One row has every field set and whole numbers, the other a fractional score and no date, so
  // the missing date must come back as missing and not as 0.
  storeLocal(SCORE_KEY, rowsJson({r, row(3.5, 1, std::nullopt)}));
  EXPECT_EQ(fakehost::state().storage[SCORE_KEY].find("1200.0"), std::string::npos)
      << "whole numbers are written as integers";
  const auto back = rowsLocal(SCORE_KEY);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].id, r.id);
  EXPECT_EQ(back[0].score, 1200);
  EXPECT_EQ(back[0].start, 3);
  EXPECT_EQ(back[0].level, 7);
  EXPECT_EQ(back[0].date, 1.7e12);
  EXPECT_EQ(back[0].country, "ZZ");
  EXPECT_EQ(back[1].score, 3.5);
  EXPECT_FALSE(back[1].date.has_value());
}

TEST(ScoreOrder, HigherScoreThenHigherLevelThenEarlierDate) {
  // "best" wins by score in spite of its low level, and "deeper" by level in spite of its late
  // date. "early" and "late" differ only by date, and the undated row follows those with one.
  std::vector<ScoreRow> rows = {row(100, 3, 50, "late"), row(200, 1, 90, "best"),
                                row(100, 5, 99, "deeper"), row(100, 3, 10, "early"),
                                row(100, 3, {}, "undated")};
  orderTable(rows);
  EXPECT_EQ(ids(rows), (std::vector<std::string>{"best", "deeper", "early", "late", "undated"}));
}

// Sorting with a comparison that is not a strict weak order is undefined, so
// every pair and triple of a mixed set must behave.
TEST(ScoreOrder, IsAStrictWeakOrder) {
  // Chosen for the awkward cases: two identical rows, -0.0 beside 0, a very large score, and dates
  // of 0 and -1 beside rows without a date, so that a missing date cannot pass for 0.
  const std::vector<ScoreRow> rows = {
      row(0, 1, {}), row(0, 1, 5),    row(0, 1, 5),     row(10, 1, {}), row(10, 2, -1),
      row(10, 2, 0), row(-0.0, 1, 5), row(1e308, 1, 5), row(-3, 9, {}), row(10, 2, {}),
  };
  const auto equivalent = [](const ScoreRow& a, const ScoreRow& b) {
    return !scoreOrder(a, b) && !scoreOrder(b, a);
  };
  for (const ScoreRow& a : rows) {
    EXPECT_FALSE(scoreOrder(a, a));
    for (const ScoreRow& b : rows) {
      EXPECT_FALSE(scoreOrder(a, b) && scoreOrder(b, a));
      for (const ScoreRow& c : rows) {
        if (scoreOrder(a, b) && scoreOrder(b, c)) {
          EXPECT_TRUE(scoreOrder(a, c));
        }
        // Ties must carry over too. If an undated row tied with every dated one, two rows with
        // different dates would both equal it and yet not each other.
        if (equivalent(a, b) && equivalent(b, c)) {
          EXPECT_TRUE(equivalent(a, c));
        }
      }
    }
  }
}

TEST(OrderTable, TheHundredAndFirstBetterScorePushesOutTheLowest) {
  std::vector<ScoreRow> rows;
  // Scores run from 100 for r0 to 199 for r99.
  for (int i = 0; i < 100; ++i) rows.push_back(row(100 + i, 1, i, "r" + std::to_string(i)));
  orderTable(rows);
  ASSERT_EQ(rows.size(), 100u);
  rows.push_back(row(150.5, 1, 500, "new"));
  orderTable(rows);
  ASSERT_EQ(rows.size(), 100u);
  EXPECT_EQ(rows.back().id, "r1");  // 100 was the lowest and is gone
  // The scores 151 to 199 are 49 rows ahead of 150.5, which puts the new row at index 49.
  EXPECT_EQ(rows[49].id, "new");
  // A score no better than the lowest does not get in.
  rows.push_back(row(101, 1, 600, "tooLow"));
  orderTable(rows);
  EXPECT_EQ(rows.back().id, "r1");
}

// Of the four rows in the second list, "b" and the unnamed row dated 3 are already stored and are
// skipped. "c" and the unnamed row dated 4 are appended in their order, which makes five.
TEST(MergeRows, StoredRowsFirstThenMineOnceEach) {
  const std::vector<ScoreRow> stored = {row(5, 1, 1, "a"), row(4, 1, 2, "b"), row(3, 1, 3)};
  const std::vector<ScoreRow> mine = {row(4, 1, 2, "b"), row(3, 1, 3), row(9, 1, 4, "c"),
                                      row(3, 1, 4)};
  const auto merged = mergeRows(stored, mine);
  ASSERT_EQ(merged.size(), 5u);
  EXPECT_EQ(ids(merged), (std::vector<std::string>{"a", "b", "", "c", ""}));
  EXPECT_EQ(merged[4].date, 4);  // an unnamed row differing in any field is another row
}

// A shared id alone does not make two rows the same. The exact copy is dropped, while a different
// score or name keeps the row, so no result is lost to a clash of ids.
TEST(MergeRows, RowsSharingAnIdButDifferingAreBothKept) {
  ScoreRow other = row(5, 1, 1, "a");
  other.score = 6;
  ScoreRow renamed = row(5, 1, 1, "a");
  renamed.name = "BRAVO";
  const auto merged = mergeRows({row(5, 1, 1, "a")}, {row(5, 1, 1, "a"), other, renamed});
  ASSERT_EQ(merged.size(), 3u);
  EXPECT_EQ(merged[0].score, 5);
  EXPECT_EQ(merged[1].score, 6);
  EXPECT_EQ(merged[2].name, "BRAVO");
}

TEST_F(Records, RankIdIsSixteenCryptoBytesInLowerCaseHex) {
  // Eight bytes from F8 to FF, then the count wraps to 00 and goes on to 07. The small values show
  // that each byte is written with two digits, and the second id continues at 08.
  fakehost::state().cryptoByte = 0xF8;  // the fake hands out F8, F9, ... 00, 01, ...
  EXPECT_EQ(rankId(), "f8f9fafbfcfdfeff0001020304050607");
  EXPECT_EQ(rankId(), "08090a0b0c0d0e0f1011121314151617");
}

TEST_F(Records, RankFlagNamesTwoCapitalsOtherThanZZ) {
  const struct {
    const char* code;
    const char* cell;
  } table[] = {
      {"DE", "🇩🇪 DE · Germany"}, {"de", "Unknown"}, {"ZZ", "Unknown"}, {"D1", "Unknown"},
      {"DEU", "Unknown"},        {"", "Unknown"},   {"QQ", "🇶🇶 QQ"},  // no name for it
  };
  for (const auto& c : table) EXPECT_EQ(rankFlag(c.code), c.cell) << c.code;
  // Without the browser's list of region names the cell falls back to flag and code, the same form
  // that "QQ" gets above for want of a name.
  fakehost::state().regionNamesAvailable = false;
  EXPECT_EQ(rankFlag("FR"), "🇫🇷 FR");
}

}  // namespace
}  // namespace game
