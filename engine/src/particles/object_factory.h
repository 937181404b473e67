// Objects made by class name: documents name the concrete class of a polymorphic member in
// "class_name", and the factory turns that name into a new object (and an object back into its name),
// or copies an object of a registered class without knowing which it is.
#pragma once

#include <map>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "particles/particle_arena.h"
#include "base/singleton.h"

namespace QX {

// Where objects made for documents live: particle classes in the particle arena (destroyed in place,
// their bytes never returned), anything else on the heap.
template <typename T>
T* constructObject() {
    if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>) {
        return nullptr;
    } else if constexpr (ParticleArenaObject<T>) {
        return particleArena().construct<T>();
    } else {
        return new (std::nothrow) T();
    }
}

template <typename T>
T* copyObject(const T& source) {
    if constexpr (std::is_abstract_v<T> || !std::is_copy_constructible_v<T>) {
        return nullptr;
    } else if constexpr (ParticleArenaObject<T>) {
        return particleArena().construct<T>(source);
    } else {
        return new (std::nothrow) T(source);
    }
}

template <typename T>
void destroyObject(T* object) {
    if constexpr (ParticleArenaObject<T>) {
        destroyInPlace(object);
    } else {
        delete object;
    }
}

class ObjectCreatorInterface {
public:
    virtual ~ObjectCreatorInterface() = default;
    virtual void* create() = 0;
    virtual void* clone(const void* object) = 0;  // `object` is the whole object of the creator's class
    virtual std::string getTypeName() const = 0;
    virtual void destroy(void* object) = 0;
    // Throws the object as a pointer to the creator's class, so that a catch can test what it is.
    virtual void throwTyped(void* object) const = 0;
};

template <typename T>
class ObjectCreator : public ObjectCreatorInterface {
public:
    void* create() override { return constructObject<T>(); }
    void* clone(const void* object) override { return copyObject<T>(*static_cast<const T*>(object)); }
    std::string getTypeName() const override { return typeid(T).name(); }
    void destroy(void* object) override { destroyObject<T>(static_cast<T*>(object)); }
    void throwTyped(void* object) const override { throw static_cast<T*>(object); }
};

class ObjectFactory : public Singleton<ObjectFactory> {
public:
    ObjectFactory() = default;
    ~ObjectFactory() override;

    // The first registration of a name wins.
    template <typename T>
    void registerCreator(const std::string& name) {
        if (mCreators.count(name)) return;
        mCreators.emplace(name, new ObjectCreator<T>());
    }

    // A new object of the class registered under the exact name, or null.
    void* create(const std::string& name);

    // The same, but only when the class is a Base: a name of another family gives null instead of
    // an object read as the wrong type.
    template <typename Base>
    Base* createAs(const std::string& name) {
        auto it = mCreators.find(name);
        if (it == mCreators.end()) return nullptr;
        void* object = it->second->create();
        if (!object) return nullptr;
        try {
            it->second->throwTyped(object);
        } catch (Base* typed) {
            return typed;
        } catch (...) {
        }
        it->second->destroy(object);
        return nullptr;
    }

    // A copy of the object's dynamic class when it is registered, else of its Base part.
    template <typename Base>
    Base* clone(const Base& source) {
        const void* whole = &source;
        if constexpr (std::is_polymorphic_v<Base>) whole = dynamic_cast<const void*>(&source);
        const std::string typeName = typeid(source).name();
        for (auto& [name, creator] : mCreators) {
            if (creator->getTypeName() != typeName) continue;
            void* copy = creator->clone(whole);
            if (!copy) return nullptr;
            try {
                creator->throwTyped(copy);
            } catch (Base* typed) {
                return typed;
            } catch (...) {
            }
            creator->destroy(copy);
            return nullptr;
        }
        return copyObject<Base>(source);
    }

    // The name of the class with that run-time type name, or empty.
    std::string getRegisteredName(const std::string& typeName) const;

private:
    std::map<std::string, ObjectCreatorInterface*> mCreators;
};

}  // namespace QX
