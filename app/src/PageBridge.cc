// SPDX-License-Identifier: MIT
#include "PageBridge.h"

#include <string>

#include "app/Analysis.h"
#include "app/JsonReader.h"
#include "app/JsonSurface.h"
#include "app/Operations.h"

namespace app {

// Connects page calls to `answer`: the reader parses a request body into JSON arguments, and the
// handler runs the named operation on them and wraps its bytes as a Payload.
host::ScriptInterface pageInterface(const Api& api) {
  host::ScriptInterface script;
  for (const OperationInfo& op : operations()) {
    if (op.offered == Offered::everywhere) script.operations.emplace_back(op.name);
  }
  // Analysis keeps no state: the interface holds its own.
  script.reader = [](std::string_view body, host::Json& args) {
    switch (readJson(body, args, static_cast<int>(kMaxArgumentDepth))) {
      case JsonRead::ok:
        return host::BodyRead::ok;
      case JsonRead::out_of_range:
        return host::BodyRead::out_of_range;
      case JsonRead::malformed:
      // Nesting deeper than kMaxArgumentDepth has no result of its own here: it leaves the switch
      // and is reported as malformed, like a syntax error.
      case JsonRead::too_deep:
        break;
    }
    return host::BodyRead::malformed;
  };
  script.handler = [&api, analysis = Analysis()](std::string_view op,
                                                 const host::Json& args) -> host::Reply {
    // Only a CallError becomes a Failure reply; an exception of another type passes through to the
    // handler's caller.
    try {
      Answer a = answer(api, analysis, op, args);
      return host::Payload{std::move(a.bytes), a.binary};
    } catch (const CallError& e) {
      return host::Failure{std::string(toString(e.kind())), e.what()};
    }
  };
  return script;
}

}  // namespace app
