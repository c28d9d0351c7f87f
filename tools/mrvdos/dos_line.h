// The pure rules of the DOS worker: the argument string it receives, the
// way a DOS command line splits into words, output redirection, the lines of
// a batch file, and taking a PGP passphrase out of the argument list.
#pragma once

#include "tool_support.h"

#include <optional>
#include <string>
#include <vector>

namespace mrvdos {

// The string handed to a launcher: mode letter, 8-character tag, the rest.
struct Job {
    char mode = 0;
    std::string tag;
    std::string rest;
};

// Null when the string is too short, the mode letter unknown or the tag not
// eight letters and digits (a tag names a file, so nothing else may pass).
std::optional<Job> parseJob(const std::string &text);
// The argument string again: mode letter, tag, rest.
std::string jobString(const Job &job);
using toolsupport::isValidTag;

struct Word {
    std::string text;
    bool quoted = false; // a quote appeared in it: never an operator
};

// Blanks and tabs separate words; double quotes group, and may start or end
// inside a word (-z"a b" is the one word -za b); inside quotes "" is one
// literal quote. Unbalanced quotes run to the end of the line.
std::vector<Word> splitDosLine(const std::string &line);

// A command ready to run: its words and where its output goes.
struct Command {
    std::vector<std::string> argv;
    std::string outputFile; // empty: not redirected
    bool append = false;
};

// Takes "> file", ">> file", ">file" and ">>file" (unquoted) out of the
// words. Null when a redirection has no file or names two files.
std::optional<Command> takeRedirection(const std::vector<Word> &words, std::string *error);
// The words as they are, with no redirection (modes D and P).
Command plainCommand(const std::vector<Word> &words);

// A line of a batch file, as far as the worker runs them.
struct BatchLine {
    enum Kind { Nothing, Run, IfExist, IfNotExist } kind = Nothing;
    std::string file;        // for IfExist / IfNotExist
    std::vector<Word> words; // the command to run
};
// Empty lines, "@echo off"/"echo off" and REM lines are Nothing; a leading
// "@" is dropped; "if exist F cmd" and "if not exist F cmd" test F.
BatchLine parseBatchLine(const std::string &line);

// True when the program named is PGP (its file name begins with "pgp").
bool isPgpProgram(const std::string &program);
// Removes a "-zPASS" word (or "-z" followed by a word) from argv and returns
// the passphrase; null when there is none.
std::optional<std::string> takePassphrase(std::vector<std::string> &argv);

bool equalsNoCase(const std::string &a, const std::string &b);
bool endsWithNoCase(const std::string &text, const std::string &tail);

} // namespace mrvdos
