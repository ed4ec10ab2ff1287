#pragma once

#include "tile/exception.h"

namespace tessmo {

// Ends a handler quietly: the dispatch drops it without a box. No handler
// raises it yet; it is how one would stop without an error box.
class EAbort : public Exception {
 public:
  EAbort() : Exception("操作は中止されました") {}
};

}  // namespace tessmo
