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
    script_.handler = [this](std::string_view op, const Json& args) -> Reply {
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

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class DispatchFailureTest : public BridgeTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(DispatchFailureTest, AnswersAFailure) {
  const FailureCase& c = GetParam();
  const Reply reply = dispatch(script_, c.op, Json::parse(c.args));
  ASSERT_TRUE(std::holds_alternative<Failure>(reply));
  EXPECT_EQ(std::get<Failure>(reply).kind, c.kind);
  EXPECT_EQ(std::get<Failure>(reply).message, c.message);
  EXPECT_EQ(calls_, c.calls);
}

const FailureCase kFailureCases[] = {
    {"FromHandler", "fail", "[]", "value", "no such range", 1},
    {"UnknownOperation", "open", "[]", "unknown_operation", "unknown operation \"open\"", 0},
    {"ArgumentsNotArray", "echo", R"({"f": 1})", "bad_request",
     "the arguments must be a JSON array", 0},
    {"HandlerThrows", "throw", "[]", "internal", "broken invariant", 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, DispatchFailureTest, testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct MessageCase {
  const char* name;
  std::string_view message;
  bool ok;
  std::string_view text;
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class HandleMessageTest : public BridgeTest, public testing::WithParamInterface<MessageCase> {};

TEST_P(HandleMessageTest, ResolvesOrRejects) {
  const MessageCase& c = GetParam();
  const MessageReply reply = handleMessage(script_, c.message);
  EXPECT_EQ(reply.ok, c.ok);
  EXPECT_EQ(reply.text, c.text);
}

constexpr std::string_view kMalformed =
    "a message must be the JSON text {\"op\": NAME, \"args\": [...]}";

const MessageCase kMessageCases[] = {
    {"Result", R"({"op": "echo", "args": [500, "1m"]})", true,
     R"({"op":"echo","args":[500,"1m"]})"},
    {"FailureGivesItsMessage", R"({"op": "fail", "args": []})", false, "no such range"},
    {"UnknownOperation", R"({"op": "open", "args": []})", false, "unknown operation \"open\""},
    {"ArgumentsNotArray", R"({"op": "echo", "args": 5})", false,
     "the arguments must be a JSON array"},
    {"NotJson", "calculation(1)", false, kMalformed},
    {"NotAnObject", R"(["echo", []])", false, kMalformed},
    {"NoOp", R"({"args": []})", false, kMalformed},
    {"OpNotText", R"({"op": 1, "args": []})", false, kMalformed},
    {"NoArgs", R"({"op": "echo"})", false, kMalformed},
    {"Empty", "", false, kMalformed},
};

INSTANTIATE_TEST_SUITE_P(Cases, HandleMessageTest, testing::ValuesIn(kMessageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ToTextTest, ReplacesTextThatIsNotUtf8) {
  EXPECT_EQ(toText(Json("a\xff"
                        "b")),
            "\"a\xEF\xBF\xBD"
            "b\"");
}

}  // namespace
}  // namespace host
