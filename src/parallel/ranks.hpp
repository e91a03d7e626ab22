// The ranks of an MPI run: rank 0 reads the input, owns every file and the console and deals
// work to the others; a build without MPI, or a program that never started MPI, is rank 0 of 1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/log.hpp"

namespace rudav::ranks {

// This process's rank, from 0.
int rank();
// The number of ranks of the run.
int count();

// Starts MPI for the lifetime of main() (in a build with MPI; nothing otherwise).
class Session {
 public:
  Session(int& argc, char**& argv);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
};

// Work rank 0 hands the other ranks.
enum class Job : int { end = 0, static_terms = 1, dynamic_terms = 2 };

// On rank 0: names the next job to every other rank.
void announce(Job job);
// On the other ranks: waits for the next job from rank 0.
Job next_job();

// Ends every rank of the run at once with the status, after a failure that leaves the ranks
// unable to go on together.
[[noreturn]] void abort_all(int status);

// Sends the bytes of rank 0 to every rank (they replace the bytes on the others).
void broadcast(std::vector<std::byte>& bytes);

// While it lives on rank 0, the other ranks take jobs; its end gives them the job `end`.
class Shift {
 public:
  Shift() = default;
  ~Shift();
  Shift(const Shift&) = delete;
  Shift& operator=(const Shift&) = delete;
};

// Point-to-point messages between rank 0 and another rank, by tag.
void send(int to, int tag, const std::vector<std::byte>& bytes);
// Waits for the next message from `from` (of tag `tag`, or of any tag when tag < 0); sets tag
// to the tag it came with.
std::vector<std::byte> receive(int from, int& tag);
// Whether a message of tag `tag` from `from` is waiting.
bool waiting(int from, int tag);
// A message on its way that is waited for when the last copy of the handle ends.
using Posted = std::shared_ptr<void>;
// Sends a small message without waiting for the receiver.
Posted post(int to, int tag, std::vector<std::byte> bytes);

// One finished work item: its text, how it ended and its results. The exception itself stays
// on the rank that computed the item; the others see its kind and message.
struct Item {
  std::string con, chk;         // its console and check-file text
  std::exception_ptr fail;      // what ended it early, on its own rank
  int end = 0;                  // 0 complete, 1 limit stop, 2 input error, 3 no memory, 4 other
  std::string file, expected;   // the input error's file and what was expected (the message
  std::int64_t line = 0;        //   of another error in `expected`), and its line
  std::vector<std::byte> data;  // its results, as its computing code packed them
  bool failed() const { return end != 0; }
};

// The item of a computation whose text is in `text` and which ended with `fail` (null when
// it completed).
Item item_of(LogBuffer& text, std::exception_ptr fail);
// Writes the item's text to log and pushes the console out.
void write_text(Log& log, const Item& it);
// Throws the failure of a failed item again: its own exception on the rank that computed it,
// the same kind of exception elsewhere.
[[noreturn]] void rethrow(const Item& it);

// n work items in a fixed order, dealt round robin (item g to rank g % count()) so that items
// whose cost grows along the order keep every rank equally busy. Rank 0 takes in the items of
// all ranks in their order and hands each to `use`; the first failed item in that order is the
// last one taken in, as on one process.
// Two counts of work done that the ranks add up when a round closes.
using Tally = std::array<long long, 2>;

class Dealer {
 public:
  using Use = std::function<void(std::size_t g, Item& it)>;
  Dealer(std::size_t n, Use use);
  // The items of this rank, ascending.
  std::vector<std::size_t> mine() const;
  // Hands in this rank's k-th item, finished: rank 0 takes in the items up to it, the other
  // ranks send it to rank 0. Returns how many of this rank's items are still wanted (all of
  // them, or fewer once an earlier item failed here or elsewhere).
  std::size_t hand_in(std::size_t k, Item&& it);
  // After this rank's last wanted item: rank 0 takes in the rest, every rank ends the round,
  // and `tally` (counts of work done) becomes the sum over the ranks on rank 0. Returns, on
  // rank 0, the first failed item in order, if any.
  std::optional<Item> close(Tally& tally);

 private:
  // Takes in the items of the other ranks before item g; false when one of them failed.
  bool take_until(std::size_t g);
  // Takes in item g; false when it failed.
  bool take(std::size_t g, Item& it);
  std::size_t wanted_of_mine(std::size_t g_end) const;

  std::size_t n_;
  Use use_;
  int rank_, count_;
  std::size_t next_ = 0;      // rank 0: the next item to take in
  std::size_t end_;           // items wanted at all: n, or one past the first failure
  std::optional<Item> fail_;  // rank 0: the first failed item
  bool told_ = false;         // other ranks: the end of the round has been heard
};

}  // namespace rudav::ranks
