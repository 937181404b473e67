// The class-name registry behind polymorphic document members.
#include "particles/object_factory.h"

namespace QX {

ObjectFactory::~ObjectFactory() {
    for (auto& entry : mCreators) delete entry.second;
    mCreators.clear();
}

void* ObjectFactory::create(const std::string& name) {
    auto it = mCreators.find(name);
    return it == mCreators.end() ? nullptr : it->second->create();
}

std::string ObjectFactory::getRegisteredName(const std::string& typeName) const {
    for (const auto& [name, creator] : mCreators) {
        if (creator->getTypeName() == typeName) return name;
    }
    return std::string();
}

}  // namespace QX
