// Long options from one table: getopt_long parses them and the usage text is made from it.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What an option makes of its value: go on, finish with a text for standard output (help,
// version), or refuse with a message for standard error.
struct TOptionOutcome {
    enum TKind { Continue, Finish, Refuse };
    TKind Kind = Continue;
    std::string Text;
    static TOptionOutcome Done(std::string text) { return {Finish, std::move(text)}; }
    static TOptionOutcome Error(std::string message) { return {Refuse, std::move(message)}; }
};

struct TCommandOption {
    const char* Name;     // the long name, without "--"
    const char* Argument; // the value's name in the usage text; nullptr for a switch
    const char* Help;
    // Called with the value (nullptr for a switch) in command-line order.
    std::function<TOptionOutcome(const char* value)> Apply;
};

// Exit status of a command line that cannot be used.
inline constexpr int UsageExitCode = 2;

struct TCommandLineResult {
    std::optional<int> ExitCode; // nothing: the program goes on
    std::string Out;             // for standard output
    std::string Error;           // for standard error
};

// "Usage: PROGRAM [OPTION]..." and one line per option.
std::string UsageText(const std::string& program, const std::vector<TCommandOption>& options);

// Applies the options in order. Help or version: their text and status 0. An unknown option, a
// missing value or an argument that is no option: the reason and the usage text, status 2; a
// refused value: the option's message, status 2.
TCommandLineResult ParseCommandLine(int argc, const char* const* argv, const std::string& program,
                                    const std::vector<TCommandOption>& options);
