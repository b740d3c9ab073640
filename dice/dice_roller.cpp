#include "dice/dice_roller.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "dice/dialogue.h"
#include "dice/number_reader.h"
#include "dice/roll_table.h"
#include "dice/standard_input.h"

namespace {

// The one place where a failed write or read becomes a message and a failure status. Flushes
// `out`; if any write or flush to it has failed, reports the reason that the failed call left in
// errno (everything after the failure was skipped, so errno still holds it). Otherwise, if a read
// from `in` failed, reports the reason its stream keeps (standard_input.h).
int finish_run(std::istream& in, std::ostream& out, std::ostream& err) {
  out.flush();
  std::string message;
  if (!out) {
    message = std::string("dice: write error: ") + std::strerror(errno != 0 ? errno : EIO);
  } else if (in.bad()) {
    const int error = read_error(in);
    message = std::string("dice: read error: ") + std::strerror(error != 0 ? error : EIO);
  } else {
    return 0;
  }
  err << message + "\n" << std::flush;
  return 1;
}

}  // namespace

int run_dice_roller(int argc, const char* const argv[], std::istream& in, std::ostream& out,
                    std::ostream& err, PrepareOutput prepare_output) {
  std::uint32_t seed = 0;
  std::int32_t roll_count = 0;
  bool prompted = false;

  if (argc >= 3) {
    std::istringstream seed_text(argv[1]);
    read_unsigned(seed_text, seed);
    std::istringstream count_text(argv[2]);
    read_signed(count_text, roll_count);
  } else {
    prompt_for_parameters(in, out, seed, roll_count);
    prompted = true;
  }

  if (out && roll_count > 0) {
    const std::size_t block_size = prepare_output != nullptr
                                       ? prepare_output(roll_table_size(seed, roll_count))
                                       : kOutputBlockSize;
    print_roll_table(out, seed, roll_count, fastest_roll_path(), block_size);
    if (prompted && out) {
      wait_for_return(in, out);
    }
  }
  return finish_run(in, out, err);
}
