// How the program sets up its standard output before it writes.

#ifndef DICE_STANDARD_OUTPUT_H_
#define DICE_STANDARD_OUTPUT_H_

// Makes standard output unbuffered in the C library, and enlarges a pipe on it where the system
// allows. Called once, before anything is written. Only speed depends on it.
void prepare_standard_output();

#endif  // DICE_STANDARD_OUTPUT_H_
