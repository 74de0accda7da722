// Our end of the frame pipe is non-blocking and every wait goes through
// poll with a deadline on the real clock (the offline clock may hold the C++
// runtime's steady clock still), so a stalled ffmpeg becomes a failure, not a
// hang. ffmpeg runs in its own process group: a Ctrl-C at the terminal reaches
// only us, and we decide what becomes of the file.
#include "tools/render/RenderVideo.h"

#include "tools/common/ChildSignals.h"
#include "tools/common/OfflineClock.h"
#include "tools/render/RenderPixels.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

extern char** environ;

namespace tools::render {

namespace {

// ffmpeg's last words are kept for messages; older text is dropped.
constexpr size_t MessageLimit = 16384;

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::string LastLine(const std::string& text) {
    const std::string t = Trimmed(text);
    const size_t nl = t.rfind('\n');
    return nl == std::string::npos ? t : t.substr(nl + 1);
}

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", s);
    return text;
}

// posix_spawn's argument vector over args, which must outlive it.
std::vector<char*> Argv(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

} // namespace

std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path || program.empty())
        return {};
    std::string dirs = path;
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
        const std::string candidate = dir + "/" + program;
        struct stat st {};
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

bool VideoBuilt() {
    return true;
}

std::string VideoUnavailable() {
    return FindOnPath("ffmpeg").empty() ? "--video needs ffmpeg on PATH (Debian: apt-get install ffmpeg)"
                                        : "";
}

bool FfmpegHasEncoder(const std::string& ffmpeg, const std::string& encoder, std::string* error) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        *error = std::string("cannot make a pipe for ffmpeg: ") + std::strerror(errno);
        return false;
    }
    std::vector<std::string> args = {ffmpeg, "-hide_banner", "-nostdin", "-encoders"};
    std::vector<char*> argv = Argv(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    common::DefaultSignalsInChild(&attributes);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, ffmpeg.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(out[1]);
    std::string listing;
    if (rc == 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = read(out[0], buffer, sizeof buffer)) != 0) {
            if (n > 0)
                listing.append(buffer, static_cast<size_t>(n));
            else if (errno != EINTR)
                break;
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    close(out[0]);
    if (rc != 0) {
        *error = "cannot start " + ffmpeg + ": " + std::strerror(rc);
        return false;
    }
    // Lines read " V....D libx264   description": flags, then the name.
    size_t at = 0;
    while (at < listing.size()) {
        size_t end = listing.find('\n', at);
        if (end == std::string::npos)
            end = listing.size();
        const std::string line = listing.substr(at, end - at);
        at = end + 1;
        const size_t flags = line.find_first_not_of(' ');
        if (flags == std::string::npos)
            continue;
        const size_t name = line.find_first_not_of(' ', line.find(' ', flags));
        if (name != std::string::npos && line.compare(name, encoder.size(), encoder) == 0 &&
            (name + encoder.size() == line.size() || line[name + encoder.size()] == ' '))
            return true;
    }
    *error = "this ffmpeg (" + ffmpeg + ") has no " + encoder + " encoder";
    return false;
}

std::unique_ptr<VideoPipe> VideoPipe::Start(const VideoRequest& request, std::string* error) {
    std::unique_ptr<VideoPipe> video(new VideoPipe);
    video->output = common::PendingFile::Begin(request.file, request.overwrite, error);
    if (!video->output)
        return nullptr;
    int frames[2];
    int messages[2];
    if (pipe2(frames, O_CLOEXEC) != 0) {
        *error = std::string("cannot make a pipe for ffmpeg: ") + std::strerror(errno);
        return nullptr;
    }
    if (pipe2(messages, O_CLOEXEC) != 0) {
        *error = std::string("cannot make a pipe for ffmpeg: ") + std::strerror(errno);
        close(frames[0]);
        close(frames[1]);
        return nullptr;
    }
    std::vector<std::string> args = FfmpegArguments(request.format, video->output->Temp().string());
    args.insert(args.begin(), request.ffmpeg);
    std::vector<char*> argv = Argv(args);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copy; the originals close at exec.
    posix_spawn_file_actions_adddup2(&actions, frames[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, messages[1], STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    common::DefaultSignalsInChild(&attributes);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, request.ffmpeg.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(frames[0]);
    close(messages[1]);
    if (rc != 0) {
        close(frames[1]);
        close(messages[0]);
        *error = "cannot start " + request.ffmpeg + ": " + std::strerror(rc);
        return nullptr;
    }
    fcntl(frames[1], F_SETFL, fcntl(frames[1], F_GETFL) | O_NONBLOCK);
    fcntl(messages[0], F_SETFL, fcntl(messages[0], F_GETFL) | O_NONBLOCK);
    video->fd = frames[1];
    video->errFd = messages[0];
    video->child = pid;
    video->frameBytes = static_cast<size_t>(request.format.size.width) * request.format.size.height *
                        (request.format.codec->alpha ? 4 : 3);
    video->stallNs = static_cast<std::int64_t>(request.stallSeconds * 1e9);
    return video;
}

VideoPipe::~VideoPipe() {
    Stop();
    if (errFd >= 0)
        close(errFd);
}

void VideoPipe::Stop() {
    if (fd >= 0)
        close(fd);
    fd = -1;
    if (child < 0 || reaped)
        return;
    // The whole group: whatever ffmpeg started goes with it.
    kill(-child, SIGTERM);
    if (!Reap(common::RealMonotonicNs() + 1000000000)) {
        kill(-child, SIGKILL);
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        reaped = true;
    }
}

void VideoPipe::Drain() {
    if (errFd < 0)
        return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(errFd, buffer, sizeof buffer);
        if (n > 0) {
            messages.append(buffer, static_cast<size_t>(n));
            if (messages.size() > MessageLimit)
                messages.erase(0, messages.size() - MessageLimit);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0) {
            close(errFd);
            errFd = -1;
        }
        return;
    }
}

bool VideoPipe::Reap(std::int64_t deadlineNs) {
    while (!reaped) {
        const pid_t r = waitpid(child, &status, WNOHANG);
        if (r == child) {
            reaped = true;
            break;
        }
        if (r < 0 && errno != EINTR) {
            // Not ours any more (ECHILD: reaped by someone else): nothing left
            // to wait for, and no status to trust the file on.
            lostErrno = errno;
            reaped = true;
            break;
        }
        const std::int64_t now = common::RealMonotonicNs();
        if (now >= deadlineNs)
            return false;
        // Messages wake us; otherwise look again every 20 ms.
        pollfd p{errFd, POLLIN, 0};
        const int waitMs = static_cast<int>(std::min<std::int64_t>(20, (deadlineNs - now) / 1000000 + 1));
        if (errFd >= 0)
            poll(&p, 1, waitMs);
        else
            usleep(static_cast<useconds_t>(waitMs) * 1000);
        Drain();
    }
    Drain();
    return true;
}

std::string VideoPipe::ExitProblem() const {
    if (lostErrno)
        return std::string("ffmpeg's exit status is unknown (") + std::strerror(lostErrno) +
               "): the video is not trusted";
    if (WIFSIGNALED(status)) {
        const int s = WTERMSIG(status);
        return "ffmpeg was killed by signal " + std::to_string(s) + " (" + strsignal(s) + ")";
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {};
    std::string problem = "ffmpeg failed with exit code " + std::to_string(WEXITSTATUS(status));
    if (messages.find("No space left on device") != std::string::npos)
        return "No space left on device: " + problem;
    const std::string last = LastLine(messages);
    return last.empty() ? problem : problem + ": " + last;
}

bool VideoPipe::Write(const host::Image& frame, std::string* error) {
    if (fd < 0 || frame.pixels.size() != frameBytes) {
        *error = "internal: a video frame of the wrong shape";
        return false;
    }
    // A dead ffmpeg must show up as a write error, not kill us.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    const std::uint8_t* p = frame.pixels.data();
    size_t left = frameBytes;
    std::int64_t lastProgressNs = common::RealMonotonicNs();
    std::string problem;
    while (left > 0 && problem.empty()) {
        const ssize_t n = write(fd, p, left);
        if (n > 0) {
            p += n;
            left -= static_cast<size_t>(n);
            lastProgressNs = common::RealMonotonicNs();
            continue;
        }
        if (n < 0 && errno == EINTR) {
            if (common::Interrupted())
                problem = "interrupted";
            continue;
        }
        if (n < 0 && errno != EAGAIN) {
            problem = "ffmpeg stopped reading frames";
            Reap(common::RealMonotonicNs() + 2000000000);
            if (reaped && !ExitProblem().empty())
                problem += " (" + ExitProblem() + ")";
            else if (reaped)
                problem += " (it exited)";
            continue;
        }
        const std::int64_t waited = common::RealMonotonicNs() - lastProgressNs;
        if (waited >= stallNs) {
            problem = "ffmpeg took no frame data for " + Seconds(static_cast<double>(stallNs) / 1e9) +
                      " s and was stopped (--stall-timeout)";
            continue;
        }
        pollfd fds[2] = {{fd, POLLOUT, 0}, {errFd, POLLIN, 0}};
        const int waitMs = static_cast<int>(std::min<std::int64_t>(1000, (stallNs - waited) / 1000000 + 1));
        if (poll(fds, errFd >= 0 ? 2 : 1, waitMs) < 0 && errno == EINTR && common::Interrupted())
            problem = "interrupted";
        Drain();
    }
    sigaction(SIGPIPE, &previous, nullptr);
    if (!problem.empty()) {
        *error = problem;
        return false;
    }
    return true;
}

bool VideoPipe::Finish(std::string* error) {
    if (!output) {
        *error = "internal: the video was already finished";
        return false;
    }
    if (fd >= 0)
        close(fd);
    fd = -1;
    // Still encoding counts as progress: the file grows until ffmpeg is done.
    std::int64_t lastProgressNs = common::RealMonotonicNs();
    std::uintmax_t lastSize = 0;
    while (!Reap(std::min(lastProgressNs + stallNs, common::RealMonotonicNs() + 1000000000))) {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(output->Temp(), ec);
        if (!ec && size != lastSize) {
            lastSize = size;
            lastProgressNs = common::RealMonotonicNs();
        } else if (common::RealMonotonicNs() - lastProgressNs >= stallNs) {
            Stop();
            *error = "ffmpeg wrote nothing for " + Seconds(static_cast<double>(stallNs) / 1e9) +
                     " s after the last frame and was stopped (--stall-timeout)";
            return false;
        }
        if (common::Interrupted()) {
            Stop();
            *error = "interrupted";
            return false;
        }
    }
    const std::string problem = ExitProblem();
    if (!problem.empty()) {
        *error = problem;
        return false;
    }
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(output->Temp(), ec);
    if (ec || bytes == 0) {
        *error = "ffmpeg exited without writing " + output->Final().string();
        return false;
    }
    if (!output->Commit(error))
        return false;
    output.reset();
    return true;
}

} // namespace tools::render
