#include "program/dice_roller.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "numbers/number_reader.h"
#include "program/dialogue.h"
#include "streams/stream_error.h"
#include "streams/table_output.h"
#include "table/roll_table.h"

namespace dice {
namespace {

// The one place where a failed write, close or read becomes a message and a failure status.
// Flushes `out` and, after a run that wrote to it, closes it with `close_output`. A failure of
// either, or of an earlier write, is reported with the reason kept on `out`; otherwise a failed
// read from `in`, with the reason kept on `in`.
int finish_run(std::istream& in, std::ostream& out, std::ostream& err, bool wrote,
               CloseOutput close_output) {
  out.flush();
  if (out && wrote && close_output != nullptr) {
    close_output(out);
  }
  if (out && !in.bad()) {
    return 0;
  }
  const bool write_failed = !out;
  std::ios& failed = write_failed ? static_cast<std::ios&>(out) : in;
  const int error = stream_error(failed);
  // One string, so that the line goes out in one write.
  const std::string message = std::string("dice: ") + (write_failed ? "write" : "read") +
                              " error: " + std::strerror(error != 0 ? error : EIO) + "\n";
  err << message << std::flush;
  return 1;
}

}  // namespace

int run_dice_roller(int argc, const char* const argv[], std::istream& in, std::ostream& out,
                    std::ostream& err, PrepareOutput prepare_output, CloseOutput close_output) {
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
    // What was read ahead goes back now, before the table, which a signal may end.
    in.rdbuf()->pubsync();
    prompted = true;
  }

  const bool prints_table = out && roll_count > 0;
  if (prints_table) {
    const OutputPlan plan = prepare_output != nullptr
                                ? prepare_output(roll_table_size(seed, roll_count))
                                : OutputPlan{};
    print_roll_table(out, seed, roll_count, plan.block_size, plan.writing);
    if (prompted && out) {
      wait_for_return(in, out);
      in.rdbuf()->pubsync();  // and what the closing wait read ahead
    }
  }
  return finish_run(in, out, err, prompted || prints_table, close_output);
}

}  // namespace dice
