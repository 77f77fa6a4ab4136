// SPDX-License-Identifier: MIT
#include "PageBridge.h"

#include <string>

#include "app/JsonSurface.h"

namespace app {

host::ScriptInterface pageInterface(const Api& api) {
  host::ScriptInterface script;
  for (const std::string_view op : kOperations) script.operations.emplace_back(op);
  script.handler = [&api](std::string_view op, const host::Json& args) -> host::Reply {
    try {
      // Text that is not UTF-8 is replaced rather than thrown on.
      return host::Payload{
          callOperation(api, op, args).dump(-1, ' ', false, Json::error_handler_t::replace)};
    } catch (const CallError& e) {
      return host::Failure{std::string(toString(e.kind())), e.what()};
    }
  };
  return script;
}

}  // namespace app
