// The output name goes to ffmpeg with a "file:" prefix, so a name that starts
// with '-' or looks like a protocol ("http:...") is still just a file.
#include "tools/render/RenderVideo.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tools::render {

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

std::string VideoUnavailable() {
    return FindOnPath("ffmpeg").empty() ? "--video needs ffmpeg on PATH (Debian: apt-get install ffmpeg)"
                                        : "";
}

std::vector<std::string> FfmpegArguments(const std::string& outPath, int width, int height, FrameRate rate) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string fps = std::to_string(rate.num) + "/" + std::to_string(rate.den);
    return {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24",
            "-s", size, "-r", fps, "-i", "pipe:0",
            // yuv420p needs even sizes; padding keeps every rendered pixel.
            "-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-an", "-c:v", "libx264", "-preset", "veryfast", "-crf",
            "20", "-pix_fmt", "yuv420p", "-movflags", "+faststart", "file:" + outPath};
}

std::unique_ptr<VideoPipe> VideoPipe::Start(const std::string& ffmpeg, const std::string& outPath, int width,
                                            int height, FrameRate rate, std::string* error) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *error = std::string("cannot make a pipe for ffmpeg: ") + std::strerror(errno);
        return nullptr;
    }
    std::vector<std::string> args = FfmpegArguments(outPath, width, height, rate);
    args.insert(args.begin(), ffmpeg);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copy; the originals close at exec.
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, ffmpeg.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (rc != 0) {
        close(fds[1]);
        *error = "cannot start " + ffmpeg + ": " + std::strerror(rc);
        return nullptr;
    }
    std::unique_ptr<VideoPipe> video(new VideoPipe);
    video->fd = fds[1];
    video->child = pid;
    video->frameBytes = static_cast<size_t>(width) * height * 3;
    return video;
}

VideoPipe::~VideoPipe() {
    std::string ignored;
    Finish(&ignored);
}

bool VideoPipe::Write(const host::Image& frame, std::string* error) {
    if (fd < 0 || frame.channels != 3 || frame.pixels.size() != frameBytes) {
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
    bool ok = true;
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = std::string("ffmpeg stopped reading frames: ") + std::strerror(errno);
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    sigaction(SIGPIPE, &previous, nullptr);
    return ok;
}

bool VideoPipe::Finish(std::string* error) {
    if (child < 0)
        return true;
    if (fd >= 0)
        close(fd);
    fd = -1;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(child, &status, 0);
    } while (r < 0 && errno == EINTR);
    child = -1;
    if (r < 0) {
        *error = std::string("lost track of ffmpeg: ") + std::strerror(errno);
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = WIFEXITED(status) ? "ffmpeg failed with exit code " + std::to_string(WEXITSTATUS(status))
                                   : "ffmpeg was killed by signal " + std::to_string(WTERMSIG(status));
        return false;
    }
    return true;
}

} // namespace tools::render
