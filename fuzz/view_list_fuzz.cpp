// The view list and the neighbour list from outside: any bytes as "views_xml" (and as
// "view_neighbors_xml") give views, triggers and neighbours within their bounds, or a refused document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "files/file_system.h"
#include "fuzz_support.h"
#include "game/core/game_state/hub/view_extension_classes.h"
#include "game/core/game_state/triggers/base_area_trigger.h"
#include "game/core/game_state/views/view.h"
#include "game/core/game_state/views/view_factory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The feature extension classes as the game registers them, so a named class is made and loaded.
    static const bool ready = (QXFuzz::installThrowingAsserts(), HOG::registerViewExtensionClasses(), true);
    (void)ready;
    QX::FileSystem files(QX::FileSystem::Chain::Empty);
    auto reader = std::make_unique<QXFuzz::BytesReader>();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    reader->add("/views_xml", bytes);
    reader->add("/view_neighbors_xml", bytes);
    files.addReader(std::move(reader));
    files.registerFile(HOG::ViewFactory::kViewList, "/views_xml", HOG::ViewFactory::kPackage);
    files.registerFile(HOG::ViewFactory::kNeighbourList, "/view_neighbors_xml", HOG::ViewFactory::kPackage);

    HOG::ViewFactory factory;
    try {
        factory.loadViews(nullptr);
    } catch (const QXFuzz::AssertionThrown&) {
        // A document that does not parse, or more views, triggers or extensions than the pools hold.
        factory.releaseAll();
        return 0;
    }
    if (factory.views().size() > HOG::ViewFactory::kMaxViews) std::abort();
    if (factory.extensions().size() > HOG::ViewFactory::kMaxExtensions) std::abort();
    size_t triggers = 0;
    for (const HOG::View* view : factory.views()) {
        if (std::memchr(view->name, 0, sizeof view->name) == nullptr) std::abort();
        if (view->neighbourCount > HOG::View::kNeighbourSlots - 1) std::abort();
        for (uint32_t i = 0; i < view->neighbourCount; ++i)
            if (view->neighbours[i] == nullptr) std::abort();
        for (const HOG::IBaseAreaTrigger* trigger : view->triggers) {
            if (trigger->getType() < 0 || trigger->getType() > 5 || trigger->viewId != view->id) std::abort();
            if (factory.triggerPool().indexOf(trigger) < 0) std::abort();
            ++triggers;
        }
        if (factory.findViewByName(view->nameString()) == nullptr) std::abort();
    }
    if (triggers != factory.triggers().size()) std::abort();
    if (factory.stateAreaUsed() != 12 * factory.views().size()) std::abort();
    return 0;
}
