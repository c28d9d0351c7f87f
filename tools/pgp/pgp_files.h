// Files and folders as the pgp stand-in names them: absolute and canonical
// paths, a folder made with its parents, and a private folder for a while.
#pragma once

#include <optional>
#include <string>

namespace morvel::pgp {

// True for a regular file (after symbolic links).
bool isFile(const std::string &path);
// The path without "." parts, ".." parts resolved against the part before
// (a leading one stays, also after "/"), doubled and trailing slashes
// dropped; "." for an empty relative result.
std::string cleanPath(const std::string &path);
// The clean path, relative ones taken from the current folder.
std::string absolutePath(const std::string &path);
// The absolute path with every symbolic link resolved; empty when nothing
// is there.
std::string canonicalPath(const std::string &path);
// True when the two names are the same name or name one existing file.
bool sameFile(const std::string &a, const std::string &b);
// Creates the folder and those above it; true when it is there after.
bool makePath(const std::string &path);
// Up to size bytes from the start of a file; nullopt when it cannot be read.
std::optional<std::string> readStart(const std::string &path, size_t size);

// A new folder only this user can enter, in the temporary folder; removed
// with all it holds when this goes. path() is empty when none was made.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string &prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

} // namespace morvel::pgp
