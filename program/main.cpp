// The process entry: binds the dice roller to the standard streams.

#include <iostream>

#include "program/dice_roller.h"
#include "streams/file_input.h"
#include "streams/file_output.h"
#include "streams/output_plan.h"
#include "streams/standard_output.h"

// Builds each buffer before the stream that uses it, so that the stream is destroyed first, and
// links the two for error reports before the roller runs; the roller's result becomes the exit
// status.
int main(int argc, char* argv[]) {
  dice::FileInput input(0);
  std::istream in(&input);
  input.report_errors_to(in);
  dice::FileOutput output(1);
  std::ostream out(&output);
  output.report_errors_to(out);
  return dice::run_dice_roller(argc, argv, in, out, std::cerr, dice::prepare_standard_output,
                               dice::close_standard_output);
}
