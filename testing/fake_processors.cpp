// A library to preload into a program (LD_PRELOAD) so that it sees as many processors as
// FAKE_PROCESSORS says (1 to 64): sched_getaffinity reports processors 0 to FAKE_PROCESSORS - 1
// for any process it is asked about. The program then chooses how to write (in turn, or on a
// writer thread) as it would on such a machine, whatever this one has. Used by the end-to-end
// tests.

#include <sched.h>

#include <cstdlib>
#include <cstring>

extern "C" int sched_getaffinity(pid_t, size_t size, cpu_set_t* set) {
  const char* text = std::getenv("FAKE_PROCESSORS");
  const int count = text != nullptr ? std::atoi(text) : 1;
  std::memset(set, 0, size);
  for (int processor = 0; processor < count && processor < 64; ++processor) {
    CPU_SET_S(static_cast<std::size_t>(processor), size, set);
  }
  return 0;
}
