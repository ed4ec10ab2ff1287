#include "platform/detail/error_text.h"

#include <new>

#include "picture/out_of_memory.h"
#include "platform/abort_error.h"
#include "tile/exception.h"

namespace tessmo {

std::optional<QString> ErrorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const EAbort&) {
    return std::nullopt;
  } catch (const Exception& e) {
    return QString::fromStdString(e.Message());
  } catch (const std::bad_alloc&) {
    return QString::fromUtf8(kOutOfMemoryText);
  } catch (const std::exception& e) {
    // Errors of the standard library or of Qt carry English texts; keep them,
    // they are all the user has to report.
    return QString::fromUtf8(kUnknownErrorText) + QStringLiteral(" (") + QString::fromLocal8Bit(e.what()) +
           QStringLiteral(")");
  } catch (...) {
    return QString::fromUtf8(kUnknownErrorText);
  }
}

}  // namespace tessmo
