#pragma once

#include "tile/exception.h"

namespace tessmo {

// Ends a handler quietly: the dispatch drops it without a box.
class EAbort : public Exception {
 public:
  EAbort() : Exception("操作は中止されました") {}
};

}  // namespace tessmo
