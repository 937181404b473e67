// The string table: documents of the current language, precedence, missing parts, UTF-16 output,
// the shared error text, and the assertions for broken documents.
#include "text/text_manager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "files/config_manager.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"

namespace {

// The arguments are pasted in as raw XML without escaping, so callers must pass text that is
// already valid markup, or broken on purpose.
std::string entry(const std::string& id, const std::string& text) {
    return "<x><text>" + id + "</text><translate>" + text + "</translate></x>";
}
std::string document(const std::string& entries) { return "<?xml version=\"1.0\"?><root>" + entries + "</root>"; }

class TextManagerTest : public ::testing::Test {
protected:
    QX::ConfigManager config{QX::ConfigManager::Platform{}, "de"};
    QXTest::MemoryFileSystem files;
    QX::TextManager texts;
};

TEST_F(TextManagerTest, LoadsTheLanguagesDocumentsUntilTheFirstMissingNumber) {
    // "localization" is the current language; a name it lacks falls back to "default".
    files.addFile("strings_xml", document(entry("title", "Titel") + entry("both", "from strings")), "de");
    // The id "both" appears here and in strings_xml with different texts, which shows which
    // document takes precedence.
    files.addFile("strings0_xml", document(entry("both", "from strings0") + entry("zero", "Null")), "de");
    // This document exists only under "default". It must count as found, otherwise loading would
    // stop here and not at number 2.
    files.addFile("strings1_xml", document(entry("fallback", "from default")), "default");
    // Number 2 is absent, so this document is never reached although it exists.
    files.addFile("strings3_xml", document(entry("never", "read")), "de");
    QXTest::LogCapture log;
    texts.loadLocale();

    EXPECT_EQ(texts.getText("title"), u"Titel");
    EXPECT_EQ(texts.getText("both"), u"from strings");  // "strings_xml" wins
    EXPECT_EQ(texts.getText("zero"), u"Null");
    EXPECT_EQ(texts.getText("fallback"), u"from default");
    EXPECT_FALSE(texts.hasText("never"));  // loading stopped at "strings2_xml"
    const auto lines = log.lines();
    // Exactly one line: the missing strings2_xml ends the run and is logged, while finding
    // strings1_xml through the fallback logs nothing.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Failed to load locale: strings2_xml"), std::string::npos);
}

TEST_F(TextManagerTest, AMissingFirstDocumentDoesNotStopTheNumberedOnes) {
    // Only number 0 exists. The unnumbered document is missed and logged, number 0 is still read,
    // and the missing number 1 then ends the run with a second log line.
    files.addFile("strings0_xml", document(entry("a", "A")), "de");
    QXTest::LogCapture log;
    texts.loadLocale();
    EXPECT_EQ(texts.getText("a"), u"A");
    EXPECT_TRUE(log.contains("Failed to load locale: strings_xml"));
    EXPECT_TRUE(log.contains("Failed to load locale: strings1_xml"));
    // A missing document is reported by the return value 1, not by an assertion; 0 means it was
    // read.
    EXPECT_EQ(texts.loadStrings("absent_xml", "de"), 1);
}

TEST_F(TextManagerTest, EntriesAreReadByTheirPartsWhateverTheirNames) {
    // The entry elements carry different names on purpose, since only their text and translate
    // children matter. An entry lacking one of them is kept, with an empty string in its place.
    files.addFile("s", document("<any><translate>no id</translate></any>"
                                "<other><text>noText</text></other>"
                                "<x><text>dup</text><translate>first</translate></x>"
                                "<x><text>dup</text><translate>second</translate></x>"
                                "<x><text>cdata</text><translate><![CDATA[a <b> & c]]></translate></x>"
                                "<x><text>escaped</text><translate>&lt;&amp;&gt;</translate></x>"
                                "<x><text>wide</text><translate>\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80</translate></x>"));
    ASSERT_EQ(texts.loadStrings("s", "default"), 0);
    EXPECT_EQ(texts.getText(""), u"no id");
    EXPECT_TRUE(texts.hasText("noText"));
    EXPECT_EQ(texts.getText("noText"), u"");
    // The first entry with an id is kept and later duplicates are ignored, the same rule that lets
    // strings_xml win over the numbered documents.
    EXPECT_EQ(texts.getText("dup"), u"first");
    EXPECT_EQ(texts.getText("cdata"), u"a <b> & c");
    EXPECT_EQ(texts.getText("escaped"), u"<&>");
    const QX::WString& wide = texts.getText("wide");
    // Three characters give four UTF-16 units. For U+1F600, subtracting 0x10000 leaves 0xF600; its
    // upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00.
    ASSERT_EQ(wide.size(), 4u);  // U+1F600 is a surrogate pair
    EXPECT_EQ(wide[0], 0x00E4);
    EXPECT_EQ(wide[1], 0x20AC);
    EXPECT_EQ(wide[2], 0xD83D);
    EXPECT_EQ(wide[3], 0xDE00);
}

TEST_F(TextManagerTest, UnknownIdsShareOneErrorText) {
    const QX::WString& first = texts.getText("nope");
    const QX::WString& second = texts.getText("other");
    EXPECT_EQ(first, u"!ERROR!");
    // The addresses are compared, not just the contents: every unknown id yields a reference to
    // the same string, so a caller can recognise a miss by its address.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(&first, &QX::TextManager::errorText());
}

TEST_F(TextManagerTest, ACheckedLookUpLogsAnUnknownIdOnceAndStillGivesTheErrorText) {
    const char doc[] = "<root><x><text>cup</text><translate>Cup</translate></x></root>";
    // The length leaves out the array's terminating zero, which is not part of the document.
    texts.addStrings(doc, sizeof(doc) - 1);
    QXTest::LogCapture log;
    EXPECT_EQ(texts.getCheckedText("cup"), u"Cup");
    EXPECT_EQ(&texts.getCheckedText("spoon"), &QX::TextManager::errorText());
    // A second miss on the same id must return the error text without a second log line, which the
    // count of 1 below confirms.
    texts.getCheckedText("spoon");
    const auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("No text with id 'spoon'") != std::string::npos; }),
              1);
    EXPECT_FALSE(log.contains("'cup'"));
}

// The document is well formed but its top element is not named root. Loading still reports 0, so
// success does not imply that entries were added.
TEST_F(TextManagerTest, ADocumentWithoutRootAddsNothing) {
    files.addFile("s", "<?xml version=\"1.0\"?><strings>" + entry("a", "A") + "</strings>");
    EXPECT_EQ(texts.loadStrings("s", "default"), 0);
    EXPECT_EQ(texts.size(), 0u);
}

TEST_F(TextManagerTest, BrokenDocumentsAndInvalidUtf8AreFailedAssertions) {
    files.addFile("broken", "<root><x><text>a</text>");
    // In the tests a failed engine assertion arrives as a C++ exception. Reaching the line after
    // the call means that no assertion fired, so it is recorded as a failure.
    try {
        texts.loadStrings("broken", "default");
        ADD_FAILURE() << "no assertion";
    } catch (const QXTest::AssertionFailure& failure) {
        EXPECT_EQ(failure.description, "Failed to parse XML");
        EXPECT_NE(failure.file.find("text_manager"), std::string::npos);
    }
    // A lone continuation byte, an overlong form and an encoded surrogate.
    for (const std::string bad : {"\x80", "\xC0\xAF", "\xED\xA0\x80"}) {
        // The invalid bytes follow the valid letters "ok", so the conversion has to fail partway
        // through a string. 0xC0 0xAF is a two-byte spelling of a slash, and 0xED 0xA0 0x80
        // encodes the surrogate U+D800; UTF-8 forbids both.
        files.addFile("bad", document(entry("id", "ok" + bad)));
        try {
            texts.loadStrings("bad", "default");
            ADD_FAILURE() << "no assertion";
        } catch (const QXTest::AssertionFailure& failure) {
            EXPECT_EQ(failure.description, "");
        }
    }
    // No entry may remain from the failed loads, not even one cut off at the valid "ok".
    EXPECT_FALSE(texts.hasText("id"));
}

}  // namespace
