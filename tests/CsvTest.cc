// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Csv.h"
#include "calcmod/Diagnostics.h"

namespace cli {
namespace {

using testing::ElementsAre;

struct SplitCase {
  const char* name;
  const char* record;
  std::vector<std::string> fields;
};
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class CsvSplits : public testing::TestWithParam<SplitCase> {};

TEST_P(CsvSplits, IntoItsFields) {
  std::string error;
  const auto fields = splitCsv(GetParam().record, error);
  ASSERT_TRUE(fields.has_value()) << error;
  EXPECT_EQ(*fields, GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(
    Records, CsvSplits,
    testing::Values(SplitCase{"Plain", "a,b,c", {"a", "b", "c"}}, SplitCase{"Empty", "", {""}},
                    SplitCase{"EmptyFields", ",,", {"", "", ""}},
                    SplitCase{"Quoted", R"("a,b",c)", {"a,b", "c"}},
                    SplitCase{"DoubledQuote", R"("say ""hi""",x)", {"say \"hi\"", "x"}},
                    SplitCase{"QuotedLineBreak", "\"two\nlines\",x", {"two\nlines", "x"}},
                    SplitCase{"QuotedEmpty", R"("",x)", {"", "x"}},
                    SplitCase{"SpacesKept", " a , b ", {" a ", " b "}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvSplit, FailsOnAnUnclosedQuoteOrTextAfterIt) {
  std::string error;
  EXPECT_FALSE(splitCsv(R"("open,x)", error).has_value());
  EXPECT_EQ(error, "a quoted field is not closed");
  EXPECT_FALSE(splitCsv(R"("a"b,x)", error).has_value());
  EXPECT_EQ(error, "text after a closing quote");
}

TEST(CsvField, QuotedOnlyWhenItMustBe) {
  std::string out;
  for (const char* field : {"plain", "a,b", "say \"hi\"", "two\nlines", ""}) {
    appendCsvField(field, out);
    out += '|';
  }
  EXPECT_EQ(out, "plain|\"a,b\"|\"say \"\"hi\"\"\"|\"two\nlines\"||");
}

class TempInput {
 public:
  explicit TempInput(const std::string& text) : file_(std::tmpfile(), &std::fclose) {
    std::fwrite(text.data(), 1, text.size(), file_.get());
    std::fflush(file_.get());
    std::rewind(file_.get());
  }
  int fd() const { return fileno(file_.get()); }

 private:
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
};

TEST(CsvRecordReader, JoinsTheLinesOfAQuotedField) {
  TempInput input("a,\"b\nc\",d\ne,f\n\"open\n");
  LineReader lines(input.fd(), 100);
  CsvRecordReader records(lines);
  std::vector<std::pair<std::string, std::uint64_t>> read;
  for (Record r{}; records.next(r);) read.emplace_back(std::string(r.text), r.number);
  EXPECT_THAT(read, ElementsAre(std::pair<std::string, std::uint64_t>{"a,\"b\nc\",d", 1},
                                std::pair<std::string, std::uint64_t>{"e,f", 3},
                                std::pair<std::string, std::uint64_t>{"\"open", 4}));
}

class CsvCalculationTest : public testing::Test {
 protected:
  CsvCalculationTest() : previous_(calcmod::setPrintSink([](std::string_view) {})) {}
  ~CsvCalculationTest() override { calcmod::setPrintSink(previous_); }

  std::string answer(const CsvCalculation& calculation, const char* row, std::uint64_t number) {
    std::string out;
    calculation.answer(Record{row, number, false}, out);
    return out;
  }

  const app::Api api_{};

 private:
  calcmod::PrintSink previous_;
};

constexpr const char* kHeader =
    "id,temperature,mode,bias,cable,speed,test_volt,freq,imp,src_imp,device";

TEST_F(CsvCalculationTest, AppendsTheSevenFiguresWhateverTheColumnOrder) {
  const CsvCalculation calculation(api_, Record{kHeader, 1, false}, 1000);
  EXPECT_EQ(calculation.header(),
            std::string(kHeader) + ",imp_acc,abs_acc,abs_pha,upper,lower,pha_acc,abs_d,error\n");
  EXPECT_EQ(answer(calculation, "p1,35,AC,Voltage,1m,medium,0.5,10000,500,100R,QUORIN", 2),
            "p1,35,AC,Voltage,1m,medium,0.5,10000,500,100R,QUORIN,"
            "1.492,1.522,0.88,507.612,492.388,0.8551,0.01536,\n");
  EXPECT_EQ(answer(calculation, "\"p,2\",23,RDC,Off,0m,slow,1,0,1000,100R,x", 3),
            "\"p,2\",23,RDC,Off,0m,slow,1,0,1000,100R,x,"
            "0.1,0.13,0.082,1001.301,998.699,0.05736,0.00144,\n");
}

TEST_F(CsvCalculationTest, ANumberThatIsNotPlainGivesTheFailureRecord) {
  const CsvCalculation calculation(api_, Record{kHeader, 1, false}, 1000);
  EXPECT_EQ(answer(calculation, "p1,35,AC,Voltage,1m,medium,0.5,10kHz,500,100R,QUORIN", 2),
            "p1,35,AC,Voltage,1m,medium,0.5,10kHz,500,100R,QUORIN,"
            "undefined,undefined,undefined,undefined,undefined,undefined,undefined,\n");
}

TEST_F(CsvCalculationTest, ABadRowGetsAnErrorColumn) {
  const CsvCalculation calculation(api_, Record{kHeader, 1, false}, 1000);
  const std::string blanks(11 + 7, ',');
  EXPECT_EQ(answer(calculation, "p1,35,AC", 4),
            blanks + "line 4: 3 fields where the header has 11\n");
  EXPECT_EQ(answer(calculation, "\"p1,35", 5), blanks + "line 5: a quoted field is not closed\n");
  std::string out;
  calculation.answer(Record{{}, 6, true}, out);
  EXPECT_EQ(out, blanks + "line 6: longer than 1000 bytes\n");
}

TEST_F(CsvCalculationTest, TheHeaderMustNameEverySetting) {
  try {
    CsvCalculation(api_, Record{"device,src_imp,imp,frequency", 1, false}, 1000);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "CSV header has no column \"freq\"");
  }
  EXPECT_THROW(CsvCalculation(api_, Record{"\"device", 1, false}, 1000), std::runtime_error);
}

}  // namespace
}  // namespace cli
