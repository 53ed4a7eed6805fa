// Preloaded into a program under test: once the file named by TS_CLOCK_STEP_FILE exists, the
// wall clock (clock_gettime of the real-time clocks, gettimeofday, time) reads one hour
// earlier, as after an operator or a time service stepped it back. The monotonic clock is
// left alone.
#include <dlfcn.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

namespace {

const long kStepSeconds = 3600;

bool stepped() {
    static const char* file = std::getenv("TS_CLOCK_STEP_FILE");
    return file && access(file, F_OK) == 0;
}

template <class Fn>
Fn next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int clock_gettime(clockid_t id, struct timespec* ts) noexcept {
    static auto real = next<int (*)(clockid_t, struct timespec*)>("clock_gettime");
    const int r = real(id, ts);
    if (r == 0 && (id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE) && stepped()) ts->tv_sec -= kStepSeconds;
    return r;
}

extern "C" int gettimeofday(struct timeval* __restrict tv, void* __restrict tz) noexcept {
    static auto real = next<int (*)(struct timeval*, void*)>("gettimeofday");
    const int r = real(tv, tz);
    if (r == 0 && stepped()) tv->tv_sec -= kStepSeconds;
    return r;
}

extern "C" time_t time(time_t* out) noexcept {
    static auto real = next<time_t (*)(time_t*)>("time");
    time_t now = real(nullptr);
    if (stepped()) now -= kStepSeconds;
    if (out) *out = now;
    return now;
}
