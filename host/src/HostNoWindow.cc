// SPDX-License-Identifier: MIT
// The window back-end of a build without WebKitGTK.
#include "host/Host.h"

namespace host {

std::unique_ptr<Backend> loadWebKitGtkBackend() {
  throw StartError(
      "this build has no window (it was built without WebKitGTK); start with "
      "--backend browser instead");
}

}  // namespace host
