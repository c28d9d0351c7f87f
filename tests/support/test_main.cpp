// Entry point of every test program: a QApplication (offscreen in CI), the
// scripted dialogs installed so that no real box can open, LANG pinned.
// One program holds the tests of a whole area; --tests-from=FILE,... runs
// only the tests defined in those source files (paths from the source
// root), which is how each ctest runs one thing of the area.
#include "scripted_dialogs.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char TestsFrom[] = "--tests-from=";

std::vector<std::string> splitList(const std::string &list)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (start <= list.size()) {
        const auto end = list.find(',', start);
        const std::string part = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty())
            parts.push_back(part);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return parts;
}

// A test's file as the compiler named it: absolute, or relative to the
// build folder when the compiler cache rewrote it.
bool definedIn(const std::string &testFile, const std::vector<std::string> &files)
{
    for (const std::string &f : files) {
        if (testFile == f)
            return true;
        if (testFile.size() > f.size() && testFile.compare(testFile.size() - f.size(), f.size(), f) == 0
            && testFile[testFile.size() - f.size() - 1] == '/')
            return true;
    }
    return false;
}

// gtest's filter syntax: patterns with * and ?, separated by ':'; after a
// '-' the patterns that exclude.
bool globMatches(const char *pattern, const char *end, const char *name)
{
    if (pattern == end)
        return *name == '\0';
    if (*pattern == '*')
        return globMatches(pattern + 1, end, name) || (*name != '\0' && globMatches(pattern, end, name + 1));
    if (*name == '\0')
        return false;
    return (*pattern == '?' || *pattern == *name) && globMatches(pattern + 1, end, name + 1);
}

bool anyMatches(const std::string &patterns, const std::string &name)
{
    for (std::string::size_type from = 0;;) {
        const auto colon = patterns.find(':', from);
        const std::string one = patterns.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        if (!one.empty() && globMatches(one.data(), one.data() + one.size(), name.c_str()))
            return true;
        if (colon == std::string::npos)
            return false;
        from = colon + 1;
    }
}

bool userFilterSelects(const std::string &filter, const std::string &name)
{
    const auto dash = filter.find('-');
    const std::string positive = dash == std::string::npos ? filter : filter.substr(0, dash);
    const std::string negative = dash == std::string::npos ? std::string() : filter.substr(dash + 1);
    return (positive.empty() || anyMatches(positive, name)) && !anyMatches(negative, name);
}

// Narrows the run to the tests defined in the given files, within any
// filter given on the command line. False when the files define no test at
// all: a wrong file name must not pass as an empty run.
bool runOnlyTestsFrom(const std::vector<std::string> &files)
{
    const std::string userFilter = GTEST_FLAG_GET(filter);
    std::string filter;
    bool defined = false;
    const testing::UnitTest &unit = *testing::UnitTest::GetInstance();
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const testing::TestSuite &suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const testing::TestInfo &info = *suite.GetTestInfo(j);
            const std::string name = std::string(info.test_suite_name()) + '.' + info.name();
            if (!definedIn(info.file(), files))
                continue;
            defined = true;
            if (userFilterSelects(userFilter, name))
                filter += (filter.empty() ? "" : ":") + name;
        }
    }
    // None selected: a filter that matches nothing.
    GTEST_FLAG_SET(filter, filter.empty() ? std::string("-*") : filter);
    return defined;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> testsFrom;
    bool narrowed = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], TestsFrom, sizeof TestsFrom - 1) == 0) {
            for (const std::string &f : splitList(argv[i] + sizeof TestsFrom - 1))
                testsFrom.push_back(f);
            narrowed = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;

    qputenv("LANG", "C.UTF-8");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    if (narrowed && !runOnlyTestsFrom(testsFrom)) {
        std::fprintf(stderr, "no test is defined in %s\n", testsFrom.empty() ? "(no file)" : testsFrom.front().c_str());
        return 1;
    }
    testing::AddGlobalTestEnvironment(new morvel::test::ScriptedDialogsEnvironment);
    return RUN_ALL_TESTS();
}
