// The saved-game loader over a fixed running game: the input replaces a good save's bytes from a
// chosen offset on (so small inputs reach every section) and the byte sum is usually made right.
// A file that passes is applied, written again, and must parse again to the same image, in the mode
// (play or cut scene) it was saved in. The restored stack always starts with a location.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "animationeditor/scene_node.h"
#include "game/core/game_state/cut_scenes/cut_scene.h"
#include "game/core/game_state/inventory/inventory_item_factory.h"
#include "game/core/game_state/notebook/notebook_section.h"
#include "game/core/game_state/notebook/notebook_ui.h"
#include "game/core/game_state/saves/save_load_game_progress_system.h"
#include "game/core/game_state/triggers/base_area_trigger.h"
#include "game/core/game_state/triggers/trigger_pool.h"
#include "game/core/game_state/tutorial/tutorial.h"
#include "game/core/game_state/tutorial/tutorial_part.h"
#include "game/core/game_state/views/test_view_extension.h"
#include "game/core/game_state/views/view.h"

namespace {

// A record's scene: a plain root 150 high.
class SizedNode : public AE::ISceneNode {
public:
    QX::Vector2f getBoundingSize() const override { return {100.0f, 150.0f}; }
};

// A small game: one trigger of each kind, two items, two locations and a close-up, one extension,
// a tutorial of two parts and a notebook record.
struct World {
    HOG::TriggerPool pool;
    HOG::InventoryItemFactory items;
    std::vector<HOG::InventoryItem*> held;
    HOG::AnimationStateJournal journal;
    std::vector<int32_t> area = std::vector<int32_t>(HOG::SaveGameParts::kStateAreaValues, 0);
    std::vector<std::unique_ptr<HOG::View>> viewStore;
    std::vector<HOG::View*> views;
    std::vector<HOG::View*> stack;
    HOG::NotebookUI notebook;
    std::vector<std::unique_ptr<HOG::Tutorial>> tutorials;
    HOG::CutScene cutScene;
    HOG::TestViewExtension extension;
    // The game's mode as the hub keeps it: a loaded cut scene resumes in mode 1.
    uint32_t mode = 0;

    World() {
        for (int32_t type = 0; type <= 5; ++type) {
            HOG::IBaseAreaTrigger* t = pool.create(type);
            t->viewId = 1;
            t->triggerId = 10 + type;
        }
        items.allocateItem()->id = 1;
        items.allocateItem()->id = 2;
        journal.add(HOG::AnimationStateRecord(1, HOG::AnimationStateRecord::kEnable, "door", 1));
        for (int i = 0; i < 3; ++i) {
            viewStore.push_back(std::make_unique<HOG::View>());
            viewStore.back()->id = i + 1;
            viewStore.back()->type = i == 1 ? HOG::View::kTypeCloseUp : 0;
            views.push_back(viewStore.back().get());
        }
        extension.owner = views[2];
        views[2]->extension = &extension;
        stack = {views[0], views[1]};
        // One record of 150 on a page of 400, so section 6 has a page to write and read.
        auto section = std::make_unique<HOG::NotebookSection>();
        section->name = "notes";
        section->pageSize = {300.0f, 400.0f};
        section->recordsDistance = 10.0f;
        section->makeScene = [](const std::string& file) -> AE::ISceneNode* {
            return file == "clue_xml" ? new SizedNode() : nullptr;
        };
        section->declareRecord("clue_xml", "clue", false);
        notebook.setSection(std::move(section));
        notebook.pushRecordImmediately("notes", "clue");
        tutorials.push_back(std::make_unique<HOG::Tutorial>("tutorial0_xml"));
        for (int i = 0; i < 2; ++i) tutorials[0]->addPart(std::make_unique<HOG::TutorialPart>());
        tutorials[0]->advance();
        cutScene.restore("cut_xml", 2);
    }

    HOG::SaveGameParts parts() {
        HOG::SaveGameParts p;
        p.triggers = &pool;
        p.items = &items;
        p.heldItems = &held;
        p.journal = &journal;
        p.stateArea = reinterpret_cast<uint8_t*>(area.data());
        p.views = views;
        p.notebook = &notebook;
        p.tutorials = &tutorials;
        p.cutScene = &cutScene;
        p.mode = [this] { return mode; };
        p.setCutSceneResume = [this](bool resume) { mode = resume ? 1 : 0; };
        p.viewStack = [this] { return stack; };
        p.closeAllViews = [this] { stack.clear(); };
        p.pushAndActivate = [this](HOG::View& v) { stack.push_back(&v); };
        return p;
    }
};

const std::vector<uint8_t>& goodSave() {
    static const std::vector<uint8_t> bytes = [] {
        World world;
        return *HOG::SaveLoadGameProgressSystem(world.parts()).buildImage();
    }();
    return bytes;
}

void reseal(std::vector<uint8_t>& b) {
    if (b.size() < 12) return;
    const uint64_t sum = HOG::SaveLoadGameProgressSystem::checksum(b.data() + 12, b.size() - 12);
    for (int i = 0; i < 8; ++i) b[4 + size_t(i)] = uint8_t(sum >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const std::vector<uint8_t>& good = goodSave();
    const uint32_t cut =
        (uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16 | uint32_t(data[4]) << 24) %
        uint32_t(good.size() + 1);
    std::vector<uint8_t> file(good.begin(), good.begin() + cut);
    file.insert(file.end(), data + 5, data + size);
    if ((data[0] & 1) == 0) reseal(file);

    World world;
    const HOG::RunningShape shape{&world.pool, &world.views};
    int32_t error = 0;
    const auto image = HOG::SaveLoadGameProgressSystem::parseSaveImage(file, shape, &error);
    if (!image) {
        if (error != 1 && error != -1) std::abort();
        return 0;
    }
    if (error != 0 || image->stack.size() > 5 || image->restored.empty() || image->mode > 1) std::abort();
    if (image->restored.front()->isCloseUp()) std::abort();
    if (image->journal.count() > image->journal.capacity()) std::abort();

    HOG::SaveLoadGameProgressSystem system(world.parts());
    system.apply(*image);
    if (world.stack.empty() || world.mode != image->mode) std::abort();
    if (world.items.items().size() + world.items.freeCount() != HOG::InventoryItemFactory::kPoolSize) std::abort();

    // What was applied writes a file that passes again and says the same.
    const auto again = system.buildImage();
    if (!again) std::abort();
    const auto second = HOG::SaveLoadGameProgressSystem::parseSaveImage(*again, shape, &error);
    if (!second || second->mode != image->mode || second->cutSceneViewId != image->cutSceneViewId ||
        second->journal.count() != image->journal.count())
        std::abort();
    return 0;
}
