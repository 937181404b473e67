// Reads meter, tempo and bar lines out of an ABC tune.
#include "writers/score_length.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace OggTool {

namespace {

// Works out how long a tune lasts in one pass over its lines. Field lines set the meter, the tempo
// and the current voice, and a later field replaces an earlier one. Once a K: field has opened the
// body, the other lines are scanned character by character for notes and bar lines, and only the
// voice named first is counted. The length is computed after the last line, so an early return
// leaves ok false and an error set.
std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// "3/4" → 0.75 of a whole note; "C" → 1; "C|" → 1. 0 when unreadable.
double meterOf(const std::string& value) {
    if (value == "C" || value == "C|") return 1.0;
    int num = 0, den = 0;
    // Both numbers must be read and be positive, which also keeps zero out of the division. "6/8"
    // gives 0.75; "6" alone gives 0, which the caller reports as a missing meter.
    if (std::sscanf(value.c_str(), "%d/%d", &num, &den) != 2 || num <= 0 || den <= 0) return 0.0;
    return double(num) / double(den);
}

// Beats a minute and the beat's length in whole notes: "1/4=72", "3/8=40", "72". False when unreadable.
bool tempoOf(const std::string& value, double& beat, double& perMinute) {
    int num = 0, den = 0;
    double bpm = 0.0;
    std::string text = value;
    // A quoted label may come first or last: "Andante" 1/4=72.
    while (true) {
        const size_t open = text.find('"');
        if (open == std::string::npos) break;
        const size_t close = text.find('"', open + 1);
        if (close == std::string::npos) return false;
        // Each pass removes one pair of quotes with its text, so the loop ends when no quote is
        // left.
        text.erase(open, close - open + 1);
    }
    text = trim(text);
    // The outputs are written only on success: "3/8=40" sets beat to 0.375 and perMinute to 40.
    if (std::sscanf(text.c_str(), "%d/%d=%lf", &num, &den, &bpm) == 3 && num > 0 && den > 0 && bpm > 0) {
        beat = double(num) / double(den);
        perMinute = bpm;
        return true;
    }
    // Without the test for '=', a broken "1/4=x" would pass as the bare number 1.
    if (text.find('=') == std::string::npos && std::sscanf(text.c_str(), "%lf", &bpm) == 1 && bpm > 0) {
        beat = 0.25;
        perMinute = bpm;
        return true;
    }
    return false;
}

// The voice a "V:" field or a "[V:...]" names: its first word.
std::string voiceName(const std::string& value) {
    std::istringstream words(value);
    std::string name;
    words >> name;
    return name;
}

}  // namespace

ScoreLength readScoreLength(const std::string& abc) {
    ScoreLength result;
    double meter = 0.0, beat = 0.0, perMinute = 0.0;
    bool inBody = false;
    // Both names start empty, so in a tune without V: fields they are equal and every bar counts.
    std::string firstVoice, voice;
    bool notesSinceBar = false;  // a bar line after another one, or at the start, ends no bar
    std::istringstream lines(abc);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        // Counted before blank lines are skipped, so that errors name the line as it stands in the
        // text.
        ++lineNumber;
        const size_t comment = line.find('%');
        if (comment != std::string::npos) line.erase(comment);
        line = trim(line);
        if (line.empty()) continue;
        // A field line: a letter, a colon, a value.
        if (line.size() >= 2 && line[1] == ':' && std::isalpha(static_cast<unsigned char>(line[0]))) {
            const char field = line[0];
            const std::string value = trim(line.substr(2));
            if (field == 'M') meter = meterOf(value);
            if (field == 'Q' && !tempoOf(value, beat, perMinute)) {
                result.error = "line " + std::to_string(lineNumber) + ": unreadable tempo \"" + value + "\"";
                return result;
            }
            if (field == 'K') inBody = true;
            if (field == 'V') {
                voice = voiceName(value);
                if (firstVoice.empty()) firstVoice = voice;
            }
            continue;
        }
        if (!inBody) continue;
        for (size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '"' || c == '!') {  // an annotation or a decoration
                // Jumping to the closing mark keeps letters and bars inside the text from being
                // taken for music. If it never closes, the rest of the line is dropped.
                const size_t close = line.find(c, i + 1);
                if (close == std::string::npos) break;
                i = close;
            } else if (c == '[' && i + 2 < line.size() && std::isalpha(static_cast<unsigned char>(line[i + 1])) &&
                       line[i + 2] == ':') {  // an inline field
                const size_t close = line.find(']', i);
                if (close == std::string::npos) break;
                if (line[i + 1] == 'V') {
                    // The name starts after "[V:": in "[V:2]" i is 0 and close is 4, so substr(3,
                    // 1) gives "2".
                    voice = voiceName(line.substr(i + 3, close - i - 3));
                    if (firstVoice.empty()) firstVoice = voice;
                }
                i = close;
            } else if (c == '|' || c == ':') {
                size_t end = i;
                bool bar = false, repeat = false;
                // The whole run is taken as one sign, so "||" and "|]" end a single bar.
                while (end < line.size() && (line[end] == '|' || line[end] == ':' || line[end] == ']')) {
                    bar = bar || line[end] == '|';
                    repeat = repeat || line[end] == ':';
                    ++end;
                }
                if (repeat) {
                    result.error =
                        "line " + std::to_string(lineNumber) + ": repeat signs are not supported (write the bars out)";
                    return result;
                }
                // "| C D | E F |" gives 2: the first sign has no notes before it, the other two
                // have. A bar line that opens the next line adds nothing either.
                if (bar && voice == firstVoice && notesSinceBar) {
                    ++result.bars;
                    notesSinceBar = false;
                }
                // The loop's own ++i then lands on the first character after the run.
                i = end - 1;
            } else if (std::strchr("ABCDEFGabcdefgzx", c) && voice == firstVoice) {
                // The rests z and x count too, so a bar of silence is still a bar.
                notesSinceBar = true;
            }
        }
    }
    if (meter <= 0.0) {
        result.error = "no meter (M:) in the header";
        return result;
    }
    if (perMinute <= 0.0) {
        result.error = "no tempo (Q:) in the header";
        return result;
    }
    if (result.bars == 0) {
        result.error = "no bar lines in the first voice";
        return result;
    }
    // Beats in a bar times seconds a beat. For 6/8 at "3/8=40" that is 0.75 / 0.375 = 2 beats of
    // 1.5 s, so 3 s. tempoOf sets beat and perMinute together, so the tempo check above also rules
    // out a beat of 0.
    result.barSeconds = meter / beat * 60.0 / perMinute;
    result.seconds = result.barSeconds * result.bars;
    result.ok = true;
    return result;
}

long long scoreFrames(const ScoreLength& length, long rate) { return std::llround(length.seconds * double(rate)); }

}  // namespace OggTool
