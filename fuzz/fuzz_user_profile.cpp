// Fuzzes the user profile reader with a profile file of unknown origin, read
// from disk as the program opens it.
#include "fuzz_support.h"
#include "user_profile_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace morvel;
    const QString path = fuzz::inputFile(fuzz::bytesOf(data, size), QStringLiteral("User.MRV"));
    SharedState state;
    MainWindowPart window;
    const ProfileReadResult result = readUserProfile(path, state, window);
    // The key lines stored never exceed the array, nor their count.
    if (state.KeyLineCount < 0 || state.KeyLineCount > KeyLinesMax || state.KeyLineCount > state.KeyLines.size())
        __builtin_trap();
    (void)result;
    return 0;
}
