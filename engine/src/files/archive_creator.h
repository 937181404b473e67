// The archives' creator interface: documents name the concrete class of a polymorphic member in
// "class_name"; the creator turns that name into a new object and an object back into its name.
#pragma once

#include <string>
#include <typeinfo>

#include "files/object_placement.h"

namespace QX {

// Makes, copies and destroys objects of one class.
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

// A registry of creators by class name. The one built last is the archives' while it lives.
class ArchiveCreator {
public:
    ArchiveCreator(const ArchiveCreator&) = delete;
    ArchiveCreator& operator=(const ArchiveCreator&) = delete;

    // The creator the archives use, or null when none is alive.
    static ArchiveCreator* current() { return sCurrent; }

    // The creator of the class registered under the exact name, or null.
    virtual ObjectCreatorInterface* findCreator(const std::string& name) const = 0;
    // The name of the class with that run-time type name, or empty.
    virtual std::string getRegisteredName(const std::string& typeName) const = 0;

    // A new object of the class registered under the exact name, but only when the class is a Base:
    // a name of another family gives null instead of an object read as the wrong type.
    template <typename Base>
    Base* createAs(const std::string& name) const {
        ObjectCreatorInterface* creator = findCreator(name);
        return creator ? asFamily<Base>(*creator, creator->create()) : nullptr;
    }

protected:
    ArchiveCreator() { sCurrent = this; }
    // Only the registered creator clears the pointer: destroying a replaced one leaves the live one.
    virtual ~ArchiveCreator() {
        if (sCurrent == this) sCurrent = nullptr;
    }

    // The object made by `creator` as a Base, or null (the object destroyed) when it is not one.
    template <typename Base>
    static Base* asFamily(ObjectCreatorInterface& creator, void* object) {
        if (!object) return nullptr;
        try {
            creator.throwTyped(object);
        } catch (Base* typed) {
            return typed;
        } catch (...) {
        }
        creator.destroy(object);
        return nullptr;
    }

private:
    static inline ArchiveCreator* sCurrent = nullptr;
};

}  // namespace QX
