// qxpack: writes QXP packs (and zip archives) from content files, lists packs and extracts their
// entries. Packs are read back through the engine's own pack reader.
#include <minizip/zip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "files/qxp_reader.h"
#include "writers/qxp_writer.h"
#include "writers/tool_assertions.h"

namespace fs = std::filesystem;

namespace {

// Status 2 stands for a wrong command line, apart from the 1 that fail() returns for a job that
// went wrong.
int usage() {
    std::fprintf(stderr,
                 "usage:\n"
                 "  qxpack pack OUT.qxp FOLDER [--home-slot K]   every file of FOLDER as \"/<relative path>\"\n"
                 "  qxpack pack-list OUT.qxp LIST [--home-slot K] LIST lines: NAME<TAB>FILE (FILE relative to LIST)\n"
                 "  qxpack list PACK                              slot, offset, size and name of every entry\n"
                 "  qxpack extract PACK NAME [OUT]                one entry to OUT or standard output\n"
                 "  qxpack extract-all PACK FOLDER                every entry below FOLDER\n"
                 "  qxpack zip OUT.zip FOLDER [--store]           every file of FOLDER into a zip archive\n");
    return 2;
}

// Printing to standard error keeps the message out of an entry that extract sends to standard
// output.
int fail(const std::string& message) {
    std::fprintf(stderr, "qxpack: %s\n", message.c_str());
    return 1;
}

// The regular files below a folder as (name relative to it, path), sorted by name.
std::vector<std::pair<std::string, std::string>> folderFiles(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    // This iterator throws if the folder cannot be walked; the catch in main turns that into a
    // message and status 1.
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        if (!item.is_regular_file()) continue;
        // generic_string writes the separators as forward slashes on any platform, so the stored
        // names do not depend on where the tool runs.
        files.emplace_back(fs::relative(item.path(), folder).generic_string(), item.path().string());
    }
    // A folder is walked in no particular order. Sorting gives the same sequence of entries for
    // the same files; pairs compare by name first.
    std::sort(files.begin(), files.end());
    return files;
}

// Accepts nothing but "--home-slot K" from the given argument on. A missing K or another word
// gives false, which the callers answer with usage().
bool parseHomeSlot(int argc, char** argv, int from, QX::QXPWriter& writer) {
    for (int i = from; i < argc; ++i) {
        if (std::strcmp(argv[i], "--home-slot") == 0 && i + 1 < argc) {
            // The increment steps over the value as well. A value that is not a number makes stoul
            // throw, so it ends in main's catch with status 1 and not in usage().
            writer.forceHomeSlot(static_cast<uint32_t>(std::stoul(argv[++i])));
        } else {
            return false;
        }
    }
    return true;
}

// The last step of both pack commands. They return on the first failed addFile, so write() is
// reached just when each file was accepted.
int pack(QX::QXPWriter& writer, const std::string& out) {
    if (!writer.write(out)) return fail(writer.error());
    std::printf("%zu files packed into %s\n", writer.count(), out.c_str());
    return 0;
}

int packFolder(int argc, char** argv) {
    if (argc < 4) return usage();
    QX::QXPWriter writer;
    if (!parseHomeSlot(argc, argv, 4, writer)) return usage();
    if (!fs::is_directory(argv[3])) return fail(std::string("not a folder: ") + argv[3]);
    for (const auto& [name, path] : folderFiles(argv[3])) {
        // The slash makes the names absolute within the pack, "maps/a.txt" becoming "/maps/a.txt".
        // extract-all refuses names without it.
        if (!writer.addFile("/" + name, path)) return fail(writer.error());
    }
    return pack(writer, argv[2]);
}

// Names are stored as the list spells them, with no slash added, unlike packFolder.
int packList(int argc, char** argv) {
    if (argc < 4) return usage();
    QX::QXPWriter writer;
    if (!parseHomeSlot(argc, argv, 4, writer)) return usage();
    std::ifstream list(argv[3]);
    if (!list) return fail(std::string("cannot read ") + argv[3]);
    // Relative files are looked up from the list's own folder, so the result does not depend on
    // the working directory.
    const fs::path base = fs::path(argv[3]).parent_path();
    std::string line;
    int number = 0;
    while (std::getline(list, line)) {
        ++number;
        // Removes the carriage return of a list saved with Windows line ends, which would
        // otherwise become part of the file name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // The first tab divides the line, so a name cannot hold a tab while the file path after it
        // may.
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) return fail(std::string(argv[3]) + ":" + std::to_string(number) + ": no tab");
        const fs::path file = line.substr(tab + 1);
        if (!writer.addFile(line.substr(0, tab), (file.is_absolute() ? file : base / file).string())) {
            return fail(writer.error());
        }
    }
    return pack(writer, argv[2]);
}

// A reader without a table means the pack could not be read. Turning that into null leaves the
// callers a single test.
std::unique_ptr<QX::QXPReader> openPack(const std::string& path) {
    auto reader = std::make_unique<QX::QXPReader>(path);
    if (!reader->table()) return nullptr;
    return reader;
}

int list(int argc, char** argv) {
    if (argc != 3) return usage();
    auto reader = openPack(argv[2]);
    if (!reader) return fail(std::string("cannot read pack ") + argv[2]);
    // The table belongs to the reader, so the reader has to stay alive for the whole loop.
    const QX::QXPHashTable& table = *reader->table();
    // Goes through the table in slot order, so the listing is not sorted by name.
    for (uint32_t slot = 0; slot < table.count(); ++slot) {
        const std::string name = table.name(slot);
        // A slot without a name is treated as unused and left out.
        if (name.empty()) continue;
        std::printf("%u\t%u\t%u\t%s\n", slot, table.entry(slot).offset, table.entry(slot).size, name.c_str());
    }
    return 0;
}

// Copies in blocks of 64 KiB, so a large entry is not held in memory as a whole. False covers a
// missing entry, a failed write, a failed read and a wrong length alike.
bool copyEntry(QX::QXPReader& reader, const std::string& name, std::FILE* out) {
    std::unique_ptr<QX::File> file(reader.open(name));
    if (!file) return false;
    char buffer[65536];
    int32_t n;
    uint64_t total = 0;
    while ((n = file->read(buffer, sizeof buffer)) > 0) {
        if (std::fwrite(buffer, 1, static_cast<size_t>(n), out) != static_cast<size_t>(n)) return false;
        total += static_cast<uint64_t>(n);
    }
    // A negative n is a read error. Comparing the total with the entry's size also catches one
    // that ends too early without reporting an error.
    return n == 0 && total == file->size();
}

int extract(int argc, char** argv) {
    if (argc != 4 && argc != 5) return usage();
    auto reader = openPack(argv[2]);
    if (!reader) return fail(std::string("cannot read pack ") + argv[2]);
    std::FILE* out = argc == 5 ? std::fopen(argv[4], "wb") : stdout;
    if (!out) return fail(std::string("cannot write ") + argv[4]);
    const bool ok = copyEntry(*reader, argv[3], out);
    // The close comes before the copy's result is looked at, so the file is closed either way.
    // Buffered bytes may reach the disk just now, so its failure counts too. Standard output is
    // left open.
    if (out != stdout && std::fclose(out) != 0) return fail(std::string("cannot write ") + argv[4]);
    return ok ? 0 : fail(std::string("no entry ") + argv[3]);
}

// A stored name may only become a path below the target folder.
bool safeRelativeName(const std::string& name) {
    if (name.size() < 2 || name[0] != '/') return false;
    size_t start = 1;
    // The <= gives a name ending in a slash one more round: for "/a/" the start reaches 3, the
    // name's length, the part is empty and the name is refused. "/a/b" stops after "b" with start
    // 5.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        // ".." would climb out of the target folder; empty and "." parts are refused with it.
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

int extractAll(int argc, char** argv) {
    if (argc != 4) return usage();
    auto reader = openPack(argv[2]);
    if (!reader) return fail(std::string("cannot read pack ") + argv[2]);
    const QX::QXPHashTable& table = *reader->table();
    for (uint32_t slot = 0; slot < table.count(); ++slot) {
        const std::string name = table.name(slot);
        if (name.empty()) continue;
        // Stops the whole run at the first refused name. Entries written before it stay on disk.
        if (!safeRelativeName(name)) return fail("refusing entry name " + name);
        // The leading slash has to go: joining a folder with an absolute path would drop the
        // folder.
        const fs::path target = fs::path(argv[3]) / name.substr(1);
        std::error_code ec;
        // The error code keeps this from throwing. If the folder could not be made, opening the
        // file below fails and reports it.
        fs::create_directories(target.parent_path(), ec);
        std::FILE* out = std::fopen(target.c_str(), "wb");
        if (!out) return fail("cannot write " + target.string());
        const bool ok = copyEntry(*reader, name, out);
        // fclose stands first in the condition so that it runs even when the copy failed.
        if (std::fclose(out) != 0 || !ok) return fail("cannot extract " + name);
    }
    return 0;
}

int zip(int argc, char** argv) {
    if (argc != 4 && argc != 5) return usage();
    const bool store = argc == 5 && std::strcmp(argv[4], "--store") == 0;
    if (argc == 5 && !store) return usage();
    if (!fs::is_directory(argv[3])) return fail(std::string("not a folder: ") + argv[3]);
    // The archive is built under a temporary name, so an earlier OUT.zip stays in place until the
    // new one is complete.
    const std::string temporary = std::string(argv[2]) + ".tmp";
    zipFile archive = zipOpen64(temporary.c_str(), APPEND_STATUS_CREATE);
    if (!archive) return fail(std::string("cannot write ") + argv[2]);
    bool ok = true;
    for (const auto& [name, path] : folderFiles(argv[3])) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The zeroed info carries no file time, so the dates of the source files do not enter the
        // archive.
        zip_fileinfo info{};
        // The steps depend on each other, and && stops at the first that fails. Method 0 stores
        // the bytes as they are, and the final 1 allows zip64 sizes. Names go in without the
        // leading slash that packs use.
        ok = zipOpenNewFileInZip64(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   store ? 0 : Z_DEFLATED, store ? 0 : Z_DEFAULT_COMPRESSION, 1) == ZIP_OK &&
             zipWriteInFileInZip(archive, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK &&
             zipCloseFileInZip(archive) == ZIP_OK;
        if (!ok) break;
    }
    // Closing writes the archive's directory and frees the handle, so it must happen after a
    // failed entry too.
    if (zipClose(archive, nullptr) != ZIP_OK) ok = false;
    if (!ok || std::rename(temporary.c_str(), argv[2]) != 0) {
        std::remove(temporary.c_str());
        return fail(std::string("cannot write ") + argv[2]);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QX::installToolAssertHandler("qxpack");
    if (argc < 2) return usage();
    const std::string command = argv[1];
    // Exceptions from std::stoul and the filesystem calls end here as an ordinary message with
    // status 1.
    try {
        if (command == "pack") return packFolder(argc, argv);
        if (command == "pack-list") return packList(argc, argv);
        if (command == "list") return list(argc, argv);
        if (command == "extract") return extract(argc, argv);
        if (command == "extract-all") return extractAll(argc, argv);
        if (command == "zip") return zip(argc, argv);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    return usage();
}
