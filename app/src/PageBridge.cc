// SPDX-License-Identifier: MIT
#include "PageBridge.h"

#include <string>

#include "app/Analysis.h"
#include "app/JsonSurface.h"

namespace app {

// Binds the page's script calls to the JSON surface: the handler hands each operation's name and
// arguments to `answer`, moves the encoded bytes into a payload, and turns a CallError into a
// failure.
host::ScriptInterface pageInterface(const Api& api) {
  host::ScriptInterface script;
  for (const std::string_view op : kOperations) script.operations.emplace_back(op);
  for (const std::string_view op : kAnalysisOperations) script.operations.emplace_back(op);
  // Analysis keeps no state: the interface holds its own.
  script.handler = [&api, analysis = Analysis()](std::string_view op,
                                                 const host::Json& args) -> host::Reply {
    // Only a CallError becomes a reply; an exception of another type leaves the handler.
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
