// The flat name table: every name keeps its own value through growth, look-ups never mix names of one
// hash slot or names a byte apart, a look-up never adds, and clearing forgets everything.
#include "files/name_table.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

TEST(NameTable, EveryNameKeepsItsValueThroughGrowth) {
    QX::NameTable<int> table;
    constexpr int kNames = 5000;
    for (int i = 0; i < kNames; ++i) {
        int& value = table["/media/file" + std::to_string(i) + ".xml"];
        EXPECT_EQ(value, 0) << i;  // a new name starts at the default value
        value = i + 1;
    }
    EXPECT_EQ(table.size(), size_t(kNames));
    for (int i = 0; i < kNames; ++i) EXPECT_EQ(table["/media/file" + std::to_string(i) + ".xml"], i + 1) << i;
    EXPECT_EQ(table.size(), size_t(kNames));  // asking again adds nothing
}

TEST(NameTable, NamesThatDifferLittleStayApart) {
    QX::NameTable<std::string> table;
    // Empty, one letter, case, spaces, order, embedded zero bytes, and long names one letter apart.
    const std::string zeroB("a\0b", 3), zeroC("a\0c", 3), longer(64, 'x'), longest(65, 'x');
    const std::string names[] = {"", "a", "A", "a ", " a", "ab", "ba", zeroB, zeroC, longer, longest};
    for (const std::string& name : names) table[name] = "<" + name + ">";
    EXPECT_EQ(table.size(), std::size(names));
    for (const std::string& name : names) EXPECT_EQ(table[name], "<" + name + ">");
}

TEST(NameTable, NamesOfEveryLengthDifferingInAnyOneByteStayApart) {
    // The hash and the comparison go a word at a time with a tail of 4, 2 and 1 bytes: a change in any
    // byte, at any length across those steps, must reach both.
    QX::NameTable<int> table;
    std::vector<std::string> names;
    for (size_t length = 0; length <= 33; ++length) {
        const std::string base(length, 'q');
        names.push_back(base);
        for (size_t at = 0; at < length; ++at) {
            for (const char other : {'r', '\0', '\xff'}) {
                std::string changed = base;
                changed[at] = other;
                names.push_back(changed);
            }
        }
    }
    for (size_t i = 0; i < names.size(); ++i) table[names[i]] = static_cast<int>(i) + 1;
    ASSERT_EQ(table.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const int* found = table.find(names[i]);
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(*found, static_cast<int>(i) + 1) << i;
    }
}

TEST(NameTable, FindNeverAddsAName) {
    QX::NameTable<int> table;
    EXPECT_EQ(table.find("absent"), nullptr);  // on an empty table too
    table["present"] = 3;
    for (const std::string& missing : {std::string("absent"), std::string("presen"), std::string("presentt"),
                                       std::string("Present"), std::string()}) {
        EXPECT_EQ(table.find(missing), nullptr) << missing;
    }
    ASSERT_NE(table.find("present"), nullptr);
    EXPECT_EQ(*table.find("present"), 3);
    EXPECT_EQ(table.size(), 1u);
    table.clear();
    EXPECT_EQ(table.find("present"), nullptr);
}

TEST(NameTable, ClearForgetsEveryName) {
    QX::NameTable<int> table;
    for (int i = 0; i < 100; ++i) table[std::to_string(i)] = 7;
    table.clear();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table["5"], 0);
    EXPECT_EQ(table.size(), 1u);
}

}  // namespace
