// The process entry: binds the dice roller to the standard streams.

#include <iostream>

#include "dice/dice_roller.h"
#include "dice/standard_input.h"
#include "dice/standard_output.h"

int main(int argc, char* argv[]) {
  unbuffer_standard_output();
  FileInput input(0);
  std::istream in(&input);
  input.report_errors_to(in);
  const int status = run_dice_roller(argc, argv, in, std::cout, std::cerr, prepare_standard_output);
  input.give_back_unread();
  return status;
}
