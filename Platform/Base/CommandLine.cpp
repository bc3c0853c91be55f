/*
 * Parses a program's arguments against a list of declared options and writes the accepted values
 * into the caller's variables. The declaring calls append entries, and those that take a value
 * wrap their check in a function that returns an empty text or the reason for refusal. Parse walks
 * argv once, finds each entry by name and either sets its flag or calls its check. Declarations
 * must come before Parse, and the variables they refer to must still exist then. Help is built
 * from the same entries.
 */
#include "Base/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#ifndef ZEVAD_VERSION
// Used when the build passes no version of its own.
#define ZEVAD_VERSION "0.0.0"
#endif

namespace base {
namespace {

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

}  // namespace

CommandLine::CommandLine(std::string program, std::string synopsis, std::string about)
    : m_strProgram(std::move(program)),
      m_strSynopsis(std::move(synopsis)),
      m_strAbout(std::move(about)) {}

const char* CommandLine::Version() {
    return ZEVAD_VERSION;
}

// Writes out only when the whole text is good, so a refused value leaves the variable as it was.
std::string CommandLine::ReadInteger(const std::string& text, const int64_t lo, const int64_t hi,
                                     int64_t& out) {
    const std::string why =
        "is not a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    // strtoll skips leading white space by itself, so blanks, tabs and newlines are refused
    // beforehand.
    if (text.empty() || text.find_first_of(" \t\n") != std::string::npos) return why;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The end pointer shows where reading stopped: for "12x" it points at the x, and the text is
    // refused.
    if (errno != 0 || end == text.c_str() || *end != '\0' || value < lo || value > hi) return why;
    out = value;
    return {};
}

CommandLine& CommandLine::Flag(const std::string& name, const std::string& help, bool& out) {
    // A flag has no check function; its non-null pointer is what Parse goes by.
    m_Entries.push_back(Entry{name, {}, help, nullptr, &out});
    return *this;
}

CommandLine& CommandLine::Integer(const std::string& name, const std::string& value,
                                  const std::string& help, const int64_t lo, const int64_t hi,
                                  int64_t& out) {
    // The check keeps a reference to out, which therefore must outlive Parse. If the option is
    // absent out keeps its earlier value, and if it is repeated the last value wins.
    return Option(name, value, help, [lo, hi, &out](const std::string& text) {
        return ReadInteger(text, lo, hi, out);
    });
}

CommandLine& CommandLine::Number(const std::string& name, const std::string& value,
                                 const std::string& help, const double lo, const double hi,
                                 double& out) {
    return Option(name, value, help, [lo, hi, &out](const std::string& text) {
        char buf[96];
        std::snprintf(buf, sizeof(buf), "is not a number above %g and at most %g", lo, hi);
        errno = 0;
        char* end = nullptr;
        const double number = std::strtod(text.c_str(), &end);
        // The lower bound is exclusive and the upper one inclusive: from 0 to 1, "0" is refused
        // and "1" accepted. strtod also reads "inf" and "nan", which isfinite turns away.
        if (text.empty() || errno != 0 || *end != '\0' || !std::isfinite(number) ||
            !(number > lo) || number > hi)
            return std::string(buf);
        out = number;
        return std::string();
    });
}

CommandLine& CommandLine::Text(const std::string& name, const std::string& value,
                               const std::string& help, std::string& out) {
    return Option(name, value, help, [&out](const std::string& text) {
        if (text.empty()) return std::string("is empty");
        out = text;
        return std::string();
    });
}

CommandLine& CommandLine::Choice(const std::string& name, const std::string& value,
                                 const std::string& help, std::vector<std::string> choices,
                                 std::string& out) {
    return Option(name, value, help, [choices = std::move(choices), &out](const std::string& text) {
        if (std::find(choices.begin(), choices.end(), text) != choices.end()) {
            out = text;
            return std::string();
        }
        std::string why = "is not one of";
        // Joins the words as a sentence: a, b and c give "is not one of a, b or c".
        for (size_t i = 0; i < choices.size(); ++i)
            why += (i == 0 ? " " : i + 1 == choices.size() ? " or " : ", ") + choices[i];
        return why;
    });
}

// Each option that takes a value is stored here. The check must not be empty, since Parse calls it
// without a test.
CommandLine& CommandLine::Option(const std::string& name, const std::string& value,
                                 const std::string& help, TakeFn take) {
    m_Entries.push_back(Entry{name, value, help, std::move(take), nullptr});
    return *this;
}

CommandLine& CommandLine::Words(const std::string& name, const size_t max,
                                std::vector<std::string>& out) {
    m_pWords = &out;
    m_strWordsName = name;
    m_nMaxWords = max;
    return *this;
}

CommandLine& CommandLine::Notes(std::string text) {
    m_strNotes = std::move(text);
    return *this;
}

CommandLine& CommandLine::ExitCodes(std::vector<std::pair<int, std::string>> codes) {
    m_ExitCodes = std::move(codes);
    return *this;
}

// If a name was declared twice, the first entry is found and the second is not reached.
const CommandLine::Entry* CommandLine::Find(const std::string& name) const {
    for (const Entry& entry : m_Entries) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

bool CommandLine::Given(const std::string& name) const {
    return std::find(m_Given.begin(), m_Given.end(), name) != m_Given.end();
}

int CommandLine::Refuse(const std::string& message) const {
    std::fprintf(stderr, "%s: %s\ntry '%s --help'\n", m_strProgram.c_str(), message.c_str(),
                 m_strProgram.c_str());
    return kExitUsage;
}

int CommandLine::Fail(const int code, const std::string& message) const {
    std::fprintf(stderr, "%s: %s\n", m_strProgram.c_str(), message.c_str());
    return code;
}

CommandLine::Outcome CommandLine::Parse(const int argc, const char* const* const argv) {
    // A line at a time, also into a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Only the list of given names starts afresh; option variables and collected words keep what
    // an earlier Parse put there.
    m_Given.clear();
    bool bOptionsOver = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] != nullptr ? argv[i] : "";
        // A lone "-" is a word, as is everything after "--". A word such as "-5" needs the "--"
        // before it, or it is looked up as an option.
        const bool bOption = !bOptionsOver && arg.size() > 1 && arg[0] == '-';
        if (!bOption) {
            if (m_pWords == nullptr) {
                Refuse("unexpected argument " + Quoted(arg));
                return Outcome::Refused;
            }
            // The limit counts what the vector already holds, including words the caller put there
            // before.
            if (m_pWords->size() >= m_nMaxWords) {
                Refuse("too many " + m_strWordsName + " at " + Quoted(arg));
                return Outcome::Refused;
            }
            m_pWords->push_back(arg);
            continue;
        }
        // Reached only while options are still read, so a second "--" is taken as a word.
        if (arg == "--") {
            bOptionsOver = true;
            continue;
        }
        // Help and version answer at once: later arguments are not looked at, while values before
        // them are already stored. Both are tested before the lookup, so a declared option of the
        // same name would not be reached.
        if (arg == "-h" || arg == "--help") {
            std::fputs(Help().c_str(), stdout);
            return Outcome::Done;
        }
        if (arg == "--version") {
            std::printf("%s %s\n", m_strProgram.c_str(), Version());
            return Outcome::Done;
        }
        std::string name = arg;
        std::string value;
        bool bInline = false;
        const size_t equals = arg.find('=');
        // Only long options take an inline value, split at the first equals sign: "--name=a=b"
        // gives the name "--name" and the value "a=b". A short "-n=5" is looked up whole.
        if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            bInline = true;
        }
        const Entry* const entry = Find(name);
        if (entry == nullptr) {
            Refuse("unknown option " + name);
            return Outcome::Refused;
        }
        if (entry->flag != nullptr) {
            if (bInline) {
                Refuse(name + " takes no value");
                return Outcome::Refused;
            }
            *entry->flag = true;
        } else {
            if (!bInline) {
                // The next argument is taken as the value whatever it looks like, so "--name -5"
                // passes "-5" to the check.
                if (i + 1 >= argc) {
                    Refuse(name + " needs a value (" + entry->value + ")");
                    return Outcome::Refused;
                }
                value = argv[++i];
            }
            const std::string why = entry->take(value);
            if (!why.empty()) {
                Refuse(name + " " + Quoted(value) + " " + why);
                return Outcome::Refused;
            }
        }
        // Recorded without any inline value, which is the form Given compares with, and only after
        // the value was accepted.
        m_Given.push_back(name);
    }
    return Outcome::Run;
}

bool CommandLine::Read(const int argc, const char* const* const argv, int& nExit) {
    switch (Parse(argc, argv)) {
        case Outcome::Run:
            nExit = 0;
            return true;
        case Outcome::Done:
            nExit = 0;
            return false;
        case Outcome::Refused:
            break;
    }
    // Only a refused command line gets here; its message has already been printed by Parse.
    nExit = kExitUsage;
    return false;
}

std::string CommandLine::Help() const {
    std::string text = "usage: " + m_strProgram + " " + m_strSynopsis + "\n" + m_strAbout + "\n";
    std::vector<std::pair<std::string, std::string>> rows;
    for (const Entry& entry : m_Entries)
        rows.emplace_back(entry.value.empty() ? entry.name : entry.name + " " + entry.value,
                          entry.help);
    rows.emplace_back("-h, --help", "this text");
    rows.emplace_back("--version", "the version");
    // The longest left column sets where all help texts begin.
    size_t width = 0;
    for (const auto& row : rows) width = std::max(width, row.first.size());
    text += "\noptions:\n";
    for (const auto& [left, help] : rows) {
        // With width 10 and a left text of 6, the line has 2 + 6 + 6 = 14 characters before the
        // help. That equals width + 4, the indent used for continued lines below.
        std::string line = "  " + left + std::string(width - left.size() + 2, ' ');
        // Help lines continue under the help column.
        for (const char ch : help) {
            line += ch;
            if (ch == '\n') line += std::string(width + 4, ' ');
        }
        text += line + "\n";
    }
    // Adds a final newline only if the notes lack one; back() is valid because the text is not
    // empty here.
    if (!m_strNotes.empty()) text += "\n" + m_strNotes + (m_strNotes.back() == '\n' ? "" : "\n");
    if (!m_ExitCodes.empty()) {
        text += "\nexit status:\n";
        for (const auto& [code, meaning] : m_ExitCodes)
            text += "  " + std::to_string(code) + "  " + meaning + "\n";
    }
    return text;
}

}  // namespace base
