// Work items dealt over the ranks and taken in by rank 0 in their fixed order.
#include <new>
#include <sstream>
#include <stdexcept>

#include "core/errors.hpp"
#include "parallel/pack.hpp"
#include "parallel/ranks.hpp"

namespace rudav::ranks {
namespace {

// Message tags of a round of dealt items.
constexpr int kItem = 1;  // one finished item, to rank 0
constexpr int kEnd = 2;   // a rank's last message of the round, with its tally, to rank 0
constexpr int kStop = 3;  // from rank 0: how many items the round wants at all

// An item as bytes, without its exception.
std::vector<std::byte> bytes_of(const Item& it) {
  Pack p;
  p.put(it.con);
  p.put(it.chk);
  p.put(it.end);
  p.put(it.file);
  p.put(it.expected);
  p.put(it.line);
  p.put(it.data);
  return std::move(p.bytes());
}

// The item back from its bytes.
Item item_from(const std::vector<std::byte>& bytes) {
  Unpack u(bytes);
  Item it;
  u.get(it.con);
  u.get(it.chk);
  u.get(it.end);
  u.get(it.file);
  u.get(it.expected);
  u.get(it.line);
  u.get(it.data);
  return it;
}

// One whole number as bytes.
template <class T>
std::vector<std::byte> bytes_of_value(T v) {
  Pack p;
  p.put(v);
  return std::move(p.bytes());
}

// The whole number back from its bytes.
template <class T>
T value_from(const std::vector<std::byte>& bytes) {
  Unpack u(bytes);
  T v{};
  u.get(v);
  return v;
}

}  // namespace

Shift::~Shift() {
  if (rank() == 0 && count() > 1) announce(Job::end);
}

void write_text(Log& log, const Item& it) {
  // Console text, then check-file text, as the item's computation wrote them.
  log.console() << it.con;
  log.check() << it.chk;
  log.flush();
}

Item item_of(LogBuffer& text, std::exception_ptr fail) {
  // The text as two strings, the failure as its kind and message.
  std::ostringstream con, chk;
  Log to(con, chk);
  text.replay(to);
  Item it;
  it.con = std::move(con).str();
  it.chk = std::move(chk).str();
  it.fail = fail;
  if (!fail) return it;
  try {
    std::rethrow_exception(fail);
  } catch (const RunStop& s) {
    it.end = 1;
    it.expected = s.why;
  } catch (const InputError& e) {
    it.end = 2;
    it.file = e.file();
    it.line = e.line();
    it.expected = e.expected();
  } catch (const std::bad_alloc&) {
    it.end = 3;
  } catch (const std::exception& e) {
    it.end = 4;
    it.expected = e.what();
  } catch (...) {
    it.end = 4;
    it.expected = "an unknown failure";
  }
  return it;
}

void rethrow(const Item& it) {
  if (it.fail) std::rethrow_exception(it.fail);
  switch (it.end) {
    case 1:
      throw RunStop{it.expected};
    case 2:
      throw InputError(it.file, it.line, it.expected);
    case 3:
      throw std::bad_alloc();
    default:
      throw std::runtime_error(it.expected);
  }
}

Dealer::Dealer(std::size_t n, Use use)
    : n_(n), use_(std::move(use)), rank_(rank()), count_(count()), end_(n) {}

std::vector<std::size_t> Dealer::mine() const {
  std::vector<std::size_t> g;
  for (std::size_t i = static_cast<std::size_t>(rank_); i < n_;
       i += static_cast<std::size_t>(count_))
    g.push_back(i);
  return g;
}

std::size_t Dealer::wanted_of_mine(std::size_t g_end) const {
  // The items rank_, rank_ + count_, ... below g_end.
  const auto r = static_cast<std::size_t>(rank_), c = static_cast<std::size_t>(count_);
  return g_end > r ? (g_end - r + c - 1) / c : 0;
}

bool Dealer::take(std::size_t g, Item& it) {
  use_(g, it);
  next_ = g + 1;
  if (!it.failed()) return true;
  end_ = g + 1;
  fail_ = std::move(it);
  return false;
}

bool Dealer::take_until(std::size_t g) {
  while (next_ < g) {
    int tag = kItem;
    Item it = item_from(receive(static_cast<int>(next_ % static_cast<std::size_t>(count_)), tag));
    if (!take(next_, it)) return false;
  }
  return true;
}

std::size_t Dealer::hand_in(std::size_t k, Item&& it) {
  const std::size_t g = static_cast<std::size_t>(rank_) + k * static_cast<std::size_t>(count_);
  if (rank_ == 0) {
    if (take_until(g)) take(g, it);
    return wanted_of_mine(end_);
  }
  send(0, kItem, bytes_of(it));
  if (it.failed()) end_ = g + 1;
  if (!told_ && waiting(0, kStop)) {
    int tag = kStop;
    end_ = std::min(end_, value_from<std::size_t>(receive(0, tag)));
    told_ = true;
  }
  return wanted_of_mine(end_);
}

std::optional<Item> Dealer::close(Tally& tally) {
  if (rank_ != 0) {
    send(0, kEnd, bytes_of_value(tally));
    if (!told_) {
      int tag = kStop;
      receive(0, tag);
      told_ = true;
    }
    return std::nullopt;
  }
  if (!fail_) take_until(n_);
  // Tell every rank where the round ends, then read what each still sends up to its end.
  std::vector<Posted> notes;
  for (int r = 1; r < count_; ++r) notes.push_back(post(r, kStop, bytes_of_value(end_)));
  for (int r = 1; r < count_; ++r) {
    for (;;) {
      int tag = -1;
      const std::vector<std::byte> bytes = receive(r, tag);
      if (tag != kEnd) continue;  // an item after the end of the round
      const Tally t = value_from<Tally>(bytes);
      tally[0] += t[0];
      tally[1] += t[1];
      break;
    }
  }
  return std::move(fail_);
}

}  // namespace rudav::ranks
