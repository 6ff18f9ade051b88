// Linked into every test program: each test case has a settings folder of its own, made empty
// before the case and removed after it, so that no Config.ini or controller list of another
// case, run or program is read, and a case gives the same result alone, twice or beside the
// others in any order.
#include <gtest/gtest.h>

#include <optional>

#include "platform/core/Locations.h"
#include "tests/support/ScratchDir.h"

namespace {

class TPrivateSettingsFolder : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        FFolder.emplace("game-settings");
        Locations::UseSettingsFolder(FFolder->Name());
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        Locations::UseSettingsFolder("");
        FFolder.reset();
    }
    std::optional<TScratchDir> FFolder;
};

const bool Registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new TPrivateSettingsFolder);
    return true;
}();

} // namespace
