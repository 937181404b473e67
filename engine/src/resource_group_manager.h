// Resource groups: a registry that is kept for the managers' fixed order and never filled.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "singleton.h"

namespace QX {

class ResourceGroupManager : public Singleton<ResourceGroupManager> {
public:
    struct Group {
        std::string name;
    };

    ResourceGroupManager() = default;
    ~ResourceGroupManager() override = default;

    size_t groupCount() const { return mGroups.size(); }

private:
    std::vector<Group> mGroups;
    std::unordered_map<std::string, size_t> mIndex;
};

}  // namespace QX
