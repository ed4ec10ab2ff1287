/*
 * Lets libtiff read and write a file that lives in memory. Each handle owns a State on the heap,
 * and libtiff gets its address both as the client handle for the I/O callbacks and as the user
 * data of the message handlers. The callbacks move a position through the input bytes or the
 * output vector, while errors and failed writes are noted in the State. Close() reads those notes
 * after libtiff has flushed, so the State must outlive the TIFF.
 */
#include "formats/detail/tiff_handle.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace tessmo {

// A non-null `out` is also the mark of a handle that writes; `in` is used only when it is null.
// `at` may lie past the end.
struct TiffHandle::State {
  PictureBytes in;
  std::vector<std::uint8_t>* out = nullptr;
  std::uint64_t at = 0;
  // Set in place of an exception, which must not pass through libtiff's C frames.
  bool write_failed = false;
  std::string error;
};

namespace {

using State = TiffHandle::State;

State& StateOf(thandle_t handle) { return *static_cast<State*>(handle); }

std::uint64_t SizeOf(const State& state) { return state.out != nullptr ? state.out->size() : state.in.size(); }

tmsize_t ReadProc(thandle_t handle, void* into, tmsize_t count) {
  State& state = StateOf(handle);
  const std::uint64_t size = SizeOf(state);
  // A position at or past the end gives 0, which also keeps the unsigned subtraction from
  // wrapping. With 100 bytes and `at` 96, a request for 16 gives 4.
  const std::uint64_t given = state.at >= size ? 0 : std::min<std::uint64_t>(static_cast<std::uint64_t>(count), size - state.at);
  const std::uint8_t* from = state.out != nullptr ? state.out->data() : state.in.data();
  if (given > 0) std::memcpy(into, from + state.at, given);
  state.at += given;
  return static_cast<tmsize_t>(given);
}

tmsize_t WriteProc(thandle_t handle, void* from, tmsize_t count) {
  State& state = StateOf(handle);
  if (state.out == nullptr) return 0;
  try {
    const auto end = state.at + static_cast<std::uint64_t>(count);
    // Grows but never shrinks, so libtiff can go back and patch an offset. With 8 bytes held, 4
    // bytes written at 4 end at 8 and change no size; 10 bytes written at 20 grow it to 30, with
    // zeros from 8 to 19.
    if (end > state.out->size()) state.out->resize(end);
    std::memcpy(state.out->data() + state.at, from, static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    state.write_failed = true;
    return 0;
  }
  state.at += static_cast<std::uint64_t>(count);
  return count;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  State& state = StateOf(handle);
  const std::uint64_t base = whence == SEEK_CUR ? state.at : whence == SEEK_END ? SizeOf(state) : 0;
  // The offset is unsigned, so a step back arrives wrapped and the addition wraps it right again:
  // from 10, an offset of -4 gives 6. A position past the end is allowed, as the read and write
  // callbacks deal with it.
  state.at = base + offset;
  return state.at;
}

// The bytes belong to the caller, so there is nothing to close.
int CloseProc(thandle_t) { return 0; }

toff_t SizeProc(thandle_t handle) { return SizeOf(StateOf(handle)); }

// A file read from memory is mapped already: libtiff then reads its strips in place.
int MapProc(thandle_t handle, void** base, toff_t* size) {
  State& state = StateOf(handle);
  // Declines the mapping: `out` may move its bytes whenever it grows.
  if (state.out != nullptr) return 0;
  *base = const_cast<std::uint8_t*>(state.in.data());
  *size = state.in.size();
  return 1;
}

void UnmapProc(thandle_t, void*, toff_t) {}

int KeepFirstError(TIFF*, void* user, const char* module, const char* format, va_list arguments) {
  State& state = *static_cast<State*>(user);
  // Later errors are dropped. The ": " below makes even an empty message leave a non-empty text,
  // so emptiness means that no error came. Messages are cut at 511 characters.
  if (state.error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    state.error = std::string(module != nullptr ? module : "") + ": " + text;
  }
  return 1;  // handled: the process-wide handler is not called
}

int DropWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Handles opened elsewhere (Qt's plugin) still print through the
// process-wide handlers; silence those once too.
void SilenceProcessHandlers() {
  // The handlers belong to the whole process, so one call serves all handles on all threads.
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
}

struct Options {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  ~Options() { TIFFOpenOptionsFree(options); }
};

}  // namespace

TiffHandle::TiffHandle(std::unique_ptr<State> state) : state_(std::move(state)) {
  SilenceProcessHandlers();
  // Needed only during the open: libtiff copies the handlers out of the options.
  const Options options;
  if (options.options == nullptr) throw std::bad_alloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options.options, KeepFirstError, state_.get());
  TIFFOpenOptionsSetWarningHandlerExtR(options.options, DropWarning, state_.get());
  const char* mode = state_->out != nullptr ? "w" : "r";
  // On failure `tiff_` stays null and the reason is in the State, so the constructor does not
  // throw for it.
  tiff_ = TIFFClientOpenExt("tiff", mode, state_.get(), ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc, UnmapProc, options.options);
}

TiffHandle TiffHandle::ForReading(PictureBytes bytes) {
  auto state = std::make_unique<State>();
  state->in = bytes;
  return TiffHandle(std::move(state));
}

TiffHandle TiffHandle::ForWriting(std::vector<std::uint8_t>& out) {
  auto state = std::make_unique<State>();
  state->out = &out;
  return TiffHandle(std::move(state));
}

// The State keeps its heap address, so the pointers libtiff holds stay good. The source is left
// without a State, and Error() must not be called on it.
TiffHandle::TiffHandle(TiffHandle&& other) noexcept : state_(std::move(other.state_)), tiff_(std::exchange(other.tiff_, nullptr)) {}

TiffHandle& TiffHandle::operator=(TiffHandle&& other) noexcept {
  if (this != &other) {
    // Must come before `state_` is replaced, since closing still writes through the old State.
    Close();
    state_ = std::move(other.state_);
    tiff_ = std::exchange(other.tiff_, nullptr);
  }
  return *this;
}

TiffHandle::~TiffHandle() { Close(); }

const std::string& TiffHandle::Error() const { return state_->error; }

bool TiffHandle::Close() {
  if (tiff_ == nullptr) return true;
  // TIFFClose runs the callbacks once more, so the notes are read only afterwards. Clearing
  // `tiff_` makes a later call, such as the destructor's, return true at once.
  TIFFClose(std::exchange(tiff_, nullptr));
  return !state_->write_failed && state_->error.empty();
}

}  // namespace tessmo
