// The class-name registry behind polymorphic document members.
#include "particles/object_factory.h"

namespace QX {

ObjectFactory::~ObjectFactory() = default;

void* ObjectFactory::create(const std::string& name) {
    ObjectCreatorInterface* creator = findCreator(name);
    return creator ? creator->create() : nullptr;
}

ObjectCreatorInterface* ObjectFactory::findCreator(const std::string& name) const {
    auto it = mCreators.find(name);
    return it == mCreators.end() ? nullptr : it->second.get();
}

// Walks the creators in the map's ascending key order, so a class registered under both "B" and
// "A" is reported as "A". A type that no creator carries gives the empty string.
std::string ObjectFactory::getRegisteredName(const std::string& typeName) const {
    for (const auto& [name, creator] : mCreators) {
        if (creator->getTypeName() == typeName) return name;
    }
    return std::string();
}

}  // namespace QX
