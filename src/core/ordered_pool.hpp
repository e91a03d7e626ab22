// Parallel tasks whose results are taken up in their serial order, so that sums and text come
// out the same on any number of threads.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace rudav {

// Runs work(i, t) for the tasks i = 0..n-1 on nth threads (t = 0..nth-1 the thread) and, on
// the calling thread, take(i) for each finished task in ascending order of i; take returns how
// many tasks are wanted at all (n, or fewer to end the run after them). No task is started
// more than `ahead` places after the one being taken, nor at or after the wanted count, so the
// results held at once stay few. The first task that throws, or the first take that throws,
// ends the run: no later task is started or taken, and its exception is rethrown once the
// threads have finished the tasks they hold. begin(t) runs first on thread t (to make its
// working records there).
inline void ordered_pool(std::size_t n, int nth, std::size_t ahead,
                         const std::function<void(int)>& begin,
                         const std::function<void(std::size_t, int)>& work,
                         const std::function<std::size_t(std::size_t)>& take) {
  const auto done = std::make_unique<bool[]>(n);
  const auto fail = std::make_unique<std::exception_ptr[]>(n);
  std::mutex mx;
  std::condition_variable changed;
  std::size_t taken = 0;  // tasks taken so far (guarded by mx)
  std::size_t limit = n;  // no task at or after limit is started (guarded by mx)
  std::atomic<std::size_t> next{0};
  auto worker = [&](int t) {
    begin(t);
    for (;;) {
      const std::size_t i = next++;
      if (i >= n) return;
      {
        std::unique_lock<std::mutex> lk(mx);
        changed.wait(lk, [&] { return i >= limit || i < taken + ahead; });
        if (i >= limit) return;
      }
      std::exception_ptr e;
      try {
        work(i, t);
      } catch (...) {
        e = std::current_exception();
      }
      {
        const std::lock_guard<std::mutex> lk(mx);
        fail[i] = e;
        done[i] = true;
        if (e) limit = std::min(limit, i + 1);
      }
      changed.notify_all();
    }
  };
  std::exception_ptr failed;
  {
    std::vector<std::jthread> pool;
    for (int t = 0; t < nth; ++t) pool.emplace_back(worker, t);
    for (std::size_t i = 0; i < n && !failed; ++i) {
      {
        std::unique_lock<std::mutex> lk(mx);
        changed.wait(lk, [&] { return done[i]; });
      }
      if (fail[i]) {
        failed = fail[i];
        break;
      }
      std::size_t wanted = n;
      try {
        wanted = take(i);
      } catch (...) {
        failed = std::current_exception();
        break;
      }
      {
        const std::lock_guard<std::mutex> lk(mx);
        taken = i + 1;
        limit = std::min(limit, wanted);
      }
      changed.notify_all();
      if (wanted <= i + 1) break;
    }
    {
      const std::lock_guard<std::mutex> lk(mx);
      limit = 0;  // nothing more is started: every task was taken, or the run ends
    }
    changed.notify_all();
  }  // the threads end here
  if (failed) std::rethrow_exception(failed);
}

}  // namespace rudav
