#pragma once
// The command line of every program: options are declared with their checks, their value's
// name and their help line; Parse reads argv, refuses a bad value by naming the option and
// the value, and answers -h, --help and --version itself. One usage style for all programs:
//
//   usage: PROGRAM SYNOPSIS
//   ABOUT
//
//   options:
//     --name VALUE   help
//
//   exit status:
//     0  ...
//
// Parse also makes standard output line-buffered, so that piped output arrives a line at
// a time instead of when the buffer fills.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace base {

class CommandLine {
public:
    // What Parse leaves the program to do.
    enum class Outcome {
        Run,      // the arguments are good
        Done,     // help or version was printed: exit 0
        Refused,  // a message was printed to standard error: exit kExitUsage
    };
    static constexpr int kExitUsage = 2;

    // Takes an option's value; returns an empty text when it is good, else why it is not
    // ("is not a whole number from 1 to 9").
    using TakeFn = std::function<std::string(const std::string& value)>;

    CommandLine(std::string program, std::string synopsis, std::string about);

    // An option without a value.
    CommandLine& Flag(const std::string& name, const std::string& help, bool& out);
    // A whole number from lo to hi (decimal, optional sign, nothing after it).
    CommandLine& Integer(const std::string& name, const std::string& value, const std::string& help,
                         int64_t lo, int64_t hi, int64_t& out);
    template <typename T>
    CommandLine& Integer(const std::string& name, const std::string& value, const std::string& help,
                         int64_t lo, int64_t hi, T& out) {
        return Option(name, value, help, [this, lo, hi, &out](const std::string& text) {
            int64_t n = 0;
            std::string why = ReadInteger(text, lo, hi, n);
            if (why.empty()) out = static_cast<T>(n);
            return why;
        });
    }
    // A number (fractions allowed) above lo and at most hi.
    CommandLine& Number(const std::string& name, const std::string& value, const std::string& help,
                        double lo, double hi, double& out);
    // Any text but an empty one.
    CommandLine& Text(const std::string& name, const std::string& value, const std::string& help,
                      std::string& out);
    // One of the given words.
    CommandLine& Choice(const std::string& name, const std::string& value, const std::string& help,
                        std::vector<std::string> choices, std::string& out);
    // Any other check; the option may be given more than once (each value is taken).
    CommandLine& Option(const std::string& name, const std::string& value, const std::string& help,
                        TakeFn take);
    // Words that are not options, at most max of them (named for the help and messages).
    CommandLine& Words(const std::string& name, size_t max, std::vector<std::string>& out);
    // Text after the options in the help (commands, formats, examples).
    CommandLine& Notes(std::string text);
    // The exit codes, one "code  meaning" line each; 0 and 2 are the usual ones.
    CommandLine& ExitCodes(std::vector<std::pair<int, std::string>> codes);

    Outcome Parse(int argc, const char* const* argv);
    // Parse, and whether the program goes on: false with the exit code to return when the
    // help or the version was printed (0) or an argument was refused (kExitUsage).
    bool Read(int argc, const char* const* argv, int& nExit);
    // Whether the option was on the command line.
    bool Given(const std::string& name) const;

    // Prints "PROGRAM: message" and the hint to standard error; returns kExitUsage.
    int Refuse(const std::string& message) const;
    // Prints "PROGRAM: message" to standard error; returns code.
    int Fail(int code, const std::string& message) const;
    std::string Help() const;
    const std::string& Program() const { return m_strProgram; }

    // The product's version.
    static const char* Version();
    // Reads a whole number from lo to hi; empty when good, else why not.
    static std::string ReadInteger(const std::string& text, int64_t lo, int64_t hi, int64_t& out);

private:
    struct Entry {
        std::string name;
        std::string value;  // empty for a flag
        std::string help;
        TakeFn take;
        bool* flag = nullptr;
    };
    const Entry* Find(const std::string& name) const;

    std::string m_strProgram;
    std::string m_strSynopsis;
    std::string m_strAbout;
    std::string m_strNotes;
    std::vector<Entry> m_Entries;
    std::vector<std::pair<int, std::string>> m_ExitCodes;
    std::vector<std::string> m_Given;
    std::vector<std::string>* m_pWords = nullptr;
    std::string m_strWordsName;
    size_t m_nMaxWords = 0;
};

}  // namespace base
