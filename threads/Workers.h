// Runs a set of workers on threads of their own and carries their faults back: the one place
// where the project starts threads for its work. Standard library only (and the system's thread
// interface, for the size of a stack).
#pragma once

#include <functional>
#include <limits>
#include <stdexcept>

namespace quorsel {

// The system refused a thread that a set of workers cannot do without (an address-space limit,
// too many threads): a fault of the surroundings, not of the program. what() says how many of
// the threads needed were started and the system's reason.
class TThreadsUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Every worker of the set is needed.
constexpr unsigned kAllWorkers = std::numeric_limits<unsigned>::max();

// Runs work(0) on the calling thread and work(1) to work(count - 1) on threads of their own, and
// returns once every one of them has returned. No exception reaches the top of a thread: the
// first one thrown by any worker is kept and rethrown here, on the calling thread, after every
// worker has been joined. `onFault` is called once, on the thread that failed first, so that the
// caller can tell the others to stop (close a queue, set a stop flag); it must not throw. A count
// of 0 runs nothing. The threads started here do not take the signals a user sends (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT): the calling thread does, and a blocking read there is interrupted by
// Ctrl-C.
//
// Workers 0 to needed - 1 each do a part of their own; the workers from `needed` on share theirs
// (they take it from one queue), so the set may run without some of them. When the system refuses
// a thread, no more are started: the workers that run are 0 to n - 1, and n may be below `count`
// but not below `needed`; a refused worker below `needed` is the fault TThreadsUnavailable, and
// the workers started run to their end after `onFault` as after any fault.
void RunWorkers(unsigned count, const std::function<void(unsigned)>& work,
                const std::function<void()>& onFault = {}, unsigned needed = kAllWorkers);

}  // namespace quorsel
