// SPDX-License-Identifier: MIT
#pragma once

#include <host/Host.h>

#include "app/Api.h"

namespace app {

/// The page's script interface: the five operations of `api` and those of `Analysis`, answered
/// already encoded (JSON text, or binary for the grid), each failure of a call as its kind
/// and message. `api` must outlive the interface.
host::ScriptInterface pageInterface(const Api& api);

}  // namespace app
