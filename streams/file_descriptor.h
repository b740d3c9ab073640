// Reads and writes on a file descriptor that behave alike whether or not the descriptor was set
// not to block: a call interrupted by a signal is made again, and where the descriptor is not
// ready (EAGAIN or EWOULDBLOCK, on a descriptor that another program left set not to block), the
// call sleeps until it is (poll) and is made again, rather than failing or spinning.

#ifndef DICE_FILE_DESCRIPTOR_H_
#define DICE_FILE_DESCRIPTOR_H_

#include <cstddef>

namespace dice {

// Reads at most `size` bytes from `fd` into `data`. Returns the number read, 0 at the end of the
// input, or -1 on failure, with errno saying why.
long read_descriptor(int fd, char* data, std::size_t size);

// Writes at most `size` (> 0) bytes from `data` to `fd`. Returns the number written, which may be
// less than `size` (the caller writes the rest), or -1 on failure, with errno saying why. On
// Windows the descriptor may be in text mode, where each line end goes out as CR LF.
long write_descriptor(int fd, const char* data, std::size_t size);

}  // namespace dice

#endif  // DICE_FILE_DESCRIPTOR_H_
