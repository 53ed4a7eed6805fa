// Stand-in program of the tests that start processes (the daemon's guarded programs, the
// toolbox's process functions).
//   ts_stand_in_program [--exit-now] [--record FILE] [args...]
// --record writes every argument on a line of its own, then "fds=" and the descriptors
// above 2 that the program found open. Without --exit-now it waits for a signal.
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    bool exitNow = false;
    std::string record;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--exit-now") exitNow = true;
        if (a == "--record" && i + 1 < argc) record = argv[i + 1];
    }
    if (!record.empty()) {
        std::string fds;
        if (DIR* d = opendir("/proc/self/fd")) {
            int own = dirfd(d);
            while (dirent* e = readdir(d)) {
                int fd = std::atoi(e->d_name);
                if (e->d_name[0] != '.' && fd > 2 && fd != own) fds += std::to_string(fd) + " ";
            }
            closedir(d);
        }
        std::ofstream out(record + ".tmp");
        for (int i = 1; i < argc; ++i) out << argv[i] << "\n";
        out << "fds=" << fds << "\n";
        out.close();
        std::rename((record + ".tmp").c_str(), record.c_str());
    }
    if (exitNow) return 0;
    for (;;) pause();
}
