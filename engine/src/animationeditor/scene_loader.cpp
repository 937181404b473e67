// The scene document reader: numbers decimal only, missing attributes as 0, false or empty, each node
// complete before its children, markers after them.
#include "animationeditor/scene_loader.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "animationeditor/frame_data.h"
#include "animationeditor/movie_camera.h"
#include "animationeditor/particle_scene_node.h"
#include "animationeditor/scene_node.h"
#include "animationeditor/sound_scene_node.h"
#include "animationeditor/sprite_scene_node.h"
#include "animationeditor/text_scene_node.h"
#include "base/log_system.h"
#include "base/number_conversion.h"
#include "base/string_utils.h"
#include "files/file.h"
#include "files/file_system.h"
#include "text/text_manager.h"

namespace AE {
namespace {

// Builds a tree of scene nodes from an XML document. loadSceneInto reads and parses the file and
// calls createSceneNode for each top object; that picks a load function by the type attribute,
// attaches the result to its parent, recurses into the children and finally resolves the markers.
// The load functions set a node's starting values before its frames, because key writers may fall
// back on them. An absent element is a null pugi handle whose attributes read as empty, so it does
// not stop a load. SceneReadState carries the file name and depth through the recursion.
float readFloat(const pugi::xml_node& e, const char* name) { return QX::parseDecimalFloat(e.attribute(name).value()); }
int32_t readInt(const pugi::xml_node& e, const char* name) { return QX::parseInt32(e.attribute(name).value()); }
uint32_t readUnsigned(const pugi::xml_node& e, const char* name) { return QX::parseUInt32(e.attribute(name).value()); }
// Only the first character decides: "true", "Yes" and "1" are true, "on" is false. A missing
// attribute yields an empty string, whose first character is the terminator, and so reads as
// false.
bool readBool(const pugi::xml_node& e, const char* name) {
    const char c = e.attribute(name).value()[0];
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}
std::string readString(const pugi::xml_node& e, const char* name) { return e.attribute(name).value(); }
// A missing channel reads as 0, and that includes alpha: an element without "A" gets a colour with
// alpha 0.
QX::Color readColor(const pugi::xml_node& e) {
    const float a = readFloat(e, "A");
    const float b = readFloat(e, "B");
    const float g = readFloat(e, "G");
    const float r = readFloat(e, "R");
    return QX::Color::fromFloats(r, g, b, a);
}
// The name of the Y attribute is passed in because it varies: "PivotPointY" in frames and drawing
// kinds, "PivotPoint.Y" in particle parameters, "PivotPoint.y" in sound and camera parameters.
// Attribute names are case-sensitive, so the spellings cannot be merged.
QX::Vector2f readPivot(const pugi::xml_node& e, const char* yName) {
    return {readFloat(e, "PivotPointX"), readFloat(e, yName)};
}
// The identity unless the element carries "shear00".
Matrix3 readShear(const pugi::xml_node& e) {
    Matrix3 shear;
    if (!e.attribute("shear00")) return shear;
    // Once "shear00" is present the identity no longer helps: any of the other three that is
    // missing becomes 0, "shear11" included.
    shear.m[0][0] = readFloat(e, "shear00");
    shear.m[0][1] = readFloat(e, "shear01");
    shear.m[1][0] = readFloat(e, "shear10");
    shear.m[1][1] = readFloat(e, "shear11");
    return shear;
}

// The values every drawing kind starts from: position, depth, rotation, scale, colour, pivot,
// enabled flag and shear.
void applyCommonParameters(ISceneNode& node, const pugi::xml_node& p) {
    node.setPosition({readFloat(p, "X"), readFloat(p, "Y")});
    node.setPosZ(readFloat(p, "Z"));
    node.setRotation(readFloat(p, "angle"));
    // A missing scale reads as 0, not 1, so the element has to carry both scales for the node to
    // keep its size.
    node.setScaleX(readFloat(p, "scaleX"));
    node.setScaleY(readFloat(p, "scaleY"));
    node.setColor(readColor(p));
    node.setPivot(readPivot(p, "PivotPointY"));
    node.setEnabled(readBool(p, "Enable"));
    node.setShearMatrix(readShear(p));
}

// The flag is held by the node and by its track, and both are written here so that they agree.
void readLoop(ISceneNode& node, const pugi::xml_node& element) {
    const bool loop = readBool(element.child("frames"), "loop");
    node.setLoop(loop);
    node.getTrack().loop = loop;
}

// Calls write(frame, attributes) for each frame element in document order.
template <class Write>
void forEachFrame(const pugi::xml_node& element, Write write) {
    for (pugi::xml_node f = element.child("frames").child("frame"); f; f = f.next_sibling("frame")) {
        const uint32_t frame = static_cast<uint32_t>(readInt(f, "StartFrame"));
        // A frame without an "Attributes" element still reaches the callback, with a null handle
        // whose values read as 0, false or empty.
        write(frame, f.child("Attributes"));
    }
}

// A file on disk the loader may read whole: a directory or a device would have it ask for a size
// that is not there.
bool isRegularFile(const char* fileName) {
    std::error_code error;
    // The overload taking an error code does not throw for a missing or unreachable path; it
    // answers false.
    return std::filesystem::is_regular_file(fileName, error);
}

void readName(ISceneNode& node, const pugi::xml_node& element) { node.setName(readString(element, "name")); }

// The whole content of the file, or false on a failed read; only what was read is kept.
bool readWhole(QX::File& file, std::vector<char>& out) {
    // The buffer grows with what has really been read, not at once to the size the file claims. A
    // step is at least 1 MiB and otherwise at most as large as the total so far: with full reads,
    // 5 MiB arrives as 1, 1, 2 and 1 MiB.
    constexpr uint32_t kStep = 1u << 20;
    const uint32_t size = file.size();
    uint32_t total = 0;
    while (total < size) {
        const uint32_t step = std::min(size - total, std::max(kStep, total));
        out.resize(static_cast<size_t>(total) + step);
        const int32_t got = file.read(out.data() + total, static_cast<int32_t>(step));
        if (got < 0) return false;
        // A read of 0 bytes ends the loop even below the claimed size, which would otherwise never
        // be reached. A short file still counts as a success.
        if (got == 0) break;
        total += static_cast<uint32_t>(got);
    }
    // The last step may have enlarged the buffer beyond what arrived, and the surplus zeros must
    // not reach the parser.
    out.resize(total);
    return true;
}

}  // namespace

// Fills the fields shared by all record kinds, which is why loadTextNode can use it for its longer
// record too.
void fillFrameRecord(const pugi::xml_node& a, IFrameData& r) {
    r.x = readFloat(a, "X");
    r.y = readFloat(a, "Y");
    r.bezierX = readFloat(a, "bezierX");
    r.bezierY = readFloat(a, "bezierY");
    r.bezierCoeffX = readFloat(a, "bezierCoeffX");
    r.bezierCoeffY = readFloat(a, "bezierCoeffY");
    r.bezierPosEnabled = readBool(a, "bezierPosEnabled");
    r.z = readFloat(a, "Z");
    r.pivot = readPivot(a, "PivotPointY");
    r.angle = readFloat(a, "angle");
    r.bezierAngle = readFloat(a, "bezierAngle");
    r.bezierCoeffAngle = readFloat(a, "bezierCoeffAngle");
    r.bezierAngleEnabled = readBool(a, "bezierAngleEnabled");
    r.scaleX = readFloat(a, "scaleX");
    r.scaleY = readFloat(a, "scaleY");
    r.bezierScaleX = readFloat(a, "bezierScaleX");
    r.bezierScaleY = readFloat(a, "bezierScaleY");
    r.bezierCoeffScaleX = readFloat(a, "bezierCoeffScaleX");
    r.bezierCoeffScaleY = readFloat(a, "bezierCoeffScaleY");
    r.bezierScaleEnabled = readBool(a, "bezierScaleEnabled");
    r.color = readColor(a);
    // Unlike readShear, this does not fall back on the identity: without the attributes all four
    // elements become 0. That is why loadTextNode replaces the record's shear and loadPlainNode
    // passes readShear's result afterwards.
    r.shear.m[0][0] = readFloat(a, "shear00");
    r.shear.m[0][1] = readFloat(a, "shear01");
    r.shear.m[1][0] = readFloat(a, "shear10");
    r.shear.m[1][1] = readFloat(a, "shear11");
}

void readFrameAttributes(ISceneNode& node, const pugi::xml_node& attributes, uint32_t frame) {
    // A plain record has no fields of a particular kind. ParticleSceneNode, for one, then repeats
    // its preceding key's values until the loader's setKeyFrame call writes the frame's own.
    IFrameData record;
    fillFrameRecord(attributes, record);
    node.setParametersAtFrame(frame, record);
}

std::unique_ptr<ISceneNode> loadPlainNode(const pugi::xml_node& element) {
    auto node = std::make_unique<ISceneNode>();
    readName(*node, element);
    applyCommonParameters(*node, element.child("Parameters"));
    readLoop(*node, element);
    forEachFrame(element, [&](uint32_t frame, const pugi::xml_node& a) {
        // The order matters: the record brings the bezier fields, and setKeyValues follows with
        // the same frame's plain values, giving the identity where the record's shear is all zeros
        // for lack of attributes.
        readFrameAttributes(*node, a, frame);
        node->setKeyValues(frame, readFloat(a, "X"), readFloat(a, "Y"), readFloat(a, "Z"), readFloat(a, "angle"),
                           readFloat(a, "scaleX"), readFloat(a, "scaleY"), readColor(a), readShear(a),
                           readPivot(a, "PivotPointY"));
    });
    return node;
}

std::unique_ptr<ISceneNode> loadSpriteNode(const pugi::xml_node& element) {
    auto node = std::make_unique<SpriteSceneNode>();
    const std::string fileName = readString(element, "filename");
    const std::string tableName = readString(element, "tablename");
    // The table name "default" marks a single image file; with any other name the sprite is looked
    // up by table and file name together.
    const bool plainImage = tableName == "default";
    if (plainImage)
        node->setImage(fileName);
    else
        node->loadSprite(tableName, fileName);
    // Without a sprite the object is given up before its parameters are read. createSceneNode then
    // returns before it reaches the children, so the whole subtree is missing from the scene.
    if (!node->getSprite()) {
        if (plainImage)
            QX::log("Failed to create sprite from %s", fileName.c_str());
        else
            QX::log("Failed to create sprite from %s %s", fileName.c_str(), tableName.c_str());
        return nullptr;
    }
    readName(*node, element);
    const pugi::xml_node p = element.child("Parameters");
    applyCommonParameters(*node, p);
    node->setBlendMode(readInt(p, "BlendMode"));
    node->setStencilUse(readInt(p, "UseStencil"));
    node->setDistortion(readBool(p, "Distortion"));
    readLoop(*node, element);
    // The list has to exist before the frames are read, because its size limits frameIndex below.
    if (!plainImage) node->buildFrameList(tableName);
    // One shear from the parameters is passed for all keys; a frame's own shear attributes reach
    // only the record.
    const Matrix3 shear = readShear(p);
    const auto frameCount = static_cast<int64_t>(node->getFrameList().size());
    forEachFrame(element, [&](uint32_t frame, const pugi::xml_node& a) {
        readFrameAttributes(*node, a, frame);
        int32_t frameIndex = readInt(a, "frameIndex");
        // An index outside the list falls back to 0: with 8 entries 7 stays 7, while 8 and -1
        // become 0. With an empty list the result is 0 as well.
        if (frameIndex < 0 || frameIndex >= frameCount) frameIndex = 0;
        node->setKeyFrame(readFloat(a, "X"), readFloat(a, "Y"), readFloat(a, "Z"), readFloat(a, "angle"),
                          readFloat(a, "scaleX"), readFloat(a, "scaleY"), readColor(a), readInt(a, "blendMode"),
                          readPivot(a, "PivotPointY"), frameIndex, {readFloat(a, "texX"), readFloat(a, "texY")}, shear,
                          frame);
    });
    return node;
}

std::unique_ptr<ISceneNode> loadTextNode(const pugi::xml_node& element) {
    auto node = std::make_unique<TextSceneNode>(readString(element, "filename"), QX::WString());
    readName(*node, element);
    const pugi::xml_node p = element.child("Parameters");
    applyCommonParameters(*node, p);
    const std::string text = readString(p, "Text");
    const bool localised = readBool(p, "LocaleEnable");
    const QX::TextManager* texts = QX::TextManager::instancePtr();
    // For localised text the attribute is the argument of the text lookup. Without a text manager
    // the attribute itself becomes the text, while the localised flag is still stored as read.
    if (localised && texts)
        node->setText(texts->getText(text));
    else
        node->setText(QX::toWideString(text));
    node->setWordWrap(readBool(p, "WordWrap"));
    node->setClipping(readBool(p, "Clipping"));
    node->setLocalised(localised);
    node->setPixelPrecision(readBool(p, "PixelPrec"));
    node->setXCoeff(readFloat(p, "XCoeff"));
    node->setYCoeff(readFloat(p, "YCoeff"));
    node->setVAlign(static_cast<int32_t>(readUnsigned(p, "VAlign")));
    node->setHAlign(static_cast<int32_t>(readUnsigned(p, "HAlign")));
    node->setSize({readFloat(p, "TextAreaX"), readFloat(p, "TextAreaY")});
    node->setClipLT({readFloat(p, "ClipRect0"), readFloat(p, "ClipRect1")});
    node->setClipRB({readFloat(p, "ClipRect2"), readFloat(p, "ClipRect3")});
    node->setMaxChar(readInt(p, "MaxChar"));
    node->setPresetName(readString(p, "Preset"));
    node->setUsePreset(node->getUsePreset());
    node->setUsePreset(readBool(p, "UsePreset"));
    node->setStencil(readBool(p, "Stencil"));
    node->setDistortion(readBool(p, "Distortion"));
    readLoop(*node, element);
    const bool sheared = static_cast<bool>(p.attribute("shear00"));
    const Matrix3 shear = readShear(p);
    forEachFrame(element, [&](uint32_t frame, const pugi::xml_node& a) {
        // This record holds the text fields as well as the shared ones, so a single
        // setParametersAtFrame call is enough and no setKeyFrame follows as in the other loaders.
        TextFrameData record;
        fillFrameRecord(a, record);
        // The shear of the parameters replaces the one read from the frame, so all keys of a text
        // share it.
        record.shear = sheared ? shear : Matrix3::identity();
        record.xcoeff = readFloat(a, "XCoeff");
        record.ycoeff = readFloat(a, "YCoeff");
        record.valign = static_cast<int32_t>(readUnsigned(a, "VAlign"));
        record.halign = static_cast<int32_t>(readUnsigned(a, "HAlign"));
        record.maxChar = readInt(a, "MaxChar");
        record.textArea = {readFloat(a, "TextAreaX"), readFloat(a, "TextAreaY")};
        record.clipLT = {readFloat(a, "ClipRect0"), readFloat(a, "ClipRect1")};
        record.clipRB = {readFloat(a, "ClipRect2"), readFloat(a, "ClipRect3")};
        node->setParametersAtFrame(frame, record);
    });
    return node;
}

std::unique_ptr<ISceneNode> loadParticleNode(const pugi::xml_node& element) {
    auto node = std::make_unique<ParticleSceneNode>();
    // A file that gives no effect does not fail the object: the node is still made, so its
    // children and markers are loaded. The effect starts with the node's default coefficient of 1,
    // and the one read below reaches the emitters at the next render.
    node->setEffectFile(readString(element, "filename"));
    readName(*node, element);
    const pugi::xml_node p = element.child("Parameters");
    node->setPosition({readFloat(p, "X"), readFloat(p, "Y")});
    node->setPosZ(readFloat(p, "Z"));
    node->setEmitCoef(readFloat(p, "emitCoef"));
    node->setPivot(readPivot(p, "PivotPoint.Y"));
    node->setEnabled(readBool(p, "Enable"));
    node->setStencil(readBool(p, "Stencil"));
    node->setDistortion(readBool(p, "Distortion"));
    readLoop(*node, element);
    forEachFrame(element, [&](uint32_t frame, const pugi::xml_node& a) {
        // The record goes in first because setKeyFrame has to have the last word: it writes the
        // frame's emitCoef and play, and puts the scale to 1 and the shear to the node's own over
        // what the record brought.
        readFrameAttributes(*node, a, frame);
        node->setKeyFrame(readFloat(a, "X"), readFloat(a, "Y"), readFloat(a, "Z"), readFloat(a, "emitCoef"),
                          readPivot(a, "PivotPointY"), readInt(a, "play"), frame);
    });
    return node;
}

std::unique_ptr<ISceneNode> loadSoundNode(const pugi::xml_node& element) {
    auto node = std::make_unique<SoundSceneNode>();
    readName(*node, element);
    const pugi::xml_node p = element.child("Parameters");
    node->setFileName(readString(element, "filename"));
    node->setSoundGroup(readInt(p, "SoundGroup"));
    // loadSound takes no arguments, so the file name and the sound group have to be on the node
    // before it is called.
    node->loadSound();
    // The volume is keyed and follows the node's instance; the loaded sound itself keeps its own.
    node->setVolume(readFloat(p, "Volume"));
    node->setPlay(readBool(p, "Playing") ? 1 : 0);
    node->setPosition({readFloat(p, "X"), readFloat(p, "Y")});
    node->setPosZ(readFloat(p, "Z"));
    node->setRotation(readFloat(p, "Angle"));
    node->setPivot(readPivot(p, "PivotPoint.y"));
    node->setEnabled(readBool(p, "Enable"));
    readLoop(*node, element);
    forEachFrame(element, [&](uint32_t frame, const pugi::xml_node& a) {
        // The shared values go in through the record, since the setKeyFrame call below is given
        // only the play value and the volume.
        readFrameAttributes(*node, a, frame);
        node->setKeyFrame(frame, readInt(a, "playSound"), readFloat(a, "Volume"));
    });
    return node;
}

std::unique_ptr<ISceneNode> loadMovieCamera(const pugi::xml_node& element) {
    auto node = std::make_unique<MovieCamera>();
    readName(*node, element);
    const pugi::xml_node p = element.child("Parameters");
    node->setPosition({readFloat(p, "X"), readFloat(p, "Y")});
    node->setPosZ(readFloat(p, "Z"));
    node->setRotation(readFloat(p, "angle"));
    node->setPivot(readPivot(p, "PivotPoint.y"));
    node->setEnabled(readBool(p, "Enable"));
    node->setParallaxEnabled(readBool(p, "parallaxEnable"));
    node->setParallaxCoef(readFloat(p, "parallaxCoef"));
    readLoop(*node, element);
    forEachFrame(element, [&](uint32_t frame, const pugi::xml_node& a) {
        // The record comes before setKeyFrame, which is not given depth, pivot or the bezier
        // fields.
        readFrameAttributes(*node, a, frame);
        node->setKeyFrame(readFloat(a, "angle"), frame, {readFloat(a, "X"), readFloat(a, "Y")},
                          {readFloat(a, "scaleX"), readFloat(a, "scaleY")});
    });
    // These are read after the frames because addActivationFrame accepts only frames that are
    // already keys; read earlier, they would all be refused.
    const pugi::xml_node activation = element.child("Activationframes");
    for (pugi::xml_node f = activation.child("Attribute"); f; f = f.next_sibling("Attribute"))
        node->addActivationFrame(readInt(f, "startFrame"));
    return node;
}

// Takes each child element of "markers" as a marker and each element inside it as a path, whatever
// their names; text and comments between them are skipped.
void loadMarkers(ISceneNode& node, const pugi::xml_node& element) {
    for (pugi::xml_node m = element.child("markers").first_child(); m; m = m.next_sibling()) {
        if (m.type() != pugi::node_element) continue;
        auto marker = std::make_unique<SceneNodeMarker>();
        // The owner and the targets are plain pointers into the tree, so a marker does not keep
        // its nodes alive.
        marker->owner = &node;
        marker->name = readString(m, "name");
        for (pugi::xml_node entry = m.first_child(); entry; entry = entry.next_sibling()) {
            if (entry.type() != pugi::node_element) continue;
            ISceneNode* found = node.findByPath(entry.child_value());
            // A path that leads nowhere is dropped without a message, and a target named twice is
            // kept once: entries for a, b and a give a, b, in document order.
            if (found && std::find(marker->nodes.begin(), marker->nodes.end(), found) == marker->nodes.end())
                marker->nodes.push_back(found);
        }
        // A marker is kept even when none of its paths was found, so its name survives with an
        // empty list.
        node.getMarkers().push_back(std::move(marker));
    }
}

ISceneNode* createSceneNode(ISceneNode& parent, const pugi::xml_node& element, SceneReadState& state) {
    // Top objects arrive with depth 0, so levels 0 to kMaxSceneDepth - 1 are built. The test comes
    // before any loading, which bounds the recursion and keeps the resources of skipped objects
    // from being loaded.
    if (state.depth >= kMaxSceneDepth) {
        // The state is shared by the whole document, so the message appears once however many
        // objects are too deep.
        if (!state.depthReported) {
            QX::log("ERROR: Scene %s: objects nested deeper than %d skipped", state.fileName, kMaxSceneDepth);
            state.depthReported = true;
        }
        return nullptr;
    }
    // The comparison is exact, case included. A missing or unknown type ends up as a plain node,
    // so the children below it are still loaded.
    const std::string type = readString(element, "type");
    std::unique_ptr<ISceneNode> made;
    if (type == "Sprite")
        made = loadSpriteNode(element);
    else if (type == "ParticleFX")
        made = loadParticleNode(element);
    else if (type == "Sound")
        made = loadSoundNode(element);
    else if (type == "MovieCamera")
        made = loadMovieCamera(element);
    else if (type == "Text")
        made = loadTextNode(element);
    else
        made = loadPlainNode(element);
    if (!made) return nullptr;
    // From here the unique_ptr no longer holds the node, so addChild must follow before anything
    // can return.
    ISceneNode* node = made.release();
    ISceneNode::addChild(&parent, node, true);
    // The depth is raised only around the children and lowered again afterwards, so siblings are
    // all tested against the same level.
    ++state.depth;
    // The first Object of Childs and every element after it, whatever its name.
    for (pugi::xml_node child = element.child("Childs").child("Object"); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) createSceneNode(*node, child, state);
    --state.depth;
    // Marker paths are looked up from this node, so its subtree has to be complete by now.
    loadMarkers(*node, element);
    return node;
}

bool loadSceneInto(const char* fileName, ISceneNode*& root, pugi::xml_document& document) {
    document.reset();
    // The engine's file system is asked first, and the disk is tried only when it gives no file. A
    // file that opens but cannot be read or parsed fails the load without a second attempt on
    // disk.
    std::unique_ptr<QX::File> file = QX::FileSystem::instance().openFile(fileName, "default");
    if (file) {
        std::vector<char> bytes;
        const bool read = readWhole(*file, bytes);
        // load_buffer parses a copy of the bytes, so the vector may end with this block while the
        // document lives on.
        if (!read || !document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto)) {
            document.reset();
            file->close();
            return false;
        }
    } else if (!isRegularFile(fileName) || !document.load_file(fileName, pugi::parse_default, pugi::encoding_auto)) {
        document.reset();
        return false;
    }
    // A root passed in is filled in place. Otherwise the unique_ptr holds the new one until the
    // tree is complete, and the caller's pointer is set only then; on failure it is left
    // unchanged.
    std::unique_ptr<ISceneNode> made;
    if (!root) made = std::make_unique<ISceneNode>();
    ISceneNode& target = root ? *root : *made;
    target.setFileName(fileName);
    SceneReadState state;
    state.fileName = fileName;
    // Only elements named "Object" count at this level, whereas below "Childs" any element after
    // the first "Object" does. A document without a "Scene" adds nothing and still returns true.
    for (pugi::xml_node object = document.child("Scene").child("Object"); object;
         object = object.next_sibling("Object"))
        createSceneNode(target, object, state);
    // One update with no time passing runs after all objects are attached, so it covers the
    // complete tree before the caller gets it.
    target.update(0);
    if (made) root = made.release();
    document.reset();
    if (file) file->close();
    return true;
}

// The caller takes ownership of the returned root. Null means that the file could not be opened,
// read or parsed.
ISceneNode* loadScene(const char* fileName) {
    pugi::xml_document document;
    ISceneNode* root = nullptr;
    if (!loadSceneInto(fileName, root, document)) return nullptr;
    return root;
}

}  // namespace AE
