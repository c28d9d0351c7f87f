// A file written whole or not at all: the data goes to a temporary file in
// the same folder (one without a name where the file system allows), which
// commit() syncs and names or renames over the target; without commit the
// temporary file goes and the target stays as it was. The file is readable
// and writable by its owner only (0600), also where it replaces one that
// others could read; a symbolic link stays a link to the file that is
// replaced.
#pragma once

#include <string>
#include <string_view>

namespace morvel::pgp {

class SaveFile {
public:
    explicit SaveFile(std::string path) : path_(std::move(path)) {}
    ~SaveFile() { discard(); }
    SaveFile(const SaveFile &) = delete;
    SaveFile &operator=(const SaveFile &) = delete;

    // false with a reason in error when the temporary file cannot be made.
    bool open(std::string &error);
    bool write(std::string_view data);
    bool commit();
    void discard();

private:
    std::string path_;
    std::string target_; // path_ with symbolic links followed
    std::string temporary_; // the temporary file's name, while it has one
    int fd_ = -1;
    bool failed_ = false;
};

} // namespace morvel::pgp
