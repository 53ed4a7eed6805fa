#pragma once
// The stop signals of the programs: SIGINT and SIGTERM are blocked in every thread (threads
// started later inherit the mask) and waited for by one, SIGPIPE is ignored.
#include <signal.h>

namespace pricewell {

inline sigset_t blockStopSignals() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    signal(SIGPIPE, SIG_IGN);
    return stop;
}

// Blocks until one of them comes.
inline void waitForStopSignal(const sigset_t& stop) {
    int sig = 0;
    sigwait(&stop, &sig);
}

}  // namespace pricewell
