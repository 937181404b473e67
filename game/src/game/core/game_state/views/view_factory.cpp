// The view factory: the bounded pools, the view-list and neighbour-list loaders and the extension
// class table.
#include "game/core/game_state/views/view_factory.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <unordered_map>

#include "base/assertion.h"
#include "base/log_system.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/services/game_lua_state.h"
#include "game/core/game_state/services/game_message.h"
#include "game/core/game_state/services/game_message_dispatcher.h"
#include "game/core/game_state/triggers/base_area_trigger.h"
#include "game/core/game_state/views/test_view_extension.h"
#include "game/core/game_state/views/view.h"
#include "game/core/game_state/views/view_desc.h"
#include "game/core/game_state/views/view_extension.h"
#include "game/core/variant_data.h"

namespace HOG {
namespace {

// Builds the game's views from the XML lists and owns what they are made of. A load empties the
// factory, makes each view with its state value, extension and triggers in one pass, runs the view
// script, and links neighbours last, when all names are known. Objects live in stores with fixed
// limits and are handed out as raw pointers that end with releaseAll; remakeExtensions ends those
// of the extensions alone. Extension classes are found by name in a table, so their makers must be
// registered before the views that use them load.
constexpr const char* kSite = "view_factory";

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The class table: a name without a maker behaves as a name that matches nothing. The game registers
// the makers of its features' classes; the slots are atomic so a registration never races a lookup.
struct ExtensionClass {
    const char* name;
    std::atomic<ViewFactory::ExtensionMaker> make;
};

// An instance of this has the type ExtensionMaker, so a class known here can sit in the table like
// a registered one.
template <class T>
std::unique_ptr<IViewExtension> makeExtension() {
    return std::make_unique<T>();
}

// Built on the first call, so a registration made during another file's static initialisation
// already finds the table. Only the makers change afterwards; names and order stay fixed.
std::array<ExtensionClass, 20>& extensionClasses() {
    static std::array<ExtensionClass, 20> classes{{
        {"TestViewExtension", &makeExtension<TestViewExtension>},
        {"KeyMinigameViewExtension", nullptr},
        {"PuzzleMinigameViewExtension", nullptr},
        {"CircleMinigameViewExtension", nullptr},
        {"PairesMinigameViewExtension", nullptr},
        {"HOSViewExtension", nullptr},
        {"RotationMiniGameViewExtension", nullptr},
        {"QueueMinigameViewExtension", nullptr},
        {"ButtonsMinigameViewExtension", nullptr},
        {"BQueueMinigameViewExtension", nullptr},
        {"SwapTypeMinigameViewExtension", nullptr},
        {"ChainsMinigameViewExtension", nullptr},
        {"ColorMinigameViewExtension", nullptr},
        {"RPuzzleMinigameViewExtension", nullptr},
        {"RightPlaceMinigameViewExtension", nullptr},
        {"SliderMinigameViewExtension", nullptr},
        {"RPairesMinigameViewExtension", nullptr},
        {"CombSliderMinigameViewExtension", nullptr},
        {"CombPuzzleMinigameViewExtension", nullptr},
        {"SuperSwapMinigameViewExtension", nullptr},
    }};
    return classes;
}

// A child list of the cursor's element, walked with the cursor on each entry; the cursor is back on
// the element afterwards.
template <class Visit>
void forEachEntry(QX::XmlDataReader& reader, const char* listName, Visit visit) {
    // The walk moves the reader's one shared cursor, so the starting element is kept. This lets
    // lists nest: a view's neighbours are walked inside the walk over the views, and the inner
    // walk ends with the cursor back on the view.
    const pugi::xml_node owner = reader.cursor;
    const pugi::xml_node list = owner.child(listName);
    // An absent list counts as an empty one; the cursor has not moved yet.
    if (!list) return;
    reader.cursor = list;
    for (auto it = QX::XmlDataReader::ArrayIterator::begin(reader); it != QX::XmlDataReader::ArrayIterator::end();
         ++it) {
        const pugi::xml_node entry = reader.cursor;
        visit();
        // A visit may leave the cursor elsewhere, and the walk must go on from the entry it was
        // on.
        reader.cursor = entry;
    }
    reader.cursor = owner;
}

// Writes both parts or neither. Without the key, x and y keep the description's defaults, unlike
// the plain number readers, which write zero.
void readVector(const QX::XmlDataReader& reader, const char* key, float& x, float& y) {
    QX::Vector2f value;
    if (reader.readVector2(key, &value)) {
        x = value.x;
        y = value.y;
    }
}

// Reads the keys of all trigger kinds whatever the entry's type is. The description must come in
// with fresh defaults, as a missing vector key leaves its fields untouched.
void readTriggerRecord(const QX::XmlDataReader& reader, AreaTriggerDesc& d) {
    // First: animation triggers are left out of the hints unless the entry says otherwise.
    reader.readInt("type", &d.type);
    reader.readInt("triggerID", &d.triggerId);
    readVector(reader, "center", d.centerX, d.centerY);
    readVector(reader, "size", d.sizeX, d.sizeY);
    reader.readFloat("angle", &d.angle);
    reader.readInt("enabled", &d.enabled);
    reader.readInt("cursorType", &d.cursorType);
    reader.readInt("dead", &d.dead);
    reader.readString("backlightParticleFX", &d.backlightParticleFX);
    reader.readInt("debug", &d.debug);
    // The readers write their zero on a missing key: the other defaults are put back after.
    if (!reader.readBool("useByHints", &d.useByHints))
        d.useByHints = d.type != static_cast<int32_t>(TriggerType::Animation);
    reader.readString("sceneObjectTriggerSceneNode", &d.sceneObjectTriggerSceneNode);
    reader.readString("targetLocation", &d.targetLocation);
    reader.readBool("singleUse", &d.singleUse);
    reader.readString("transitionTriggerItemSceneNode", &d.transitionTriggerItemSceneNode);
    // With -1 for a missing key, an entry that names no relative trigger differs from one that
    // names trigger 0. The other relative-trigger keys and the group key below follow the same
    // rule.
    if (!reader.readInt("transitionTriggerRelativeTrigger", &d.transitionTriggerRelativeTrigger))
        d.transitionTriggerRelativeTrigger = -1;
    reader.readString("itemTriggerItemName", &d.itemTriggerItemName);
    reader.readString("itemTriggerApplicableItemName", &d.itemTriggerApplicableItemName);
    reader.readInt("itemTriggerApplicableObjectID", &d.itemTriggerApplicableObjectId);
    reader.readString("itemTriggerAnimation", &d.itemTriggerAnimation);
    reader.readString("itemTriggerItemSceneNode", &d.itemTriggerItemSceneNode);
    reader.readString("itemTriggerMessage", &d.itemTriggerMessage);
    reader.readFloat("itemTriggerDelay", &d.itemTriggerDelay);
    reader.readString("itemTriggerWrongItemApplied0", &d.itemTriggerWrongItemApplied[0]);
    reader.readString("itemTriggerWrongItemApplied1", &d.itemTriggerWrongItemApplied[1]);
    reader.readString("itemTriggerWrongItemAppliedMessage0", &d.itemTriggerWrongItemAppliedMessage[0]);
    reader.readString("itemTriggerWrongItemAppliedMessage1", &d.itemTriggerWrongItemAppliedMessage[1]);
    if (!reader.readInt("itemTriggerRelativeTrigger", &d.itemTriggerRelativeTrigger)) d.itemTriggerRelativeTrigger = -1;
    if (!reader.readBool("itemTriggerEnableAnimationNodes", &d.itemTriggerEnableAnimationNodes))
        d.itemTriggerEnableAnimationNodes = true;
    reader.readString("animTriggerAnimation", &d.animTriggerAnimation);
    if (!reader.readBool("animTriggerEnableAnimationNodes", &d.animTriggerEnableAnimationNodes))
        d.animTriggerEnableAnimationNodes = true;
    reader.readBool("animTriggerPlayReverse", &d.animTriggerPlayReverse);
    if (!reader.readInt("animTriggerRelativeTrigger", &d.animTriggerRelativeTrigger)) d.animTriggerRelativeTrigger = -1;
    reader.readFloat("animTriggerDelay", &d.animTriggerDelay);
    reader.readBool("animTriggerMultipleUse", &d.animTriggerMultipleUse);
    reader.readBool("animTriggerUsedByHints", &d.animTriggerUsedByHints);
    reader.readString("animTriggerItemSceneNode", &d.animTriggerItemSceneNode);
    reader.readString("HOSItemTriggerItemSceneNode", &d.hosItemTriggerItemSceneNode);
    if (!reader.readInt("HOSItemTriggerPartOfGroup", &d.hosItemTriggerPartOfGroup)) d.hosItemTriggerPartOfGroup = -1;
    reader.readString("HOSItemTriggerRelativeTriggersStr", &d.hosItemTriggerRelativeTriggersStr);
    // The group list is parsed from what the field keeps.
    if (d.hosItemTriggerRelativeTriggersStr.size() > IBaseAreaTrigger::kTextSize - 1)
        d.hosItemTriggerRelativeTriggersStr.resize(IBaseAreaTrigger::kTextSize - 1);
    reader.readInt("flag0", &d.state[0]);
    reader.readInt("flag1", &d.state[1]);
    reader.readInt("flag2", &d.state[2]);
}

}  // namespace

// The name pointers are copied from the class table once, so index i here is entry i there. They
// point at string literals and stay valid for the whole run.
const std::array<const char*, 20>& ViewFactory::extensionClassNames() {
    static const std::array<const char*, 20> names = [] {
        std::array<const char*, 20> out{};
        for (size_t i = 0; i < out.size(); ++i) out[i] = extensionClasses()[i].name;
        return out;
    }();
    return names;
}

// A second registration for the same class replaces the first. Extensions that exist already are
// not touched; the new maker serves those made later, including the ones remakeExtensions makes
// again.
bool ViewFactory::registerExtensionMaker(const std::string& className, ExtensionMaker make) {
    for (ExtensionClass& entry : extensionClasses()) {
        if (className == entry.name) {
            entry.make.store(make);
            return true;
        }
    }
    QX::log("view_factory: no extension class named %s to register", className.c_str());
    return false;
}

// The allocator works inside this object's own buffer, so mStateBuffer has to stay declared before
// mStateArea. The reserves match the limits checked by the create functions, so the lists do not
// reallocate during a load.
ViewFactory::ViewFactory() : mStateArea(mStateBuffer.data(), kStateAreaSize) {
    mViewStore.reserve(kMaxViews);
    mViews.reserve(kMaxViews);
    mTriggers.reserve(TriggerPool::kBlockCount);
    mExtensionStore.reserve(kMaxExtensions);
    mExtensions.reserve(kMaxExtensions);
}

ViewFactory::~ViewFactory() { releaseAll(); }

void ViewFactory::releaseAll() {
    // Views first: their destructors unload content that still points at triggers and extensions.
    mViews.clear();
    mViewStore.clear();
    mTriggers.clear();
    // The blocks go back to the pool only once the list is empty, so no listed pointer refers to a
    // returned block.
    mTriggerPool.releaseAll();
    if (!mExtensions.empty()) {
        // Nothing may keep an extension that is about to go as the current one.
        ViewExtensionHost* host = ViewExtensionHost::installed();
        if (GameMessageDispatcher* bus = host ? host->messageBus() : nullptr) {
            GameMessage message(GameMessageType::ViewExtensionChanged);
            message.extension = nullptr;
            bus->sendMessage(message);
        }
    }
    mExtensions.clear();
    mExtensionStore.clear();
    mExtensionOrigins.clear();
    // State values are given back all at once, not one by one. The views that point at them are
    // gone by now, and the next load fills the area from its start again.
    mStateArea.reset();
}

// An old extension can be reached through the bus, its view and the lists here. Each of these is
// cleared before the object is destroyed, and only then are the new ones made.
void ViewFactory::remakeExtensions() {
    if (mExtensions.empty()) return;
    ViewExtensionHost* host = ViewExtensionHost::installed();
    if (GameMessageDispatcher* bus = host ? host->messageBus() : nullptr) {
        GameMessage message(GameMessageType::ViewExtensionChanged);
        message.extension = nullptr;
        bus->sendMessage(message);
    }
    // Taken out of the member because createViewExtension appends to mExtensionOrigins, which must
    // not grow while it is walked. The new records come out in the same order, ready for another
    // remake.
    std::vector<ExtensionOrigin> origins = std::move(mExtensionOrigins);
    mExtensionOrigins.clear();
    for (const ExtensionOrigin& origin : origins) origin.view->extension = nullptr;
    mExtensions.clear();
    mExtensionStore.clear();
    for (const ExtensionOrigin& origin : origins)
        createViewExtension(*origin.view, origin.className, origin.configFile);
}

// The store holds each view by its own pointer, so a view's address stays the same as more are
// added. The caller must put the view in mViews itself, since the searches look only there.
View* ViewFactory::createView() {
    if (mViewStore.size() >= kMaxViews) QX_FAIL_AT("Failed to allocate memory block on pool for View", kSite, 141);
    mViewStore.push_back(std::make_unique<View>());
    return mViewStore.back().get();
}

// The 4096 bytes shared by up to 256 views leave 16 for each, so a VariantData larger than that
// would exhaust the area before the view limit is reached.
VariantData* ViewFactory::allocViewState() {
    void* block = mStateArea.alloc(sizeof(VariantData), alignof(VariantData));
    if (!block) QX_FAIL_AT("Failed to allocate memory block on linear allocator for VariantData", kSite, 176);
    // A block can be reused after a release and would still hold the earlier value's bytes. The
    // area is saved byte for byte, so it is zeroed before the value is constructed.
    std::memset(block, 0, sizeof(VariantData));
    return ::new (block) VariantData();
}

// A bad kind and a full pool are told apart: the first gives null, which lets the loader skip one
// entry, while the second is a failure.
IBaseAreaTrigger* ViewFactory::createTrigger(int32_t type) {
    if (type < 0 || type > static_cast<int32_t>(TriggerType::HOSItem)) return nullptr;
    if (mTriggerPool.freeCount() == 0) QX_FAIL_AT("Failed to allocate memory block on pool for ViewObject", kSite, 150);
    return mTriggerPool.create(type);
}

// Without a maker the view keeps whatever extension pointer it had and nothing is recorded. A
// listed class that has no maker yet ends the same way as an unknown name.
IViewExtension* ViewFactory::createViewExtension(View& view, const std::string& className,
                                                 const std::string& configFile) {
    ExtensionMaker make = nullptr;
    for (const ExtensionClass& entry : extensionClasses()) {
        if (className == entry.name) {
            make = entry.make.load();
            break;
        }
    }
    QX::log("EXTENSION NAME %s", className.c_str());
    if (!make) return nullptr;
    if (mExtensionStore.size() >= kMaxExtensions)
        QX_FAIL_AT("Failed to allocate memory block on pool for ViewExtension", kSite, 159);
    mExtensionStore.push_back(make());
    IViewExtension* extension = mExtensionStore.back().get();
    extension->skipRequested = false;
    // View and extension point at each other before loadConfig runs, so the settings code can
    // already use owner.
    view.extension = extension;
    extension->owner = &view;
    extension->loadConfig(configFile.c_str());
    mExtensions.push_back(extension);
    // Added together with mExtensions so that both lists have the same order. remakeExtensions
    // relies on these copies, as the view list is closed by then.
    mExtensionOrigins.push_back({&view, className, configFile});
    return extension;
}

View* ViewFactory::findViewByName(const std::string& name) const {
    for (View* view : mViews)
        if (view->nameString() == name) return view;
    return nullptr;
}

View* ViewFactory::findViewById(int32_t id) const {
    for (View* view : mViews)
        if (view->id == id) return view;
    return nullptr;
}

// Everything is released before the list is opened, so pointers from an earlier load are dead even
// when this load fails.
void ViewFactory::loadViews(GameLuaState* scriptState) {
    releaseAll();
    const Clock::time_point start = Clock::now();
    QX::XmlDataReader reader;
    const bool opened = reader.open(kViewList, kPackage);
    // A document that opens but has no views element fails too. The factory then stays empty, and
    // neither the script nor the neighbour list is read.
    if (!opened || !reader.cursor || !reader.cursor.child("views")) {
        QX::log("Failed to load views.xml");
        reader.close();
        return;
    }
    forEachEntry(reader, "views", [&] { loadViewRecord(reader); });
    reader.close();
    // Runs when all views and triggers exist but before neighbours are linked, so the script
    // cannot count on neighbours.
    if (scriptState) scriptState->runScriptFile(kViewScript);
    QX::log("Views loaded in %.2f msecs", millisecondsSince(start));
    loadViewNeighbors();
}

// The order matters: the view is set up from its description before the extension is attached, and
// the triggers come last because they copy view.id into their own descriptions.
void ViewFactory::loadViewRecord(QX::XmlDataReader& reader) {
    ViewDesc desc;
    reader.readString("name", &desc.name);
    reader.readString("backgroundFile", &desc.backgroundFile);
    reader.readString("backgroundTable", &desc.backgroundTable);
    reader.readInt("id", &desc.id);
    readVector(reader, "position", desc.positionX, desc.positionY);
    readVector(reader, "size", desc.sizeX, desc.sizeY);
    reader.readString("uiFile", &desc.uiFile);
    reader.readString("uiTable", &desc.uiTable);
    reader.readString("sceneFile", &desc.sceneFile);
    reader.readString("extensionName", &desc.extensionName);
    reader.readString("extensionConfigFile", &desc.extensionConfigFile);
    reader.readBool("CloseViewOnOutsideAreaClick", &desc.closeOnOutsideClick);
    reader.readBool("doNotUnloadResources", &desc.doNotUnloadResources);
    reader.readInt("type", &desc.type);

    View* view = createView();
    // Blocks are handed out in list order, so a view's place in the saved state area follows its
    // place in the view list. Reordering the list changes which saved bytes belong to which view.
    view->state.data = allocViewState();
    mViews.push_back(view);
    view->initFromDesc(desc);
    if (!desc.extensionName.empty()) createViewExtension(*view, desc.extensionName, desc.extensionConfigFile);
    loadTriggerRecords(reader, *view);
}

void ViewFactory::loadTriggerRecords(QX::XmlDataReader& reader, View& view) {
    forEachEntry(reader, "areaTriggers", [&] {
        // A new description for each entry, so values from one trigger never carry over to the
        // next.
        AreaTriggerDesc desc;
        desc.viewId = view.id;
        readTriggerRecord(reader, desc);
        // A kind of 6, for example, gives null: the entry is logged and left out, and the rest of
        // the view's triggers still load.
        IBaseAreaTrigger* trigger = createTrigger(desc.type);
        if (!trigger) {
            QX::log("ERROR: Bad trigger ID specified: location: %i, id %i, type %i ", view.id, desc.triggerId,
                    desc.type);
            return;
        }
        trigger->init(desc);
        view.addTrigger(trigger);
        mTriggers.push_back(trigger);
    });
}

// Links run one way: an entry adds neighbours to its own view and not the reverse. Names that
// match no view are passed over silently. The count is not set back here, so a second call on the
// same views would append to the lists they have.
void ViewFactory::loadViewNeighbors() {
    const Clock::time_point start = Clock::now();
    QX::XmlDataReader reader;
    if (!reader.open(kNeighbourList, kPackage) || !reader.cursor) {
        QX::log("Failed to load view neighbors list");
        return;
    }
    // Names looked up once each: a search of the view list for every entry would make a long list
    // cost its length times the views.
    std::unordered_map<std::string, View*> byName;
    // emplace keeps the first view of a repeated name, which agrees with findViewByName.
    for (View* view : mViews) byName.emplace(view->nameString(), view);
    const auto find = [&](const std::string& name) -> View* {
        const auto found = byName.find(name);
        return found == byName.end() ? nullptr : found->second;
    };
    forEachEntry(reader, "views", [&] {
        std::string name;
        reader.readString("name", &name);
        View* view = find(name);
        if (!view) return;
        bool tooMany = false;
        // The walk has no way to stop early, so the flag turns the remaining visits into no-ops
        // and the log line appears once per full view.
        forEachEntry(reader, "neighbors", [&] {
            if (tooMany) return;
            std::string neighbourName;
            reader.readString("name", &neighbourName);
            View* neighbour = find(neighbourName);
            if (!neighbour) return;
            // The last slot is never filled here: with 8 slots, say, a view would take 7
            // neighbours and the eighth would be refused.
            if (view->neighbourCount >= View::kNeighbourSlots - 1) {
                QX::log("ERROR: View neighbor count is too much! (%s keeps its first %u)", name.c_str(),
                        view->neighbourCount);
                tooMany = true;
                return;
            }
            view->neighbours[view->neighbourCount++] = neighbour;
        });
    });
    reader.close();
    QX::log("View neighbors information loaded in: %.2f msecs", millisecondsSince(start));
}

}  // namespace HOG
