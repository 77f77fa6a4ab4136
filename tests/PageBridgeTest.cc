// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "HostBridge.h"
#include "PageBridge.h"
#include "RunningServer.h"
#include "app/JsonSurface.h"

namespace app {
namespace {

// One call as the page makes it, and what the page must get back: the JSON text of the result,
// or a failure's kind and message.
struct CallCase {
  // Becomes part of the generated test name, so it may hold only letters, digits and underscores
  // and must be unique in the table.
  const char* name;
  // The last part of the request path, /api/NAME.
  const char* op;
  // The request body, a JSON array of positional arguments.
  const char* args;
  // Compared as text, so the order of members, the spacing and the spelling of numbers are all
  // part of the contract.
  const char* result;  ///< nullptr for a failure
  // Left empty, like message, in the rows that succeed, where neither is read.
  std::string_view kind;
  std::string_view message;
};

// Lets GoogleTest print the case's name in place of its bytes.
void PrintTo(const CallCase& c, std::ostream* os) { *os << c.name; }

// Expected for the same point sent as numbers and as texts, and again in the concurrency test. The
// limits are 500 ± 7.612, which is 1.5224 percent, so they do not follow from the rounded 1.522,
// which would give 507.61. abs_d is abs_pha in radians: 0.88 · π / 180 = 0.01536.
constexpr const char* kRowJRecord =
    R"({"imp_acc":1.492,"abs_acc":1.522,"abs_pha":0.88,"upper":507.612,"lower":492.388,)"
    R"("pha_acc":0.8551,"abs_d":0.01536})";
// A point outside the tables or an unknown device is an ordinary answer with status 200 and these
// texts, not a failure.
constexpr const char* kUndefined =
    R"({"imp_acc":"undefined","abs_acc":"undefined","abs_pha":"undefined","upper":"undefined",)"
    R"("lower":"undefined","pha_acc":"undefined","abs_d":"undefined"})";

// calculation accepts numbers written as texts, but calc_imp_cap refuses them. The back
// calculations name their results after the impedance limit they come from: for the capacitor,
// lower is 1 / (2π · 1000 · 158.0), about 1.007 µF, and so larger than upper, 0.993 µF; for the
// coil the order is the usual one, 0.987 and 1.019 mH. An unknown name has a kind of its own here,
// whereas app::call reports it as an arguments error; getAccuracy, known to app::call, is not
// offered to the page.
const CallCase kCallCases[] = {
    {"CalculationRowJ", "calculation",
     R"(["QUORIN","100R",500,10000,0.5,"medium","1m","Voltage","AC",35])", kRowJRecord, "", ""},
    {"CalculationNumbersAsTexts", "calculation",
     R"(["QUORIN","100R","500","10000","0.5","medium","1m","Voltage","AC","35"])", kRowJRecord, "",
     ""},
    {"CalculationOutsideTheTables", "calculation",
     R"(["QUORIN","100R",500,1e9,0.5,"medium","1m","Voltage","AC",35])", kUndefined, "", ""},
    {"CalculationUnknownDevice", "calculation",
     R"(["NOPE","100R",500,10000,0.5,"medium","1m","Voltage","AC",35])", kUndefined, "", ""},
    {"CalculationTooFewArguments", "calculation",
     R"(["QUORIN","100R",500,10000,0.5,"medium","1m","Voltage","AC"])", nullptr, "arguments",
     "calculation takes 10 arguments (9 given)"},
    {"ImpCap", "calc_imp_cap", R"([1000,0.000001,"µF"])", "159.155", "", ""},
    {"ImpCapMains", "calc_imp_cap", R"([50,0.0001,"anything"])", "31.831", "", ""},
    {"ImpCapFrequencyAsText", "calc_imp_cap", R"(["1000",0.000001,"µF"])", nullptr, "arguments",
     "calc_imp_cap: argument 1 (f) must be a number, not string"},
    {"ImpCapZeroFrequency", "calc_imp_cap", R"([0,0.000001,"µF"])", nullptr, "zero_division",
     "float division by zero"},
    {"ImpInd", "calc_imp_ind", R"([1000,0.001,"mH"])", "6.283", "", ""},
    {"ImpIndTooManyArguments", "calc_imp_ind", R"([1000,0.001,"mH",1])", nullptr, "arguments",
     "calc_imp_ind takes 3 arguments (4 given)"},
    {"BackCap", "calc_back_cap", R"([1000,158.0,160.3,"µF",0.1])",
     R"({"lower":1.007,"upper":0.993})", "", ""},
    {"BackCapRightAngle", "calc_back_cap", R"([1000,158.0,160.3,"µF",90])", nullptr,
     "zero_division", "float division by zero"},
    {"BackInd", "calc_back_ind", R"([1000,6.2,6.4,"mH",0.1])", R"({"lower":0.987,"upper":1.019})",
     "", ""},
    {"BackIndTooFewArguments", "calc_back_ind", R"([1000,6.2,6.4,"mH"])", nullptr, "arguments",
     "calc_back_ind takes 5 arguments (4 given)"},
    {"CalculationShortestNumbers", "calculation",
     R"(["PELKAR","100R",19916,100000,0.7,"medium","0m","Voltage","AC",28])",
     R"({"imp_acc":1.783,"abs_acc":1.813,"abs_pha":1.046,"upper":20277.004,"lower":19554.996,)"
     R"("pha_acc":1.02137,"abs_d":0.01826})",
     "", ""},
    {"AssessmentOutside", "assessment", R"(["QUORIN","100R",5,0,1,"slow","0m","Off","RDC","nan"])",
     R"({"verdict":"outside","reasons":["The temperature is not a finite number."],)"
     R"("permitted_level":null,"at_setting":{"temperature":"The temperature is not a finite number."},)"
     R"("result":)"
     R"({"imp_acc":"undefined","abs_acc":"undefined",)"
     R"("abs_pha":"undefined","upper":"undefined","lower":"undefined","pha_acc":"undefined",)"
     R"("abs_d":"undefined"},"instead":{},"breakdown":null})",
     "", ""},
    {"AssessmentTooFewArguments", "assessment", R"(["QUORIN"])", nullptr, "arguments",
     "assessment takes 10 arguments (1 given)"},
    {"GridBadAxis", "grid",
     R"([["QUORIN","100R",500,10000,0.5,"medium","1m","Voltage","AC",35],)"
     R"({"quantity":"frequency","from":10,"to":1,"count":5,"scale":"log"},null,[]])",
     nullptr, "arguments", "grid: axis x (frequency): from must be less than to"},
    {"UnknownOperation", "getAccuracy", "[]", nullptr, "unknown_operation",
     "unknown operation \"getAccuracy\""},
};

// The way a call reaches the script interface: by a direct call of host::route, or over HTTP
// through a running server.
enum class Transport { webkitgtk, browser };

void PrintTo(Transport t, std::ostream* os) {
  *os << (t == Transport::webkitgtk ? "webkitgtk" : "browser");
}

// The parameter pairs a call with a transport. script_ is built from api_, and members are
// initialised in the order of their declaration, so api_ has to stay first.
class PageBridgeTest : public testing::TestWithParam<std::tuple<CallCase, Transport>> {
 protected:
  PageBridgeTest() : script_(pageInterface(api_)) {}
  const Api api_{};
  const host::ScriptInterface script_;
};

// Both branches only fill status and body; the checks after them are shared, which is what holds
// the two transports to the same answers. An unknown operation must give 404, other failures 400.
TEST_P(PageBridgeTest, AnswersAsThePageContractSays) {
  const auto& [c, transport] = GetParam();
  int status = 0;
  std::string body;
  if (transport == Transport::webkitgtk) {
    // What the window's URI scheme answers to the page's POST lcr://app/api/NAME.
    const host::Answer answer = host::route(std::filesystem::temp_directory_path(), script_,
                                            std::string("/api/") + c.op, c.args);
    status = answer.status;
    body = answer.body;
  } else {
    // Lives until the end of this branch, so the request is answered before the server goes away;
    // status and body are copied out for the checks below.
    const host::RunningServer server(std::filesystem::temp_directory_path(), script_);
    const auto result =
        server.client().Post(std::string("/api/") + c.op, c.args, "application/json");
    // No answer at all leaves result empty, and the test must stop before it is dereferenced.
    ASSERT_TRUE(result);
    status = result->status;
    body = result->body;
  }
  // A null result marks a row that expects a failure.
  if (c.result) {
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, c.result);
  } else {
    // Both transports carry the failure's kind and message alike.
    EXPECT_EQ(status, c.kind == "unknown_operation" ? 404 : 400);
    // The expected shape is {"error":{"kind":...,"message":...}}. It is compared after parsing, so
    // unlike a result's text its spacing and escapes are free.
    const host::Json error = {{"error", {{"kind", c.kind}, {"message", c.message}}}};
    EXPECT_EQ(host::Json::parse(body), error);
  }
}

// Combine runs each row of the table once per transport, so a new row is tested on both without
// further work.
INSTANTIATE_TEST_SUITE_P(Calls, PageBridgeTest,
                         testing::Combine(testing::ValuesIn(kCallCases),
                                          testing::Values(Transport::webkitgtk,
                                                          Transport::browser)),
                         [](const auto& info) {
                           // The transport is added to the name, for example ImpCap_WebKitGtk and
                           // ImpCap_Browser, since the row's name alone would occur twice and
                           // GoogleTest requires unique names.
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == Transport::webkitgtk ? "_WebKitGtk"
                                                                                   : "_Browser");
                         });

// A grid travels as binary data: the same bytes as the service's encoding, as octet-stream.
TEST(PageBridgeBinaryTest, GridAnswersItsBinaryForm) {
  const Api api{};
  const host::ScriptInterface script = pageInterface(api);
  const char* args =
      R"([["QUORIN","100R",500,10000,0.5,"medium","1m","Voltage","AC",35],)"
      R"({"quantity":"frequency","from":10,"to":1e7,"count":40,"scale":"log"},)"
      R"({"quantity":"impedance","from":0.1,"to":1e8,"count":30,"scale":"log"},["abs_acc"]])";
  // The reference is made without the server: the same argument text is parsed into a request,
  // computed and encoded directly. The body below must match it byte for byte.
  const std::string expected = encodeGrid(Analysis().grid(gridRequest(host::Json::parse(args))));
  const host::RunningServer server(std::filesystem::temp_directory_path(), script);
  const auto result = server.client().Post("/api/grid", args, "application/json");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  // The type is checked as well as the bytes, because a successful answer of the other operations
  // is JSON text.
  EXPECT_EQ(result->get_header_value("Content-Type"), "application/octet-stream");
  EXPECT_EQ(result->body, expected);
  // The cells end on a multiple of 8; the borders of the ranges and voltage rows follow.
  std::uint32_t borders = 0;
  // The count of borders is the four bytes at offset 20. It is copied because a char buffer need
  // not be aligned for a 32-bit integer, and it is read in the byte order of the machine.
  std::memcpy(&borders, expected.data() + 20, 4);
  // Without a border the last term of the size below would be zero and its 48 bytes per border
  // would go untested.
  EXPECT_GT(borders, 0U);
  // The parts are 24 bytes at the start, 8 for each of the 70 axis positions, and 4 and then 1 for
  // each of the 1200 cells: 24 + 560 + 4800 + 1200 = 6584. That is already a multiple of 8, so the
  // sum has no term for padding; other counts may need one.
  EXPECT_EQ(expected.size(), 24 + (40 + 30) * 8 + 40 * 30 * 4 + 40 * 30U + 48 * borders);
}

// The browser back-end answers on several threads at once; the calls must not disturb each other.
TEST(PageBridgeConcurrencyTest, OverlappingCallsEachGetTheirOwnAnswer) {
  const Api api{};
  const host::ScriptInterface script = pageInterface(api);
  // One server, script interface and Api serve all the clients, so state shared between calls
  // would show up as a wrong answer.
  const host::RunningServer server(std::filesystem::temp_directory_path(), script);
  constexpr int kClients = 8;
  constexpr int kCallsEach = 25;
  // Atomic because the client threads increment it at the same time.
  std::atomic<int> right = 0;
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i) {
    // i is captured by value, as the loop changes it while the threads run. The rest is captured
    // by reference, which holds because the threads are joined before those objects go out of
    // scope.
    clients.emplace_back([&, i] {
      // Each thread has its own client, so that the calls overlap in the server rather than wait
      // for a shared connection.
      auto client = server.client();
      for (int call = 0; call < kCallsEach; ++call) {
        // Half the clients ask for the point of row J, half for a reactance.
        const bool example = i % 2 == 0;
        const auto result =
            example
                ? client.Post("/api/calculation",
                              R"(["QUORIN","100R",500,10000,0.5,"medium","1m","Voltage","AC",35])",
                              "application/json")
                : client.Post("/api/calc_imp_cap", R"([1000,0.000001,"µF"])", "application/json");
        // A missing answer, another status or the other operation's body simply is not counted.
        // The threads make no GoogleTest assertions themselves; the total tells the outcome.
        if (result && result->status == 200 &&
            result->body == (example ? kRowJRecord : "159.155")) {
          ++right;
        }
      }
    });
  }
  // Must come before the count is read and before the server, which the threads still use, is
  // destroyed.
  for (auto& client : clients) client.join();
  // All 8 · 25 = 200 answers have to be right; a single lost or mixed-up one makes the total too
  // small.
  EXPECT_EQ(right, kClients * kCallsEach);
}

}  // namespace
}  // namespace app
