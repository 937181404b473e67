// Every view, trigger and view extension of the game and the views' state values, all made from the
// view list ("views_xml"), its script ("views_lua") and the neighbour list ("view_neighbors_xml").
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/core/game_state/triggers/trigger_pool.h"
#include "memory/linear_allocator.h"

namespace QX {
class XmlDataReader;
}

namespace HOG {

class GameLuaState;
class IBaseAreaTrigger;
class IViewExtension;
class View;
struct AreaTriggerDesc;
struct VariantData;
struct ViewDesc;

class ViewFactory {
public:
    static constexpr uint32_t kMaxViews = 256;
    static constexpr uint32_t kMaxExtensions = 64;
    static constexpr size_t kStateAreaSize = 4096;
    static constexpr const char* kViewList = "views_xml";
    static constexpr const char* kViewScript = "views_lua";
    static constexpr const char* kNeighbourList = "view_neighbors_xml";
    static constexpr const char* kPackage = "default";

    // The extension class names, in the order they are compared.
    static const std::array<const char*, 20>& extensionClassNames();
    // Makes one extension of a class. The features above the views (the hidden-object scene, the
    // minigames) register their makers by class name before the views load; false, with a log line,
    // for a name the table lacks.
    using ExtensionMaker = std::unique_ptr<IViewExtension> (*)();
    static bool registerExtensionMaker(const std::string& className, ExtensionMaker make);

    ViewFactory();
    ~ViewFactory();
    ViewFactory(const ViewFactory&) = delete;
    ViewFactory& operator=(const ViewFactory&) = delete;

    // Releases everything, then reads the view list, runs its script in the given state (none:
    // no script) and reads the neighbour list.
    void loadViews(GameLuaState* scriptState);
    void loadViewNeighbors();
    // Views, then triggers, then extensions, each in list order; the pools are linked afresh.
    void releaseAll();

    // The first view of that exact name, or null.
    View* findViewByName(const std::string& name) const;
    // The first view with that id, or null.
    View* findViewById(int32_t id) const;

    View* createView();
    VariantData* allocViewState();
    // A trigger of the kind with its defaults; null for a kind outside 0 to 5.
    IBaseAreaTrigger* createTrigger(int32_t type);
    // Null when the name matches no class with a maker; logs the name either way.
    IViewExtension* createViewExtension(View& view, const std::string& className, const std::string& configFile);
    // Destroys every extension and makes it again, in list order, with its owner, class and settings,
    // so no state of the old ones survives (a saved game's load).
    void remakeExtensions();

    const std::vector<View*>& views() const { return mViews; }
    const std::vector<IBaseAreaTrigger*>& triggers() const { return mTriggers; }
    const std::vector<IViewExtension*>& extensions() const { return mExtensions; }
    const TriggerPool& triggerPool() const { return mTriggerPool; }
    TriggerPool& triggerPool() { return mTriggerPool; }
    // The 4096 bytes the views' state values live in (saved as they are).
    const uint8_t* stateArea() const { return mStateBuffer.data(); }
    uint8_t* stateArea() { return mStateBuffer.data(); }
    size_t stateAreaUsed() const { return mStateArea.used(); }

private:
    void loadViewRecord(QX::XmlDataReader& reader);
    void loadTriggerRecords(QX::XmlDataReader& reader, View& view);

    std::vector<std::unique_ptr<View>> mViewStore;
    std::vector<View*> mViews;
    TriggerPool mTriggerPool;
    std::vector<IBaseAreaTrigger*> mTriggers;
    std::vector<std::unique_ptr<IViewExtension>> mExtensionStore;
    std::vector<IViewExtension*> mExtensions;
    // What each extension was made from, in list order.
    struct ExtensionOrigin {
        View* view;
        std::string className;
        std::string configFile;
    };
    std::vector<ExtensionOrigin> mExtensionOrigins;
    alignas(int32_t) std::array<uint8_t, kStateAreaSize> mStateBuffer{};
    QX::LinearAllocator mStateArea;
};

}  // namespace HOG
