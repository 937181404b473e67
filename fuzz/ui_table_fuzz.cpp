// UI description tables from outside: the bytes drive a generator that writes a script of widget
// tables (keys of every kind, nesting, instances and related entries, values of the wrong type) as Lua
// source; the UI manager builds them over sprites, fonts, a scene and an effect that exist or not, a
// few frames of input are dispatched and drawn, and every tree is removed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>

#include "base/timer_manager.h"
#include "files/file_system.h"
#include "font_fuzz_support.h"
#include "fuzz_support.h"
#include "input/input_manager_win_mac.h"
#include "lua_sandbox_fuzz_support.h"
#include "particles/object_factory.h"
#include "particles/particle_system.h"
#include "platform/sdl/keyboard.h"
#include "platform/sdl/mouse.h"
#include "script/lex_binder.h"
#include "ui/ui_controller.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace {

// Cursor over the input, shared by the script writer and the frame loop. Past the end it yields 0,
// which makes the generator choose its first or smallest option and so come to an end.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    uint8_t next() { return mPos < mSize ? mData[mPos++] : 0; }
    bool empty() const { return mPos >= mSize; }
    // One byte is read and reduced, so count must not be zero and only the first 256 entries of a
    // list could be reached.
    size_t pick(size_t count) { return next() % count; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

// UIWidget stands twice and so comes up about twice as often. The last two entries test a class
// name that is odd or empty.
constexpr const char* kClasses[] = {
    "UIWidget",   "UIWidget",      "UIButton",     "UILabel",    "UISprite",   "UISceneNode", "UIParticleFX",
    "UICheckBox", "UIProgressBar", "UIScrollArea", "UIListView", "UITextEdit", "Nothing",     ""};
// The same few names serve as ids, event elements and property targets, so references often hit a
// widget and ids often repeat.
constexpr const char* kNames[] = {"a", "b", "c", "root", "caption", "t1", "childScrollArea", ""};
// Each table is loaded as a tree of its own, and widgets may also name these tables as instance or
// related entry, so a table can refer to itself or to another in a circle.
constexpr const char* kTables[] = {"t1", "t2", "t3"};
constexpr const char* kNumberKeys[] = {"modal",
                                       "hideStateDuration",
                                       "enabled",
                                       "notSelecting",
                                       "tabOrder",
                                       "hotkey",
                                       "defaultChildTabOrder",
                                       "tabNavigation",
                                       "processMessageReturnValue",
                                       "captionOrder",
                                       "halign",
                                       "valign",
                                       "wordWrap",
                                       "pixelPrecision",
                                       "xcoeff",
                                       "ycoeff",
                                       "lineHeight",
                                       "kineticSpeed",
                                       "step",
                                       "kinetic",
                                       "locked",
                                       "orientation",
                                       "filterSpecialCharacters",
                                       "maxLength"};
// Keys whose value names something, each with names that exist in the world and ones that do not.
struct NameKey {
    const char* key;
    // The size must match the pick(4) in widget(). With fewer initialisers the rest would be null
    // and break the string built from them.
    const char* values[4];
};
// parts_lua, room_xml and spark_fx are files that World adds, and plain and sized are tables in
// parts_lua. A name listed twice is picked twice as often.
constexpr NameKey kNameKeys[] = {
    {"imagename", {"parts_lua", "parts_lua", "missing_lua", ""}},
    {"tablename", {"plain", "sized", "absent", ""}},
    {"selectionImagename", {"parts_lua", "missing_lua", "parts_lua", ""}},
    {"selectionTablename", {"plain", "absent", "sized", ""}},
    {"scene", {"room_xml", "@parent/room/lamp", "@parent", "missing_xml"}},
    {"filename", {"spark_fx", "missing_fx", "", "spark_fx"}},
    {"text", {"#SKIP", "#unknown", "plain \xC3\xA9", "#"}},
    {"font", {"system_font_fnt", "missing_fnt", "", "system_font_fnt"}},
    {"fontPreset", {"font_presets_lua:Skip", "font_presets_lua:Sub", "font_presets_lua:none", "Skip"}},
    {"bar", {"a", "b", "caption", ""}},
    {"thumb", {"a", "b", "c", "caption"}},
    {"progressBar", {"a", "b", "", "root"}},
    {"orientation", {"vertical", "horizontal", "1", ""}},
    {"sizeof", {"a", "caption", "", "root"}},
    {"package", {"default", "absent", "", "default"}},
};
constexpr const char* kProperties[] = {"transparency", "offset", "color", "scale", "size"};
// Besides a plain command there are stray spaces and commas, a missing colon, an empty target and
// an unknown verb, to reach the command parser's odd branches.
constexpr const char* kCommands[] = {"show:a", "hide: b ,,c", "x", "showForcibly:", "none:a", "hideForcibly:t1"};
constexpr const char* kStates[] = {"onIdle", "onHide", "onSelect", "onDisable", "custom"};

// The length comes from the array type, so the index stays inside the list.
template <size_t N>
const char* choose(Bytes& in, const char* const (&list)[N]) {
    return list[in.pick(N)];
}

class Writer {
public:
    explicit Writer(Bytes& in) : in(in) {}

    // Writes a Lua value without regard to the key it is for, which is how wrong types arise. With
    // no bytes left it gives 0 - 128, that is -128.
    std::string value() {
        switch (in.pick(7)) {
            case 0:
                return std::to_string(static_cast<int>(in.next()) - 128);
            case 1:
                return "true";
            case 2:
                return "\"" + std::string(choose(in, kNames)) + "\"";
            case 3:
                return "{" + std::to_string(in.next()) + ", " + std::to_string(in.next()) + "}";
            case 4:
                return "{" + std::to_string(in.next()) + "," + std::to_string(in.next()) + "," +
                       std::to_string(in.next()) + "," + std::to_string(in.next()) + "}";
            case 5:
                return "1e300";
            default:
                return "{}";
        }
    }

    // Writes one widget table, calling itself for children. Each bit of the mask byte switches a
    // group of keys on. When the bytes run out the mask and all counts are 0, so the result is
    // "{}" and the recursion stops.
    std::string widget(int depth) {
        std::string s = "{";
        const uint8_t mask = in.next();
        if (mask & 1) s += "id = \"" + std::string(choose(in, kNames)) + "\", ";
        if (mask & 2) s += "class = \"" + std::string(choose(in, kClasses)) + "\", ";
        if (mask & 4) {
            s += "instance = \"#ui.lua";
            // Gives either "#ui.lua" or a form with a table, such as "#ui.lua:t2".
            if (in.next() & 1) s += std::string(":") + choose(in, kTables);
            s += "\", ";
        }
        if (mask & 8)
            s += "related = { { filename = \"ui.lua\", id = \"" + std::string(choose(in, kTables)) + "\" } }, ";
        if (mask & 16) s += "position = " + value() + ", ";
        // The count is read once, in the initialiser, giving zero to three keys. A key may be
        // written twice, which Lua accepts.
        for (int i = in.pick(4); i > 0; --i) s += std::string(choose(in, kNumberKeys)) + " = " + value() + ", ";
        for (int i = in.pick(5); i > 0; --i) {
            const NameKey& key = kNameKeys[in.pick(std::size(kNameKeys))];
            // Seven byte values in eight take a listed name; when the low three bits are all zero
            // a value of any type stands in its place.
            s += std::string(key.key) + " = " +
                 (in.next() & 7 ? "\"" + std::string(key.values[in.pick(4)]) + "\"" : value()) + ", ";
        }
        // The eight bits of the first mask are all taken, so these keys need a second byte.
        const uint8_t more = in.next();
        if (more & 1) s += "size = " + value() + ", ";
        if (more & 2) s += "color = " + value() + ", ";
        if (more & 4) s += "scale = " + value() + ", ";
        // The root has depth 0 and depth 4 gets no children. With up to three children each, a
        // table holds at most 1 + 3 + 9 + 27 + 81 = 121 widgets.
        if ((mask & 32) && depth < 4) {
            s += "childs = {";
            for (int i = in.pick(4); i > 0; --i) s += (in.next() & 7 ? widget(depth + 1) : value()) + ", ";
            s += "}, ";
        }
        if (mask & 64) {
            s += "states = {";
            for (int i = in.pick(3); i > 0; --i) {
                s += "{ id = \"" + std::string(choose(in, kStates)) + "\", propertyChanges = {";
                for (int j = in.pick(3); j > 0; --j) {
                    s += "{ target = \"" + std::string(choose(in, kNames)) + "\", property = \"" +
                         choose(in, kProperties) + "\", duration = " + value() + ", value = " + value() + " }, ";
                }
                s += "} }, ";
            }
            s += "}, ";
        }
        // The initial state is picked apart from the states written above, so it may name one this
        // widget does not have.
        if (mask & 128) {
            s += "events = { { element = \"" + std::string(choose(in, kNames)) +
                 "\", slot = \"clicked\", command = \"" + choose(in, kCommands) + "\" } }, ";
            s += "initialState = \"" + std::string(choose(in, kStates)) + "\", ";
        }
        return s + "}";
    }

    // A reference, not a copy: the frame loop must go on where the writer stopped.
    Bytes& in;
};

// Reports no reading and a cursor at the origin. The frame loop writes the device's fields itself.
class StillMouse : public QX::Platform::MouseSource {
public:
    bool read(QX::Platform::MouseState&) override { return false; }
    void cursorPosition(int& x, int& y) override { x = y = 0; }
};

class NoKeys : public QX::Platform::KeySource {
public:
    void readKeyTable(uint8_t table[256]) override {
        for (int i = 0; i < 256; ++i) table[i] = 0;
    }
};

// One looped emitter drawing the font image.
const char* kEffect =
    "<root><ParticleFX class_name=\"\"><mPosition x=\"1\" y=\"2\"/>"
    "<mParticleEmitters sz=\"1\"><e0 class_name=\"ParticlePointEmitter\"><mMaxParticlesCount v=\"4\"/>"
    "<mSpriteFileName v=\"parts_lua\"/><mSpriteTableName v=\"plain\"/>"
    "<mEmitterLifeTime v=\"-1\"/><mLooped v=\"true\"/></e0></mParticleEmitters>"
    "<mAnimationFilename v=\"\"/><mLoopedAnimation v=\"true\"/></ParticleFX></root>";

// Lives across all inputs. The sources are declared before the input manager, which gets pointers
// to them, so they are destroyed after it.
struct World {
    World() : input(nullptr) {
        // Added once with empty text; each input then puts its own script under this path.
        fonts.addFile("ui.lua", "");
        fonts.addFile("parts_lua",
                      "plain = { Image0 = 'font_png' }\nsized = { Image0 = 'font_png', Size = { 40, 12 } }");
        fonts.addFile("room_xml",
                      "<?xml version=\"1.0\"?>\n<Scene><Object name=\"room\"><Childs>"
                      "<Object name=\"lamp\"/></Childs></Object></Scene>");
        fonts.addFile("spark_fx", kEffect);
        input.startDevices(&mouse, &keys);
        timers.setFrameTime(1.0f / 30.0f);
    }
    QXFuzz::FontWorld& fonts = QXFuzz::fontWorld();
    QX::ObjectFactory factory;
    QX::ParticleSystem particles{1024u * 1024u};
    QX::TimerManager timers;
    QX::LexBindedFunctionManager actions;
    StillMouse mouse;
    NoKeys keys;
    QX::InputManager input;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    Bytes in(data, size);
    Writer writer(in);
    std::string script;
    // The three tables draw on one cursor in turn, so a short input leaves the later ones as "{}"
    // and no bytes for the frames.
    for (const char* table : kTables) script += std::string(table) + " = " + writer.widget(0) + "\n";
    world.fonts.base.reader->add("/ui.lua", script);
    {
        QX::UIManager ui;
        for (const char* table : kTables) {
            // A try block for each table, so one that is refused does not keep the others from
            // loading.
            try {
                ui.load("ui.lua", table, nullptr, "default");
            } catch (const QXFuzz::AssertionThrown&) {
            }
        }
        QX::MouseDevice& mouse = *world.input.mouse();
        QX::KeyboardDevice& keyboard = *world.input.keyboard();
        QX::RenderSystem& render = world.fonts.base.render;
        // At most four frames, and none once the bytes are used up. A frame that begins on the
        // last byte reads zeros for the rest.
        for (int frame = 0; frame < 4 && !in.empty(); ++frame) {
            // The old button state must be saved before the new one is written, or a press could
            // not be told from a held button.
            mouse.previousLeftButton = mouse.leftButton;
            mouse.leftButton = in.next() & 0x80;
            mouse.x = in.next();
            mouse.y = in.next();
            // The press point is taken only when the button goes down; while it is held the point
            // stays and the cursor may move away from it, as in a drag.
            if (mouse.leftButton && !mouse.previousLeftButton) {
                mouse.pressX = mouse.x;
                mouse.pressY = mouse.y;
            }
            // The remainder 0, 1 or 2 becomes -120, 0 or 120: one notch back, none, or one
            // forward.
            mouse.wheel = (static_cast<int>(in.next() % 3) - 1) * 120;
            // Last frame's keys are kept before the table is cleared. One key is down per frame,
            // and the same byte in two frames running reads as a key held.
            std::copy(std::begin(keyboard.keys), std::end(keyboard.keys), std::begin(keyboard.previousKeys));
            std::fill(std::begin(keyboard.keys), std::end(keyboard.keys), uint8_t{0});
            keyboard.keys[in.next()] = 0x80;
            ui.update();
            if (render.beginScene()) {
                ui.render();
                render.endScene();
            }
        }
        for (QX::UIWidget* root : ui.roots()) {
            if (ui.removeWidget(root) != 0) std::abort();  // a root must answer as one
        }
        // One more update follows the removals before the check that no root, stacked window or
        // captured widget is left.
        ui.update();
        if (!ui.roots().empty() || !ui.windowStack().empty() || ui.getCaptured()) std::abort();
    }
    return 0;
}
