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
