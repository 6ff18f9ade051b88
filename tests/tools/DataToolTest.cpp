// The data tool on the built files and on damaged ones: it reports, it never crashes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/PictureFile.h"
#include "tests/support/ScratchDir.h"
#include "tools/datatool/DataTool.h"

namespace {

// What one call of the tool gave back. Code is 0 on success, 1 when a file cannot be read, and 2
// for a command the tool does not know.
struct TRun {
    int Code;
    std::string Out;
    std::string Err;
};

// Calls the tool inside the test process with string streams for its output and errors, so no
// program is started. Relative paths start from the folder the tests run in.
TRun RunTool(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = RunDataTool(args, out, err);
    return {code, out.str(), err.str()};
}

TEST(DataTool, ListsEveryBuiltFile) {
    // One file of each kind with a name its listing must show. The paths need the tests to run in
    // the output folder.
    const std::pair<const char*, const char*> files[] = {
        {"data/menudef.dmn", "Equip"}, {"data/com.dtx", "Story"}, {"data/maps.dma", "Single"},
        {"data/com.dgr", "curbuy"},    {"data/base.dgr", "255"},  {"data/ig.dsn", "BuySell"}};
    for (const auto& [file, expected] : files) {
        const TRun r = RunTool({"list", file});
        EXPECT_EQ(r.Code, 0) << file << ": " << r.Err;
        EXPECT_NE(r.Out.find(expected), std::string::npos) << file;
    }
}

TEST(DataTool, DumpsInTheSourceFormAndExportsPictures) {
    const TRun menu = RunTool({"dump", "data/menudef.dmn", "okbut"});
    EXPECT_EQ(menu.Code, 0) << menu.Err;
    EXPECT_NE(menu.Out.find("[[Button]]"), std::string::npos);
    // Asked for in lower case although the table is listed as "Story": names are matched without
    // regard to case.
    const TRun text = RunTool({"dump", "data/com.dtx", "story"});
    EXPECT_NE(text.Out.find("Kelvora"), std::string::npos);
    const TRun map = RunTool({"dump", "data/maps.dma", "C1"});
    EXPECT_NE(map.Out.find("TextName = BriefC1"), std::string::npos);
    // An edition's texts are shown in its own code page.
    const TRun russian = RunTool({"dump", "data/ru/menudef.dmn", "main"});
    EXPECT_NE(russian.Out.find("MenuCap = \"ГЛАВНОЕ МЕНЮ\""), std::string::npos) << russian.Err;
    EXPECT_NE(RunTool({"list", "data/ru/menudef.dmn"}).Out.find("ГЛАВНОЕ МЕНЮ"), std::string::npos);
    EXPECT_NE(RunTool({"dump", "data/fr/com.dtx", "Story"}).Out.find("Essaim\u00A0»"),
              std::string::npos);
    // C1 exists, but a name that merely starts with it is no match.
    EXPECT_EQ(RunTool({"dump", "data/maps.dma", "C11"}).Err,
              "datatool: data/maps.dma: no item named \"C11\"\n");

    const TScratchDir dir("datatool-export");
    const std::string png = dir.File("agent.png");
    // Pictures can be picked by number as well as by name. The test stops here on failure, since
    // there would be no PNG to read.
    ASSERT_EQ(RunTool({"export", "data/agents.dgr", "#2", png}).Code, 0);
    std::ifstream in(png, std::ios::binary);
    // The extra parentheses keep the line from being read as the declaration of a function.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    const TRgbaImage image = DecodePng(bytes);
    EXPECT_EQ(image.Width % 64, 0);
    EXPECT_EQ(image.Height, 64);
    // Four bytes to a pixel, so index 3 is the alpha of the top left one.
    EXPECT_EQ(image.Rgba[3], 0); // the colour key comes out transparent
}

TEST(DataTool, DamagedFilesGiveMessagesNotCrashes) {
    const TScratchDir dir("datatool-bad");
    // Writes the damaged file and returns its path; the temporary stream is closed before the tool
    // reads it.
    auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(dir.File(name), std::ios::binary) << bytes;
        return dir.File(name);
    };
    std::ifstream in("data/menudef.dmn", std::ios::binary);
    std::string menus((std::istreambuf_iterator<char>(in)), {});
    std::ifstream pin("data/com.dgr", std::ios::binary);
    std::string pictures((std::istreambuf_iterator<char>(pin)), {});
    // Files cut short, filled with noise or empty, one that does not exist and one with an unknown
    // extension. The cut ones come from real built files, so their beginning is valid and the
    // reader gets some way in before the data ends.
    const std::string files[] = {
        write("cut.dmn", menus.substr(0, menus.size() / 2)),
        write("noise.dtx", std::string(64, '\x7F')),
        write("empty.dma", ""),
        write("cut.dgr", pictures.substr(0, 300)),
        write("noise.dsn", "DSN1\xFF\xFF\xFF\xFF"),
        dir.File("missing.dgr"),
        write("what.xyz", "x"),
    };
    for (const auto& f : files) {
        const TRun r = RunTool({"list", f});
        EXPECT_EQ(r.Code, 1) << f;
        // Searching backwards from position 0 can match just at the start, so this asks whether
        // the message begins with the tool's name.
        EXPECT_EQ(r.Err.rfind("datatool: ", 0), 0u) << f << ": " << r.Err;
    }
    // A command the tool does not know gives 2, apart from the 1 for a bad file.
    EXPECT_EQ(RunTool({"frobnicate"}).Code, 2);
}

} // namespace
