/*
 * Serves roll tables, counts, raw rolls, CSV and checks to a caller that can pass only numbers and
 * pointers. An opening function reads the seed and count texts from the shared buffer, drops what
 * the current slot held of that kind, and builds a new generator in its place. Pull, step and feed
 * calls then move that generator on, and the remaining functions read its results. The buffer and
 * the arrays for sums and check results are shared by all slots, so a caller must read them before
 * another call overwrites them. Nothing here takes a lock, so calls must not overlap.
 */
#include "exports/table_export.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "numbers/number_reader.h"
#include "numbers/roll_index.h"
#include "table/check_verdict.h"
#include "table/csv_rows.h"
#include "table/roll_bytes.h"
#include "table/roll_counts.h"
#include "table/roll_table.h"
#include "table/table_check.h"

namespace {

// A part of the table at a time: 256 KiB, the size of the blocks the program writes. All slots
// share it.
char buffer[std::size_t{1} << 18];

// What a slot holds open: each with a generator of its own, so that all may be open at once.
struct Slot {
  // The open table, or rows of one.
  std::optional<dice::RollTableParts> table;
  // The open count, and the count of a part.
  std::optional<dice::RollCounts> counts;
  // The open rolls.
  std::optional<dice::RollBytes> rolls;
  // The open CSV.
  std::optional<dice::CsvTableParts> csv;
  // The open check, or the sum of a check's parts (dice_check_parts_start()): one or the other.
  std::optional<dice::TableCheck> check;
  std::optional<dice::TableCheckResult> parts_sum;
  // The pair counts that a caller adds up from the parts, and one part's counts to add.
  std::uint32_t added_pairs[dice::kPairKinds] = {};
  std::uint32_t part_pairs[dice::kPairKinds] = {};
  // Room for a part's record, written by the caller.
  std::vector<double> parts_room;
};

// The slots, made when first used, and the one that the functions act on.
std::unique_ptr<Slot> slots[kDiceSlots];
// Points into `slots`, whose entries are not replaced once made, so it stays valid after the first
// use.
Slot* current = nullptr;

// Falls back to slot 0 on first use. A null `current` means that dice_use_slot() has made no slot
// yet, so this cannot replace a slot that holds something open.
Slot& slot() {
  if (current == nullptr) {
    slots[0] = std::make_unique<Slot>();
    current = slots[0].get();
  }
  return *current;
}

// The number in `length` bytes of the buffer from `first`, read as the program reads an argument.
template <typename Number>
Number read_argument(std::size_t first, std::size_t length) {
  // The stream works on a copy of the bytes, so the text needs no end mark in the buffer: `length`
  // alone ends it.
  std::istringstream text(std::string(buffer + first, length));
  Number value = 0;
  if constexpr (std::is_signed_v<Number>) {
    dice::read_signed(text, value);
  } else {
    dice::read_unsigned(text, value);
  }
  return value;
}

// Whether `seed_length` and `count_length` bytes fit in the buffer together: compared one at a
// time, since their sum may wrap.
bool texts_fit(std::size_t seed_length, std::size_t count_length) {
  // With a seed length of 1 and the largest std::size_t as count length, the sum would wrap to 0
  // and seem to fit. Here the count length is compared with the 262,143 bytes left, and refused.
  return seed_length <= sizeof buffer && count_length <= sizeof buffer - seed_length;
}

// The number of rolls that the texts ask for: 0 where they do not fit in the buffer.
std::int32_t read_roll_count(std::size_t seed_length, std::size_t count_length) {
  // Texts that are too long give the same 0 as a count of 0, so callers need only one test, for 0
  // or less.
  return texts_fit(seed_length, count_length)
             ? read_argument<std::int32_t>(seed_length, count_length)
             : 0;
}

}  // namespace

std::int32_t dice_use_slot(std::int32_t slot_number) {
  if (slot_number < 0 || slot_number >= kDiceSlots) {
    return 0;
  }
  // A reference, so that a new slot is stored in the array itself. A slot chosen before keeps all
  // that is open in it.
  std::unique_ptr<Slot>& chosen = slots[slot_number];
  if (!chosen) {
    chosen = std::make_unique<Slot>();
  }
  current = chosen.get();
  return 1;
}

char* dice_table_buffer() {
  return buffer;
}

std::size_t dice_table_buffer_size() {
  return sizeof buffer;
}

std::uint64_t dice_table_open(std::size_t seed_length, std::size_t count_length) {
  std::optional<dice::RollTableParts>& table = slot().table;
  // Dropped before the texts are looked at, so that after a failed opening dice_table_pull() gives
  // nothing rather than the rest of the old table.
  table.reset();
  if (!texts_fit(seed_length, count_length)) {
    return 0;
  }
  const auto seed = read_argument<std::uint32_t>(0, seed_length);
  // The count's text follows the seed's directly: for "42" and "100", the buffer starts with
  // "42100" and the lengths 2 and 3 divide it.
  const auto roll_count = read_argument<std::int32_t>(seed_length, count_length);
  table.emplace(seed, roll_count);
  return roll_count > 0 ? dice::roll_table_size(seed, roll_count) : 0;
}

std::size_t dice_table_pull() {
  std::optional<dice::RollTableParts>& table = slot().table;
  // The part is written over the seed's and the count's texts, so a caller must write them again
  // before the next opening.
  return table ? table->next_part(buffer, sizeof buffer) : 0;
}

std::int32_t dice_table_roll_count(std::size_t seed_length, std::size_t count_length) {
  const std::int32_t roll_count = read_roll_count(seed_length, count_length);
  return roll_count > 0 ? dice::rounded_roll_count(roll_count) : 0;
}

std::uint32_t dice_table_seed(std::size_t seed_length, std::size_t count_length) {
  // The count's length is tested although its text is not read, so that texts dice_table_open()
  // refuses give 0 here too.
  return texts_fit(seed_length, count_length) ? read_argument<std::uint32_t>(0, seed_length) : 0;
}

std::int32_t dice_table_count_read(std::size_t seed_length, std::size_t count_length) {
  return read_roll_count(seed_length, count_length);
}

std::int32_t dice_table_count_wrapped(std::size_t seed_length, std::size_t count_length) {
  if (!texts_fit(seed_length, count_length)) {
    return 0;
  }
  std::istringstream text(std::string(buffer + seed_length, count_length));
  std::int32_t value = 0;
  bool wrapped = false;
  // This form of the reader also reports wrapping, which read_argument() does not pass on; hence
  // the stream of its own.
  dice::read_signed(text, value, wrapped);
  return wrapped ? 1 : 0;
}

std::uint64_t dice_table_open_rows(std::size_t seed_length, std::size_t count_length,
                                   std::uint32_t first_roll, std::uint32_t end_roll) {
  std::optional<dice::RollTableParts>& table = slot().table;
  table.reset();
  const std::int32_t roll_count = read_roll_count(seed_length, count_length);
  if (roll_count <= 0) {
    return 0;
  }
  // Whole rows only: in a table of 100 rolls, `first_roll` 25 and `end_roll` 41 take the rows that
  // hold rolls 20 to 49. The rounded count is used, since the table's last row is always filled
  // up.
  const dice::RowRange rows =
      dice::rows_holding(dice::rounded_roll_count(roll_count), first_roll, end_roll);
  // No row in the range: return before emplace(), so that no table is open and a pull gives 0.
  if (rows.end_row_start == rows.first_row_start) {
    return 0;
  }
  table.emplace(read_argument<std::uint32_t>(0, seed_length), roll_count, first_roll, end_roll);
  return dice::roll_rows_size(rows.first_row_start, rows.end_row_start);
}

std::int32_t dice_counts_open(std::size_t seed_length, std::size_t count_length) {
  std::optional<dice::RollCounts>& counts = slot().counts;
  counts.reset();
  const std::int32_t roll_count = read_roll_count(seed_length, count_length);
  if (roll_count <= 0) {
    return 0;
  }
  counts.emplace(read_argument<std::uint32_t>(0, seed_length), roll_count);
  return counts->roll_count();
}

std::int32_t dice_counts_step(std::int32_t max_rolls) {
  std::optional<dice::RollCounts>& counts = slot().counts;
  if (!counts) {
    return 0;
  }
  // The caller chooses how much is counted in one call, and so how soon it has control back.
  // Counting is done when the returned total equals the number that the opening returned.
  counts->count(max_rolls);
  return counts->counted();
}

namespace {

// The pairs counted by the slot's open count; all 0 where none is open.
const std::uint32_t (&counted_pairs())[dice::kPairKinds] {
  // Stands in for a count that is not open, so the readers below need no case of their own. It is
  // static because a reference to its pairs is returned.
  static const dice::RollCounts none;
  const std::optional<dice::RollCounts>& counts = slot().counts;
  return (counts ? *counts : none).pairs();
}

// The sums of the pairs counted `pairs`, as numbers, in `sums`.
const double* sums_as_numbers(const std::uint32_t (&pairs)[dice::kPairKinds],
                              double (&sums)[dice::kSumKinds]) {
  // 64 bits, since a sum may collect several pair counts: the six pairs that make 7 may reach 6 *
  // 4,294,967,295 = 25,769,803,770, too much for 32 bits but still exact as a double.
  std::uint64_t counted[dice::kSumKinds];
  dice::sum_counts(pairs, counted);
  std::copy(std::begin(counted), std::end(counted), std::begin(sums));
  return sums;
}

// The fair shares in 36ths, as dice_sum_fair_ways() gives them.
constexpr auto fair_ways = [] {
  // An array cannot be returned from a function, so a struct carries it. The table is filled at
  // compile time; index 0 stands for the sum 2 (1 way) and index 5 for the sum 7 (6 ways).
  struct Ways {
    std::int32_t of[dice::kSumKinds];
  } ways{};
  for (int sum = 0; sum < dice::kSumKinds; ++sum) {
    ways.of[sum] = dice::fair_ways(sum);
  }
  return ways;
}();

// The sums as dice_counts_sums() and dice_added_pairs_sums() give them, until the next call.
double counted_sums[dice::kSumKinds];
// Kept apart from `counted_sums`, so that a caller may hold the sums of an open count and of added
// parts at once. Neither belongs to a slot: the same function called for another slot overwrites
// its array.
double added_sums[dice::kSumKinds];

}  // namespace

const std::uint32_t* dice_counts_pairs() {
  // Handed out without a copy, unlike the sums: read it before another count is opened in this
  // slot.
  return counted_pairs();
}

const double* dice_counts_sums() {
  return sums_as_numbers(counted_pairs(), counted_sums);
}

const std::int32_t* dice_sum_fair_ways() {
  return fair_ways.of;
}

double dice_counts_chi_square() {
  return dice::pairs_chi_square(counted_pairs());
}

double dice_counts_p_value() {
  // Works the statistic out anew from the counts as they stand, so it needs no earlier call of
  // dice_counts_chi_square().
  return dice::chi_square_p_value(dice_counts_chi_square());
}

// The rolls as numbers.

std::int32_t dice_rolls_open(std::size_t seed_length, std::size_t count_length,
                             std::uint32_t first_roll) {
  std::optional<dice::RollBytes>& rolls = slot().rolls;
  rolls.reset();
  const std::int32_t roll_count = read_roll_count(seed_length, count_length);
  if (roll_count <= 0) {
    return 0;
  }
  rolls.emplace(read_argument<std::uint32_t>(0, seed_length), roll_count, first_roll);
  return rolls->rolls_left();
}

std::size_t dice_rolls_pull() {
  std::optional<dice::RollBytes>& rolls = slot().rolls;
  // The buffer's 262,144 bytes hold an even number of dice, so a full part ends with a whole roll.
  return rolls ? rolls->next_part(reinterpret_cast<std::uint8_t*>(buffer), sizeof buffer) : 0;
}

// ---- The table as CSV ----

static_assert(sizeof buffer >= dice::kSmallestCsvBlock, "the buffer takes a part of the CSV");

std::int32_t dice_csv_open(std::size_t seed_length, std::size_t count_length) {
  std::optional<dice::CsvTableParts>& csv = slot().csv;
  csv.reset();
  const std::int32_t roll_count = read_roll_count(seed_length, count_length);
  if (roll_count <= 0) {
    return 0;
  }
  csv.emplace(read_argument<std::uint32_t>(0, seed_length), roll_count);
  // The total against which dice_csv_rolls_written() shows progress, since the CSV's size in bytes
  // is not known beforehand.
  return dice::rounded_roll_count(roll_count);
}

std::size_t dice_csv_pull() {
  std::optional<dice::CsvTableParts>& csv = slot().csv;
  return csv ? csv->next_part(buffer, sizeof buffer) : 0;
}

std::int32_t dice_csv_rolls_written() {
  const std::optional<dice::CsvTableParts>& csv = slot().csv;
  return csv ? csv->rolls_written() : 0;
}

// ---- A table counted in parts side by side, and the fit of the parts' counts added ----

std::int32_t dice_counts_open_part(std::size_t seed_length, std::size_t count_length,
                                   std::uint32_t first_roll, std::uint32_t end_roll) {
  // The same place as a whole table's count, which is why stepping, pairs and statistics need no
  // version for parts.
  std::optional<dice::RollCounts>& counts = slot().counts;
  counts.reset();
  const std::int32_t roll_count = read_roll_count(seed_length, count_length);
  if (roll_count <= 0) {
    return 0;
  }
  counts.emplace(read_argument<std::uint32_t>(0, seed_length), roll_count, first_roll, end_roll);
  return counts->roll_count();
}

std::uint32_t* dice_added_pairs() {
  // Points into the slot current at this call, and goes on pointing there after dice_use_slot()
  // chooses another. No function here clears the counts: the caller writes zeros before it starts
  // a new total.
  return slot().added_pairs;
}

std::uint32_t* dice_part_pairs() {
  return slot().part_pairs;
}

// Leaves the part's counts as they are, so a second call without new ones adds the same part
// twice.
double dice_added_pairs_add() {
  Slot& open = slot();
  for (int pair = 0; pair < dice::kPairKinds; ++pair) {
    // The room left below the largest 32-bit number: from 4,294,967,290 it is 5, so a part's 10
    // adds only 5 and the count stops at 4,294,967,295 instead of wrapping to a small number.
    const std::uint32_t room = UINT32_MAX - open.added_pairs[pair];
    open.added_pairs[pair] += std::min(open.part_pairs[pair], room);
  }
  return dice_added_pairs_rolls();
}

double dice_added_pairs_rolls() {
  double total = 0;
  for (const std::uint32_t count : slot().added_pairs) {
    total += count;
  }
  return total;
}

const double* dice_added_pairs_sums() {
  return sums_as_numbers(slot().added_pairs, added_sums);
}

double dice_added_pairs_chi_square() {
  return dice::pairs_chi_square(slot().added_pairs);
}

double dice_added_pairs_p_value() {
  return dice::chi_square_p_value(dice::pairs_chi_square(slot().added_pairs));
}

// ---- A roll's index ----

namespace {

// The last roll's index read.
dice::RollIndex roll_index;

}  // namespace

std::int32_t dice_roll_index_read(std::size_t length) {
  // Refused before any byte is read, as a view of that length would run past the buffer. The fresh
  // RollIndex also clears the roll and digits of an earlier reading.
  if (length > sizeof buffer) {
    roll_index = dice::RollIndex{};
    roll_index.fault = dice::RollIndexFault::kNotDigits;
  } else {
    roll_index = dice::read_roll_index(std::string_view(buffer, length));
  }
  return static_cast<std::int32_t>(roll_index.fault);
}

double dice_roll_index_value() {
  return static_cast<double>(roll_index.roll);
}

std::size_t dice_roll_index_digits() {
  // Overwrites the start of the text that was read. The reading itself is kept in `roll_index`, so
  // the value may still be asked for afterwards.
  std::copy(roll_index.digits.begin(), roll_index.digits.end(), buffer);
  return roll_index.digits.size();
}

// ---- Checking a table ----

namespace {

// The result of the open check, or the sum of parts, or an empty one where neither is open.
const dice::TableCheckResult& check_result() {
  static const dice::TableCheckResult none;
  const Slot& open = slot();
  // The functions that open either one end the other first, so at most one is there. Before
  // dice_check_finish(), an open check shows its result as it stands so far.
  return open.check ? open.check->result() : open.parts_sum ? *open.parts_sum : none;
}

// The status of a result, as a command exits with it.
std::int32_t check_status(const dice::TableCheckResult& result) {
  // Matching is tested first. After that, 2 means that nothing could be compared as a table, and 1
  // that a table was recognised but is not the seed's: a CSV with one wrong roll gives 1.
  if (result.matches) {
    return 0;
  }
  return result.kind == dice::CheckedKind::kNone || result.seed_needed ? 2 : 1;
}

// The options for the texts: the seed and the count, where each is given.
dice::CheckOptions check_options(std::size_t seed_length, std::size_t count_length) {
  dice::CheckOptions options;
  // Decided by the text's length, not its value, so that the text "0" gives seed 0 while an empty
  // text gives none.
  options.seed_given = seed_length > 0;
  // Reads the buffer without testing the lengths: callers must have passed them through
  // texts_fit().
  options.seed = read_argument<std::uint32_t>(0, seed_length);
  options.roll_count =
      count_length > 0 ? read_argument<std::int32_t>(seed_length, count_length) : 0;
  return options;
}

// Numbers of the result, for dice_check_difference(), dice_check_fault() and
// dice_check_not_a_row().
double difference[7];
double fault[5];
double not_a_row[2];

}  // namespace

std::int32_t dice_check_open(std::size_t seed_length, std::size_t count_length) {
  Slot& open = slot();
  // Both are ended even if the texts are then refused, so that no result of an earlier check can
  // be taken for this one's.
  open.check.reset();
  open.parts_sum.reset();
  if (!texts_fit(seed_length, count_length)) {
    return 0;
  }
  open.check.emplace(check_options(seed_length, count_length));
  return 1;
}

std::int32_t dice_check_open_part(std::size_t seed_length, std::size_t count_length,
                                  std::int32_t kind, std::uint32_t first_roll,
                                  std::uint32_t end_roll) {
  Slot& open = slot();
  open.check.reset();
  open.parts_sum.reset();
  if (!texts_fit(seed_length, count_length)) {
    return 0;
  }
  dice::CheckOptions options = check_options(seed_length, count_length);
  // For kind 0 `first_roll` is ignored, as that part starts at the source's beginning and finds
  // out its kind itself. Any kind other than 0 and 2 is taken as text rows.
  if (kind != 0) {
    options.part_kind = kind == 2 ? dice::CheckedKind::kCsv : dice::CheckedKind::kText;
    options.first_roll = first_roll;
  }
  options.end_roll = end_roll;
  open.check.emplace(options);
  return 1;
}

std::size_t dice_check_feed(std::size_t length) {
  std::optional<dice::TableCheck>& check = slot().check;
  // A length above the buffer's size is cut to it, so the returned number may be smaller than
  // `length` for that reason too.
  return check ? check->feed(buffer, std::min(length, sizeof buffer)) : 0;
}

std::int32_t dice_check_finish() {
  std::optional<dice::TableCheck>& check = slot().check;
  if (!check) {
    // Also the answer while a sum of parts is open: its status comes from dice_check_parts_add().
    return 2;
  }
  return check_status(check->finish());
}

std::size_t dice_check_verdict() {
  // Tested here because check_result() would hand back its empty result, and a verdict would be
  // written on a check that never took place.
  if (!slot().check && !slot().parts_sum) {
    return 0;
  }
  const std::string verdict = dice::check_verdict(check_result());
  const std::size_t length = std::min(verdict.size(), sizeof buffer);
  std::copy_n(verdict.data(), length, buffer);
  return length;
}

std::int32_t dice_check_kind() {
  return static_cast<std::int32_t>(check_result().kind);
}

std::int32_t dice_check_matches() {
  return check_result().matches ? 1 : 0;
}

std::int32_t dice_check_seed_needed() {
  return check_result().seed_needed ? 1 : 0;
}

double dice_check_seed() {
  // Every unsigned 32-bit number, 0 included, may be a seed, so only a number outside that range
  // can mean that none is known.
  return check_result().seed_known ? static_cast<double>(check_result().seed) : -1.0;
}

double dice_check_table_rolls() {
  return check_result().table_rolls;
}

double dice_check_first_roll() {
  return static_cast<double>(check_result().first_roll);
}

double dice_check_last_roll() {
  return static_cast<double>(check_result().last_roll);
}

double dice_check_rolls_checked() {
  return static_cast<double>(check_result().rolls_checked);
}

double dice_check_rolls_differing() {
  return static_cast<double>(check_result().rolls_differing);
}

double dice_check_rolls_matching_before() {
  return static_cast<double>(check_result().rolls_matching_before);
}

const double* dice_check_difference() {
  const dice::TableCheckResult& result = check_result();
  // Lines are counted from 1, so a line of 0 tells the caller that the other six numbers name no
  // difference.
  const double values[] = {result.differs ? static_cast<double>(result.difference_line) : 0,
                           static_cast<double>(result.difference_roll),
                           static_cast<double>(result.file_pair.first),
                           static_cast<double>(result.file_pair.second),
                           static_cast<double>(result.file_pair.sum),
                           static_cast<double>(result.table_pair.first),
                           static_cast<double>(result.table_pair.second)};
  std::copy(std::begin(values), std::end(values), difference);
  return difference;
}

const double* dice_check_fault() {
  const dice::TableCheckResult& result = check_result();
  const double values[] = {
      static_cast<double>(result.fault), static_cast<double>(result.fault_line),
      static_cast<double>(result.fault_roll), static_cast<double>(result.fault_other),
      static_cast<double>(result.faults)};
  std::copy(std::begin(values), std::end(values), fault);
  return fault;
}

const double* dice_check_not_a_row() {
  const dice::TableCheckResult& result = check_result();
  not_a_row[0] = static_cast<double>(result.not_a_row);
  not_a_row[1] = static_cast<double>(result.not_a_row_line);
  return not_a_row;
}

std::int32_t dice_check_cut_short() {
  return check_result().cut_short ? 1 : 0;
}

std::int32_t dice_check_layout() {
  const dice::CheckLayout& layout = check_result().layout;
  // The bits add up: CR LF line ends (1) with the trailing blanks removed (4) give 5.
  return (layout.crlf ? 1 : 0) | (layout.lf ? 2 : 0) | (layout.blanks_removed ? 4 : 0) |
         (layout.dialogue ? 8 : 0) | (layout.blank_lines ? 16 : 0) |
         (layout.no_last_line_end ? 32 : 0);
}

double dice_check_rows_offset() {
  return static_cast<double>(check_result().rows_offset);
}

double dice_check_row_offset(double rows_offset, std::uint32_t row_start, std::int32_t crlf,
                             std::int32_t blanks_removed) {
  // Limited to the largest count before the conversion, so that it fits a signed number, then
  // rounded down to its row by whole division: 1237 / 10 * 10 is 1230.
  const auto row = static_cast<std::int32_t>(
      std::min<std::uint32_t>(row_start, static_cast<std::uint32_t>(dice::kLargestRollCount)) / 10 *
      10);
  // A negative offset becomes 0 first, since converting a negative double to an unsigned integer
  // is undefined.
  return static_cast<double>(dice::text_row_offset(
      static_cast<std::uint64_t>(std::max(rows_offset, 0.0)), row, crlf != 0, blanks_removed != 0));
}

// ---- A check in parts side by side ----

namespace {

// Counted by visiting the fields at compile time, so the record's size follows visit_fields()
// without a number to keep in step by hand.
constexpr std::size_t kRecordSize = [] {
  std::size_t size = 0;
  dice::TableCheckResult result;
  dice::visit_fields(result, [&](const auto&) { ++size; });
  return size;
}();

double record[kRecordSize];

}  // namespace

std::size_t dice_check_record_size() {
  return kRecordSize;
}

// A record has no names or version: a number's place is its field's turn in visit_fields(). The
// instance that writes a record and the one that adds it must therefore visit the same fields in
// the same order.
const double* dice_check_record() {
  std::size_t at = 0;
  dice::visit_fields(check_result(), [&](const auto& field) {
    using Field = std::decay_t<decltype(field)>;
    if constexpr (std::is_enum_v<Field>) {
      record[at++] = static_cast<double>(static_cast<std::underlying_type_t<Field>>(field));
    } else {
      record[at++] = static_cast<double>(field);
    }
  });
  return record;
}

double* dice_check_parts_room() {
  std::vector<double>& room = slot().parts_room;
  // Only the first call in a slot changes the size, filling the room with zeros. Later calls keep
  // both address and contents, which dice_check_parts_add() relies on when it fetches the room to
  // read what the caller wrote.
  room.resize(kRecordSize);
  return room.data();
}

void dice_check_parts_start() {
  Slot& open = slot();
  open.check.reset();
  // An empty result to add to. Without it dice_check_parts_add() returns 2 and adds nothing.
  open.parts_sum.emplace();
}

std::int32_t dice_check_parts_add() {
  std::optional<dice::TableCheckResult>& parts_sum = slot().parts_sum;
  const double* parts_room = dice_check_parts_room();
  if (!parts_sum) {
    return 2;
  }
  dice::TableCheckResult part;
  std::size_t at = 0;
  dice::visit_fields(part, [&](auto& field) {
    using Field = std::decay_t<decltype(field)>;
    // Takes one number per field, the reverse of dice_check_record(). The index must move on for
    // each field whatever its type, or all later fields would receive their neighbours' values.
    const double value = parts_room[at++];
    if constexpr (std::is_enum_v<Field>) {
      field = static_cast<Field>(static_cast<std::underlying_type_t<Field>>(value));
    } else if constexpr (std::is_same_v<Field, bool>) {
      field = value != 0;
    } else {
      field = static_cast<Field>(value);
    }
  });
  // The part counts as the one that follows those already added, so parts that finish out of turn
  // must wait for theirs. The room is not cleared: adding again without a new record would add the
  // same part twice.
  dice::add_check_part(*parts_sum, part);
  // The status of the parts so far, so it answers for the whole source only after the last part.
  return check_status(*parts_sum);
}
