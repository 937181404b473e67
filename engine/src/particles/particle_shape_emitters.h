// The emitter shapes: each only decides where a new particle is placed, relative to the emitter
// origin; everything else is the base emitter's.
#pragma once

#include "particles/particle_emitter.h"
#include "base/rect.h"

namespace QX {

class ParticlePointEmitter : public ParticleEmitter {
public:
    std::string getClassName() const override { return "ParticlePointEmitter"; }
    void initParticlePosition(int index) override;
};

class ParticleBoxEmitter : public ParticleEmitter {
public:
    void serialize(VisitorArchive& ar) override { ownFields(ar), ParticleEmitter::serialize(ar); }
    void serialize(XmlIArchive& ar) override { ownFields(ar), ParticleEmitter::serialize(ar); }
    void serialize(XmlOArchive& ar) override { ownFields(ar), ParticleEmitter::serialize(ar); }
    std::string getClassName() const override { return "ParticleBoxEmitter"; }
    // A point of the rectangle, turned about the emitter origin (not the rectangle's centre).
    void initParticlePosition(int index) override;

    Rect mRect;
    float mRectAngle = 0.0f;  // degrees

private:
    template <typename Archive>
    void ownFields(Archive& ar) {
        ar& make_nvp("mRect", mRect);
        ar& make_nvp("mRectAngle", mRectAngle);
    }
};

class ParticleQuadEmitter : public ParticleEmitter {
public:
    void serialize(VisitorArchive& ar) override { ownFields(ar), ParticleEmitter::serialize(ar); }
    void serialize(XmlIArchive& ar) override { ownFields(ar), ParticleEmitter::serialize(ar); }
    void serialize(XmlOArchive& ar) override { ownFields(ar), ParticleEmitter::serialize(ar); }
    std::string getClassName() const override { return "ParticleQuadEmitter"; }
    // The crossing of the line between the side edges at v with the line between the top and
    // bottom edges at u.
    void initParticlePosition(int index) override;
    static Vector2f placeInQuad(const Vector2f& lt, const Vector2f& lb, const Vector2f& rt, const Vector2f& rb, float u,
                                float v);

    Vector2f mPointLeftTop;
    Vector2f mPointLeftBottom;
    Vector2f mPointRightTop;
    Vector2f mPointRightBottom;

private:
    template <typename Archive>
    void ownFields(Archive& ar) {
        ar& make_nvp("mPointLeftTop", mPointLeftTop);
        ar& make_nvp("mPointLeftBottom", mPointLeftBottom);
        ar& make_nvp("mPointRightTop", mPointRightTop);
        ar& make_nvp("mPointRightBottom", mPointRightBottom);
    }
};

class ParticleCircleEmitter : public ParticleEmitter {
public:
    void serialize(VisitorArchive& ar) override { ownFields(ar), ParticleEmitter::serialize(ar); }
    void serialize(XmlIArchive& ar) override { ownFields(ar), ParticleEmitter::serialize(ar); }
    void serialize(XmlOArchive& ar) override { ownFields(ar), ParticleEmitter::serialize(ar); }
    std::string getClassName() const override { return "ParticleCircleEmitter"; }
    // A uniform angle and a uniform distance, so particles gather towards the centre.
    void initParticlePosition(int index) override;

    float mRadius = 0.0f;

private:
    template <typename Archive>
    void ownFields(Archive& ar) {
        ar& make_nvp("mRadius", mRadius);
    }
};

}  // namespace QX
