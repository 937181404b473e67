// The right-place minigame: elements dragged into drop zones, each zone locked by two rotary controls
// turned a quarter per click; a drop that does not fit sends the element swinging back home.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/rect.h"
#include "base/vector2.h"
#include "game/core/game_state/minigames/minigame_frame.h"

namespace QX {
class Animation;
}

namespace HOG {

class RightPlaceMinigameViewExtension : public MinigameFrame {
public:
    struct Control {
        std::string name;
        AE::ISceneNode* node = nullptr;
        QX::Rect rect;
        // 0 to 3, and 4 while a turn past 270 degrees is under way.
        int32_t angleId = 0;
        float angle = 0.0f;
        bool rotating = false;
        bool locked = false;
    };
    struct Element {
        std::string name;
        AE::ISceneNode* node = nullptr;
        QX::Rect rect;
        // The flight home; it animates pos.
        std::unique_ptr<QX::Animation> moveAnimation;
        QX::Vector2f pos;
        QX::Vector2f home;
        bool placed = false;
        bool dragging = false;
        float depth = 0.0f;
    };
    struct Zone {
        QX::Rect rect;
        std::string firstControl, secondControl;
        // Indices into the controls; -1 when no control has the name.
        int32_t firstControlRef = -1, secondControlRef = -1;
        int32_t fControlAngleID = 0, sControlAngleID = 0;
        std::string elementName;
        bool filled = false;
    };

    RightPlaceMinigameViewExtension();
    ~RightPlaceMinigameViewExtension() override;

    int32_t onMouse(const InputSnapshot& input) override;
    bool isSolved() const override;
    std::vector<std::string> solution() const override;

    float controlsW = 5.0f;
    std::string controlsName;
    std::vector<Control> controls;
    std::string elementsName;
    std::vector<Element> elements;
    int32_t blockFrame = 10;
    std::vector<Zone> zones;
    std::string putSoundName;
    AE::ISceneNode* putSoundNode = nullptr;

protected:
    void readKeys(QX::XmlDataReader& reader) override;
    void bindNodes(AE::ISceneNode* root) override;
    void step(float dt) override;

private:
    void buildControls(AE::ISceneNode* root);
    void buildElements(AE::ISceneNode* root);
    void linkZones();
    void drop(Element& element, QX::Vector2f point);
    void flyHome(Element& element);
    static AE::ISceneNode* sizedNode(const Element& element);
};

}  // namespace HOG
