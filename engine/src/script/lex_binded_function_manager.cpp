// The named-action registry.
#include "script/lex_binder.h"

namespace QX {

LexBindedFunctionManager::~LexBindedFunctionManager() {
    ScopedLock lock(mLock);
    for (auto& entry : mFunctions) delete entry.second;
    mFunctions.clear();
}

void LexBindedFunctionManager::registerFunction(const char* name, ILexBinder* binder) {
    ScopedLock lock(mLock);
    if (!name || mFunctions.count(name)) {
        delete binder;
        return;
    }
    mFunctions.emplace(name, binder);
}

void LexBindedFunctionManager::unregisterFunction(const std::string& name) {
    ScopedLock lock(mLock);
    auto it = mFunctions.find(name);
    if (it == mFunctions.end()) return;
    delete it->second;
    mFunctions.erase(it);
}

ILexBinder* LexBindedFunctionManager::findFunction(const std::string& name) const {
    ScopedLock lock(mLock);
    auto it = mFunctions.find(name);
    return it == mFunctions.end() ? nullptr : it->second;
}

IFunction* LexBindedFunctionManager::makeBoundFunction(const std::string& name,
                                                       const std::vector<std::string>& arguments) const {
    ScopedLock lock(mLock);
    ILexBinder* prototype = findFunction(name);
    if (!prototype) return nullptr;
    return new LexBindedFunction(prototype->bind(arguments));
}

}  // namespace QX
