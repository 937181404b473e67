// A settings document of 5,000 fields read through QX::XmlDataReader, against a bare pugixml walk
// that parses the same bytes in place and reads the same attributes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "files/xml_data_reader.h"

namespace {

// Times reading every field of a generated settings document by name, once through
// QX::XmlDataReader and once through pugixml. The document and the list of names are built once
// and shared, so neither is part of the timed work. Each pass opens the document afresh and sums
// the values, which keeps the reads from being optimised away.
constexpr int kFields = 5000;

std::string fieldName(int i) { return "field" + std::to_string(i); }

const std::string& settingsDocument() {
    static const std::string document = [] {
        std::string text = "<?xml version=\"1.0\"?>\n<root><Settings>\n";
        for (int i = 0; i < kFields; ++i) {
            text += '<';
            text += fieldName(i);
            text += " v=\"";
            // Field i holds i * 7, so the last one, field4999, holds 34993.
            text += std::to_string(i * 7);
            text += "\"/>\n";
        }
        text += "</Settings></root>\n";
        return text;
    }();
    return document;
}

const std::vector<std::string>& names() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> out;
        for (int i = 0; i < kFields; ++i) out.push_back(fieldName(i));
        return out;
    }();
    return list;
}

}  // namespace

static void Ours_XmlSettings(benchmark::State& state) {
    const std::string& document = settingsDocument();
    const std::vector<std::string>& fields = names();
    for (auto _ : state) {
        QX::XmlDataReader reader;
        reader.openBuffer(document.data(), document.size(), "settings_xml");
        reader.cursor = reader.cursor.child("Settings");
        int64_t sum = 0;
        for (const std::string& name : fields) {
            // Starts at zero for each field, so a read that stores nothing adds nothing to the
            // sum.
            int32_t value = 0;
            reader.readInt(name, &value);
            sum += value;
        }
        reader.close();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(Ours_XmlSettings);

static void Base_XmlSettings(benchmark::State& state) {
    const std::string& document = settingsDocument();
    const std::vector<std::string>& fields = names();
    std::vector<char> buffer(document.size());
    for (auto _ : state) {
        // Parsing in place writes into the buffer, so each pass needs a fresh copy; the buffer
        // also has to outlive the parsed tree, which points into it.
        buffer.assign(document.begin(), document.end());
        pugi::xml_document parsed;
        parsed.load_buffer_inplace(buffer.data(), buffer.size());
        const pugi::xml_node section = parsed.child("root").child("Settings");
        int64_t sum = 0;
        // child() scans the siblings from the first, so field i costs i + 1 name comparisons. A
        // missing field would yield an empty value and add 0.
        for (const std::string& name : fields)
            sum += std::strtol(section.child(name.c_str()).attribute("v").value(), nullptr, 10);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(Base_XmlSettings);
