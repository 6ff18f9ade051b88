/*
 * Runs ParseCommandLine over a table of argument lists and compares what the option handlers saw
 * with the exit code and texts it returned. Parse builds a small option table whose handlers write
 * into a TParsed, so the order of handler calls can be checked as well as the final result.
 * Handlers that ran before a failure keep their effect, which is why several failing cases still
 * expect an applied option. A separate test checks the usage text letter by letter.
 */
#include "platform/core/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A table like the program's: a value, two switches, a finishing option, a value it refuses.
struct TParsed {
    std::vector<std::string> Applied; // "name" or "name=value", in order
    TCommandLineResult Result;
};

TParsed Parse(std::vector<const char*> args) {
    TParsed parsed;
    // Makes a handler that logs its own option name. It holds parsed by reference, which is sound
    // because the handlers run only inside this function. A null value marks a switch and logs the
    // bare name.
    const auto note = [&parsed](const char* name) {
        return [&parsed, name](const char* value) {
            parsed.Applied.push_back(value ? std::string(name) + "=" + value : name);
            return TOptionOutcome{};
        };
    };
    const std::vector<TCommandOption> options = {
        {"data-dir", "DIR", "data from DIR", note("data-dir")},
        {"fullscreen", nullptr, "full screen", note("fullscreen")},
        {"window", nullptr, "a window", note("window")},
        {"version", nullptr, "the version",
         [](const char*) { return TOptionOutcome::Done("1.0\n"); }},
        {"scale", "N", "scale",
         [&parsed](const char* value) {
             if (std::string(value) != "2")
                 return TOptionOutcome::Error("no scale " + std::string(value));
             parsed.Applied.push_back("scale=2");
             return TOptionOutcome{};
         }},
    };
    // The parser gets a full argument vector as main does, so the program name takes the first
    // place.
    args.insert(args.begin(), "prog");
    // Comparing the copy compares pointers, not texts, so even a swap of two equal strings that
    // lie at different addresses would be noticed.
    const std::vector<const char*> before = args;
    parsed.Result = ParseCommandLine(static_cast<int>(args.size()), args.data(), "prog", options);
    EXPECT_EQ(args, before) << "the caller's arguments were reordered";
    return parsed;
}

struct TCase {
    const char* Name;
    std::vector<const char*> Args;
    std::vector<std::string> Applied;
    int ExitCode; // -1: the program goes on
    const char* Out;
    const char* ErrorStart; // standard error begins with this
    bool Usage;             // standard error holds the usage text
};

const TCase Cases[] = {
    {"none", {}, {}, -1, "", "", false},
    {"in order, both value forms",
     {"--window", "--data-dir", "/a", "--fullscreen", "--data-dir=b c"},
     {"window", "data-dir=/a", "fullscreen", "data-dir=b c"},
     -1,
     "",
     "",
     false},
    {"a unique prefix", {"--full"}, {"fullscreen"}, -1, "", "", false},
    {"finish stops before the rest",
     {"--window", "--version", "--fullscreen", "--bogus"},
     {"window"},
     0,
     "1.0\n",
     "",
     false},
    {"unknown long option",
     {"--window", "--bogus", "--fullscreen"},
     {"window"},
     2,
     "",
     "prog: unknown option '--bogus'\n",
     true},
    {"unknown short option", {"-x"}, {}, 2, "", "prog: unknown option '-x'\n", true},
    {"a switch given a value",
     {"--window=1"},
     {},
     2,
     "",
     "prog: option '--window' takes no value\n",
     true},
    {"missing value", {"--data-dir"}, {}, 2, "", "prog: option '--data-dir' needs a value\n", true},
    {"argument that is no option",
     {"--window", "file"},
     {"window"},
     2,
     "",
     "prog: unexpected argument 'file'\n",
     true},
    {"refused value", {"--scale", "7"}, {}, 2, "", "prog: no scale 7\n", false},
    {"accepted value", {"--scale=2"}, {"scale=2"}, -1, "", "", false},
};

TEST(CommandLine, CasesOfTheTable) {
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        const TParsed parsed = Parse(c.Args);
        EXPECT_EQ(parsed.Applied, c.Applied);
        // An empty ExitCode becomes -1, the table's mark for a program that goes on.
        EXPECT_EQ(parsed.Result.ExitCode.value_or(-1), c.ExitCode);
        EXPECT_EQ(parsed.Result.Out, c.Out);
        // Searching backwards from position 0 can match only at the start. An empty ErrorStart
        // matches any text, so such a row does not prove that there was no error.
        EXPECT_EQ(parsed.Result.Error.rfind(c.ErrorStart, 0), 0u) << parsed.Result.Error;
        EXPECT_EQ(parsed.Result.Error.find("Usage: prog [OPTION]...") != std::string::npos,
                  c.Usage);
    }
}

// The handlers are null, so building the text must not call them. The longest left part,
// "--data-dir DIR", has 14 characters and two spaces follow it; "--window" has 8 and gets 8 spaces
// to reach the same column.
TEST(CommandLine, UsageListsEveryOptionWithItsValueInOneColumn) {
    const std::vector<TCommandOption> options = {
        {"data-dir", "DIR", "data from DIR", nullptr},
        {"window", nullptr, "a window", nullptr},
    };
    EXPECT_EQ(UsageText("prog", options), "Usage: prog [OPTION]...\n"
                                          "  --data-dir DIR  data from DIR\n"
                                          "  --window        a window\n");
}

} // namespace
