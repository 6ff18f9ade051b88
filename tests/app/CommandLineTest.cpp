// The program's own option table, as its command line parses it.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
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

// --help is made from the option table, but the manual page and the README keep their tables by
// hand: each must name every option, so that a new one is not left out of them.
TEST(ProgramCommandLine, TheManualPageAndTheReadmeNameEveryOption) {
    const char* source = std::getenv("GAME_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "GAME_SOURCE_DIR names the source tree";
    const auto read = [&](const std::string& file) {
        std::ifstream in(std::string(source) + "/" + file);
        EXPECT_TRUE(in) << file;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::string manual = read("packaging/kelvora.6.in");
    const std::string readme = read("README.md");
    TStartOptions unused;
    for (const TCommandOption& o : ProgramOptions(unused)) {
        const std::string name = o.Name;
        std::string roff = "\\-\\-"; // roff writes each hyphen of an option as \-
        for (char c : name)
            roff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(manual.find(roff), std::string::npos) << "the manual page lacks --" << name;
        EXPECT_NE(readme.find("`--" + name), std::string::npos) << "the README lacks --" << name;
    }
}

} // namespace
