// A textured ribbon behind a moving head point: points shifting along at a fixed rate, two edges per
// point across the direction of travel, and one sprite draw per segment with the texture spread by length.
#pragma once

#include <utility>
#include <vector>

#include "base/rect.h"
#include "base/vector2.h"

namespace QX {

class Animation;
class Sprite;

class Trail {
public:
    using EdgePair = std::pair<Vector2f, Vector2f>;  // (A, B): the ribbon's two borders at a point

    // The sprite is not owned; count must be at least 2.
    Trail(Sprite* sprite, float duration, int count, Vector2f start);

    // The head follows the animation's "pos", the texture shortening its "u".
    void bindAnimation(Animation* animation);
    void update(float dt);
    void render();
    void reset(Vector2f point);
    // The length of the polyline through the points.
    float getLength() const;

    const std::vector<Vector2f>& getPoints() const { return mPoints; }
    const std::vector<EdgePair>& getEdges() const { return mEdges; }
    const std::vector<float>& getHeadings() const { return mHeadings; }
    float getElapsed() const { return mElapsed; }
    // Seconds of head positions the ribbon shows: a point is taken every duration / count.
    float getDuration() const { return mDuration; }
    void setDuration(float seconds) { mDuration = seconds; }
    Vector2f head{0.0f, 0.0f};
    float u = 0.0f;

private:
    void rebuildEdges();

    std::vector<Vector2f> mPoints;  // oldest first
    std::vector<EdgePair> mEdges;
    std::vector<float> mHeadings;   // degrees
    int mCount;
    float mInterval = 0.0f;
    float mElapsed = 0.0f;
    float mHeight = 0.0f;
    float mVerticalScale = 1.0f;
    float mDuration;
    Sprite* mSprite;
    Rect mSourceRect;
};

}  // namespace QX
