// Parsed settings documents kept for the whole run, by package and logical name. Nothing adds one
// today, so every look-up misses; the manager owns what it holds and frees it with itself.
#pragma once

#include <map>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <utility>

#include "base/scoped_lock.h"
#include "base/singleton.h"

namespace QX {

class XmlCachedFilesManager : public Singleton<XmlCachedFilesManager> {
public:
    XmlCachedFilesManager() = default;
    ~XmlCachedFilesManager() override = default;

    // The cached document, or null.
    pugi::xml_document* getDocument(const std::string& name, const std::string& package = "default");
    void addDocument(const std::string& name, const std::string& package, std::unique_ptr<pugi::xml_document> document);
    size_t size();

private:
    RecursiveMutex mLock;
    std::map<std::pair<std::string, std::string>, std::unique_ptr<pugi::xml_document>> mDocuments;
};

}  // namespace QX
