// The registry of resource groups. Nothing in the program adds to it or asks it anything; it only takes
// its place in the managers' start-up and shut-down orders.
#pragma once

#include <list>
#include <string>
#include <unordered_map>

#include "base/singleton.h"

namespace QX {

struct ResourceGroup {
    std::string name;
};

class ResourceGroupManager : public Singleton<ResourceGroupManager> {
public:
    ResourceGroupManager() = default;
    ~ResourceGroupManager() override = default;

    size_t groupCount() const { return mGroups.size(); }

private:
    std::list<ResourceGroup> mGroups;
    std::unordered_map<std::string, ResourceGroup*> mIndex;
};

}  // namespace QX
