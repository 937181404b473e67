// The record of one key frame of a node: its base parameters and the Bezier settings of position,
// rotation and scale, as the scene loader reads them and as a node's keys give them back.
#pragma once

#include <cstdint>

#include "animationeditor/matrix3.h"
#include "base/color.h"
#include "base/vector2.h"

namespace AE {

class ISceneNode;

class IFrameData {
public:
    // The layout size of the base record's fields (32-bit alignment, each flag padded to 4).
    static constexpr int32_t kBaseDataSize = 124;

    // Neutral values, to be filled field by field (as the loader does).
    IFrameData() = default;
    // Neutral values, then the node's keys at that frame, in world values when world is set.
    IFrameData(ISceneNode* node, int32_t frame, bool world);
    virtual ~IFrameData() = default;

    virtual void capture(ISceneNode* node, int32_t frame, bool world);
    virtual int32_t getDataSize() const { return kBaseDataSize; }

    float x = 0;
    float y = 0;
    float bezierX = 0;
    float bezierY = 0;
    float bezierCoeffX = 0;
    float bezierCoeffY = 0;
    uint8_t bezierPosEnabled = 0;
    QX::Vector2f pivot{0, 0};
    float angle = 0;  // degrees
    float bezierAngle = 0;
    float bezierCoeffAngle = 0;
    uint8_t bezierAngleEnabled = 0;
    float scaleX = 0;
    float scaleY = 0;
    float bezierScaleX = 0;
    float bezierScaleY = 0;
    float bezierCoeffScaleX = 0;
    float bezierCoeffScaleY = 0;
    uint8_t bezierScaleEnabled = 0;
    float z = 0;
    QX::Color color{0};
    Matrix3 shear;
};

}  // namespace AE
