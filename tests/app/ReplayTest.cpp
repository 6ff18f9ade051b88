/*
 * Plays scripts in a real game while a recorder listens, then feeds the recording to a fresh game
 * and checks that both end alike. Recording passes from the recorder as file bytes through the
 * reader into a TRecording, which the tests replay as it is or alter first. An altered recording
 * must either be refused by ReplayObstacle before any game starts, or be caught by the replay at
 * the point where the games part. The last test leaves the game aside and checks how replay
 * settings folders are tidied. The recorder must be hooked up before the game exists and outlive
 * it, and a replay's settings must be in place before its form.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "app/Language.h"
#include "app/Recorder.h"
#include "app/Replay.h"
#include "platform/ErrorReport.h"
#include "platform/core/ByteStream.h"
#include "platform/core/Locations.h"
#include "tests/support/FixtureData.h"
#include "tests/support/ScratchDir.h"
#include "tools/runner/Runner.h"

namespace {

// Whole games of the built data: recorded while a script plays them, then replayed.
class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureHeadless();
        // The skip returns from SetUp at once, and GoogleTest then does not run the test body, so
        // the tests of this fixture can rely on the built data being there.
        if (!HaveBuiltData()) GTEST_SKIP() << "needs the built data folder";
        UseLanguage(CzechLanguage);
        TakeReportedErrors();
    }

    // Plays the script from start to end and returns what was recorded. The result has gone
    // through the file format and back, so a fault in writing or reading a recording shows up in
    // these tests too.
    static TRecording Record(const std::string& script) {
        TGameRecorder recorder(StartHeader(CzechLanguage, false),
                               TGameRecorder::RequestedRecordingBytes);
        // Set before the runner is made, so that data files read while the game starts up are
        // noticed as well as those read later.
        WatchDataReads(&recorder);
        std::vector<uint8_t> bytes;
        {
            // The inner block ends the runner before the recorder: the form holds two bare
            // pointers to the recorder, one for the game and one for its input polls.
            TRunner runner;
            runner.Form().Tap = &recorder;
            runner.Form().DXInput.PollTap = &recorder;
            std::istringstream in(script);
            std::ostringstream log;
            EXPECT_TRUE(runner.Run(in, log).Ok());
            // Must happen inside the block, since the last picture is taken from the surface of
            // the runner's form, which goes away with it.
            bytes =
                recorder.FileBytes(recorder.LastPicture.At(runner.Form().DxDraw.Surface.Pixels()));
        }
        // The recorder is local to this function, so the watcher is cleared before it is
        // destroyed; otherwise the next data read would reach a dead object.
        WatchDataReads(nullptr);
        return ReadRecording(bytes);
    }

    // What a replay came to: Status is 0 when it ended as the recording did and 1 when it did not,
    // with Text giving the explanation and Ticks the number of ticks replayed.
    struct TReplayed {
        int Status;
        std::string Text;
        uint64_t Ticks;
    };
    // Runs a recording to its end in a new game and reports on it. The order of the locals
    // matters: the form is destroyed first, then the replay it is attached to, and the settings
    // last, so each outlives what was built after it.
    static TReplayed Replay(const TRecording& recording) {
        const TReplayStart settings(recording.Header);
        TGameReplay replay(recording);
        TF form;
        replay.Attach(form);
        form.Show();
        // The timer's handler is called directly, so ticks follow each other without waiting for
        // the clock. Either a closed form or a disabled timer ends the loop.
        while (!form.Closed() && form.DXTimer.Enabled)
            form.DXTimerTimer(0);
        TReplayed result;
        // Reads the form's surface, so it has to run before the form goes out of scope.
        result.Status = replay.Report(form.DxDraw.Surface, result.Text);
        result.Ticks = replay.Ticks();
        return result;
    }

    static std::string Playthrough() {
        std::ifstream in(std::string(std::getenv("GAME_SOURCE_DIR")) +
                         "/tools/scripts/playthrough.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// Menus, the shop, research, changed settings, a mission walked and fired in, and Escape.
TEST_F(ReplayTest, AWholeGameReplaysToItsLastPictureAndSavesNoSettingsOfThePlayer) {
    const TRecording recording = Record(Playthrough());
    ASSERT_TRUE(recording.End);
    EXPECT_GT(recording.Header.Files.size(), 10u);
    const std::string playersSettings = Locations::SettingsFolder() + "Config.ini";
    std::vector<uint8_t> before;
    // The result of the read is kept beside the bytes: if the player has no settings file, the
    // replay must not create one, and the second read has to fail in the same way.
    const TFileRead hadSettings = ReadRegularFile(playersSettings, 1 << 20, before);

    const TReplayed replayed = Replay(recording);
    EXPECT_EQ(replayed.Status, 0) << replayed.Text;
    EXPECT_EQ(replayed.Ticks, recording.TickCount());
    EXPECT_NE(replayed.Text.find("the same as the recorded game's last picture"), std::string::npos)
        << replayed.Text;
    std::vector<uint8_t> after;
    EXPECT_EQ(ReadRegularFile(playersSettings, 1 << 20, after), hadSettings);
    EXPECT_EQ(after, before);

    // Every 500th tick's picture is held; one that is not drawn again stops the replay there.
    TRecording changed = recording;
    // These point into changed.Records, so that vector must not grow or shrink while they are in
    // use.
    std::vector<TRecord*> pictures;
    for (TRecord& r : changed.Records)
        if (r.Kind == TRecordKind::Picture) pictures.push_back(&r);
    // Whole division: a game of 1700 ticks holds 1700 / 500 = 3 pictures, at ticks 500, 1000 and
    // 1500.
    ASSERT_EQ(pictures.size(), recording.TickCount() / TGameRecorder::PictureCheckTicks);
    // Index 1 is the second held picture, that of tick 2 x 500 = 1000, which is the tick the
    // message below must name. Flipping one bit guarantees a value other than the recorded one.
    pictures[1]->Picture ^= 1;
    const TReplayed stopped = Replay(changed);
    EXPECT_EQ(stopped.Status, 1);
    EXPECT_NE(stopped.Text.find(
                  "went its own way: at tick 1000 the game ended on another picture than the "
                  "recorded one"),
              std::string::npos)
        << stopped.Text;
}

TEST_F(ReplayTest, AGameThatGoesAnotherWayIsSaidToDiverge) {
    TRecording recording = Record("wait 150\nclick 320 324\nwait 30\nclick 120 440\nwait 20\n");
    // Shifting one click's pointer makes another button chosen, the picture differs.
    const TReplayed straight = Replay(recording);
    EXPECT_EQ(straight.Status, 0) << straight.Text;
    // Only polls with the button down move, so the click at y 324 lands at y 224 while the rest of
    // the pointer's path stays as recorded. The polls still match tick for tick, so the difference
    // shows only in the last picture.
    for (TRecord& r : recording.Records)
        if (r.Kind == TRecordKind::Poll && r.Poll.LeftButton) r.Poll.Pointer.Y -= 100;
    const TReplayed moved = Replay(recording);
    EXPECT_EQ(moved.Status, 1) << moved.Text;
    EXPECT_NE(moved.Text.find("the recorded game's last picture was"), std::string::npos);

    // A poll taken away: the replay reads its input where the recorded game did not.
    for (size_t i = 0; i < recording.Records.size(); ++i)
        if (recording.Records[i].Kind == TRecordKind::Poll) {
            // Only the first poll goes, and the loop stops there because the erase shifts the
            // records behind it. The clicks moved above are still moved in this recording.
            recording.Records.erase(recording.Records.begin() + static_cast<long>(i));
            break;
        }
    const TReplayed lost = Replay(recording);
    EXPECT_EQ(lost.Status, 1);
    EXPECT_NE(lost.Text.find("went its own way: at tick"), std::string::npos) << lost.Text;
}

// A signal inside a tick stops the recording before that tick read its input: the replay ends
// there as the recorded game did, without going its own way.
TEST_F(ReplayTest, ATickCutByTheRecordedSignalEndsTheReplay) {
    TRecording cut = Record("wait 30\n");
    ASSERT_FALSE(cut.Records.empty());
    // The last tick as it starts, before its poll.
    TRecord& last = cut.Records.back();
    // A Quiet record stands for Count ticks in a row, so one tick has to be split off its end: a
    // count of 5 becomes 4 followed by a single Tick record, and a count of 1 disappears
    // altogether.
    if (last.Kind == TRecordKind::Quiet) {
        // Copied before the vector changes, because popping or pushing may leave the reference
        // last pointing at nothing.
        TRecord start = last;
        start.Kind = TRecordKind::Tick;
        if (--last.Count == 0) cut.Records.pop_back();
        cut.Records.push_back(start);
    } else {
        ASSERT_EQ(last.Kind, TRecordKind::Poll);
        cut.Records.pop_back();
    }
    // Set after the records are edited, since TickCount() is worked out from the recording and
    // must count the tick that was cut short.
    cut.End = TRecordingEnd{cut.TickCount(), 15, std::nullopt};
    const TReplayed replayed = Replay(cut);
    EXPECT_EQ(replayed.Status, 0) << replayed.Text;
    EXPECT_NE(
        replayed.Text.find("stopped by signal 15 during tick " + std::to_string(cut.TickCount())),
        std::string::npos)
        << replayed.Text;
}

TEST_F(ReplayTest, ARecordingOfOtherDataLanguageOrVersionIsRefusedSayingWhatDiffers) {
    const TRecording recording = Record("wait 5\n");
    // The unchanged recording has to pass first; only then can an obstacle found below be put down
    // to the change its case makes.
    EXPECT_EQ(ReplayObstacle(recording, CzechLanguage), "");
    ASSERT_FALSE(recording.Header.Files.empty());
    struct TCase {
        const char* Name;
        void (*Change)(TRecording&);
        const char* Says;
    };
    const TCase cases[] = {
        {"version", [](TRecording& r) { r.Header.ProgramVersion = "0.0.1"; },
         "recorded by version 0.0.1"},
        {"language", [](TRecording& r) { r.Header.Language = "en"; },
         "recorded in the language en, this replay plays cs (--lang en)"},
        {"data",
         [](TRecording& r) {
             // Two differences at once, a changed checksum and a file that does not exist here.
             // The end of this test checks that both are named, not just the first one found.
             r.Header.Files[0].Checksum ^= 1;
             r.Header.Files.push_back({"data/none.dgr", 1, 2});
         },
         "its data differs from the data here: "},
        {"front dropped", [](TRecording& r) { r.FirstTick = 900; },
         "its first 900 ticks were dropped"},
        // A crafted header: what reaches the terminal is escaped, and no file but the game's own
        // is read (a large system library named 10,000 times once took most of an hour).
        {"terminal commands", [](TRecording& r) { r.Header.ProgramVersion = "\033]0;x\a\033[2J"; },
         "recorded by version \\x1b]0;x\\x07\\x1b[2J, this is"},
        {"another file",
         [](TRecording& r) {
             r.Header.Files.assign(10000, {"/usr/lib/x86_64-linux-gnu/libc.so.6", 1, 2});
         },
         "it names a file that is not the game's: /usr/lib/x86_64-linux-gnu/libc.so.6"},
        {"out of the data folder",
         [](TRecording& r) {
             // The name begins with data/ like a proper one, so a look at the prefix alone would
             // let it through; the .. parts lead out of the folder.
             r.Header.Files.push_back({"data/../../etc/passwd", 1, 2});
         },
         "not the game's: data/../../etc/passwd"},
        {"a file named again",
         [](TRecording& r) {
             // A copy is needed because assign() replaces the vector's contents and may not be
             // given a reference to one of its own elements.
             const TRecordedFile first = r.Header.Files[0];
             r.Header.Files.assign(10000, first);
             // Only the last of the 10,000 equal names carries the wrong checksum, so checking a
             // name once and passing over its repeats would miss it.
             r.Header.Files.back().Checksum ^= 1;
         },
         "its data differs from the data here: data/"},
    };
    for (const TCase& c : cases) {
        // Each case starts from a fresh copy, so changes do not add up.
        TRecording changed = recording;
        c.Change(changed);
        const std::string obstacle = ReplayObstacle(changed, CzechLanguage);
        EXPECT_NE(obstacle.find(c.Says), std::string::npos) << c.Name << ": " << obstacle;
    }
    TRecording data = recording;
    // Index 2 is the "data" case above; a case inserted before it would shift this.
    cases[2].Change(data);
    const std::string obstacle = ReplayObstacle(data, CzechLanguage);
    EXPECT_NE(obstacle.find(recording.Header.Files[0].Name), std::string::npos) << obstacle;
    EXPECT_NE(obstacle.find("data/none.dgr"), std::string::npos) << obstacle;
}

// The browser page draws with copies of the desktop's fonts in data/fonts/, and the desktop may
// draw the game's own PT Sans Narrow Bold from the system's copy: a recording names its font
// files where they were, and a replay finds them here by file name or contents.
TEST_F(ReplayTest, AFontFileRecordedInAnotherFolderIsFoundByItsNameOrContents) {
    const TRecording recording = Record("wait 5\n");
    const auto& files = recording.Header.Files;
    const auto system = std::find_if(files.begin(), files.end(),
                                     [](const TRecordedFile& f) { return f.Name[0] == '/'; });
    const auto own = std::find_if(files.begin(), files.end(), [](const TRecordedFile& f) {
        return f.Name.starts_with("data/") && f.Name.ends_with(".ttf");
    });
    // Both kinds of font are needed to build the cases: one recorded by absolute path and one from
    // the game's own data.
    if (system == files.end() || own == files.end())
        GTEST_SKIP() << "the game drew with no system font";
    const std::string systemName = system->Name.substr(system->Name.rfind('/') + 1);
    struct TCase {
        std::string Name;
        TRecordedFile Font;
        // Whether the font should be found, in which case ReplayObstacle returns an empty string.
        bool Here;
    };
    const TCase cases[] = {
        {"a system font as the page names it",
         {"data/fonts/" + systemName, system->Size, system->Checksum},
         true},
        {"the page's font with other contents",
         {"data/fonts/" + systemName, system->Size, system->Checksum ^ 1},
         false},
        {"a system font with the contents of the game's own",
         {"/usr/share/fonts/elsewhere/Other.ttf", own->Size, own->Checksum},
         true},
        {"a system font that is nowhere here", {"/usr/share/fonts/none/None.ttf", 1, 2}, false},
    };
    for (const TCase& c : cases) {
        TRecording changed = recording;
        // The recording is acceptable without this entry, so the added font alone decides the
        // outcome.
        changed.Header.Files.push_back(c.Font);
        const std::string obstacle = ReplayObstacle(changed, CzechLanguage);
        EXPECT_EQ(obstacle.empty(), c.Here) << c.Name << ": " << obstacle;
        if (!c.Here) {
            EXPECT_NE(obstacle.find(c.Font.Name), std::string::npos) << c.Name;
        }
    }
}

// A replay's settings folder that a kill left behind goes when the next replay starts; one whose
// replay still runs stays.
TEST(ReplayStart, TheFoldersOfReplaysThatWereKilledAreRemoved) {
    TScratchDir temp("replay-temp");
    const char* before = std::getenv("TMPDIR");
    // Copied, because the pointer from getenv may not survive the setenv that follows.
    const std::string saved = before ? before : "";
    setenv("TMPDIR", temp.Name().c_str(), 1);
    // The number in the folder's name is a process id. This one lies far above the highest id
    // Linux hands out, so no such process can be running, while the parent's id below belongs to
    // one that is.
    const std::filesystem::path killed = temp.Path / "kelvora-replay-2147483646-Ab3dEf";
    const std::filesystem::path running =
        temp.Path / ("kelvora-replay-" + std::to_string(getppid()) + "-Gh5jKl");
    for (const auto& folder : {killed, running}) {
        std::filesystem::create_directories(folder);
        // A file inside makes the folder non-empty, so removing it takes more than a plain rmdir.
        std::ofstream(folder / "Config.ini") << "[Settings]\n";
    }
    {
        const TReplayStart settings(TRecordingHeader{});
        EXPECT_FALSE(std::filesystem::exists(killed));
        EXPECT_TRUE(std::filesystem::exists(running));
    }
    // Its own goes with it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path),
                            std::filesystem::directory_iterator()),
              1);
    if (before)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

} // namespace
