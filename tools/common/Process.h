// Processes: this one (its id, whether its stderr is a terminal) and the
// children a command or a test starts. A child is started from an argument
// vector, never through a shell, with each standard stream inherited,
// silenced, piped or sent to a file; waits have a deadline on the real clock
// (the offline clock may hold the C++ runtime's steady clock still), so a
// child that stalls becomes a failure, not a hang. One file per platform:
// ProcessPosix.cpp (posix_spawn), ProcessWin32.cpp (CreateProcessW in a job
// object); each defines the handles it keeps (State).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tools::common {

// The id of this process, which temporary names carry.
long ProcessId();
bool StderrIsTerminal();
// The full path of program found on PATH, or empty. On Windows the folder of
// this program comes first, as the system's own search has it, then PATH with
// the extensions of PATHEXT that start a program directly (.exe, .com: a
// batch file would read our arguments through cmd.exe's rules); never the
// current folder.
std::string FindOnPath(const std::string& program);
// Where FindOnPath looks, as messages say it: "on PATH", or "beside
// ffgl-host.exe or on PATH".
extern const char* const ProgramPlaces;

// How a child ended.
struct ExitStatus {
    bool exited = false; // it returned or called exit: code holds the status
    int code = -1;
    int signal = 0; // the signal that killed it, else 0
    int lost = 0;   // why no status could be waited for (errno: ECHILD), else 0
    // Windows: the exception (an NTSTATUS such as 0xC0000005) that ended it, else 0.
    std::uint32_t exception = 0;
    bool Ok() const { return exited && code == 0; }
};

class Process {
  public:
    enum class Stream {
        Inherit,  // ours
        Null,     // /dev/null (NUL)
        Pipe,     // a pipe to us: Send for stdin, Output for stdout, Messages for stderr
        File,     // stdout into outFile, stderr into errFile
        ToStderr, // stdout into our stderr
    };
    struct Setup {
        // args[0] is the program: a path, or a name looked up on PATH.
        std::vector<std::string> args;
        // NAME=VALUE, each replacing an inherited variable of that name or adding one.
        std::vector<std::string> env;
        Stream in = Stream::Inherit;
        Stream out = Stream::Inherit;
        Stream err = Stream::Inherit;
        std::string outFile;
        std::string errFile;
        // A process group of its own, as a shell job has: a Ctrl-C at the
        // terminal reaches only us, and Stop and Kill reach whatever it started.
        bool ownGroup = false;
    };

    // Starts the child; on failure null with "cannot start PROGRAM: reason".
    static std::unique_ptr<Process> Start(const Setup& setup, std::string* error);
    // Stops a child not yet waited for and closes our pipe ends.
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    enum class Sent { All, Closed, Stalled, Interrupted };
    // Writes to the child's stdin pipe, reading its stderr pipe meanwhile:
    // Closed when the child stopped reading, Stalled when it had not taken
    // all of data after stallNs, Interrupted when a SIGINT or SIGTERM came
    // (Interrupted()). After Stalled the child is of no further use: Stop it.
    Sent Send(const void* data, std::size_t size, std::int64_t stallNs);
    // Ends the child's standard input.
    void CloseInput();
    // The child's stdout pipe, read to its end.
    std::string Output();
    // Waits until the child ends or deadlineNs (the real monotonic clock)
    // passes, reading its stderr pipe meanwhile; true once it has ended.
    bool Wait(std::int64_t deadlineNs);
    // SIGTERM, then SIGKILL when it has not ended after a second. Windows:
    // Ctrl-Break to its own group, then the job terminated.
    void Stop();
    // SIGKILL (Windows: the job terminated, exit code 1), and the wait for it.
    void Kill();
    // Sends a signal to the child (its group when it has one of its own).
    // Windows: SIGINT and SIGBREAK are a Ctrl-Break to its own group, any
    // other ends it at once.
    void Signal(int signal);
    // How it ended; meaningful once Wait returned true.
    ExitStatus Status() const;
    // The last 16 KiB it wrote to its stderr pipe.
    const std::string& Messages() const { return messages; }

  private:
    struct State; // the platform's ids and handles
    Process();
    // Reads what the stderr pipe holds, without blocking.
    void Drain();

    std::unique_ptr<State> state;
    std::string messages;
};

// The system's name for a signal ("Killed").
std::string SignalName(int signal);

// The usual name of a Windows exception code ("access violation"), or empty.
std::string ExceptionName(std::uint32_t code);

// "NAME was killed by signal 9 (Killed)", "NAME failed with exit code 1",
// "NAME crashed with exception 0xC0000005 (access violation)", "NAME's exit
// status is unknown (No child processes)", or empty for a child that exited 0.
std::string ExitProblem(const std::string& name, const ExitStatus& status);

} // namespace tools::common
