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

// One record for splitCsv and the fields it must yield, in order and with their quoting removed.
struct SplitCase {
  const char* name;
  // A C string, so a record in this table cannot hold a NUL character.
  const char* record;
  std::vector<std::string> fields;
};
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class CsvSplits : public testing::TestWithParam<SplitCase> {};

// The ASSERT guards the dereference below it, which would be undefined on an empty optional, and
// prints the reason splitCsv left in error.
TEST_P(CsvSplits, IntoItsFields) {
  std::string error;
  const auto fields = splitCsv(GetParam().record, error);
  ASSERT_TRUE(fields.has_value()) << error;
  EXPECT_EQ(*fields, GetParam().fields);
}

// Two commas alone make three fields. In DoubledQuote the outer quotes go and each inner pair
// becomes one quote; of the three quotes before ",x" the first two are such a pair and the third
// closes the field. Spaces around a comma belong to the field.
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

// The three calls share one error string and compare it in full, so a failing call must replace
// the earlier text rather than add to it. In the first record the comma lies inside the open
// quotes and does not end the field; in the last the quote comes after "5", too late to open one.
TEST(CsvSplit, FailsOnAnUnclosedQuoteTextAfterItOrAStrayQuote) {
  std::string error;
  EXPECT_FALSE(splitCsv(R"("open,x)", error).has_value());
  EXPECT_EQ(error, "a quoted field is not closed");
  EXPECT_FALSE(splitCsv(R"("a"b,x)", error).has_value());
  EXPECT_EQ(error, "text after a closing quote");
  EXPECT_FALSE(splitCsv(R"(x,5" cable,y)", error).has_value());
  EXPECT_EQ(error, "a quote inside an unquoted field");
}

// appendCsvField adds to the string it is given, so the fields gather in out.
TEST(CsvField, QuotedOnlyWhenItMustBe) {
  std::string out;
  for (const char* field : {"plain", "a,b", "say \"hi\"", "two\nlines", ""}) {
    appendCsvField(field, out);
    // Marks where a field ends, so quotes or characters placed on the wrong side of a boundary
    // show up in the comparison.
    out += '|';
  }
  EXPECT_EQ(out, "plain|\"a,b\"|\"say \"\"hi\"\"\"|\"two\nlines\"||");
}

// A text a spreadsheet would run as a formula is written as text; numbers stay numbers.
TEST(CsvField, AFormulaIsWrittenAsText) {
  // A leading sign is decided by what follows: "-40" and "-.5" are numbers throughout and stay,
  // while "-2+3", "-inf" and "-40 °C" are not plain numbers and get an apostrophe. "a=1" stays
  // because its sign is not first, and "'=1" because it already starts with an apostrophe.
  const std::pair<const char*, const char*> cases[] = {
      {"=1+2", "'=1+2"},
      {"@SUM(1)", "'@SUM(1)"},
      {"+fast", "'+fast"},
      {"-2+3", "'-2+3"},
      {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
      {"+1+cmd|' /C calc'!A0", "'+1+cmd|' /C calc'!A0"},
      {"\tx", "'\tx"},
      {"\r=1", "\"'\r=1\""},
      {"-40 \u00b0C", "'-40 \u00b0C"},
      {"-", "'-"},
      {"-inf", "'-inf"},
      {"-40", "-40"},
      {"+1.5e3", "+1.5e3"},
      {"-.5", "-.5"},
      {"-2e-3", "-2e-3"},
      {"a=1", "a=1"},
      {"'=1", "'=1"},
  };
  for (const auto& [field, written] : cases) {
    std::string out;
    // Where a field needs both treatments, the apostrophe goes inside the quotes: a carriage
    // return followed by "=1" is written as a quote, the apostrophe, the text and a quote. A
    // leading tab gets the apostrophe but no quotes.
    appendCsvField(field, out);
    EXPECT_EQ(out, written) << field;
  }
}

// Holds the text in an unnamed temporary file, because LineReader reads from a file descriptor.
// The system removes the file when it is closed.
class TempInput {
 public:
  explicit TempInput(const std::string& text) : file_(std::tmpfile(), &std::fclose) {
    // Writes by length, so NUL bytes in the std::string would be kept.
    std::fwrite(text.data(), 1, text.size(), file_.get());
    // The text may still sit in the stdio buffer, which a reader of the bare descriptor cannot
    // see.
    std::fflush(file_.get());
    // The descriptor shares its position with the stream. Without the rewind a reader would start
    // at the end and find no input.
    std::rewind(file_.get());
  }
  // The descriptor still belongs to file_, so the TempInput must outlive the LineReader that uses
  // it.
  int fd() const { return fileno(file_.get()); }

 private:
  // The deleter is a plain function pointer, so the constructor has to pass fclose along with the
  // file.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
};

TEST(CsvRecordReader, DropsAByteOrderMarkAndKeepsAStrayQuoteToItsRecord) {
  // The byte order mark is a literal of its own because a hex escape takes in all hex digits that
  // follow: joined to "device", the last escape would swallow the "de". The quote in 5" cable does
  // not open a field, so that record ends at its line break; in the next one the doubled quote
  // leaves the field open and the record runs on over the break.
  TempInput input(
      "\xef\xbb\xbf"
      "device,imp\nQUORIN,5\" cable\nPELKAR,\"x\"\"\ny\"\nlast\n");
  LineReader lines(input.fd(), 100);
  CsvRecordReader records(lines);
  std::vector<std::string> read;
  for (Record r{}; records.next(r);) read.emplace_back(r.text);
  EXPECT_THAT(read, ElementsAre("device,imp", "QUORIN,5\" cable", "PELKAR,\"x\"\"\ny\"", "last"));
}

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

// The bytes of a quoted field come through as they are, line breaks included; a line break
// outside quotes, LF or CR LF, ends the record.
struct LineBreakCase {
  const char* name;
  const char* input;
  // The expected fields after both steps, one inner list for each record.
  std::vector<std::vector<std::string>> records;
};
void PrintTo(const LineBreakCase& c, std::ostream* os) { *os << c.name; }

class CsvLineBreaks : public testing::TestWithParam<LineBreakCase> {};

// Chains CsvRecordReader and splitCsv as reading a file needs: the first decides where a record
// ends, the second takes off the quotes. A break lost or altered in either step changes the final
// fields.
TEST_P(CsvLineBreaks, KeepTheQuotedOnesAsTheyAre) {
  TempInput input(GetParam().input);
  LineReader lines(input.fd(), 100);
  CsvRecordReader records(lines);
  std::vector<std::vector<std::string>> read;
  for (Record r{}; records.next(r);) {
    std::string error;
    const auto fields = splitCsv(r.text, error);
    ASSERT_TRUE(fields.has_value()) << error;
    read.push_back(*fields);
  }
  EXPECT_EQ(read, GetParam().records);
}

// In QuotedCrBeforeTheBreak both carriage returns inside the quotes survive, while the CR LF after
// the closing quote is dropped as the record's end. A lone CR ends nothing, quoted or not, and a
// last line without a break still counts as a record.
INSTANTIATE_TEST_SUITE_P(
    Files, CsvLineBreaks,
    testing::Values(LineBreakCase{"CrlfLineEnds", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
                    LineBreakCase{
                        "QuotedCrlf", "\"x\r\ny\",z\r\nc,d\r\n", {{"x\r\ny", "z"}, {"c", "d"}}},
                    LineBreakCase{"QuotedLf", "\"x\ny\",z\r\n", {{"x\ny", "z"}}},
                    LineBreakCase{"QuotedCrlfTwice", "\"x\r\n\r\ny\"\n", {{"x\r\n\r\ny"}}},
                    LineBreakCase{"QuotedCr", "\"x\ry\",z\n", {{"x\ry", "z"}}},
                    LineBreakCase{"QuotedCrBeforeTheBreak", "\"x\r\r\ny\"\r\n", {{"x\r\r\ny"}}},
                    LineBreakCase{"QuotedCrEndsTheField", "\"x\r\",z\r\n", {{"x\r", "z"}}},
                    LineBreakCase{"LoneCrInAnUnquotedField", "x\ry,z\n", {{"x\ry", "z"}}},
                    LineBreakCase{"LastLineWithoutABreak", "a,\"b\r\nc\"", {{"a", "b\r\nc"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvRecordReader, AQuotedCrlfCountsTowardsTheLengthLimit) {
  // 9 bytes joined with LF, 10 with CR LF: the limit of 9 takes the first alone.
  TempInput input("\"abc\ndef\"\n\"abc\r\ndef\"\n");
  LineReader lines(input.fd(), 9);
  CsvRecordReader records(lines);
  std::vector<std::pair<std::string, bool>> read;
  // A record over the limit arrives with empty text and tooLong set, so the flag is what tells it
  // from a blank one.
  for (Record r{}; records.next(r);) read.emplace_back(std::string(r.text), r.tooLong);
  EXPECT_THAT(read, ElementsAre(std::pair<std::string, bool>{"\"abc\ndef\"", false},
                                std::pair<std::string, bool>{"", true}));
}

// Replaces the print sink with one that discards its text while a test runs, and gives the tests a
// shared way to get the answer to one row.
class CsvCalculationTest : public testing::Test {
 protected:
  // setPrintSink hands back the sink it replaces. The destructor puts that one back, so later
  // tests in the same process do not stay silenced.
  CsvCalculationTest() : previous_(calcmod::setPrintSink([](std::string_view) {})) {}
  ~CsvCalculationTest() override { calcmod::setPrintSink(previous_); }

  std::string answer(const CsvCalculation& calculation, const char* row, std::uint64_t number) {
    std::string out;
    calculation.answer(Record{row, number, false}, out);
    return out;
  }

  const app::Analysis api_{};

 private:
  // Declared after api_, so api_ is already built when the sink is replaced.
  calcmod::PrintSink previous_;
};

// Eleven columns, the count kBlanks and the wrong-field-count message rely on. With device last,
// the figures start right after "QUORIN,", which lets a test cut off the row's own cells.
constexpr const char* kHeader =
    "id,temperature,mode,bias,cable,speed,test_volt,freq,imp,src_imp,device";

TEST_F(CsvCalculationTest, AppendsTheSevenFiguresAndTheVerdictWhateverTheColumnOrder) {
  const CsvCalculation calculation(api_, Record{kHeader, 1, false}, 1000);
  EXPECT_EQ(calculation.header(), std::string(kHeader) +
                                      ",imp_acc,abs_acc,abs_pha,upper,lower,pha_acc,abs_d,"
                                      "verdict,error\n");
  EXPECT_EQ(answer(calculation, "p1,35,AC,Voltage,1m,medium,0.5,10000,500,100R,QUORIN", 2),
            "p1,35,AC,Voltage,1m,medium,0.5,10000,500,100R,QUORIN,"
            "1.492,1.522,0.88,507.612,492.388,0.8551,0.01536,guaranteed,\n");
  EXPECT_EQ(answer(calculation, "\"p,2\",23,RDC,Off,0m,slow,1,0,1000,100R,QUORIN", 3),
            "\"p,2\",23,RDC,Off,0m,slow,1,0,1000,100R,QUORIN,"
            "0.1,0.13,0.082,1001.301,998.699,0.05736,0.00144,guaranteed,\n");
}

// The extra first column is not one the calculation reads, yet its name and cells are carried
// through and get the same apostrophe as other text. In the row, "-2+3" is text but the
// temperature -40 is a number and stays as it is.
TEST_F(CsvCalculationTest, ARowsOwnCellsComeBackAsText) {
  const CsvCalculation calculation(api_, Record{"=cmd|x," + std::string(kHeader), 1, false}, 1000);
  EXPECT_EQ(calculation.header().substr(0, 9), "'=cmd|x,i");
  const std::string out =
      answer(calculation, "@SUM(1),-2+3,-40,AC,Voltage,1m,medium,0.5,10000,500,100R,QUORIN", 2);
  EXPECT_EQ(out.substr(0, 39), "'@SUM(1),'-2+3,-40,AC,Voltage,1m,medium");
}

TEST_F(CsvCalculationTest, CellsTakeTheFormsOfTheOptions) {
  const CsvCalculation calculation(api_, Record{kHeader, 1, false}, 1000);
  const std::string plain =
      answer(calculation, "p,35,AC,Voltage,1m,medium,0.5,10000,500,100R,QUORIN", 2);
  const std::string typed =
      answer(calculation, "p,35 \u00b0C,AC,Voltage,1m,medium,500mV,10 kHz,0.5k,100R,QUORIN", 2);
  // The rows' own cells differ by design, so only the part from the device on is compared: 500mV
  // is 0.5, 10 kHz is 10000 and 0.5k is 500.
  EXPECT_EQ(typed.substr(typed.find("QUORIN,")), plain.substr(plain.find("QUORIN,")));
}

// A row without figures always says why in its error column.
struct WhyCase {
  const char* name;
  const char* row;
  // The complete output line with its line break, compared exactly.
  const char* answer;
};
void PrintTo(const WhyCase& c, std::ostream* os) { *os << c.name; }

// Takes WithParamInterface instead of TestWithParam because CsvCalculationTest already derives
// from testing::Test, and a second copy of that base would be ambiguous.
class CsvSaysWhy : public CsvCalculationTest, public testing::WithParamInterface<WhyCase> {};

TEST_P(CsvSaysWhy, ARowHasNoFigures) {
  const CsvCalculation calculation(api_, Record{kHeader, 1, false}, 1000);
  EXPECT_EQ(answer(calculation, GetParam().row, 4), GetParam().answer);
}

// Twenty output columns, made of 11 inputs, 7 figures, the verdict and the error, have 19
// separators. These commas alone blank all columns up to the error text.
const std::string kBlanks(11 + 7 + 1, ',');

// The rows fail at three depths. An unreadable number keeps the row's cells but leaves figures and
// verdict blank. Values that read well but are not covered, such as 20M against a limit of 10 MHz,
// get the verdict "outside". A row that cannot be split into the header's fields loses even its
// own cells, so its message gives the line number instead.
INSTANTIATE_TEST_SUITE_P(
    Rows, CsvSaysWhy,
    testing::Values(
        WhyCase{"UnreadableCell", "p1,35,AC,Voltage,1m,medium,0.5,10kOhm,500,100R,QUORIN",
                "p1,35,AC,Voltage,1m,medium,0.5,10kOhm,500,100R,QUORIN,,,,,,,,,"
                "\"freq: cannot read \"\"10kOhm\"\" as a number\"\n"},
        WhyCase{"CellBeyondADouble", "p1,35,AC,Voltage,1m,medium,0.5,10000,1e999,100R,QUORIN",
                "p1,35,AC,Voltage,1m,medium,0.5,10000,1e999,100R,QUORIN,,,,,,,,,"
                "\"imp: \"\"1e999\"\" is a number beyond the range of a double\"\n"},
        WhyCase{"UnknownChoice", "p1,35,AC,Voltage,1m,fastest,0.5,10000,500,100R,QUORIN",
                "p1,35,AC,Voltage,1m,fastest,0.5,10000,500,100R,QUORIN,"
                ",,,,,,,outside,"
                "\"The speed \"\"fastest\"\" is not one of slow, medium, fast.\"\n"},
        WhyCase{"OutOfRange", "p1,23,AC,Off,0m,slow,1,20M,1000,100R,QUORIN",
                "p1,23,AC,Off,0m,slow,1,20M,1000,100R,QUORIN,"
                ",,,,,,,outside,"
                "QUORIN is specified up to 10 MHz at the 100 \u03a9 source.\n"},
        WhyCase{"WrongFieldCount", "p1,35,AC",
                ",,,,,,,,,,,,,,,,,,,line 4: 3 fields where the header has 11\n"},
        WhyCase{"UnclosedQuote", "\"p1,35",
                ",,,,,,,,,,,,,,,,,,,line 4: a quoted field is not closed\n"},
        WhyCase{"StrayQuote", "5\" cable,35,AC,Voltage,1m,medium,0.5,10000,500,100R,QUORIN",
                ",,,,,,,,,,,,,,,,,,,line 4: a quote inside an unquoted field\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The record carries no text, as LineReader's limit leaves it, so there are no cells to repeat.
// The 1000 given to the constructor is the length named in the message.
TEST_F(CsvCalculationTest, ATooLongRecordGetsAnErrorRow) {
  const CsvCalculation calculation(api_, Record{kHeader, 1, false}, 1000);
  std::string out;
  calculation.answer(Record{{}, 6, true}, out);
  EXPECT_EQ(out, kBlanks + "line 6: longer than 1000 bytes\n");
}

// A file of points alone takes the page's settings (QUORIN, 100 Ω, 1 V, medium, 0 m, Off, AC,
// 23 °C) for the rest, as a row that writes them out does.
TEST_F(CsvCalculationTest, SettingsLeftOutTakeThePagesDefaults) {
  const CsvCalculation brief(api_, Record{"freq,imp", 1, false}, 1000);
  EXPECT_EQ(brief.header(),
            "freq,imp,imp_acc,abs_acc,abs_pha,upper,lower,pha_acc,abs_d,verdict,error\n");
  const CsvCalculation full(api_, Record{kHeader, 1, false}, 1000);
  // Writes out the settings that the two-column header leaves to the defaults.
  const std::string figures = answer(full, "p,23,AC,Off,0m,medium,1,10k,500,100R,QUORIN", 2);
  // Cuts the full row's own cells off by their length, comma included, so that just the figures,
  // verdict and error are compared.
  EXPECT_EQ(answer(brief, "10k,500", 2),
            "10k,500," +
                figures.substr(std::string("p,23,AC,Off,0m,medium,1,10k,500,100R,QUORIN,").size()));
  // Two rows that both failed would also compare equal above; this makes sure that there were
  // figures to compare.
  EXPECT_NE(figures.find(",guaranteed,"), std::string::npos) << figures;
}

// imp and freq are the point: a header without them (or with a misspelt one) is refused rather
// than read as the default.
TEST_F(CsvCalculationTest, TheHeaderMustNameThePoint) {
  // Caught by hand because the message is checked as well as the type. FAIL is reached only if the
  // constructor does not throw.
  try {
    // "frequency" begins with "freq" and "src_imp" ends with "imp", so the column names have to be
    // matched whole.
    CsvCalculation(api_, Record{"device,src_imp,imp,frequency", 1, false}, 1000);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "CSV header has no column \"freq\"");
  }
  // A header that cannot be split, here for an unclosed quote, is refused in the constructor too,
  // before a row is answered.
  EXPECT_THROW(CsvCalculation(api_, Record{"\"device", 1, false}, 1000), std::runtime_error);
}

}  // namespace
}  // namespace cli
