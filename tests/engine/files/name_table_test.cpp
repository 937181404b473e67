// The flat name table: every name keeps its own value through growth, look-ups never mix names of one
// hash slot, and clearing forgets everything.
#include "files/name_table.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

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

TEST(NameTable, ClearForgetsEveryName) {
    QX::NameTable<int> table;
    for (int i = 0; i < 100; ++i) table[std::to_string(i)] = 7;
    table.clear();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table["5"], 0);
    EXPECT_EQ(table.size(), 1u);
}

}  // namespace
