// The scene node that draws a wide text in a UI font inside its text area, placed by its world matrix:
// word wrap, alignments, spacing coefficients, a clip rectangle, pixel rounding and a keyed character
// limit, each a keyed parameter unless a font preset fixes them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "animationeditor/frame_data.h"
#include "animationeditor/scene_node.h"
#include "base/string_utils.h"

namespace QX {
class UIFont;
}

namespace AE {

struct TextFrameData : IFrameData {
    static constexpr int32_t kDataSize = 168;

    TextFrameData() = default;
    TextFrameData(ISceneNode* node, int32_t frame, bool world);
    int32_t getDataSize() const override { return kDataSize; }

    QX::Vector2f textArea{0, 0};
    QX::Vector2f clipLT{0, 0};
    QX::Vector2f clipRB{0, 0};
    float xcoeff = 0;
    float ycoeff = 0;
    int32_t halign = 0;
    int32_t valign = 0;
    int32_t maxChar = 0;
};

struct TextSceneNodeData : ISceneNodeData {
    QX::Vector2f textArea{0, 0};
    QX::Vector2f clipLT{0, 0};
    QX::Vector2f clipRB{0, 0};
    bool wordWrap = false;
    bool clipping = false;
    bool pixelPrecision = false;
    bool localised = false;
    float xcoeff = 0;
    float ycoeff = 0;
    int32_t valign = 0;
    int32_t halign = 0;
    int32_t maxChar = 0;
    int32_t textSize = 0;        // bytes: two a character and two for the end
    int32_t presetNameSize = 0;  // bytes: the length and one
    bool usePreset = false;
    bool distortion = false;
    QX::WString text;
    std::string presetName;
};

class TextSceneNode : public ISceneNode {
public:
    explicit TextSceneNode(const std::string& fontName = "", const QX::WString& text = {});
    TextSceneNode(const TextSceneNode& source, ISceneNode* newParent);
    ~TextSceneNode() override;

    NodeKind kind() const override { return NodeKind::Text; }

    // Takes the font of that name when package "default" knows the name; otherwise nothing changes.
    void setFont(const std::string& name);
    // With a preset the eight layout parameters are unbound and the preset's fields are read from
    // "font_presets_lua"; a missing script or table falls back to the node's own settings.
    void setUsePreset(bool use);
    QX::WString getText() const { return mText; }
    void setText(const QX::WString& text) { mText = text; }
    QX::UIFont* getFont() const { return mFont; }

    QX::Vector2f getTextArea() const { return mTextArea; }
    const std::string& getPresetName() const { return mPresetName; }
    void setPresetName(const std::string& name) { mPresetName = name; }
    bool getUsePreset() const { return mUsePreset; }
    bool getWordWrap() const { return mWordWrap; }
    void setWordWrap(bool on) { mWordWrap = on; }
    bool getClipping() const { return mClipping; }
    void setClipping(bool on) { mClipping = on; }
    float getXCoeff() const { return mXCoeff; }
    void setXCoeff(float c) { mXCoeff = c; }
    float getYCoeff() const { return mYCoeff; }
    void setYCoeff(float c) { mYCoeff = c; }
    int32_t getHAlign() const { return mHAlign; }
    void setHAlign(int32_t a) { mHAlign = a; }
    int32_t getVAlign() const { return mVAlign; }
    void setVAlign(int32_t a) { mVAlign = a; }
    QX::Vector2f getClipLT() const { return mClipLT; }
    void setClipLT(QX::Vector2f p) { mClipLT = p; }
    QX::Vector2f getClipRB() const { return mClipRB; }
    void setClipRB(QX::Vector2f p) { mClipRB = p; }
    bool getPixelPrecision() const { return mPixelPrecision; }
    void setPixelPrecision(bool on) { mPixelPrecision = on; }
    int32_t getMaxChar() const { return mMaxChar; }
    void setMaxChar(int32_t n) { mMaxChar = n; }
    bool getLocalised() const { return mLocalised; }
    void setLocalised(bool on) { mLocalised = on; }
    bool getStencil() const { return mStencil; }
    void setStencil(bool on) { mStencil = on; }
    bool getDistortion() const { return mDistortion; }
    void setDistortion(bool on) { mDistortion = on; }

    bool hitTest(int32_t, int32_t) override { return false; }
    QX::Vector2f getSize() const override;
    void setSize(QX::Vector2f size) override { mTextArea = size; }
    void storeKeyFrame(uint32_t frame) override;
    void setParametersAtFrame(uint32_t frame, const IFrameData& record) override;
    ISceneNode* clone(ISceneNode* newParent) const override { return new TextSceneNode(*this, newParent); }
    std::unique_ptr<IFrameData> createFrameData(int32_t frame, bool world) override;
    void setState(const ISceneNodeData& data) override;
    std::unique_ptr<ISceneNodeData> createNodeData(bool bake) override;
    void saveState(ISceneNodeData& data, bool bake) override;
    void render() override;

private:
    void bindOwnParameters();
    void unbindOwnParameters();
    void readPreset();

    QX::WString mText;
    QX::Vector2f mTextArea{0, 0};
    QX::UIFont* mFont = nullptr;  // one reference held
    std::string mPresetName;
    bool mWordWrap = false;
    bool mClipping = false;
    float mXCoeff = 0;
    float mYCoeff = 0;
    int32_t mVAlign = 0;
    int32_t mHAlign = 0;
    QX::Vector2f mClipLT{0, 0};
    QX::Vector2f mClipRB{0, 0};
    bool mPixelPrecision = true;
    int32_t mMaxChar = -1;
    bool mLocalised = false;
    bool mUsePreset = false;
    bool mStencil = false;
    bool mDistortion = false;
    bool mBound = false;  // the eight layout parameters drive the fields
};

}  // namespace AE
