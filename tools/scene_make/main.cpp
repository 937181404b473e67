// scene_make: writes a complete scene document from a short Lua description, every attribute the
// loader reads spelled out, with the editor's defaults where the description says nothing.
//   scene_make DESCRIPTION.lua OUT.xml
//
// The description sets a global `objects`, a list of object tables:
//   { type = "Sprite", name = "bg", filename = "bg_png", X = 10, Enable = 1,
//     frames = { loop = 1, { 0, X = 0 }, { 48, X = 100 } },   -- first element: the start frame
//     children = { ... }, markers = { { name = "pair", "bg/a", "bg/b" } },
//     activation = { 0, 24 } }                                  -- cameras
// Values are written as given (numbers or text). A frame's attribute defaults to the object's value
// of the same name, then to the editor default. Pivot y is always written "PivotPointY" in the
// description; the tool writes each kind's spelling.
#include <cstdio>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "base/assertion.h"
#include "script/lua_script_2.h"
#include "writers/tool_assertions.h"

namespace {

// Turns a Lua description into an XML scene document. The script runs first and leaves its tables
// in the Lua state; Maker then walks them and appends matching pugi nodes, and the document
// reaches the disk in one save at the end. Field lists, chosen by object type, decide which
// attributes are written, in what order, and which text stands in for a missing key. Lookups by
// key go to whichever Lua table is current, so each table that is opened must be closed before its
// parent is read again.
struct Field {
    const char* written;    // the attribute name of the format
    const char* described;  // the key of the description
    const char* fallback;   // the editor default
};

// Parameters for types without a list of their own, which includes an empty or unknown type. Row
// order is the attribute order in the output.
const std::vector<Field> kCommon = {
    {"X", "X", "0"},
    {"Y", "Y", "0"},
    {"Z", "Z", "0"},
    {"angle", "angle", "0"},
    {"scaleX", "scaleX", "1"},
    {"scaleY", "scaleY", "1"},
    {"A", "A", "1"},
    {"B", "B", "1"},
    {"G", "G", "1"},
    {"R", "R", "1"},
    {"PivotPointX", "PivotPointX", "0"},
    {"PivotPointY", "PivotPointY", "0"},
    {"Enable", "Enable", "1"},
};
// Shared by Parameters and frame attributes, so a changed default affects both. The defaults 1, 0,
// 0, 1 form the identity matrix.
const std::vector<Field> kShear = {
    {"shear00", "shear00", "1"}, {"shear01", "shear01", "0"}, {"shear10", "shear10", "0"}, {"shear11", "shear11", "1"}};

// Builds the ordered list for the Parameters element. ParticleFX, Sound and MovieCamera replace
// the common list instead of extending it, so a row added to kCommon does not reach them. The
// fields hold pointers to string literals, so copying them between vectors is harmless.
std::vector<Field> parametersOf(const std::string& type) {
    std::vector<Field> f;
    auto add = [&](const std::vector<Field>& more) { f.insert(f.end(), more.begin(), more.end()); };
    if (type == "ParticleFX") {
        add({{"X", "X", "0"},
             {"Y", "Y", "0"},
             {"Z", "Z", "0"},
             {"emitCoef", "emitCoef", "1"},
             {"PivotPointX", "PivotPointX", "0"},
             {"PivotPoint.Y", "PivotPointY", "0"},
             {"Enable", "Enable", "1"},
             {"Stencil", "Stencil", "0"},
             {"Distortion", "Distortion", "0"}});
    } else if (type == "Sound") {
        // Two spellings differ from the description here: "Angle" is filled from the key "angle",
        // and "PivotPoint.y" has a small y where ParticleFX has a capital one.
        add({{"X", "X", "0"},
             {"Y", "Y", "0"},
             {"Z", "Z", "0"},
             {"Angle", "angle", "0"},
             {"PivotPointX", "PivotPointX", "0"},
             {"PivotPoint.y", "PivotPointY", "0"},
             {"Volume", "Volume", "1"},
             {"Playing", "Playing", "0"},
             {"Enable", "Enable", "1"},
             {"SoundGroup", "SoundGroup", "0"}});
    } else if (type == "MovieCamera") {
        add({{"X", "X", "0"},
             {"Y", "Y", "0"},
             {"Z", "Z", "0"},
             {"angle", "angle", "0"},
             {"PivotPointX", "PivotPointX", "0"},
             {"PivotPoint.y", "PivotPointY", "0"},
             {"Enable", "Enable", "1"},
             {"parallaxEnable", "parallaxEnable", "0"},
             {"parallaxCoef", "parallaxCoef", "1"}});
    } else {
        add(kCommon);
        if (type == "Sprite")
            add({{"BlendMode", "BlendMode", "0"},
                 {"UseStencil", "UseStencil", "0"},
                 {"Distortion", "Distortion", "0"}});
        if (type == "Text")
            add({{"Text", "Text", ""},
                 {"WordWrap", "WordWrap", "0"},
                 {"Clipping", "Clipping", "0"},
                 {"LocaleEnable", "LocaleEnable", "0"},
                 {"PixelPrec", "PixelPrec", "1"},
                 {"XCoeff", "XCoeff", "1"},
                 {"YCoeff", "YCoeff", "1"},
                 {"VAlign", "VAlign", "0"},
                 {"HAlign", "HAlign", "0"},
                 {"TextAreaX", "TextAreaX", "0"},
                 {"TextAreaY", "TextAreaY", "0"},
                 {"ClipRect0", "ClipRect0", "0"},
                 {"ClipRect1", "ClipRect1", "0"},
                 {"ClipRect2", "ClipRect2", "0"},
                 {"ClipRect3", "ClipRect3", "0"},
                 {"MaxChar", "MaxChar", "-1"},
                 {"UsePreset", "UsePreset", "0"},
                 {"Preset", "Preset", ""},
                 {"Stencil", "Stencil", "0"},
                 {"Distortion", "Distortion", "0"}});
        // Shear comes after the extras of Sprite and Text here, while attributesOf puts it before
        // them.
        add(kShear);
    }
    return f;
}

// Builds the list for a frame's Attributes element. Unlike parametersOf, every type starts from
// the same rows, so cameras and sounds also get scale, colour and shear, and the pivot keeps its
// plain spelling.
std::vector<Field> attributesOf(const std::string& type) {
    std::vector<Field> f = {
        {"X", "X", "0"},
        {"Y", "Y", "0"},
        {"bezierX", "bezierX", "0"},
        {"bezierY", "bezierY", "0"},
        {"bezierCoeffX", "bezierCoeffX", "0.5"},
        {"bezierCoeffY", "bezierCoeffY", "0.5"},
        {"bezierPosEnabled", "bezierPosEnabled", "0"},
        {"Z", "Z", "0"},
        {"PivotPointX", "PivotPointX", "0"},
        {"PivotPointY", "PivotPointY", "0"},
        {"angle", "angle", "0"},
        {"bezierAngle", "bezierAngle", "0"},
        {"bezierCoeffAngle", "bezierCoeffAngle", "0.5"},
        {"bezierAngleEnabled", "bezierAngleEnabled", "0"},
        {"scaleX", "scaleX", "1"},
        {"scaleY", "scaleY", "1"},
        {"bezierScaleX", "bezierScaleX", "0"},
        {"bezierScaleY", "bezierScaleY", "0"},
        {"bezierCoeffScaleX", "bezierCoeffScaleX", "0.5"},
        {"bezierCoeffScaleY", "bezierCoeffScaleY", "0.5"},
        {"bezierScaleEnabled", "bezierScaleEnabled", "0"},
        {"A", "A", "1"},
        {"B", "B", "1"},
        {"G", "G", "1"},
        {"R", "R", "1"},
    };
    f.insert(f.end(), kShear.begin(), kShear.end());
    // Sprite writes "blendMode" here but reads "BlendMode", the same key parametersOf uses, so one
    // value on the object serves both its Parameters and its frames.
    if (type == "Sprite")
        f.insert(f.end(), {{"blendMode", "BlendMode", "0"},
                           {"frameIndex", "frameIndex", "0"},
                           {"texX", "texX", "0"},
                           {"texY", "texY", "0"}});
    else if (type == "ParticleFX")
        f.insert(f.end(), {{"emitCoef", "emitCoef", "1"}, {"play", "play", "1"}});
    else if (type == "Sound")
        f.insert(f.end(), {{"Volume", "Volume", "1"}, {"playSound", "playSound", "0"}});
    else if (type == "Text")
        f.insert(f.end(), {{"XCoeff", "XCoeff", "1"},
                           {"YCoeff", "YCoeff", "1"},
                           {"VAlign", "VAlign", "0"},
                           {"HAlign", "HAlign", "0"},
                           {"MaxChar", "MaxChar", "-1"},
                           {"TextAreaX", "TextAreaX", "0"},
                           {"TextAreaY", "TextAreaY", "0"},
                           {"ClipRect0", "ClipRect0", "0"},
                           {"ClipRect1", "ClipRect1", "0"},
                           {"ClipRect2", "ClipRect2", "0"},
                           {"ClipRect3", "ClipRect3", "0"}});
    return f;
}

// Recursive writer: writeObjects opens a list and calls writeObject for each table in it, which
// calls writeObjects again for the children. It keeps only a reference to the script, which must
// outlive it.
class Maker {
public:
    explicit Maker(QX::LuaScript& lua) : mLua(lua) {}

    // The objects of the current table's list `listName`, appended to parent.
    void writeObjects(const char* listName, pugi::xml_node parent, const char* childName) {
        // A list that cannot be opened adds nothing and leaves no table to close, so this return
        // comes before the depth is counted.
        if (!mLua.openTable(listName)) return;
        // A Lua table can contain itself, for example as its own child, and the recursion would
        // then never end. 256 lists may be open at once; the 257th fails.
        if (++mDepth > 256) QX_FAIL("scene_make: objects nested deeper than 256");
        mLua.forEachEntry([&] {
            // Tested before append_child, so an entry that is not a table leaves no empty element
            // behind.
            if (!mLua.enterTable()) return true;
            writeObject(parent.append_child(childName));
            mLua.closeTable();
            return true;
        });
        --mDepth;
        mLua.closeTable();
    }

private:
    // Looks the key up in the current table only. It returns its own copy, so callers may pass a
    // fallback taken from another string.
    std::string text(const char* name, const char* fallback) {
        std::string value;
        return mLua.readString(name, value) ? value : fallback;
    }

    // Expects the object's own table to be current. Every nested table opened here is closed again
    // before the next key of the object is read.
    void writeObject(pugi::xml_node object) {
        // An object without a type is still written, with no type attribute and with the common
        // parameters.
        const std::string type = text("type", "");
        if (!type.empty()) object.append_attribute("type") = type.c_str();
        object.append_attribute("name") = text("name", "").c_str();
        if (type == "Sprite" || type == "Text" || type == "ParticleFX" || type == "Sound")
            object.append_attribute("filename") = text("filename", "").c_str();
        if (type == "Sprite") object.append_attribute("tablename") = text("tablename", "default").c_str();

        pugi::xml_node parameters = object.append_child("Parameters");
        for (const Field& f : parametersOf(type))
            parameters.append_attribute(f.written) = text(f.described, f.fallback).c_str();

        // Frame values fall back on the object's own.
        std::vector<std::pair<const Field*, std::string>> base;
        // Kept in a named vector because base stores pointers to its elements; it must not be
        // changed or go away while base is in use.
        const std::vector<Field> attributes = attributesOf(type);
        // Has to run before "frames" is opened, since the same lookups would then search the
        // frames table instead of the object.
        for (const Field& f : attributes) base.emplace_back(&f, text(f.described, f.fallback));

        pugi::xml_node frames = object.append_child("frames");
        if (mLua.openTable("frames")) {
            // The loop flag is a named key beside the frame entries, so it is read while the list
            // itself is still current.
            frames.append_attribute("loop") = text("loop", "0").c_str();
            mLua.forEachEntry([&] {
                if (!mLua.enterTable()) return true;
                // The result of the read is not checked; 0 is the start frame when the first
                // element supplies none.
                int32_t start = 0;
                mLua.readIntAt(1, start);
                pugi::xml_node frame = frames.append_child("frame");
                frame.append_attribute("StartFrame") = start;
                pugi::xml_node values = frame.append_child("Attributes");
                // With X = 10 on the object, the frame { 0 } gets X 10 and { 48, X = 100 } gets
                // 100; without X on either, the default 0 is written.
                for (const auto& [field, fallback] : base)
                    values.append_attribute(field->written) = text(field->described, fallback.c_str()).c_str();
                mLua.closeTable();
                return true;
            });
            mLua.closeTable();
        } else {
            frames.append_attribute("loop") = "0";
        }

        pugi::xml_node childs = object.append_child("Childs");
        // The object's table is current again here, so "children" is looked up in it. Without
        // children the Childs element stays empty.
        writeObjects("children", childs, "Object");

        pugi::xml_node markers = object.append_child("markers");
        if (mLua.openTable("markers")) {
            mLua.forEachEntry([&] {
                if (!mLua.enterTable()) return true;
                pugi::xml_node marker = markers.append_child("marker");
                marker.append_attribute("name") = text("name", "").c_str();
                std::string path;
                // Lua lists count from 1, and the first index that cannot be read ends the loop. {
                // name = "pair", "bg/a", "bg/b" } gives two nodes and stops at 3; entries after a
                // gap are not reached.
                for (int i = 1; mLua.readStringAt(i, path); ++i) marker.append_child("node").text() = path.c_str();
                mLua.closeTable();
                return true;
            });
            mLua.closeTable();
        }

        // Cameras get this element even without an activation list. { 0, 24 } adds two Attribute
        // children, with startFrame 0 and 24.
        if (type == "MovieCamera") {
            pugi::xml_node activation = object.append_child("Activationframes");
            if (mLua.openTable("activation")) {
                int32_t frame = 0;
                for (int i = 1; mLua.readIntAt(i, frame); ++i)
                    activation.append_child("Attribute").append_attribute("startFrame") = frame;
                mLua.closeTable();
            }
        }
    }

    QX::LuaScript& mLua;
    // Number of object lists open at the moment, not of objects written; siblings do not add to
    // it.
    int mDepth = 0;
};

}  // namespace

// Returns 2 for wrong usage, 1 when reading, running or saving fails, and 0 once the document is
// saved.
int main(int argc, char** argv) {
    QX::installToolAssertHandler("scene_make");
    QX::showToolScriptStops("scene_make");
    if (argc != 3) {
        std::fprintf(stderr, "usage: scene_make DESCRIPTION.lua OUT.xml\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "scene_make: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream source;
    source << in.rdbuf();
    QX::LuaScript lua;
    // Must run before Maker is used, because running the script is what creates the global
    // `objects`.
    if (!lua.runText(source.str(), argv[1])) {
        std::fprintf(stderr, "scene_make: %s does not run\n", argv[1]);
        return 1;
    }
    pugi::xml_document document;
    // Appended before Scene because an XML declaration has to come first in the document.
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    // No table is open yet, so "objects" is looked up as a global. If it is missing, the document
    // is still saved, with an empty Scene.
    Maker(lua).writeObjects("objects", document.append_child("Scene"), "Object");
    if (!document.save_file(argv[2], "  ")) {
        std::fprintf(stderr, "scene_make: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
