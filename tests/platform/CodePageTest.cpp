/*
 * Checks the conversion between UTF-8 and the single-byte code pages 1250, 1251 and 1252, then the
 * cp1250 helpers for file names, lower case and text comparison. The page tests look a page up by
 * number and run literal bytes through it in both directions. The page in use for text is state
 * shared by the whole program, so a test that changes it must put cp1250 back before it ends.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/core/CodePage.h"
#include "platform/core/Cp1250.h"

TEST(CodePage, EveryByteOfEveryPageSurvivesTheRoundTripThroughUtf8) {
    for (const int number : {1250, 1251, 1252}) {
        const TCodePage* page = FindCodePage(number);
        ASSERT_NE(page, nullptr) << number;
        EXPECT_EQ(page->Number(), number);
        std::set<char32_t> seen;
        // Byte 0 is left out. Bytes the standard leaves undefined, such as 0x81 in cp1250, are
        // included and must still get a character of their own.
        for (int b = 1; b < 256; ++b) {
            const std::string one(1, static_cast<char>(b));
            std::string back;
            ASSERT_TRUE(page->FromUtf8(page->ToUtf8(one), back)) << number << " " << b;
            EXPECT_EQ(back, one) << number << " " << b;
            // No two bytes for one character, or text would not come back as it was typed.
            EXPECT_TRUE(seen.insert(page->ToUnicode(one[0])).second) << number << " " << b;
        }
    }
    EXPECT_EQ(FindCodePage(1253), nullptr);
    EXPECT_EQ(FindCodePage(std::string_view("1251")), FindCodePage(1251));
    // The text must be a plain decimal number and nothing more: 0x4E3 is 1251 in hex and is still
    // refused, and the last one does not fit a 32-bit int.
    for (const char* bad : {"", "1251 ", "cp1251", "0x4E3", "99999999999"})
        EXPECT_EQ(FindCodePage(std::string_view(bad)), nullptr) << bad;
    EXPECT_EQ(&CentralEuropeanCodePage(), FindCodePage(1250));
}

// Each page holds its own languages' letters and quotes, and refuses the others'.
TEST(CodePage, HoldsItsLanguagesLettersAndRefusesOthers) {
    const struct {
        int Page;
        const char* Utf8;
        const char* Bytes;
    } held[] = {
        {1250, "Árvíztűrő „Raj”", "\xC1rv\xEDzt\xFBr\xF5 \x84Raj\x94"},
        {1251, "Рій «ЇҐ» ё", "\xD0\xB3\xE9 \xAB\xAF\xA5\xBB \xB8"},
        {1252, "Cœur «Ñ» à 98\u00A0%", "C\x9Cur \xAB\xD1\xBB \xE0 98\xA0%"},
    };
    for (const auto& c : held) {
        const TCodePage& page = *FindCodePage(c.Page);
        std::string bytes;
        EXPECT_TRUE(page.FromUtf8(c.Utf8, bytes)) << c.Page << " " << c.Utf8;
        EXPECT_EQ(bytes, c.Bytes) << c.Page;
        EXPECT_EQ(page.ToUtf8(c.Bytes), c.Utf8) << c.Page;
    }
    const struct {
        int Page;
        char32_t Lacking;
    } refused[] = {{1250, U'ñ'}, {1250, U'Ж'}, {1251, U'é'}, {1251, U'č'},
                   {1252, U'č'}, {1252, U'ő'}, {1252, U'Ж'}};
    for (const auto& c : refused)
        EXPECT_FALSE(FindCodePage(c.Page)->FromUnicode(c.Lacking).has_value())
            << c.Page << " " << static_cast<unsigned>(c.Lacking);
}

TEST(CodePage, TheEditionsPageIsCentralEuropeanUntilChanged) {
    EXPECT_EQ(TextCodePage().Number(), 1250);
    UseTextCodePage(*FindCodePage(1251));
    EXPECT_EQ(TextCodePage().ToUtf8("\xC6"), "Ж");
    // Without this the tests that run later in the same process would still see cp1251.
    UseTextCodePage(CentralEuropeanCodePage());
    EXPECT_EQ(DescribeCharacter(U'č'), "'č' (U+010D)");
    EXPECT_EQ(DescribeCharacter(U'\x01'), "(U+0001)");
}

TEST(Cp1250, MapsTheCentralEuropeanLetters) {
    EXPECT_EQ(Cp1250ToUtf8("\x8A\x9E\xE8\xF8\xC1\x80"), "\u0160\u017E\u010D\u0159\u00C1\u20AC");
    EXPECT_EQ(UnicodeToCp1250(U'\u0159'), '\xF8');
    EXPECT_EQ(UnicodeToCp1250(U'\u20AC'), '\x80');
    EXPECT_FALSE(UnicodeToCp1250(U'\u4E00').has_value());
    EXPECT_FALSE(UnicodeToCp1250(U'\u00E0').has_value()); // à is not in the code page
}

TEST(Cp1250, RejectsCharactersOutsideTheCodePageAndBrokenUtf8) {
    std::string out;
    // A start value that no call below should give, so the first check proves that the offset was
    // written.
    size_t bad = 99;
    // The offset counts bytes to the start of the character that failed: "ab" fills 0 and 1, so it
    // is 2. The literal is split because "\x80c" would be read as one escape.
    EXPECT_FALSE(Utf8ToCp1250("ab\xE4\xB8\x80"
                              "c",
                              out, &bad));
    EXPECT_EQ(bad, 2u);
    EXPECT_FALSE(Utf8ToCp1250("x\xC5", out, &bad)); // cut off in the middle
    EXPECT_EQ(bad, 1u);
    EXPECT_FALSE(Utf8ToCp1250("\xC0\xAF", out)); // overlong '/'
    // The same string served the failed calls above, so the result must hold nothing left over
    // from them.
    EXPECT_TRUE(Utf8ToCp1250("Dal\xC5\xA1\xC3\xAD", out));
    EXPECT_EQ(out, "Dal\x9A\xED");
}

// File names come from the system in UTF-8; a message names them in the code page once, and
// whatever the code page cannot hold shows as '?', never as bytes taken for other letters.
TEST(Cp1250, FileNamesForMessagesAreConvertedOnce) {
    struct {
        const char* Utf8;
        const char* Cp1250;
    } const cases[] = {
        {"/home/hr\xC3\xA1\xC4\x8D/Config.ini", "/home/hr\xE1\xE8/Config.ini"},
        {"data/ig.dgr", "data/ig.dgr"},
        {"/tmp/\xE4\xB8\x80/a", "/tmp/?/a"}, // a letter of no Central European language
        {"/tmp/\xE8\x01", "/tmp/?\x01"},     // a cp1250 byte, not UTF-8
        {"x\xC5", "x?"},                     // cut off in the middle
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileNameToCp1250(c.Utf8), c.Cp1250) << c.Utf8;
}

TEST(Cp1250, LowerCaseFollowsTheCodePageLetters) {
    // No single offset links the pairs: 0xC8 to 0xE8 is 0x20, 0x8A to 0x9A is 0x10, 0xBC to 0xBE
    // is only 2.
    struct {
        char Upper, Lower;
    } const pairs[] = {{'A', 'a'},       {'Z', 'z'},       {'\xC8', '\xE8'}, {'\xD8', '\xF8'},
                       {'\x8A', '\x9A'}, {'\x8E', '\x9E'}, {'\xC1', '\xE1'}, {'\x8D', '\x9D'},
                       {'\xD9', '\xF9'}, {'\xA3', '\xB3'}, {'\xA5', '\xB9'}, {'\xBC', '\xBE'},
                       {'\xAF', '\xBF'}, {'\xDE', '\xFE'}};
    for (const auto& p : pairs) {
        EXPECT_EQ(AnsiLowerChar(p.Upper), p.Lower) << static_cast<int>(p.Upper & 0xFF);
        EXPECT_EQ(AnsiLowerChar(p.Lower), p.Lower);
    }
    // The neighbours of A to Z and a to z, then bytes with no lower case in the page. Adding 0x20
    // to 0xD7 would wrongly give 0xF7.
    for (char c : std::string("0@[`{\xD7\xDF\x80\xA0\xFF"))
        EXPECT_EQ(AnsiLowerChar(c), c) << static_cast<int>(c & 0xFF);
    EXPECT_EQ(AnsiLowerCase("\x8ELU\x8DOU\xC8K\xDD K\xD9\xD2"), "\x9Elu\x9Dou\xE8k\xFD k\xF9\xF2");
    EXPECT_TRUE(AnsiSameText("Kelvora", "KELVORA"));
    EXPECT_TRUE(AnsiSameText("\xC8\xC1P", "\xE8\xE1p"));
    EXPECT_FALSE(AnsiSameText("abc", "abcd"));
    EXPECT_FALSE(AnsiSameText("\xD7", "\xF7")); // multiplication and division signs
}
