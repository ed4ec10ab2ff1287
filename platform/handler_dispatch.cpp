/*
 * Wraps a handler in a catch-all that passes its exception to ShowError.
 */
#include "platform/handler_dispatch.h"

#include "platform/application.h"

namespace tessmo {

void Dispatch(const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    Application::ShowError(std::current_exception());
  }
}

}  // namespace tessmo
