// The launchers MRVMin.pif, MRVWin.pif, DecMin.pif and DecWin.pif (and their
// .000 spares) are copies of this one program; the name it runs under picks
// the job. It takes nothing from its argument vector: the argument string,
// which may carry a passphrase, arrives on standard input and is left there
// for the worker it starts.
#include "dos_line.h"
#include "tool_support.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

// The tag of a decryptor string: "-MRVX <folder>/<tag> -JI <file>".
std::string decryptorTag(const std::string &text)
{
    const size_t at = text.find("-MRVX ");
    if (at == std::string::npos)
        return {};
    const size_t end = text.find(" -JI", at + 6);
    const std::string path = text.substr(at + 6, end == std::string::npos ? std::string::npos : end - at - 6);
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

int main()
{
    const std::string self = toolsupport::selfExecutable();
    const size_t slash = self.find_last_of('/');
    const std::string folder = self.substr(0, slash);
    std::string name = self.substr(slash + 1);
    name = name.substr(0, name.find('.'));

    const bool mrv = mrvdos::equalsNoCase(name, "MRVMin") || mrvdos::equalsNoCase(name, "MRVWin");
    const bool dec = mrvdos::equalsNoCase(name, "DecMin") || mrvdos::equalsNoCase(name, "DecWin");
    const bool windowed = mrvdos::equalsNoCase(name, "MRVWin") || mrvdos::equalsNoCase(name, "DecWin");
    if (!mrv && !dec) {
        std::cerr << name << ": not a launcher name (MRVMin, MRVWin, DecMin, DecWin)" << std::endl;
        return 2;
    }
    const std::string worker = folder + (mrv ? "/mrvdos" : "/mrvdec");
    if (::access(worker.c_str(), X_OK) == 0) {
        std::string program = worker;
        std::string flag = "--window";
        char *argv[] = {program.data(), windowed ? flag.data() : nullptr, nullptr};
        ::execv(worker.c_str(), argv);
        std::cerr << name << ": cannot start " << worker << ": " << std::strerror(errno) << std::endl;
    } else {
        std::cerr << name << ": " << (mrv ? "the DOS worker (mrvdos)" : "the mail decryptor (mrvdec)")
                  << " is not installed" << std::endl;
    }
    // Without a worker the session still ends, so the program is not left waiting.
    const std::string text = toolsupport::readJobString(std::cin);
    toolsupport::createMarker(folder, mrv ? (text.size() >= 9 ? text.substr(1, 8) : std::string()) : decryptorTag(text));
    return 1;
}
