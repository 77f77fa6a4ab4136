// SPDX-License-Identifier: MIT
// The built tool run as a script would run it; annotate and lot: measured files with their figures
// and verdicts.
#include "CliTestSupport.h"

namespace {

using namespace clitest;

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::string cell;
  std::istringstream in(line);
  while (std::getline(in, cell, ',')) out.push_back(cell);
  if (!line.empty() && line.back() == ',') out.emplace_back();
  return out;
}

TEST(Annotate, EveryPointWithItsLineFiguresAndVerdict) {
  const TempDir dir;
  const Outcome r =
      cli({"annotate", std::string(LCR_READERS_DATA) + "/inductor-sma.s1p", "--part", "inductor"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = lines(r.out);
  ASSERT_EQ(rows.size(), 10u);
  const std::vector<std::string> header = fields(rows[0]);
  EXPECT_EQ(header[0], "line");
  EXPECT_EQ(header[4], "verdict");
  EXPECT_EQ(header.back(), "reasons");
  const std::vector<std::string> first = fields(rows[1]);
  ASSERT_EQ(first.size(), header.size());
  EXPECT_EQ(first[0], "4");  // after two comments and the option line
  // 1 µH with 0.5 Ω at 1 MHz.
  const double x = 2 * 3.14159265358979323846 * 1e6 * 1e-6;
  EXPECT_NEAR(std::stod(first[2]), std::hypot(0.5, x), 1e-7);
  // The same figures as the one-point command at that point.
  const Outcome one = cli({"calc", "-z", first[2], "-f", first[1], "--json"});
  ASSERT_EQ(one.status, 0) << one.err;
  const auto record = nlohmann::json::parse(one.out);
  EXPECT_DOUBLE_EQ(std::stod(first[5]), record["imp_acc"].get<double>());
  EXPECT_DOUBLE_EQ(std::stod(first[6]), record["abs_acc"].get<double>());
  // The inductance's interval holds the part's 1 µH.
  const auto ls = std::find(header.begin(), header.end(), "Ls_lower") - header.begin();
  EXPECT_LT(std::stod(first[static_cast<std::size_t>(ls)]), 1e-6);
  EXPECT_GT(std::stod(first[static_cast<std::size_t>(ls) + 1]), 1e-6);

  const Outcome jsonl =
      cli({"annotate", std::string(LCR_READERS_DATA) + "/inductor-v2.s1p", "--format", "jsonl"});
  ASSERT_EQ(jsonl.status, 0) << jsonl.err;
  const std::vector<std::string> objects = lines(jsonl.out);
  ASSERT_EQ(objects.size(), 9u);
  const auto point = nlohmann::json::parse(objects[0]);
  EXPECT_EQ(point["line"], 12);
  EXPECT_TRUE(point["result"].is_object());
  EXPECT_TRUE(point["verdict"].is_string());
}

TEST(Annotate, BadInputEndsBetweenRowsAndNamesTheLine) {
  const TempDir dir;
  const std::string bad = dir.write("bad.csv", "f;|Z|\n1k;100\n2k;1,5\n3k;1 furlong\n4k;1\n");
  const Outcome r = cli({"annotate", bad});
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> rows = lines(r.out);
  ASSERT_EQ(rows.size(), 3u);  // the header and the two lines before the fault, whole
  EXPECT_THAT(rows[2], StartsWith("3,2000.0,1.5,"));
  EXPECT_THAT(r.err, HasSubstr(bad + ":4: unknown unit \"furlong\""));

  const std::string binary = dir.write("x.csv", std::string("f,|Z|\n\0\x01\x02", 9));
  const Outcome refused = cli({"annotate", binary});
  EXPECT_EQ(refused.status, 1);
  EXPECT_THAT(refused.out, IsEmpty());
  EXPECT_THAT(refused.err, HasSubstr("not a text file"));

  const Outcome missing = cli({"annotate", dir.file("none.csv")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_THAT(missing.err, HasSubstr("cannot open"));
}

TEST(Lot, JudgesEachPartAndCountsThem) {
  const TempDir dir;
  // 100 nF ± 5 % read well inside; ± 1 % read outside; ± 1 % read inside the tolerance but
  // within the instrument's accuracy of its limit.
  const std::string reel = dir.write("reel.csv",
                                     "Part;Nominal;Tolerance (%);Reading;D\n"
                                     "C1;100nF;5;99,9nF;0,001\n"
                                     "C2;100nF;1;103nF;0,001\n"
                                     "C3;100nF;1;100,9nF;0,001\n");
  const Outcome r = cli({"lot", reel, "-f", "1k"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = lines(r.out);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(fields(rows[1])[6], "pass");
  EXPECT_EQ(fields(rows[2])[6], "fail");
  EXPECT_EQ(fields(rows[3])[6], "undetermined");
  EXPECT_THAT(r.err, HasSubstr("3 parts: 1 pass, 1 fail, 1 undetermined, 0 refused"));

  const Outcome jsonl = cli({"lot", reel, "--format", "jsonl"});
  ASSERT_EQ(jsonl.status, 0) << jsonl.err;
  const std::vector<std::string> objects = lines(jsonl.out);
  ASSERT_EQ(objects.size(), 4u);
  EXPECT_EQ(nlohmann::json::parse(objects[0])["id"], "C1");
  EXPECT_EQ(nlohmann::json::parse(objects[3])["counts"]["fail"], 1);

  // The budget's decisions: simple acceptance passes C3 (inside 99 to 101 nF); a guard band of
  // one U rejects it, as it lies within the instrument's accuracy of the limit.
  const std::pair<const char*, const char*> rules[] = {{"simple", "pass"},
                                                       {"guard_banded", "fail"}};
  for (const auto& [rule, c3] : rules) {
    const Outcome decided = cli({"lot", reel, "--rule", rule});
    ASSERT_EQ(decided.status, 0) << decided.err;
    const std::vector<std::string> table = lines(decided.out);
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(fields(table[0])[9], "decision");
    EXPECT_EQ(fields(table[1])[9], "pass") << rule;
    EXPECT_EQ(fields(table[2])[9], "fail") << rule;
    EXPECT_EQ(fields(table[3])[9], c3) << rule;
  }
}

}  // namespace
