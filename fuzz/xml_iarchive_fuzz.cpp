// Effect-like documents through the input archive: lists, nested lists, class names that exist,
// belong to another family or do not exist, and every scalar form.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "particles/object_factory.h"
#include "files/xml_iarchive.h"

namespace {

struct Point {
    void serialize(QX::XmlIArchive& ar) {
        ar& QX::make_nvp("time", time);
        ar& QX::make_nvp("value", value);
    }
    int32_t time = 0;
    float value = 0;
};

struct Curve {
    // The archive fills the nested lists with raw pointers and the curve owns the points, so
    // whatever was read into either level is released here.
    ~Curve() {
        for (auto& line : lines)
            for (Point* p : line) QX::destroyObject(p);
    }
    void serialize(QX::XmlIArchive& ar) {
        ar& QX::make_nvp("mValues", lines);
        ar& QX::make_nvp("mSingleLine", single);
        ar& QX::make_nvp("mColor", color);
    }
    std::vector<std::vector<Point*>> lines;
    bool single = false;
    QX::Color color;
};

// Effects hold emitters as Emitter pointers, so the virtual destructor and the virtual serialize
// are what let a BoxEmitter be read and freed as its own type.
struct Emitter {
    virtual ~Emitter() = default;
    virtual void serialize(QX::XmlIArchive& ar) {
        ar& QX::make_nvp("mPosition", position);
        ar& QX::make_nvp("mRect", rect);
        ar& QX::make_nvp("mName", name);
        ar& QX::make_nvp("mRate", rate);
    }
    QX::Vector2f position;
    QX::Rect rect;
    std::string name;
    Curve rate;
};

struct BoxEmitter : Emitter {
    void serialize(QX::XmlIArchive& ar) override {
        // Without this call a box emitter would leave the position, rect, name and rate of its
        // base unread.
        Emitter::serialize(ar);
        ar& QX::make_nvp("mSize", size);
    }
    QX::Vector2f size;
};

// Shares no base with Emitter, yet is registered by name just like BoxEmitter: inside
// mParticleEmitters its name finds a class that cannot stand behind an Emitter pointer.
struct Affector {
    virtual ~Affector() = default;
    void serialize(QX::XmlIArchive& ar) { ar& QX::make_nvp("mForce", force); }
    float force = 0;
};

struct Effect {
    ~Effect() {
        for (Emitter* e : emitters) QX::destroyObject(e);
    }
    void serialize(QX::XmlIArchive& ar) {
        ar& QX::make_nvp("mPosition", position);
        ar& QX::make_nvp("mParticleEmitters", emitters);
        ar& QX::make_nvp("mDestroyIfDead", destroyIfDead);
        ar& QX::make_nvp("mLoops", loops);
    }
    QX::Vector2f position;
    std::vector<Emitter*> emitters;
    bool destroyIfDead = false;
    int32_t loops = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The static initialiser runs once, on the first input, and the factory then lives until the
    // process ends. The throwing asserts are installed here too, since the catch below relies on
    // them.
    static QX::ObjectFactory* factory = [] {
        QXFuzz::installThrowingAsserts();
        auto* f = new QX::ObjectFactory();
        f->registerCreator<BoxEmitter>("ParticleBoxEmitter");
        f->registerCreator<Affector>("ParticleGravityAffector");
        return f;
    }();
    (void)factory;
    try {
        QX::XmlIArchive archive(QX::XmlIArchive::DocumentImage{data, size});
        Effect* effect = nullptr;
        archive& QX::make_nvp("ParticleFX", effect);
        // Frees the whole tree: the effect releases its emitters, and the curve in each emitter
        // releases its points.
        QX::destroyObject(effect);
    } catch (const QXFuzz::AssertionThrown&) {
        // a document that does not parse
    }
    return 0;
}
