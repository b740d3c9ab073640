/*
 * Passes stream output straight to the descriptor: overflow() sends its single character through
 * xsputn(), whose loop alone sets failed_.
 */
#include "streams/file_output.h"

#include <cerrno>
#include <cstddef>

#include "streams/file_descriptor.h"
#include "streams/stream_error.h"

namespace dice {

std::streamsize FileOutput::xsputn(const char* data, std::streamsize size) {
  std::streamsize written = 0;
  while (written < size && !failed_) {
    const long wrote =
        write_descriptor(fd_, data + written, static_cast<std::size_t>(size - written));
    if (wrote > 0) {
      written += wrote;
    } else {
      failed_ = true;
      if (stream_ != nullptr) {
        // A write that takes 0 bytes leaves no errno of its own, so EIO serves as the reason.
        mark_stream_error(*stream_, wrote < 0 ? errno : EIO);
      }
    }
  }
  return written;
}

FileOutput::int_type FileOutput::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) {
    return traits_type::not_eof(c);
  }
  const char byte = traits_type::to_char_type(c);
  return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

}  // namespace dice
