// Objects made by class name: the factory registers a creator per class name, serves the archives
// as their creator while it lives, and copies an object of a registered class without knowing which
// it is.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "base/singleton.h"
#include "files/archive_creator.h"
#include "files/object_placement.h"
#include "particles/particle_arena.h"

namespace QX {

class ObjectFactory : public Singleton<ObjectFactory>, public ArchiveCreator {
public:
    ObjectFactory() = default;
    ~ObjectFactory() override;

    // The first registration of a name wins.
    template <typename T>
    void registerCreator(const std::string& name) {
        if (mCreators.count(name)) return;
        mCreators.emplace(name, std::make_unique<ObjectCreator<T>>());
    }

    // A new object of the class registered under the exact name, or null.
    void* create(const std::string& name);

    // A copy of the object's dynamic class when it is registered, else of its Base part.
    template <typename Base>
    Base* clone(const Base& source) {
        const void* whole = &source;
        if constexpr (std::is_polymorphic_v<Base>) whole = dynamic_cast<const void*>(&source);
        const std::string typeName = typeid(source).name();
        for (auto& [name, creator] : mCreators) {
            if (creator->getTypeName() != typeName) continue;
            return asFamily<Base>(*creator, creator->clone(whole));
        }
        return copyObject<Base>(source);
    }

    ObjectCreatorInterface* findCreator(const std::string& name) const override;
    std::string getRegisteredName(const std::string& typeName) const override;

private:
    std::map<std::string, std::unique_ptr<ObjectCreatorInterface>> mCreators;
};

}  // namespace QX
