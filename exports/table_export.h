// The roll table through a few plain C functions, for a program in another language that loads
// dice as a library (the Node package loads them from dice_table.wasm, built for WebAssembly). The
// seed and the number of rolls are text, read by the rule the program reads its arguments by, and
// the table comes a part at a time into one buffer, so that any count takes the same memory. Also
// only some rows of a table, the counts of its rolls, its rolls as bytes, its CSV, and the check
// of a table.
//
// Each of these is open in a slot, with a generator of its own: a table, a count, the rolls, a
// CSV and a check (or a sum of a check's parts) may be open in a slot at once, each going on from
// where it stands whatever the others do, and opening one ends only the one of its own kind that
// was open there. The functions act on the slot that dice_use_slot() chose last, slot 0 until
// then, so that several tables of one kind are open at once in several slots. All slots share
// the one buffer: a part pulled into it is the caller's to read before the next call.

#ifndef DICE_TABLE_EXPORT_H_
#define DICE_TABLE_EXPORT_H_

#include <cstddef>
#include <cstdint>

// The number of slots.
constexpr std::int32_t kDiceSlots = 16;

extern "C" {

// Makes the functions below act on slot `slot` (0 to kDiceSlots - 1), with what is open there, and
// returns 1; 0, and the slot left as it was, for a number outside that range.
std::int32_t dice_use_slot(std::int32_t slot);

// The buffer that both directions share, and its size (256 KiB): the caller writes the
// seed's and the count's text into it before dice_table_open(), and each dice_table_pull() fills
// it with the next part of the table.
char* dice_table_buffer();
std::size_t dice_table_buffer_size();

// Opens the table whose seed is read from the `seed_length` bytes at the start of the buffer, and
// whose number of rolls from the `count_length` bytes after them, as the program reads its two
// arguments (number_reader.h: no digits count as 0). Returns the table's size in bytes: 0 where
// the number of rolls is 0 or less, for which the program prints nothing. Lengths that do not fit
// in the buffer together open an empty table.
std::uint64_t dice_table_open(std::size_t seed_length, std::size_t count_length);

// Writes the next part of the open table into the buffer and returns its length; 0 once the
// whole table is given (or none is open).
std::size_t dice_table_pull();

// The rounded number of rolls of the table that dice_table_open() would open for the same texts
// (0 where the number of rolls is 0 or less, or the texts are too long). Opens nothing, and leaves
// what is open as it is.
std::int32_t dice_table_roll_count(std::size_t seed_length, std::size_t count_length);

// The seed of the table that dice_table_open() would open for the same texts, as its header names
// it: the seed's text read as an unsigned 32-bit number (0 where the texts are too long). Opens
// nothing, and leaves an open table or count as it is.
std::uint32_t dice_table_seed(std::size_t seed_length, std::size_t count_length);

// How the number of rolls in the texts reads, as dice_table_open() reads it, before it is rounded:
// the signed 32-bit number read (0 where the text starts with no number, or the texts are too
// long), and whether that number is the one the text's sign and digits name wrapped around 2^32,
// as it is for one outside -2147483648 to 2147483647 ("3000000000" reads as -1294967296,
// "4294967306" as 10). Open nothing, and leave what is open as it is.
std::int32_t dice_table_count_read(std::size_t seed_length, std::size_t count_length);
std::int32_t dice_table_count_wrapped(std::size_t seed_length, std::size_t count_length);

// Opens only some rows of that table, without its header: from the row that holds roll
// `first_roll` (counted from 0) up to and including the row that holds roll `end_roll - 1`, where
// `end_roll` is taken no further than the table's end. The rows are exactly those of the whole
// table there, and reaching them takes the same short time for any roll. Returns their size in
// bytes; 0, and nothing to pull, where the number of rolls is 0 or less, `first_roll` is not below
// the rounded number, or `end_roll` is not above `first_roll`. dice_table_pull() then gives them.
std::uint64_t dice_table_open_rows(std::size_t seed_length, std::size_t count_length,
                                   std::uint32_t first_roll, std::uint32_t end_roll);

// Counting how often each roll came up in the table for the texts, as dice_table_open() reads
// them, without making its text (roll_counts.h). Opening a count ends the slot's open count (of a
// whole table or of a part). Returns the rounded number of rolls to count: 0, nothing to count, as
// for a table that has none.
std::int32_t dice_counts_open(std::size_t seed_length, std::size_t count_length);

// Counts up to `max_rolls` more rolls of the open count, and returns the number counted so far in
// all: the rounded number of rolls once all are counted, and 0 where no count is open.
std::int32_t dice_counts_step(std::int32_t max_rolls);

// The 36 counts of the pairs of dice among the rolls counted so far: pair (a, b), faces 1 to 6, at
// index (a - 1) * 6 + (b - 1). All 0 where no count is open.
const std::uint32_t* dice_counts_pairs();

// How often each sum of the two dice, 2 to 12 (sum s at index s - 2), came among the rolls counted
// so far, as 11 numbers (doubles, exact for every count). All 0 where no count is open.
const double* dice_counts_sums();

// The share of each sum that fair dice give, in 36ths: how many of the 36 pairs make it, as 11
// numbers by the sum's index as dice_counts_sums() has them (sum s: 6 - |s - 7|), the share each
// statistic below measures the sums against.
const std::int32_t* dice_sum_fair_ways();

// Pearson's chi-square statistic of the sums 2 to 12 among the rolls counted so far, against fair
// dice (sum s with the share (6 - |s - 7|) / 36); 0 where none is counted.
double dice_counts_chi_square();

// The statistic's p-value, with 10 degrees of freedom: the probability of a statistic as large or
// larger from fair dice.
double dice_counts_p_value();

// The rolls as numbers: the rolls of a table as bytes, two a roll (the first die, then the
// second, each 1 to 6), in the table's order, a buffer at a time (roll_bytes.h). Opening the
// rolls ends the slot's open rolls.

// Opens the rolls of the table for the texts, as dice_table_open() reads them, from roll
// `first_roll` (counted from 0) to the end of its rounded number of rolls; the generator jumps
// ahead to that roll, which takes the same short time for any roll. Returns the number of rolls to
// give: 0, and nothing to pull, where the number of rolls is 0 or less, the texts are too long, or
// `first_roll` is not below the rounded number.
std::int32_t dice_rolls_open(std::size_t seed_length, std::size_t count_length,
                             std::uint32_t first_roll);

// Writes the next rolls of the open rolls into the buffer, as many whole rolls as it holds
// (131,072), and returns their length in bytes; 0 once all are given (or none are open).
std::size_t dice_rolls_pull();

// ---- The table as CSV (table/csv_rows.h) ----
// The same rolls as comma-separated values: a first line "roll,first,second,sum", then one line
// per roll ("0,2,6,8": index from 0, the dice, their sum), each ended by CR LF. Made a part at a
// time into the same buffer, so any count takes the same memory. Opening a CSV ends the slot's
// open CSV.
// Its size depends on its dice (a sum of 10 or more takes one byte more), so it is known only at
// its end: the rolls written so far tell how far it is.

// Opens the CSV of the table for the texts, as dice_table_open() reads them. Returns its rounded
// number of rolls: 0, and nothing to pull, where the number of rolls is 0 or less or the texts do
// not fit in the buffer.
std::int32_t dice_csv_open(std::size_t seed_length, std::size_t count_length);

// Writes the next part of the open CSV into the buffer and returns its length; 0 once the whole
// CSV is given (or none is open).
std::size_t dice_csv_pull();

// The number of lines of rolls of the open CSV given so far; 0 where none is open.
std::int32_t dice_csv_rolls_written();

// ---- A table counted in parts side by side, and the fit of the parts' counts added ----
//
// A table's rolls may be counted in parts at once, each part in a slot or an instance of its own
// (a module instance per worker), each from its generator jumped ahead to the part's first roll:
// the parts' pair counts, added, are the whole table's, and the functions below give their
// chi-square and p-value.

// Opens the count of a part of the table for the texts, as dice_counts_open() opens the whole
// table's: its rolls from `first_roll` up to, not including, `end_roll`, both taken no further than
// the table's end. Reaching the part takes the same short time for any roll. Returns the part's
// number of rolls: 0, nothing to count, where `end_roll` is not above `first_roll` or the table has
// no roll at `first_roll`. dice_counts_step() then counts the part (its total is the part's rolls),
// and dice_counts_pairs() and the statistic are those of the part alone.
std::int32_t dice_counts_open_part(std::size_t seed_length, std::size_t count_length,
                                   std::uint32_t first_roll, std::uint32_t end_roll);

// Room for 36 pair counts from the caller (the parts' counts added, by the pairs' index as
// dice_counts_pairs() gives them), which the functions below read. All 0 at first.
std::uint32_t* dice_added_pairs();

// Room for one part's 36 pair counts, as dice_counts_pairs() gives them in the part's instance,
// which dice_added_pairs_add() adds to dice_added_pairs(). All 0 at first.
std::uint32_t* dice_part_pairs();

// Adds the counts in dice_part_pairs() to those of dice_added_pairs() (a count that would pass
// 2^32 - 1, which no table's parts reach, stays there), and returns the rolls they now add up to.
double dice_added_pairs_add();

// The rolls that the counts of dice_added_pairs() add up to.
double dice_added_pairs_rolls();

// How often each sum came among the pairs of dice_added_pairs(), as dice_counts_sums() gives them.
const double* dice_added_pairs_sums();

// Pearson's chi-square statistic, against fair dice, of the sums of the pairs counted as
// dice_added_pairs() holds them now; 0 where all are 0.
double dice_added_pairs_chi_square();

// That statistic's p-value, with 10 degrees of freedom.
double dice_added_pairs_p_value();

// ---- A roll's index (numbers/roll_index.h) ----
// A roll's index read from text by the one rule that the page's "Go to roll" and address and the
// Node package's `from` take: digits, alone or in groups of three with commas or single spaces
// between, blanks around. The reading is kept until the next one, and opens or ends nothing else.

// Reads the `length` bytes at the start of the buffer as a roll's index. Returns 0 where they
// name a roll; else why not: 1 nothing but blanks, 2 a sign, 3 commas or spaces out of place, 4
// anything else (also where `length` is larger than the buffer).
std::int32_t dice_roll_index_read(std::size_t length);

// The roll that dice_roll_index_read() read last, as a number: exact up to 2^53, and past every
// table's end for any index above 2^32 - 1; 0 where it read none.
double dice_roll_index_value();

// Writes the digits of that roll into the buffer, without separators or leading zeros ("0" for
// roll 0), and returns their count; 0 where it read none.
std::size_t dice_roll_index_digits();

// ---- Checking a table (table/table_check.h) ----
// Whether a source's rolls are those its seed gives: the program's text (its header names the
// seed and the count), the CSV, or rows alone with their labels (both with the seed given). The
// source is fed a part at a time through the buffer, so any size takes the same memory. Opening a
// check ends the slot's open check or sum of parts.

// Opens a check of a whole source. The seed, for a source without a header, is read from the
// `seed_length` bytes at the start of the buffer and the table's number of rolls from the
// `count_length` bytes after them, as dice_table_open() reads them; a length of 0 gives none
// (a CSV's count is then its rolls rounded up to a row, and an excerpt's is not known). Returns 1,
// or 0 where the texts do not fit in the buffer (no check is open).
std::int32_t dice_check_open(std::size_t seed_length, std::size_t count_length);

// Opens a check of a part of a source, checked on its own from the generator jumped ahead to it
// (parts side by side, an instance each, whose results are added below), of the table of the seed
// and count read as dice_check_open() reads them: `kind` 0, the first part, is the source from its
// start (a text's header, or a CSV's first line) up to the end of the row (CSV: line) that holds
// roll `end_roll - 1`; 1 and 2 are the rows of a text and the lines of a CSV from the start of
// the row (line) of roll `first_roll` up to there (dice_check_row_offset() says where a part of a
// text starts). A part that ends before the table takes no byte after its rows; the last reads
// on to the source's end. An `end_roll` of 0 is the table's end. Returns 1, or 0 where the texts
// do not fit.
std::int32_t dice_check_open_part(std::size_t seed_length, std::size_t count_length,
                                  std::int32_t kind, std::uint32_t first_roll,
                                  std::uint32_t end_roll);

// Takes the next `length` bytes of the source, which the caller has written at the start of the
// buffer; a chunk may end anywhere, even inside a line. Returns how many it took: all of them, but
// for a part whose rows end inside them, or a check that has ended (at a line that is no part of a
// table, or without the seed it needs); 0 where no check is open.
std::size_t dice_check_feed(std::size_t length);

// Ends the source, and returns the check's status, as a command exits: 0 where every roll
// matches, 1 where any differs (a roll, a row out of place, a file cut short), 2 where the source
// is not a table, or has no header and no seed was given. 2 also where no check is open.
std::int32_t dice_check_finish();

// Writes the verdict, in the words of table/check_verdict.h, into the buffer (UTF-8, with no end
// mark), and returns its length; 0 where no check is open. After dice_check_finish().
std::size_t dice_check_verdict();

// The check's result (table/table_check.h's TableCheckResult), after dice_check_finish(); all 0
// where no check is open. Rolls are counted from 0, lines from 1. Numbers are doubles, exact for
// every count a table has.
// What the source was found to be: 0 nothing of a table, 1 the program's text, 2 CSV, 3 rows.
std::int32_t dice_check_kind();
// 1 where every roll matches, in order, and the source holds them all.
std::int32_t dice_check_matches();
// 1 where the source has no header and no seed was given.
std::int32_t dice_check_seed_needed();
// The seed checked against (the header's, or the one given); -1 where none.
double dice_check_seed();
// The table's rounded number of rolls (0 where not known).
double dice_check_table_rolls();
// The first and the last roll that the source holds (last below first where it holds none).
double dice_check_first_roll();
double dice_check_last_roll();
// The rolls compared, those that differ, and those that matched before the first difference
// or fault.
double dice_check_rolls_checked();
double dice_check_rolls_differing();
double dice_check_rolls_matching_before();
// The first roll that differs, as 7 numbers: its line (0 where no roll differs), the roll, the
// file's first die, second die and sum (the CSV's, else 0), the seed's first die, second die.
const double* dice_check_difference();
// The first fault in the order of the rows, as 5 numbers: its kind (0 none, 1 rows missing, 2 a
// row doubled, 3 a row out of order, 4 a row past the table's end, 5 a header's count not a
// multiple of ten, 6 a label not a multiple of ten), its line, the roll its label names, the
// other roll it is named with (the first missing, the row before it, the table's rolls, the
// header's count), and how many faults there are.
const double* dice_check_fault();
// The first line that is no part of a table, where the check ended, as 2 numbers: why (0 none,
// 1 the file is empty, 2 bytes that are no text, 3 longer than any row, 4 no row label, 5 not ten
// pairs, 6 not a header line, 7 not a CSV line), and its line.
const double* dice_check_not_a_row();
// 1 where the source ends before the table (or the part) does.
std::int32_t dice_check_cut_short();
// The layout, where it is not the program's, as bits: 1 lines that end with CR LF, 2 CSV lines
// that end with LF alone, 4 rows without their trailing blanks, 8 the dialogue's lines, 16 blank
// lines, 32 a last line without its line end.
std::int32_t dice_check_layout();

// The byte of the source at which the table's rows start, after the header (and the dialogue's
// prompts before it): known once the check has been fed that far.
double dice_check_rows_offset();

// The byte at which the row of roll `row_start` (rounded down to a multiple of ten) starts in the
// program's text of a table whose rows start at byte `rows_offset` (dice_check_rows_offset()),
// with lines that end with CR LF (`crlf` 1) and rows without their trailing blanks
// (`blanks_removed` 1): where a part of a text starts.
double dice_check_row_offset(double rows_offset, std::uint32_t row_start, std::int32_t crlf,
                             std::int32_t blanks_removed);

// ---- A check in parts side by side: the parts' results added up ----
// Each part's result, once its check is finished, is read out as a record of numbers
// (dice_check_record()) and handed to the instance that adds them, which writes each into its
// room (dice_check_parts_room()) and adds it, in the order of the parts' rolls. The sum is then
// what dice_check_verdict() and the result's functions above give, as one check of the whole
// source would have given it.

// The number of numbers in a record.
std::size_t dice_check_record_size();

// The open check's result as a record; all 0 where none is open.
const double* dice_check_record();

// Room for one record, written by the caller before dice_check_parts_add().
double* dice_check_parts_room();

// Starts a sum of parts, with none added: ends the slot's open check or sum.
void dice_check_parts_start();

// Adds the record in the room to the sum, as the part after those added (table/table_check.h's
// add_check_part()), and returns the sum's status as dice_check_finish() does; 2 where no sum
// was started.
std::int32_t dice_check_parts_add();

}  // extern "C"

#endif  // DICE_TABLE_EXPORT_H_
