// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <stdexcept>

#include "HostBridge.h"

namespace host {
namespace {

// "echo" answers {"op", "args"}; "fail" fails with kind "value"; "throw" lets an exception out.
class BridgeTest : public testing::Test {
 protected:
  BridgeTest() {
    script_.operations = {"echo", "fail", "throw"};
    // The lambda holds `this`, so script_ must not outlive the fixture.
    script_.handler = [this](std::string_view op, const Json& args) -> Reply {
      // Counted before any branch, so a call that fails or throws still counts as having reached
      // the handler.
      ++calls_;
      if (op == "fail") return Failure{"value", "no such range"};
      if (op == "throw") throw std::runtime_error("broken invariant");
      return Payload{toText(Json{{"op", op}, {"args", args}})};
    };
  }
  ScriptInterface script_;
  int calls_ = 0;
};

TEST_F(BridgeTest, PassesResultsThrough) {
  const Reply reply = dispatch(script_, "echo", Json::parse(R"([1, "a"])"));
  ASSERT_TRUE(std::holds_alternative<Payload>(reply));
  // Compares exact bytes, so it also pins the key order: "op" stays ahead of "args", as inserted,
  // not sorted.
  EXPECT_EQ(std::get<Payload>(reply).bytes, R"({"op":"echo","args":[1,"a"]})");
}

struct FailureCase {
  const char* name;
  std::string_view op;
  const char* args;
  std::string_view kind;
  std::string_view message;
  int calls;  ///< whether the handler was reached
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FailureCase.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class DispatchFailureTest : public BridgeTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(DispatchFailureTest, AnswersAFailure) {
  const FailureCase& c = GetParam();
  const Reply reply = dispatch(script_, c.op, Json::parse(c.args));
  // Must be fatal: std::get<Failure> below would throw on a Payload.
  ASSERT_TRUE(std::holds_alternative<Failure>(reply));
  EXPECT_EQ(std::get<Failure>(reply).kind, c.kind);
  EXPECT_EQ(std::get<Failure>(reply).message, c.message);
  EXPECT_EQ(calls_, c.calls);
}

// With 0 calls, dispatch itself must refuse; with 1, the handler's failure or exception text must
// come through as the message.
const FailureCase kFailureCases[] = {
    {"FromHandler", "fail", "[]", "value", "no such range", 1},
    {"UnknownOperation", "open", "[]", "unknown_operation", "unknown operation \"open\"", 0},
    {"ArgumentsNotArray", "echo", R"({"f": 1})", "bad_request",
     "the arguments must be a JSON array", 0},
    {"HandlerThrows", "throw", "[]", "internal", "broken invariant", 1},
};

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DispatchFailureTest, testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ToTextTest, ReplacesTextThatIsNotUtf8) {
  // The literal is split because "\xffb" would read as one hex escape. The byte 0xFF, never valid
  // in UTF-8, becomes U+FFFD, encoded EF BF BD.
  EXPECT_EQ(toText(Json("a\xff"
                        "b")),
            "\"a\xEF\xBF\xBD"
            "b\"");
}

}  // namespace
}  // namespace host
