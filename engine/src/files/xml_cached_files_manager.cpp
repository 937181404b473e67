// The settings-document cache.
#include "files/xml_cached_files_manager.h"

namespace QX {

// The lock covers the look-up, not the later use of the returned pointer, which stays owned by the
// map.
pugi::xml_document* XmlCachedFilesManager::getDocument(const std::string& name, const std::string& package) {
    ScopedLock lock(mLock);
    auto it = mDocuments.find({package, name});
    return it == mDocuments.end() ? nullptr : it->second.get();
}

void XmlCachedFilesManager::addDocument(const std::string& name, const std::string& package,
                                        std::unique_ptr<pugi::xml_document> document) {
    ScopedLock lock(mLock);
    // Adding under an existing key frees the earlier document, so pointers handed out for it
    // become invalid.
    mDocuments[{package, name}] = std::move(document);
}

size_t XmlCachedFilesManager::size() {
    ScopedLock lock(mLock);
    return mDocuments.size();
}

}  // namespace QX
