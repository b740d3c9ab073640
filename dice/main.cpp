// The process entry: binds the dice roller to the standard streams.

#include <iostream>

#include "dice/dice_roller.h"
#include "dice/standard_output.h"

int main(int argc, char* argv[]) {
  unbuffer_standard_output();
  return run_dice_roller(argc, argv, std::cin, std::cout, std::cerr, prepare_standard_output);
}
