// The pure rules of the DOS worker (see dos_line.h).
#include "dos_line.h"

#include <cctype>

namespace mrvdos {

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t'; }
// Goes through unsigned char because std::tolower is undefined for negative char values.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The words from index from on; empty when from is at or past the end.
std::vector<Word> tail(const std::vector<Word> &words, size_t from)
{
    return from < words.size() ? std::vector<Word>(words.begin() + static_cast<long>(from), words.end())
                               : std::vector<Word>{};
}

// A quoted word never matches a keyword, so "rem" in quotes is run as a command.
bool wordIs(const Word &w, const char *text) { return !w.quoted && equalsNoCase(w.text, text); }
} // namespace

bool equalsNoCase(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

bool endsWithNoCase(const std::string &text, const std::string &tail)
{
    // The size check comes first so substr never starts before the text.
    return text.size() >= tail.size() && equalsNoCase(text.substr(text.size() - tail.size()), tail);
}

std::string jobString(const Job &job) { return std::string(1, job.mode) + job.tag + job.rest; }

// "DABCD1234cmd" gives mode 'D', tag "ABCD1234" and rest "cmd"; exactly nine characters give an
// empty rest.
std::optional<Job> parseJob(const std::string &text)
{
    if (text.size() < 9)
        return std::nullopt;
    const std::string modes = "DdPmMnN";
    if (modes.find(text[0]) == std::string::npos)
        return std::nullopt;
    Job job{text[0], text.substr(1, 8), text.substr(9)};
    if (!isValidTag(job.tag))
        return std::nullopt;
    return job;
}

std::vector<Word> splitDosLine(const std::string &line)
{
    std::vector<Word> words;
    Word current;
    bool inWord = false;
    bool inQuotes = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (inQuotes) {
            if (c == '"') {
                // Inside quotes, "" adds one literal quote and does not close the quotes.
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    current.text += '"';
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                current.text += c;
            }
        } else if (isBlank(c)) {
            if (inWord) {
                words.push_back(current);
                current = Word{};
                inWord = false;
            }
        } else if (c == '"') {
            // A quote starts a word even when nothing follows, so "" alone is an empty quoted
            // word.
            inWord = true;
            inQuotes = true;
            current.quoted = true;
        } else {
            inWord = true;
            current.text += c;
        }
    }
    if (inWord)
        words.push_back(current);
    return words;
}

Command plainCommand(const std::vector<Word> &words)
{
    Command command;
    for (const Word &w : words)
        command.argv.push_back(w.text);
    return command;
}

std::optional<Command> takeRedirection(const std::vector<Word> &words, std::string *error)
{
    Command command;
    for (size_t i = 0; i < words.size(); ++i) {
        const Word &w = words[i];
        // Quoted words and words not starting with '>' stay in argv unchanged.
        if (w.quoted || w.text.empty() || w.text[0] != '>') {
            command.argv.push_back(w.text);
            continue;
        }
        // A prefix test: ">>log" appends to "log", ">log" replaces it.
        const bool append = w.text.rfind(">>", 0) == 0;
        std::string file = w.text.substr(append ? 2 : 1);
        if (file.empty()) {
            // A bare ">" or ">>" takes the next word as its file whether or not that word is
            // quoted.
            if (i + 1 >= words.size()) {
                if (error)
                    *error = "redirection without a file name";
                return std::nullopt;
            }
            file = words[++i].text;
        }
        // A second redirection fails even when it names the same file.
        if (!command.outputFile.empty()) {
            if (error)
                *error = "output redirected twice";
            return std::nullopt;
        }
        command.outputFile = file;
        command.append = append;
    }
    return command;
}

BatchLine parseBatchLine(const std::string &line)
{
    BatchLine result;
    std::vector<Word> words = splitDosLine(line);
    if (words.empty())
        return result;
    // "@echo off" becomes "echo off"; a lone "@" word is dropped, and a line holding only "@" is
    // Nothing.
    if (!words[0].quoted && !words[0].text.empty() && words[0].text[0] == '@') {
        words[0].text.erase(0, 1);
        if (words[0].text.empty())
            words.erase(words.begin());
        if (words.empty())
            return result;
    }
    const Word &first = words[0];
    // "rem" as a word, or a first word starting with "rem." such as "rem.note", makes the line a
    // remark.
    if (wordIs(first, "rem") || (!first.quoted && first.text.size() > 3 && equalsNoCase(first.text.substr(0, 4), "rem.")))
        return result;
    // Only "echo off" or "echo on" of exactly two words is ignored; "echo hello" is run.
    if (wordIs(first, "echo") && words.size() == 2 && (wordIs(words[1], "off") || wordIs(words[1], "on")))
        return result;
    if (wordIs(first, "if")) {
        size_t at = 1;
        bool negate = false;
        if (at < words.size() && wordIs(words[at], "not")) {
            negate = true;
            ++at;
        }
        // "if not exist a.txt copy b a.txt" gives IfNotExist with the file "a.txt" and the words
        // from "copy" on; an "if exist" without a file word falls through and the whole line is
        // run.
        if (at + 1 < words.size() && wordIs(words[at], "exist")) {
            result.kind = negate ? BatchLine::IfNotExist : BatchLine::IfExist;
            result.file = words[at + 1].text;
            result.words = tail(words, at + 2);
            return result;
        }
    }
    result.kind = BatchLine::Run;
    result.words = words;
    return result;
}

bool isPgpProgram(const std::string &program)
{
    const size_t slash = program.find_last_of('/');
    const std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
    // Only the part after the last '/' counts, in any case: "/usr/bin/PGP263" is PGP, "gpg" is
    // not.
    return name.size() >= 3 && equalsNoCase(name.substr(0, 3), "pgp");
}

std::optional<std::string> takePassphrase(std::vector<std::string> &argv)
{
    // Starts at 1 so the program name is never taken; only the first "-z" word is removed.
    for (size_t i = 1; i < argv.size(); ++i) {
        const std::string &a = argv[i];
        if (a.size() < 2 || a[0] != '-' || a[1] != 'z')
            continue;
        std::string pass;
        if (a.size() > 2) {
            pass = a.substr(2);
            argv.erase(argv.begin() + static_cast<long>(i));
        } else if (i + 1 < argv.size()) {
            pass = argv[i + 1];
            argv.erase(argv.begin() + static_cast<long>(i), argv.begin() + static_cast<long>(i) + 2);
        } else {
            argv.erase(argv.begin() + static_cast<long>(i));
        }
        return pass;
    }
    return std::nullopt;
}

} // namespace mrvdos
