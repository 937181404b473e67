// The text scene node.
#include "animationeditor/text_scene_node.h"

#include "animationeditor/sprite_scene_node.h"
#include "files/file_system.h"
#include "render/render_system_dx8.h"
#include "script/lua_script_2.h"
#include "text/ui_font.h"
#include "text/ui_font_manager.h"

namespace AE {

// Draws a block of text placed by its node's world matrix, and keys, saves and restores its
// layout. The layout values come from one of two sources, switched by setUsePreset: the animation
// track, through bound members, or a named preset read from a script, with the members unbound so
// that the track cannot write over it. A preset that cannot be read falls back to the track. The
// font is held through the font manager, and render draws nothing until there is one. Masking by
// sprite ancestors is shared with the sprite node.
TextFrameData::TextFrameData(ISceneNode* node, int32_t frame, bool world) : IFrameData(node, frame, world) {
    SceneNodeAnimation& t = node->getTrack();
    if (t.getKeyFrames().empty()) return;
    const uint32_t k = t.keyIndexAt(frame);
    textArea = t.getKey<QX::Vector2f>("textArea", k);
    maxChar = t.getKey<int>("maxChar", k);
    xcoeff = t.getKey<float>("xcoeff", k);
    ycoeff = t.getKey<float>("ycoeff", k);
    halign = t.getKey<int>("halign", k);
    valign = t.getKey<int>("valign", k);
    clipLT = t.getKey<QX::Vector2f>("clipLT", k);
    clipRB = t.getKey<QX::Vector2f>("clipRB", k);
}

// ---- life ----

TextSceneNode::TextSceneNode(const std::string& fontName, const QX::WString& text) : mText(text) {
    // Also binds the layout members to the track, which nothing else in this constructor does.
    setUsePreset(false);
    setFont(fontName);
}

TextSceneNode::TextSceneNode(const TextSceneNode& source, ISceneNode* newParent)
    : ISceneNode(source, newParent),
      mText(source.mText),
      mTextArea(source.mTextArea),
      mPresetName(source.mPresetName),
      mWordWrap(source.mWordWrap),
      mClipping(source.mClipping),
      mXCoeff(source.mXCoeff),
      mYCoeff(source.mYCoeff),
      mVAlign(source.mVAlign),
      mHAlign(source.mHAlign),
      mClipLT(source.mClipLT),
      mClipRB(source.mClipRB),
      mPixelPrecision(source.mPixelPrecision),
      mMaxChar(source.mMaxChar),
      mLocalised(source.mLocalised),
      mStencil(source.mStencil),
      mDistortion(source.mDistortion) {
    // The font comes before the preset, since a preset may name a font of its own and has to win.
    // The preset name is already copied by then, so readPreset finds the right table; if it
    // cannot, the copy falls back to bound members.
    setFont(source.getFileName());
    setUsePreset(source.mUsePreset);
}

TextSceneNode::~TextSceneNode() {
    if (mFont) {
        // The manager may already be gone when the node is destroyed; the font is then left alone.
        if (QX::UIFontManager* fonts = QX::UIFontManager::instancePtr()) fonts->releaseFont(mFont);
    }
}

void TextSceneNode::setFont(const std::string& name) {
    QX::FileSystem* files = QX::FileSystem::instancePtr();
    QX::UIFontManager* fonts = QX::UIFontManager::instancePtr();
    // A name that is empty or not in package "default" leaves the node with the font and file name
    // it had.
    if (name.empty() || !files || !fonts || !files->hasFile("default", name)) return;
    // The new font is fetched before the old one is released, so setting the same name again never
    // leaves the node without a hold on it.
    QX::UIFont* font = fonts->getFont(name);
    if (mFont) fonts->releaseFont(mFont);
    mFont = font;
    setFileName(name);
}

void TextSceneNode::bindOwnParameters() {
    // setUsePreset(false) can run many times in a row, from the constructor, a failed preset or
    // setState; the flag keeps each member bound once.
    if (mBound) return;
    SceneNodeAnimation& t = getTrack();
    t.bindParameter("textArea", &mTextArea);
    t.bindParameter("maxChar", &mMaxChar, true);
    t.bindParameter("xcoeff", &mXCoeff);
    t.bindParameter("ycoeff", &mYCoeff);
    t.bindParameter("halign", &mHAlign, false);
    t.bindParameter("valign", &mVAlign, false);
    t.bindParameter("clipLT", &mClipLT);
    t.bindParameter("clipRB", &mClipRB);
    mBound = true;
}

// Has to list the same names and members as bindOwnParameters; one left out would still be written
// by the track while a preset is in use.
void TextSceneNode::unbindOwnParameters() {
    SceneNodeAnimation& t = getTrack();
    t.unbindParameter("textArea", &mTextArea);
    t.unbindParameter("maxChar", &mMaxChar);
    t.unbindParameter("xcoeff", &mXCoeff);
    t.unbindParameter("ycoeff", &mYCoeff);
    t.unbindParameter("halign", &mHAlign);
    t.unbindParameter("valign", &mVAlign);
    t.unbindParameter("clipLT", &mClipLT);
    t.unbindParameter("clipRB", &mClipRB);
    mBound = false;
}

void TextSceneNode::setUsePreset(bool use) {
    mUsePreset = use;
    if (!use) {
        bindOwnParameters();
        return;
    }
    // Unbound before the preset is read, so the values it sets stay. If reading fails, readPreset
    // calls back with false, which binds the members again and clears mUsePreset; that branch
    // reads no preset, so the calls end there.
    unbindOwnParameters();
    readPreset();
}

void TextSceneNode::readPreset() {
    QX::UIFontManager* fonts = QX::UIFontManager::instancePtr();
    QX::LuaScript script;
    const std::string package = fonts ? fonts->getFontPackage() : std::string("default");
    if (!script.loadScript("font_presets_lua", package) || !script.openTable(mPresetName)) {
        setUsePreset(false);
        return;
    }
    // Each entry is read into a local and taken over only when present. A preset holding just
    // "xcoeff" changes that one value and leaves alignment, wrapping, colour and font as they
    // were.
    int32_t i = 0;
    float f = 0;
    bool b = false;
    QX::Color color;
    std::string font;
    if (script.readInt("halign", i)) mHAlign = i;
    if (script.readInt("valign", i)) mVAlign = i;
    if (script.readFloat("xcoeff", f)) mXCoeff = f;
    if (script.readFloat("ycoeff", f)) mYCoeff = f;
    if (script.readBool("wordWrap", b)) mWordWrap = b;
    if (script.readColor("color", color)) setColor(color);
    if (script.readString("font", font)) setFont(font);
    script.closeTable();
}

// ---- the frame ----

QX::Vector2f TextSceneNode::getSize() const {
    // Only an area of zero in both directions counts as unset and gives 64 by 64; (200, 0) is
    // returned as it is.
    if (mTextArea.x == 0 && mTextArea.y == 0) return {64, 64};
    return mTextArea;
}

void TextSceneNode::render() {
    if (!mFont || !isEnabled() || mText.empty()) return;
    applyCameraView();
    // The colour is a field of the font rather than an argument of the draw call, so it has to be
    // set before each drawing.
    mFont->color = getDerivedColor();
    QX::RenderSystem& rs = QX::RenderSystem::instance();
    if (mStencil) beginAncestorMasks(*this);
    if (mDistortion) rs.beginDistortionPass();
    // The clip corners move with the node but neither turn nor scale with it.
    const QX::Vector2f t = getWorldMatrix().translationRow();
    // With corners (0, 0) and (100, 20) and the node at (300, 50), the text is clipped to (300,
    // 50, 400, 70).
    const QX::Rect clip(mClipLT.x + t.x, mClipLT.y + t.y, mClipRB.x + t.x, mClipRB.y + t.y);
    mFont->drawTextTransformed(mTextArea, getWorldMatrix().data(), mText, mWordWrap, mHAlign, mVAlign, mXCoeff,
                               mYCoeff, mClipping, clip, mPixelPrecision, mMaxChar);
    if (mStencil) {
        rs.disableStencil();
        rs.clearStencil();
    }
    if (mDistortion) rs.endDistortionPass();
}

// ---- keys ----

void TextSceneNode::storeKeyFrame(uint32_t frame) {
    // The base call has to leave a key at the frame: the index is looked up afterwards and used
    // unchecked.
    ISceneNode::storeKeyFrame(frame);
    SceneNodeAnimation& t = getTrack();
    const uint32_t k = static_cast<uint32_t>(t.keyFrameIndex(frame));
    t.getKey<QX::Vector2f>("textArea", k) = mTextArea;
    t.getKey<int>("maxChar", k) = mMaxChar;
    t.getKey<float>("xcoeff", k) = mXCoeff;
    t.getKey<float>("ycoeff", k) = mYCoeff;
    t.getKey<int>("halign", k) = mHAlign;
    t.getKey<int>("valign", k) = mVAlign;
    t.getKey<QX::Vector2f>("clipLT", k) = mClipLT;
    t.getKey<QX::Vector2f>("clipRB", k) = mClipRB;
}

void TextSceneNode::setParametersAtFrame(uint32_t frame, const IFrameData& record) {
    ISceneNode::setParametersAtFrame(frame, record);
    SceneNodeAnimation& t = getTrack();
    const uint32_t k = static_cast<uint32_t>(t.keyFrameIndex(frame));
    // The values are gathered here first and written once below. A text record gives its own; a
    // record of another kind has none, so the first key takes the node's current values and a
    // later one repeats the key before it.
    TextFrameData values;
    if (const auto* own = dynamic_cast<const TextFrameData*>(&record)) {
        values = *own;
    } else if (k == 0) {
        values.textArea = mTextArea;
        values.maxChar = mMaxChar;
        values.xcoeff = mXCoeff;
        values.ycoeff = mYCoeff;
        values.halign = mHAlign;
        values.valign = mVAlign;
        values.clipLT = mClipLT;
        values.clipRB = mClipRB;
    } else {
        values.textArea = t.getKey<QX::Vector2f>("textArea", k - 1);
        values.maxChar = t.getKey<int>("maxChar", k - 1);
        values.xcoeff = t.getKey<float>("xcoeff", k - 1);
        values.ycoeff = t.getKey<float>("ycoeff", k - 1);
        values.halign = t.getKey<int>("halign", k - 1);
        values.valign = t.getKey<int>("valign", k - 1);
        values.clipLT = t.getKey<QX::Vector2f>("clipLT", k - 1);
        values.clipRB = t.getKey<QX::Vector2f>("clipRB", k - 1);
    }
    t.getKey<QX::Vector2f>("textArea", k) = values.textArea;
    t.getKey<int>("maxChar", k) = values.maxChar;
    t.getKey<float>("xcoeff", k) = values.xcoeff;
    t.getKey<float>("ycoeff", k) = values.ycoeff;
    t.getKey<int>("halign", k) = values.halign;
    t.getKey<int>("valign", k) = values.valign;
    t.getKey<QX::Vector2f>("clipLT", k) = values.clipLT;
    t.getKey<QX::Vector2f>("clipRB", k) = values.clipRB;
}

std::unique_ptr<IFrameData> TextSceneNode::createFrameData(int32_t frame, bool world) {
    return std::make_unique<TextFrameData>(this, frame, world);
}

// ---- snapshots ----

std::unique_ptr<ISceneNodeData> TextSceneNode::createNodeData(bool bake) {
    return snapshotAs<TextSceneNodeData>(bake);
}

void TextSceneNode::saveState(ISceneNodeData& data, bool bake) {
    ISceneNode::saveState(data, bake);
    auto* own = dynamic_cast<TextSceneNodeData*>(&data);
    if (!own) return;
    own->textArea = mTextArea;
    own->clipLT = mClipLT;
    own->clipRB = mClipRB;
    own->wordWrap = mWordWrap;
    own->clipping = mClipping;
    own->pixelPrecision = mPixelPrecision;
    own->localised = mLocalised;
    own->xcoeff = mXCoeff;
    own->ycoeff = mYCoeff;
    own->valign = mVAlign;
    own->halign = mHAlign;
    own->maxChar = mMaxChar;
    own->text = mText;
    // Two for each character and two more for the end: a text of 5 characters gives 12. The preset
    // name below counts one for each character and one more, so 5 gives 6.
    own->textSize = static_cast<int32_t>(mText.size() * 2 + 2);
    own->presetName = mPresetName;
    own->presetNameSize = static_cast<int32_t>(mPresetName.size() + 1);
    own->usePreset = mUsePreset;
    own->distortion = mDistortion;
}

void TextSceneNode::setState(const ISceneNodeData& data) {
    ISceneNode::setState(data);
    const auto* own = dynamic_cast<const TextSceneNodeData*>(&data);
    // A snapshot of another node kind restores only the base part and leaves the text layout
    // untouched.
    if (!own) return;
    mTextArea = own->textArea;
    mClipLT = own->clipLT;
    mClipRB = own->clipRB;
    mWordWrap = own->wordWrap;
    mClipping = own->clipping;
    mPixelPrecision = own->pixelPrecision;
    mLocalised = own->localised;
    mXCoeff = own->xcoeff;
    mYCoeff = own->ycoeff;
    mVAlign = own->valign;
    mHAlign = own->halign;
    mMaxChar = own->maxChar;
    mDistortion = own->distortion;
    mPresetName = own->presetName;  // the text stays the node's own
    // Last, because it reads the preset by the name restored just above. With a preset in use, its
    // entries replace the alignment, coefficients and word wrap restored before; without one, the
    // members are bound to the track again.
    setUsePreset(own->usePreset);
}

}  // namespace AE
