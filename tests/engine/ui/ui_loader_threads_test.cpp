// Loading a user interface on a second thread while the main thread registers and drops actions:
// binding an event looks the action up and copies it under the registry's lock.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/ui/ui_loader_world.h"
#include "ui/ui_widget.h"

namespace {

TEST(UILoaderThreads, BindingRacesNoActionRegistration) {
    uitest::LoaderWorld world;
    world.addTable("ui.lua", "panel", R"({
        id = "panel", class = "UIWidget",
        childs = { { id = "ok", class = "Probe" } },
        events = { { element = "ok", slot = "clicked", command = "record:a" },
                   { element = "ok", slot = "clicked", command = "flicker:b" } },
    })");
    uitest::Recorder other;
    std::atomic<bool> done{false};
    std::atomic<int> built{0};
    std::thread loader([&] {
        for (int i = 0; i < 40; ++i) {
            QX::UIWidget* w = world.load("ui.lua", "panel");
            if (!w) continue;
            auto* ok = uitest::asProbe(w->findChild("ok"));
            if (ok && !ok->listeners.empty() && ok->listeners.size() <= 2) ++built;
            world.ui.removeWidget(w);
        }
        done = true;
    });
    while (!done) {
        world.actions.registerFunction(
            "flicker", new QX::LexBinder1<std::string, uitest::Recorder>(&other, &uitest::Recorder::record));
        world.actions.unregisterFunction("flicker");
    }
    loader.join();
    EXPECT_EQ(built.load(), 40);
    world.ui.update();
    EXPECT_TRUE(world.ui.roots().empty());
}

}  // namespace
