// A private copy of a module file, for the loader to map instead of the file
// itself: a rebuild that rewrites or truncates the file in place then changes
// nothing under a running host (the mapped pages of a shrunk file raise
// SIGBUS on first touch). One file per platform: a sealed memfd on Linux
// (ModuleCopyLinux.cpp), a file in a private temporary folder on Windows
// (ModuleCopyWin32.cpp). Owns the copy and removes it when released.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace host {

class ModuleCopy {
  public:
    // Copies the file at path. Where no copy can be made, or its dependencies
    // would not resolve as the file's do, the result stands for the file
    // itself, with Note() saying why. A path that is not a readable regular
    // file is left to the loader's check, which says what it is.
    static std::shared_ptr<const ModuleCopy> Make(const std::string& path);
    // The copy another process made (the Windows probe's child): owns nothing.
    static std::shared_ptr<const ModuleCopy> Existing(const std::string& file, const std::string& original);
    ~ModuleCopy();

    ModuleCopy(const ModuleCopy&) = delete;
    ModuleCopy& operator=(const ModuleCopy&) = delete;

    // What the loader opens: the copy, or the original path when no copy
    // stands in for it.
    const std::string& File() const { return file; }
    // The user's path, the one every message names.
    const std::string& Original() const { return original; }
    bool IsCopy() const { return file != original; }
    // Empty, or why the original is loaded in place.
    const std::string& Note() const { return note; }
    // Libraries to load, by full path, before the copy, so that its needs
    // resolve to the files the original's did (on Linux those its $ORIGIN
    // found beside it). Empty on Windows, where the loader is given the
    // original's folder instead.
    const std::vector<std::string>& Dependencies() const { return dependencies; }

  private:
    ModuleCopy() = default;
    std::string file;
    std::string original;
    std::string note;
    std::vector<std::string> dependencies;
    // What the platform holds for the copy (a descriptor, a folder); a
    // shared_ptr, so that code shared by the platforms needs no complete Held.
    struct Held;
    std::shared_ptr<Held> held;
};

} // namespace host
