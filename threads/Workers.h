// Runs a set of workers on threads of their own and carries their faults back: the one place
// where the project starts threads for its work. Standard library only.
#pragma once

#include <functional>

namespace quorsel {

// Runs work(0) on the calling thread and work(1) to work(count - 1) on threads of their own, and
// returns once every one of them has returned. No exception reaches the top of a thread: the
// first one thrown by any worker (or the failure to start a thread) is kept and rethrown here,
// on the calling thread, after every worker has been joined. `onFault` is called once, on the
// thread that failed first, so that the caller can tell the others to stop (close a queue, set a
// stop flag); it must not throw. A count of 0 runs nothing. The threads started here do not take
// the signals a user sends (SIGINT, SIGTERM, SIGHUP, SIGQUIT): the calling thread does, and a
// blocking read there is interrupted by Ctrl-C.
void RunWorkers(unsigned count, const std::function<void(unsigned)>& work,
                const std::function<void()>& onFault = {});

}  // namespace quorsel
