// Hands each field of an object to a handler, one operation per value kind; the handler gets the
// archive and a copy of the pair, through which it may read or change the value.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "base/color.h"
#include "files/nvp.h"
#include "base/rect.h"
#include "base/vector2.h"

namespace QX {

// Forward declarations are enough here: the pairs hold pointers to these types, and the archive
// merely compares the types at compile time.
class ParticleFX;
class ParticleEmitter;
class ParticleAffector;
template <typename T>
class TimedValueInterval;
template <typename T>
class ValueRange;

class VisitorArchive;

// The empty bodies let a visitor override just the kinds it cares about. Effects, emitters and
// affectors are not entered by the archive: a handler that wants their fields has to serialize the
// object itself through the archive it is given.
class ArchiveVisitor {
public:
    virtual ~ArchiveVisitor() = default;
    // The pair points to the object's pointer, not to the object, so a handler can put another
    // object in its place. Emitters and affectors work the same way.
    virtual void visitEffect(VisitorArchive&, nvp<ParticleFX*>) {}
    // A list, or one of its items ("e0", "e1", ...); the value is the list or the item.
    virtual void beginCompound(VisitorArchive&, nvp<void>) {}
    // Gets the same name and address as the matching beginCompound; pairs nest, so a handler can
    // keep its depth on a stack.
    virtual void endCompound(VisitorArchive&, nvp<void>) {}
    virtual void visitColorCurve(VisitorArchive&, nvp<TimedValueInterval<Color>>) {}
    virtual void visitVectorRange(VisitorArchive&, nvp<ValueRange<Vector2f>>) {}
    virtual void visitFloatRange(VisitorArchive&, nvp<ValueRange<float>>) {}
    virtual void visitFloatCurve(VisitorArchive&, nvp<TimedValueInterval<float>>) {}
    virtual void visitAffector(VisitorArchive&, nvp<ParticleAffector*>) {}
    virtual void visitEmitter(VisitorArchive&, nvp<ParticleEmitter*>) {}
    virtual void visitBool(VisitorArchive&, nvp<bool>) {}
    virtual void visitColor(VisitorArchive&, nvp<Color>) {}
    virtual void visitRect(VisitorArchive&, nvp<Rect>) {}
    virtual void visitVector2(VisitorArchive&, nvp<Vector2f>) {}
    virtual void visitString(VisitorArchive&, nvp<std::string>) {}
    virtual void visitFloat(VisitorArchive&, nvp<float>) {}
    virtual void visitInt(VisitorArchive&, nvp<int32_t>) {}
};

// Objects feed their fields in with operator&, and visit picks the handler from the static type of
// the value. The visitor is held by reference and must outlive the archive.
class VisitorArchive {
public:
    explicit VisitorArchive(ArchiveVisitor& visitor) : mVisitor(visitor) {}

    // The pair's pointer is dereferenced without a test, so it must not be null. Returning the
    // archive lets fields be chained with further & operators.
    template <typename T>
    VisitorArchive& operator&(const nvp<T>& pair) {
        visit(pair.first, *pair.second);
        return *this;
    }

    ArchiveVisitor& visitor() { return mVisitor; }

private:
    // The chain is resolved at compile time and just the matching branch is instantiated, which is
    // why an int32_t needs no serialize method. Types are compared exactly: a pointer to a class
    // derived from ParticleEmitter goes to the general pointer branch, not to visitEmitter.
    template <typename T>
    void visit(const std::string& name, T& value) {
        ArchiveVisitor& v = mVisitor;
        if constexpr (std::is_same_v<T, int32_t>) {
            v.visitInt(*this, nvp<int32_t>(name, &value));
        } else if constexpr (std::is_same_v<T, float>) {
            v.visitFloat(*this, nvp<float>(name, &value));
        } else if constexpr (std::is_same_v<T, std::string>) {
            v.visitString(*this, nvp<std::string>(name, &value));
        } else if constexpr (std::is_same_v<T, bool>) {
            v.visitBool(*this, nvp<bool>(name, &value));
        } else if constexpr (std::is_same_v<T, Vector2f>) {
            v.visitVector2(*this, nvp<Vector2f>(name, &value));
        } else if constexpr (std::is_same_v<T, Rect>) {
            v.visitRect(*this, nvp<Rect>(name, &value));
        } else if constexpr (std::is_same_v<T, Color>) {
            v.visitColor(*this, nvp<Color>(name, &value));
        } else if constexpr (std::is_same_v<T, TimedValueInterval<float>>) {
            v.visitFloatCurve(*this, nvp<T>(name, &value));
        } else if constexpr (std::is_same_v<T, TimedValueInterval<Color>>) {
            v.visitColorCurve(*this, nvp<T>(name, &value));
        } else if constexpr (std::is_same_v<T, ValueRange<Vector2f>>) {
            v.visitVectorRange(*this, nvp<T>(name, &value));
        } else if constexpr (std::is_same_v<T, ValueRange<float>>) {
            // The three particle pointer types must be tested before the general pointer branch,
            // which would otherwise take them.
            v.visitFloatRange(*this, nvp<T>(name, &value));
        } else if constexpr (std::is_same_v<T, ParticleEmitter*>) {
            v.visitEmitter(*this, nvp<T>(name, &value));
        } else if constexpr (std::is_same_v<T, ParticleAffector*>) {
            v.visitAffector(*this, nvp<T>(name, &value));
        } else if constexpr (std::is_same_v<T, ParticleFX*>) {
            v.visitEffect(*this, nvp<T>(name, &value));
        } else if constexpr (IsVector<T>::value) {
            // A list {7, 9} named "sizes" gives begin sizes, begin e0, visitInt e0 = 7, end e0,
            // begin e1, visitInt e1 = 9, end e1, end sizes.
            v.beginCompound(*this, nvp<void>(name, &value));
            // The size is read again on each pass. A handler must not shrink the list while an
            // item is open, since value[i] is used again to close it.
            for (size_t i = 0; i < value.size(); ++i) {
                const std::string item = listItemName(i);
                v.beginCompound(*this, nvp<void>(item, &value[i]));
                // An item that is a plain object opens a compound of its own here, so its name is
                // begun twice, one inside the other, before its fields arrive.
                visit(item, value[i]);
                v.endCompound(*this, nvp<void>(item, &value[i]));
            }
            v.endCompound(*this, nvp<void>(name, &value));
        } else if constexpr (std::is_pointer_v<T>) {
            // Another object pointer: its fields, as a compound.
            v.beginCompound(*this, nvp<void>(name, value));
            // A null pointer still produces the begin and end calls, with a null value and no
            // fields between them.
            if (value) value->serialize(*this);
            v.endCompound(*this, nvp<void>(name, value));
        } else {
            // The remaining types must have a serialize method that accepts this archive.
            v.beginCompound(*this, nvp<void>(name, &value));
            value.serialize(*this);
            v.endCompound(*this, nvp<void>(name, &value));
        }
    }

    ArchiveVisitor& mVisitor;
};

}  // namespace QX
