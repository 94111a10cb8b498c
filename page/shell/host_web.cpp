// The host calls as the page provides them: each forwards to the JavaScript
// import of the same name with a js_ prefix (page/host/core_imports.js). Built
// only for the page. Both halves come from the one list in base/host_calls.h.
#include "base/host.h"

extern "C" {
#define HOST_CALL(name, result, params, args) result js_##name params;
#include "base/host_calls.h"
#undef HOST_CALL
}

namespace host {

#define HOST_CALL(name, result, params, args) \
  result name params {                        \
    return js_##name args;                    \
  }
#include "base/host_calls.h"
#undef HOST_CALL

}  // namespace host
