// PendingFile's naming, commit and clean-up on a real folder, and the
// interrupt flag in child processes (a caught signal cannot be un-caught).
#include "tools/common/OutputFile.h"
#include "tests/tools/ScratchTest.h"
#include "tools/common/Interrupt.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using tools::common::PendingFile;

class OutputFile : public toolstest::ScratchTest {
  protected:
    static void Write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }
    static std::string Read(const fs::path& file) {
        std::ifstream in(file);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::size_t Entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(scratch), {}));
    }
};

TEST_F(OutputFile, WrittenBesideTheFinalNameHiddenWithItsExtensionAndRenamedOnCommit) {
    std::string error;
    std::optional<PendingFile> file = PendingFile::Begin(scratch / "snow.mov", false, &error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->Temp().parent_path(), scratch);
    EXPECT_EQ(file->Temp().extension(), ".mov");
    EXPECT_EQ(file->Temp().filename().string().rfind(".snow.", 0), 0u) << file->Temp();
    Write(file->Temp(), "complete");
    EXPECT_FALSE(fs::exists(scratch / "snow.mov"));
    ASSERT_TRUE(file->Commit(&error)) << error;
    EXPECT_EQ(Read(scratch / "snow.mov"), "complete");
    EXPECT_EQ(Entries(), 1u);
    file.reset();
    EXPECT_EQ(Read(scratch / "snow.mov"), "complete");
}

TEST_F(OutputFile, AnUncommittedFileLeavesNothingBehind) {
    std::string error;
    {
        std::optional<PendingFile> file = PendingFile::Begin(scratch / "frame-00000.png", false, &error);
        ASSERT_TRUE(file) << error;
        Write(file->Temp(), "half");
        std::optional<PendingFile> moved = std::move(file);
    }
    EXPECT_EQ(Entries(), 0u);
}

// The file belongs to where it was moved: the moved-from object neither
// commits it nor removes it.
TEST_F(OutputFile, AMovedFromFileCommitsNothing) {
    std::string error;
    std::optional<PendingFile> from = PendingFile::Begin(scratch / "clip.mp4", false, &error);
    ASSERT_TRUE(from) << error;
    Write(from->Temp(), "complete");
    PendingFile to = std::move(*from);
    EXPECT_FALSE(from->Commit(&error));
    EXPECT_FALSE(fs::exists(scratch / "clip.mp4"));
    from.reset();
    EXPECT_EQ(Entries(), 1u);
    ASSERT_TRUE(to.Commit(&error)) << error;
    EXPECT_EQ(Read(scratch / "clip.mp4"), "complete");
    // Assigned over, a pending file is removed first.
    std::optional<PendingFile> first = PendingFile::Begin(scratch / "a.png", false, &error);
    std::optional<PendingFile> second = PendingFile::Begin(scratch / "b.png", false, &error);
    ASSERT_TRUE(first && second) << error;
    Write(first->Temp(), "a");
    Write(second->Temp(), "b");
    *first = std::move(*second);
    EXPECT_FALSE(second->Commit(&error));
    EXPECT_EQ(Entries(), 2u);
    ASSERT_TRUE(first->Commit(&error)) << error;
    EXPECT_EQ(Read(scratch / "b.png"), "b");
    EXPECT_FALSE(fs::exists(scratch / "a.png"));
}

TEST_F(OutputFile, AnExistingFileIsKeptUnlessOverwriteIsGiven) {
    Write(scratch / "old.mp4", "old");
    std::string error;
    EXPECT_FALSE(PendingFile::Begin(scratch / "old.mp4", false, &error));
    EXPECT_NE(error.find("already exists"), std::string::npos) << error;
    EXPECT_NE(error.find("--overwrite"), std::string::npos) << error;
    std::optional<PendingFile> file = PendingFile::Begin(scratch / "old.mp4", true, &error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(Read(scratch / "old.mp4"), "old"); // untouched until the new one is complete
    Write(file->Temp(), "new");
    ASSERT_TRUE(file->Commit(&error)) << error;
    EXPECT_EQ(Read(scratch / "old.mp4"), "new");
}

TEST_F(OutputFile, AFolderOrAMissingFolderIsRefused) {
    std::string error;
    EXPECT_FALSE(PendingFile::Begin(scratch, true, &error));
    EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
    EXPECT_FALSE(PendingFile::Begin(scratch / "sheet.png/", false, &error));
    EXPECT_NE(error.find("names no file: name it " + (scratch / "sheet.png").string()), std::string::npos)
        << error;
    // Found when the file is begun, before any work goes into it.
    EXPECT_FALSE(PendingFile::Begin(scratch / "no" / "such.png", false, &error));
    EXPECT_NE(error.find("cannot write " + (scratch / "no" / "such.png").string() + ": No such file"),
              std::string::npos)
        << error;
}

TEST_F(OutputFile, ANameTakenMeanwhileIsNotReplacedUnlessOverwriting) {
    std::string error;
    std::optional<PendingFile> file = PendingFile::Begin(scratch / "clip.mp4", false, &error);
    std::optional<PendingFile> other = PendingFile::Begin(scratch / "clip.mp4", true, &error);
    ASSERT_TRUE(file && other) << error;
    EXPECT_NE(file->Temp(), other->Temp());
    Write(file->Temp(), "second");
    Write(scratch / "clip.mp4", "first"); // another run finished first
    EXPECT_FALSE(file->Commit(&error));
    EXPECT_NE(error.find("clip.mp4 appeared while this run wrote it"), std::string::npos) << error;
    EXPECT_EQ(Read(scratch / "clip.mp4"), "first");
    file.reset();
    Write(other->Temp(), "third");
    ASSERT_TRUE(other->Commit(&error)) << error;
    EXPECT_EQ(Read(scratch / "clip.mp4"), "third");
    other.reset();
    EXPECT_EQ(Entries(), 1u);
}

TEST(Interrupt, TheSignalIsCaughtAndGivesItsExitCode) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            tools::common::InstallInterruptHandlers();
            const bool before = tools::common::Interrupted();
            raise(signal);
            _exit(!before && tools::common::Interrupted() ? tools::common::InterruptExitCode() : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << signal << " killed the child";
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    }
}

// nohup's way: a signal ignored before the handlers go in stays ignored.
TEST(Interrupt, ASignalIgnoredAtStartStaysIgnored) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGHUP, SIG_IGN);
        tools::common::InstallInterruptHandlers();
        raise(SIGHUP);
        _exit(tools::common::InterruptExitCode());
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "SIGHUP was caught";
}

} // namespace
