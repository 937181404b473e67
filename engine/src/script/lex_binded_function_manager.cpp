// The named-action registry.
#include "script/lex_binder.h"

namespace QX {

// Maps each name to one binder that the registry owns and deletes on removal or destruction. Every
// method holds mLock throughout. findFunction hands out the stored prototype itself, while
// makeBoundFunction gives the caller a separate bound copy to own.
LexBindedFunctionManager::~LexBindedFunctionManager() {
    ScopedLock lock(mLock);
    for (auto& entry : mFunctions) delete entry.second;
    mFunctions.clear();
}

bool LexBindedFunctionManager::registerFunction(const char* name, ILexBinder* binder) {
    ScopedLock lock(mLock);
    // The null test must come first, since count would build a std::string from name. After a
    // false return the binder is gone.
    if (!name || mFunctions.count(name)) {
        delete binder;
        return false;
    }
    mFunctions.emplace(name, binder);
    return true;
}

void LexBindedFunctionManager::unregisterFunction(const std::string& name) {
    ScopedLock lock(mLock);
    auto it = mFunctions.find(name);
    if (it == mFunctions.end()) return;
    delete it->second;
    mFunctions.erase(it);
}

bool LexBindedFunctionManager::unregisterFunction(const std::string& name, const ILexBinder* binder) {
    ScopedLock lock(mLock);
    auto it = mFunctions.find(name);
    if (it == mFunctions.end() || !binder || it->second != binder) return false;
    delete it->second;
    mFunctions.erase(it);
    return true;
}

ILexBinder* LexBindedFunctionManager::findFunction(const std::string& name) const {
    ScopedLock lock(mLock);
    auto it = mFunctions.find(name);
    return it == mFunctions.end() ? nullptr : it->second;
}

IFunction* LexBindedFunctionManager::makeBoundFunction(const std::string& name,
                                                       const std::vector<std::string>& arguments) const {
    ScopedLock lock(mLock);
    // findFunction locks again, which the recursive mutex allows; holding the lock across bind
    // keeps another thread from deleting the prototype meanwhile.
    ILexBinder* prototype = findFunction(name);
    if (!prototype) return nullptr;
    return new LexBindedFunction(prototype->bind(arguments));
}

}  // namespace QX
