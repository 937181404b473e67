// Key frame records.
#include "animationeditor/frame_data.h"

#include <algorithm>

#include "animationeditor/scene_node.h"

namespace AE {

// Fills a key frame record from a node's track, first with the local values stored under the key
// and then, on request, with world values. The world step composes the local parts into a matrix,
// applies the parent's world matrix and splits the result into parts again. A capture called from
// this constructor is the base one, even when a derived record is being built.
IFrameData::IFrameData(ISceneNode* node, int32_t frame, bool world) { capture(node, frame, world); }

void IFrameData::capture(ISceneNode* node, int32_t frame, bool world) {
    SceneNodeAnimation& track = node->getTrack();
    // With no keys the record keeps what it held: neutral values after construction, earlier
    // values on reuse.
    if (track.getKeyFrames().empty()) return;
    // Callers pass key frames; any other frame reads the key in force there.
    const uint32_t k = track.keyIndexAt(frame);

    x = track.getKey<float>("posX", k);
    y = track.getKey<float>("posY", k);
    bezierX = track.getKeyControl("posX", k);
    bezierY = track.getKeyControl("posY", k);
    bezierCoeffX = track.getKeyCoefficient("posX", k);
    bezierCoeffY = track.getKeyCoefficient("posY", k);
    // One flag serves both axes and is read from the X channel; scale does the same.
    bezierPosEnabled = track.getKeyBezier("posX", k);
    angle = track.getKey<float>("rotation", k);
    bezierAngle = track.getKeyControl("rotation", k);
    bezierCoeffAngle = track.getKeyCoefficient("rotation", k);
    bezierAngleEnabled = track.getKeyBezier("rotation", k);
    pivot = track.getKey<QX::Vector2f>("pivotPoint", k);
    scaleX = track.getKey<float>("scaleX", k);
    scaleY = track.getKey<float>("scaleY", k);
    bezierScaleX = track.getKeyControl("scaleX", k);
    bezierScaleY = track.getKeyControl("scaleY", k);
    bezierCoeffScaleX = track.getKeyCoefficient("scaleX", k);
    bezierCoeffScaleY = track.getKeyCoefficient("scaleY", k);
    bezierScaleEnabled = track.getKeyBezier("scaleX", k);
    z = track.getKey<float>("posZ", k);
    color = track.getKey<QX::Color>("color", k);
    shear.m[0][0] = track.getKey<float>("shear00", k);
    shear.m[0][1] = track.getKey<float>("shear01", k);
    shear.m[1][0] = track.getKey<float>("shear10", k);
    shear.m[1][1] = track.getKey<float>("shear11", k);

    if (!world) return;
    Matrix3 m = Matrix3::compose(pivot, {scaleX, scaleY}, shear, angle, {x, y});
    // Points are row vectors, so the local matrix stands on the left and the parent's applies
    // after it.
    if (node->getParent()) m = m * node->getParent()->getWorldMatrixAtFrame(frame);
    // The local angle, still in degrees, picks the turn: with no parent, unit scale and no shear,
    // a key at 370 comes back as about 370, not 10.
    const Matrix3::Parts parts = Matrix3::decompose(m, pivot, angle);
    x = parts.position.x;
    y = parts.position.y;
    shear.m[0][0] = parts.shear.m[0][0];
    shear.m[0][1] = parts.shear.m[0][1];
    shear.m[1][0] = parts.shear.m[1][0];
    shear.m[1][1] = parts.shear.m[1][1];
    scaleX = parts.scale.x;
    scaleY = parts.scale.y;
    angle = parts.rotation * kRadToDeg;
}

}  // namespace AE
