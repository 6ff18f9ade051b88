#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "app/CrashRecording.h"
#include "app/Recorder.h"
#include "tests/support/ScratchDir.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool WithAddressSanitizer = true;
#else
constexpr bool WithAddressSanitizer = false;
#endif

// A fault of the processor (not a raised signal) is recorded, then handed on to the handler
// that was there before: AddressSanitizer's in the sanitizer build, whose report then prints
// with its stack, or the default that ends the program by the signal.
TEST(CrashHandlerTest, AFaultIsRecordedAndThenHandedOnToTheHandlerBefore) {
    // Forked from here, so that the recording goes into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    TScratchDir state("crash-chain");
    setenv("XDG_STATE_HOME", state.Name().c_str(), 1);
    const auto crash = [] {
        TGameRecorder recorder(TRecordingHeader{}, TGameRecorder::CrashRecordingBytes);
        const CrashRecording::TArmed armed(recorder, "");
        // An address no program maps, hidden from the compiler's checks.
        volatile uintptr_t unmapped = 16;
        *reinterpret_cast<volatile int*>(unmapped) = 1; // NOLINT(performance-no-int-to-ptr)
    };
    if (WithAddressSanitizer)
        EXPECT_EXIT(crash(), testing::ExitedWithCode(1),
                    "SIGSEGV during tick 0.*The game up to it is recorded in "
                    ".*AddressSanitizer: SEGV on unknown address");
    else
        EXPECT_EXIT(crash(), testing::KilledBySignal(SIGSEGV),
                    "SIGSEGV during tick 0.*The game up to it is recorded in ");
    unsetenv("XDG_STATE_HOME");
    const std::filesystem::path folder = state.Path / "kelvora";
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace

// The crash recording's name carries the moment of the crash as the C library gives it: at
// the edges of days, months and years, leap days and the century rules, and before 1970.
TEST(CrashHandlerTest, TheNamesMomentIsTheCalendarsDateAndTime) {
    const auto expected = [](int64_t seconds) {
        const time_t t = static_cast<time_t>(seconds);
        tm c{};
        gmtime_r(&t, &c);
        return CrashRecording::TCivilTime{
            c.tm_year + int64_t{1900}, c.tm_mon + 1, c.tm_mday, c.tm_hour, c.tm_min, c.tm_sec};
    };
    const int64_t moments[] = {
        0,
        86399,
        86400,
        951782399, // 2000-02-28 23:59:59
        951782400,
        951868800,
        1709164800, // 2000-02-29, 2000-03-01, 2024-02-29
        1735689599,
        1735689600, // 2024-12-31 23:59:59, 2025-01-01
        4107542400,
        4107628800, // 2100-02-28, 2100-03-01 (no leap day)
        -1,
        -86401,
        -2208988800,  // 1969, and 1900-01-01
        253402300799, // 9999-12-31 23:59:59
    };
    for (const int64_t s : moments)
        EXPECT_EQ(CrashRecording::CivilTime(s), expected(s)) << s;
    // And every day of four centuries, at an hour that moves through the day.
    for (int64_t day = -36524; day < 4 * 36524; day += 1) {
        const int64_t s = day * 86400 + (day * 3607) % 86400;
        ASSERT_EQ(CrashRecording::CivilTime(s), expected(s)) << s;
    }
}
