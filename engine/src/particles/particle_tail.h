// Ribbon tails: a ring of segments that follows a particle, eaten from its end, with a head of fixed
// length centred on the particle. Every tail of an emitter reads the emitter's settings block.
#pragma once

#include <vector>

#include "base/vector2.h"

namespace QX {

class Sprite;

struct ParticleTailSettings {
    int mPointsPerTail = 0;  // ring size: mMaxSegments + 7
    int mHeadSizeTex = 0;    // head width in the texture, texels
    int mHeadSize = 0;       // head length, units
    int mMaxSegments = 0;    // above this many points the tail shrinks at least with the particle
    float mFadeSpeed = 0.0f;
    float mMinDistSegments = 0.0f;
    float mFrameWidth = 0.0f;  // the sprite's first frame, texels
    float mFrameHeight = 0.0f;
    float mFrameLeft = 0.0f;
    float mFrameTop = 0.0f;

    // Longest tail a document may ask for; more would only eat memory (and overflow the ring size).
    static constexpr int kMaxSegmentsLimit = 4096;
    int pointsPerTail() const {
        return (mMaxSegments < kMaxSegmentsLimit ? mMaxSegments : kMaxSegmentsLimit) + 7;
    }
};

struct ParticleTailPoint {
    Vector2f start;
    Vector2f end;
    // 0 start, offset side; 1 end, offset side; 2 end, other side; 3 start, other side.
    Vector2f corners[4];
    float texU0 = 0.0f;
    float texU1 = 0.0f;
    Vector2f offset;  // unit normal * half width
    Vector2f direction;
    Vector2f unitDirection;
    float length = 0.0f;

    void updateSegment(float halfWidth);
    void updateCorners(const ParticleTailPoint& previous, const ParticleTailPoint& next, float halfWidth);
    void updateEndCorners(const ParticleTailPoint& next, float halfWidth);

private:
    void foldCorners();
};

class ParticleTail {
public:
    // Binds the tail and gives it a new empty ring of the settings' size (at least one point).
    void init(Sprite* sprite, const ParticleTailSettings* settings);
    // Count and head back to 0; the anchor and the last position stay.
    void empty() { count = head = 0; }
    void releasePoints();
    void update(float dt, const Vector2f& p);
    // One quad per point, oldest first, through the bound sprite; nothing with fewer than 2 points.
    void draw();

    // The point at a ring index, taken modulo the ring (negative indices too).
    ParticleTailPoint& point(int index);
    int ringSize() const { return static_cast<int>(points.size()); }

    Sprite* sprite = nullptr;
    std::vector<ParticleTailPoint> points;
    const ParticleTailSettings* settings = nullptr;
    int count = 0;
    int head = 0;
    float width = 0.0f;  // half width; set by the emitter before each update
    float totalLength = 0.0f;
    Vector2f anchor;
    Vector2f lastPosition;
    bool moving = false;

private:
    void layHead(const Vector2f& p, const Vector2f& u);
};

}  // namespace QX
