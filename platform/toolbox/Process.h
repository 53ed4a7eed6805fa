#pragma once
// Starting, finding and ending local programs. The daemon's guard starts programs here and
// watches and signals only those it started, as ProcessIdentity; the calls by program file
// below reach every process of the user running that file.
//
// Programs are started by fork and exec with an argument vector: no shell takes part, so
// nothing in the arguments is interpreted beyond the quoting rule of splitCommandLine. A
// started program keeps the caller's working directory and environment and inherits no
// descriptor other than 0, 1 and 2.
//
// Children started here are remembered and reaped (waited for) by every call below that
// looks at processes, so no ended child stays a zombie for longer than one check.
// Thread-safe: the table of children is guarded by one mutex.
#include <string>
#include <vector>

namespace utils {

// Process id value that stands for "no process".
constexpr unsigned int kInvalidPid = 0xFFFFFFFFu;

// Splits a command-line text into arguments: blanks and tabs separate, double or single
// quotes group (and are removed), a backslash outside single quotes takes the next
// character literally. False (and `out` cleared) on an unclosed quote or a trailing
// backslash.
bool splitCommandLine(const std::string& args, std::vector<std::string>& out);

// Starts `path` with the arguments of `args` (split as by splitCommandLine; argv[0] is
// `path`). Returns the new process id once the program has been executed, or kInvalidPid
// when the arguments cannot be split, the file is not an executable or exec fails; `why`
// (when given) then says which, with the system's error text.
unsigned int startProcessWithOutQuotation(const std::string& path, const std::string& args,
                                          std::string* why = nullptr);

// True when process `pid` runs (a zombie does not) and its program file's name, or for an
// interpreted script the script's name, equals the file name of `name`.
bool isProcessAlive(unsigned int pid, const std::string& name);

// A process runs a program file when the file is its executable, or when the file is a
// "#!" script and the process is that script's interpreter running it. A script that
// replaces itself by another program (exec) no longer runs.

// True when a process of the caller's user runs the program file `path`; `msg` then names
// the first such process, else it is cleared.
bool isProcessAliveFull(const std::string& path, std::string& msg);

// Kills (SIGKILL) every process of the caller's user whose program file is exactly `path`
// (the caller itself excepted) and reaps those that are our children. Returns the number
// of processes signalled.
int killProcessesFull(const std::string& fullPath);

// Sends `sig` to every process of the caller's user whose program file is exactly `path`
// (the caller itself excepted); the number of processes signalled.
int signalProcessesFull(const std::string& fullPath, int sig);

// Reaps every remembered child that has ended.
void reapChildren();

// One process for good: its id and its start time (clock ticks since boot, from
// /proc/<pid>/stat), so that an id the system has given to another process since is never
// taken for it.
struct ProcessIdentity {
    unsigned int pid = kInvalidPid;
    unsigned long long startTicks = 0;
};

// The identity of process `pid` as it runs now; startTicks 0 when there is no such process.
ProcessIdentity identityOf(unsigned int pid);
// True when the process still runs (a zombie does not; an ended child is reaped).
bool isRunning(const ProcessIdentity& p);
// Sends `sig` to the process when it still runs; true when sent.
bool signalProcess(const ProcessIdentity& p, int sig);

}  // namespace utils
