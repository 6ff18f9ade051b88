// The program's own option table, as its command line parses it.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Form.h"

namespace {

TCommandLineResult ParseProgramOptions(TStartOptions& start, std::vector<const char*> args) {
    args.insert(args.begin(), ProgramName);
    return ParseCommandLine(static_cast<int>(args.size()), args.data(), ProgramName,
                            ProgramOptions(start));
}

// Both ends of the window scale are taken; one past either end is refused and leaves the scale
// as it was (the display would otherwise clamp it to an end unseen).
TEST(ProgramCommandLine, ScaleTakesOneToSixOrAutoAndRefusesTheRest) {
    constexpr int Before = 3;
    const struct {
        const char* Value;
        int Scale; // -1: refused
    } cases[] = {
        {"1", 1},   {"6", 6}, {"auto", DisplayScaleAuto}, {"0", -1}, {"7", -1}, {"-1", -1},
        {"2x", -1}, {"", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("--scale=") + c.Value);
        TStartOptions start;
        start.Scale = Before;
        const std::string option = std::string("--scale=") + c.Value;
        const TCommandLineResult result = ParseProgramOptions(start, {option.c_str()});
        if (c.Scale < 0) {
            EXPECT_EQ(result.ExitCode, UsageExitCode);
            EXPECT_EQ(result.Error, std::string(ProgramName) +
                                        ": --scale takes 1 to 6 or auto, not '" + c.Value + "'\n");
            EXPECT_EQ(start.Scale, Before);
        } else {
            EXPECT_FALSE(result.ExitCode.has_value()) << result.Error;
            EXPECT_EQ(start.Scale, c.Scale);
        }
    }
}

} // namespace
