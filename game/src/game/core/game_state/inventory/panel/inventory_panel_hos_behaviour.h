// The panel's content while a hidden-object scene is current: one line per item to find, or per group
// of items with a " xN" multiplier, dimmed while none of its items can be found, with a caption of how
// many are left. Found lines fade out and free their slots for the lines that wait.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/color.h"
#include "base/string_utils.h"
#include "game/core/game_state/inventory/panel/inventory_panel_behaviour.h"

namespace QX {
class Animation;
class UILabel;
}  // namespace QX

namespace HOG {

class HOSItemTrigger;
class HOSViewExtension;

class HOSPanelBehaviour : public InventoryPanelBehaviour {
public:
    static constexpr const char* kName = "HOSPanelBehaviour";
    static constexpr size_t kSlotTextSize = 128;  // at most 127 characters
    static constexpr const char* kCaptionText = "hos_caption";
    // Record states; only kFinished is ever tested.
    static constexpr int kFinished = 1;
    static constexpr int kDisabled = 2;
    static constexpr int kEnabled = 3;

    struct Record {
        QX::WString name;
        int state = kEnabled;
        // The slot it occupies, -1 for none, with that slot's widget and fades.
        int slot = -1;
        QX::UIWidget* widget = nullptr;
        QX::Animation* disappear = nullptr;
        QX::Animation* appear = nullptr;
        std::vector<HOSItemTrigger*> triggers;
    };

    explicit HOSPanelBehaviour(InventoryPanelUI* panel);
    ~HOSPanelBehaviour() override;

    // 15 rebuilds the lines and the caption, 18 recolours a line, 21 takes a found item off its line.
    void onGameMessage(const GameMessage& message) override;
    bool loadConfig(const char* configName) override;
    void update(float dt) override;
    void onActivate() override;
    void onDeactivate() override { hideOnDeactivation(); }
    std::string getName() const override { return kName; }

    const std::vector<Record>& records() const { return mRecords; }
    int slotCount() const { return mAvailableItemsSlotsCount; }
    QX::UIWidget* slotWidget(int index) const { return mSlotWidgets[static_cast<size_t>(index)]; }
    QX::UILabel* slotLabel(int index) const { return mSlotLabels[static_cast<size_t>(index)]; }
    QX::UILabel* countLabel() const { return mCountLabel; }

    bool canDisappear = false;
    QX::Color luminousColor = QX::Color(1.0f, 1.0f, 1.0f, 1.0f);

private:
    // The hidden-object scene of the top view when it has items to find, else null.
    HOSViewExtension* activeScene() const;
    void collectItems();
    void assignSlots();
    void refreshRecord(Record& record);

    std::vector<QX::UIWidget*> mSlotWidgets;
    std::vector<QX::UILabel*> mSlotLabels;
    std::vector<std::unique_ptr<QX::Animation>> mDisappearFades;
    std::vector<std::unique_ptr<QX::Animation>> mAppearFades;
    std::string mSlotTextName;
    int mAvailableItemsSlotsCount = 0;
    std::vector<Record> mRecords;
    QX::UILabel* mCountLabel = nullptr;
    // What a slot without its label fades.
    std::vector<std::unique_ptr<float>> mLooseAlphas;
};

}  // namespace HOG
