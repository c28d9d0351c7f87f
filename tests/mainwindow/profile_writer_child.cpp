// A separate process that writes the sample profile, for the tests that end
// a writer part-way. "stop BYTES": the write stops itself (SIGSTOP) once the
// file would pass BYTES, so the test can kill it there; "fail BYTES": the
// write fails at BYTES and the process reports it; "whole": a normal write.
#include "profile_sample.h"
#include "user_profile_writer.h"

#include "writer_child_limit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const char *mode = argv[2];
    morvel::SharedState &s = morvel::shared();
    morvel::test::fillSampleProfile(s);

    if (std::strcmp(mode, "stop") == 0 && argc > 3)
        morvel::test::stopWhenAFileWouldPass(std::strtoull(argv[3], nullptr, 10));
    else if (std::strcmp(mode, "fail") == 0 && argc > 3)
        morvel::test::failWhenAFileWouldPass(std::strtoull(argv[3], nullptr, 10));
    const morvel::Result r = morvel::writeUserProfile(path, s, morvel::test::SampleWindowRect);
    if (!r) {
        std::fprintf(stderr, "%s\n", qPrintable(r.errorString));
        return 3;
    }
    return 0;
}
