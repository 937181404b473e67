// Scenes loaded from two threads at once through one file system, as the view streamer and the main
// thread do: the loader keeps no state, so each tree comes out whole and alike.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "animationeditor/scene_dump.h"
#include "animationeditor/scene_loader.h"
#include "animationeditor/scene_node.h"
#include "support/memory_file_reader.h"

namespace {

// Builds scene documents of a chosen size in memory and checks that two threads can load and dump
// them side by side. The main thread first loads both documents by itself and keeps the dumps as
// the wanted text; the workers then load one document each, twenty times over, and compare. The
// threads share the file system and the loader, but a worker counts its mismatches in a slot of
// its own, so no lock is needed, and the counts are read only after both joins.
std::string document(int groups) {
    std::string text = "<Scene>";
    for (int g = 0; g < groups; ++g) {
        text += "<Object name=\"g";
        text += std::to_string(g);
        text += "\"><Parameters X=\"1\" scaleX=\"1\" scaleY=\"1\" Enable=\"1\"/><frames><frame StartFrame=\"0\">"
                "<Attributes X=\"2\"/></frame><frame StartFrame=\"12\"/></frames><Childs>"
                "<Object name=\"a\"/><Object type=\"MovieCamera\" name=\"cam\"><Activationframes>"
                "<Attribute startFrame=\"0\"/></Activationframes></Object></Childs>"
                "<markers><m name=\"k\"><p>g";
        text += std::to_string(g);
        text += "/a</p></m></markers></Object>";
    }
    return text + "</Scene>";
}

TEST(SceneLoaderThreads, TwoThreadsLoadWholeTrees) {
    QXTest::MemoryFileSystem files;
    files.addFile("one_xml", document(20));
    files.addFile("two_xml", document(30));
    const auto expected = [](const char* name) {
        std::unique_ptr<AE::ISceneNode> root(AE::loadScene(name));
        return root ? AE::dumpSceneTree(*root) : std::string();
    };
    const std::string one = expected("one_xml");
    const std::string two = expected("two_xml");
    // These checks have to come before the threads start: a failed ASSERT returns from the test,
    // and destroying a std::thread that is still joinable ends the program.
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(two.empty());
    std::vector<int> mismatches(2, 0);
    const auto worker = [&](int index, const char* name, const std::string& want) {
        for (int i = 0; i < 20; ++i) {
            std::unique_ptr<AE::ISceneNode> root(AE::loadScene(name));
            if (!root || AE::dumpSceneTree(*root) != want) ++mismatches[static_cast<size_t>(index)];
        }
    };
    // A std::thread copies its arguments, so std::cref is what passes the wanted text by
    // reference; the joins below keep it alive long enough.
    std::thread a(worker, 0, "one_xml", std::cref(one));
    std::thread b(worker, 1, "two_xml", std::cref(two));
    a.join();
    b.join();
    EXPECT_EQ(mismatches, (std::vector<int>{0, 0}));
}

}  // namespace
