// The view list loader's records of one view entry and one trigger entry, as views and triggers
// copy them; the loader fills them with the defaults of missing keys.
#pragma once

#include <cstdint>
#include <string>

namespace HOG {

struct ViewDesc {
    std::string name;
    std::string backgroundFile;
    std::string backgroundTable;
    std::string sceneFile;
    std::string uiFile;
    std::string uiTable;
    std::string extensionName;
    std::string extensionConfigFile;
    int32_t id = 0;
    float positionX = 0.0f;
    float positionY = 0.0f;
    float sizeX = 0.0f;
    float sizeY = 0.0f;
    int32_t type = 0;
    bool closeOnOutsideClick = false;
    bool doNotUnloadResources = false;
};

struct AreaTriggerDesc {
    // The id of the view entry the trigger belongs to.
    int32_t viewId = 0;
    int32_t type = 0;
    int32_t triggerId = 0;
    float centerX = 0.0f;
    float centerY = 0.0f;
    float sizeX = 0.0f;
    float sizeY = 0.0f;
    float angle = 0.0f;
    int32_t enabled = 0;
    int32_t cursorType = 0;
    int32_t dead = 0;
    std::string backlightParticleFX;
    int32_t debug = 0;
    bool useByHints = true;
    int32_t state[3] = {};

    // Object trigger.
    std::string sceneObjectTriggerSceneNode;
    // Transition.
    std::string targetLocation;
    bool singleUse = false;
    std::string transitionTriggerItemSceneNode;
    int32_t transitionTriggerRelativeTrigger = -1;
    // Item trigger.
    std::string itemTriggerItemName;
    std::string itemTriggerApplicableItemName;
    int32_t itemTriggerApplicableObjectId = 0;
    std::string itemTriggerAnimation;
    std::string itemTriggerItemSceneNode;
    std::string itemTriggerMessage;
    float itemTriggerDelay = 0.0f;
    std::string itemTriggerWrongItemApplied[2];
    std::string itemTriggerWrongItemAppliedMessage[2];
    int32_t itemTriggerRelativeTrigger = -1;
    bool itemTriggerEnableAnimationNodes = true;
    // Animation trigger.
    std::string animTriggerAnimation;
    bool animTriggerEnableAnimationNodes = true;
    bool animTriggerPlayReverse = false;
    int32_t animTriggerRelativeTrigger = -1;
    float animTriggerDelay = 0.0f;
    bool animTriggerMultipleUse = false;
    bool animTriggerUsedByHints = false;
    std::string animTriggerItemSceneNode;
    // Hidden-object item.
    std::string hosItemTriggerItemSceneNode;
    int32_t hosItemTriggerPartOfGroup = -1;
    std::string hosItemTriggerRelativeTriggersStr;
};

}  // namespace HOG
