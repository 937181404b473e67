// Parses and synthesises the shaped sound effects.
#include "writers/sound_effect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

namespace OggTool {

namespace {

// Turns the text of an effect into a spec and the spec into samples. The parser goes line by line:
// a setting is checked and stored at once, a layer line has its remaining words read as key and
// value pairs, and the first error ends the parse. Rendering adds the layers one after another
// into a mix in double precision, then scales it to the peak and fades its end. One noise
// generator serves the whole effect, so adding, removing or reordering layers can change the
// random values later layers get.
bool number(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // The whole word must be a finite number: "0.5s", "inf" and an empty string are all refused.
    return end != text.c_str() && *end == '\0' && std::isfinite(value);
}

bool sourceOf(const std::string& name, EffectLayer::Source& source) {
    static const std::map<std::string, EffectLayer::Source> sources = {{"noise", EffectLayer::Source::Noise},
                                                                       {"sine", EffectLayer::Source::Sine},
                                                                       {"triangle", EffectLayer::Source::Triangle},
                                                                       {"saw", EffectLayer::Source::Saw},
                                                                       {"square", EffectLayer::Source::Square}};
    const auto it = sources.find(name);
    if (it == sources.end()) return false;
    source = it->second;
    return true;
}

// A layer's keys: false with the error set when one is unknown or its value unreadable.
bool readLayer(std::istringstream& words, EffectLayer& layer, std::string& error) {
    std::string key, value;
    // The map points into the layer, so a value that is read lands directly in its field. A new
    // numeric key needs only a field and an entry here.
    std::map<std::string, double*> numbers = {
        {"at", &layer.at},         {"attack", &layer.attack}, {"hold", &layer.hold}, {"decay", &layer.decay},
        {"gain", &layer.gain},     {"freq", &layer.freq},     {"to", &layer.to},     {"vibrato", &layer.vibrato},
        {"depth", &layer.depth},   {"jitter", &layer.jitter}, {"low", &layer.low},   {"high", &layer.high},
        {"highto", &layer.highTo}, {"pan", &layer.pan}};
    while (words >> key) {
        if (!(words >> value)) {
            error = "\"" + key + "\" has no value";
            return false;
        }
        if (key == "partials") {
            // The list replaces the default single partial. It must be one word, as in "1,2.5,4",
            // because words end at spaces.
            layer.partials.clear();
            std::istringstream ratios(value);
            std::string ratio;
            while (std::getline(ratios, ratio, ',')) {
                double r = 0.0;
                // An empty item, as in "1,,2", fails here as well.
                if (!number(ratio, r) || r <= 0.0) {
                    error = "bad partial \"" + ratio + "\"";
                    return false;
                }
                layer.partials.push_back(r);
            }
            if (layer.partials.empty()) {
                error = "no partials";
                return false;
            }
            continue;
        }
        const auto it = numbers.find(key);
        if (it == numbers.end()) {
            error = "unknown key \"" + key + "\"";
            return false;
        }
        if (!number(value, *it->second)) {
            error = "\"" + key + "\" needs a number, not \"" + value + "\"";
            return false;
        }
    }
    // Checked after the last key, so keys may come in any order. The decay must be above 0 because
    // the envelope and the fading of partials divide by it.
    if (layer.attack < 0.0 || layer.hold < 0.0 || layer.decay <= 0.0 || layer.at < 0.0) {
        error = "at, attack and hold must not be negative, decay must be positive";
        return false;
    }
    // The pitch glide divides by freq. Noise never uses it.
    if (layer.source != EffectLayer::Source::Noise && layer.freq <= 0.0) {
        error = "a tone needs a positive freq";
        return false;
    }
    return true;
}

// A small xorshift generator: the same noise on every build.
struct Noise {
    // Must not be 0: the shifts and xors would then give 0 for ever.
    uint32_t state;
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Maps the 32-bit state to the range from just above -1 to just below 1.
        return double(state) / 2147483648.0 - 1.0;
    }
};

double envelope(const EffectLayer& layer, double u) {
    if (u < 0.0) return 0.0;
    // With an attack of 0 this test is never true, so nothing is divided by 0.
    if (u < layer.attack) return u / layer.attack;
    u -= layer.attack;
    if (u < layer.hold) return 1.0;
    // exp(-6.907755) is about 0.001, so the level is 60 dB down after `decay` seconds. It goes on
    // falling after that and is not cut off.
    return std::exp(-6.907755 * (u - layer.hold) / layer.decay);
}

double wave(EffectLayer::Source source, double phase) {
    switch (source) {
        case EffectLayer::Source::Triangle:
            // Phase runs from 0 to 1 over a cycle: the triangle is 1 at phase 0, -1 at 0.5 and
            // back at 1 by the end.
            return 4.0 * std::fabs(phase - 0.5) - 1.0;
        case EffectLayer::Source::Saw:
            return 2.0 * phase - 1.0;
        case EffectLayer::Source::Square:
            return phase < 0.5 ? 1.0 : -1.0;
        default:
            return std::sin(2.0 * M_PI * phase);
    }
}

// One layer, mono, added into `out` from its start.
void renderLayer(const EffectLayer& layer, long rate, Noise& noise, std::vector<double>& out) {
    const double span = layer.attack + layer.hold + layer.decay;
    // A layer that starts at or after the end of the effect adds nothing, as the loop below never
    // runs.
    const size_t first = size_t(std::llround(layer.at * double(rate)));
    std::vector<double> phases(layer.partials.size(), 0.0);
    double periodScale = 1.0;
    double highPass = 0.0, highPassIn = 0.0, low1 = 0.0, low2 = 0.0;
    const double hpCoefficient = layer.low > 0.0 ? std::exp(-2.0 * M_PI * layer.low / double(rate)) : 0.0;
    for (size_t i = first; i < out.size(); ++i) {
        const double u = double(i - first) / double(rate);
        // Reaches 1 at the end of the decay and stays there, so both glides hold their final
        // value.
        const double progress = std::min(u / span, 1.0);
        const double level = envelope(layer, u);
        double value = 0.0;
        if (layer.source == EffectLayer::Source::Noise) {
            value = noise.next();
        } else {
            double pitch = layer.freq;
            // The glide moves by equal ratios in equal times: from 400 to 100 Hz it passes 200 Hz
            // halfway.
            if (layer.to > 0.0) pitch *= std::pow(layer.to / layer.freq, progress);
            if (layer.vibrato > 0.0) pitch *= 1.0 + layer.depth * std::sin(2.0 * M_PI * layer.vibrato * u);
            for (size_t k = 0; k < layer.partials.size(); ++k) {
                const double ratio = layer.partials[k];
                // Higher partials fade sooner, as in struck metal and plucked strings.
                const double fade = k == 0 ? 1.0 : std::exp(-6.907755 * u * (std::sqrt(ratio) - 1.0) / layer.decay);
                // The weight follows the place in the list, not the ratio: the third partial gets
                // 1/3.
                value += wave(layer.source, phases[k]) * fade / double(k + 1);
                // Phase is accumulated step by step, so the wave stays continuous while the pitch
                // changes. At 441 Hz and a rate of 44100 each frame adds 0.01.
                phases[k] += pitch * ratio * periodScale / double(rate);
                if (phases[k] >= 1.0) {
                    // A high partial can advance by more than one cycle in a frame, so all whole
                    // cycles are removed.
                    phases[k] -= std::floor(phases[k]);
                    // Drawn once for each cycle of the first partial and applied to all of them,
                    // which keeps their ratios intact.
                    if (k == 0 && layer.jitter > 0.0) periodScale = 1.0 + layer.jitter * noise.next();
                }
            }
        }
        if (layer.low > 0.0) {  // one-pole high-pass
            highPass = hpCoefficient * (highPass + value - highPassIn);
            highPassIn = value;
            value = highPass;
        }
        if (layer.high > 0.0) {  // two one-pole low-passes, the corner gliding towards highTo
            double corner = layer.high;
            if (layer.highTo > 0.0) corner *= std::pow(layer.highTo / layer.high, progress);
            // Keeps the corner below half the sample rate: at 48000 it stops at 21600 Hz.
            corner = std::min(corner, 0.45 * double(rate));
            const double a = 1.0 - std::exp(-2.0 * M_PI * corner / double(rate));
            low1 += a * (value - low1);
            low2 += a * (low1 - low2);
            value = low2;
        }
        // The envelope is applied after the filters, so it shapes the filtered sound.
        out[i] += value * level * layer.gain;
    }
}

}  // namespace

EffectParse parseEffect(const std::string& text) {
    EffectParse result;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const std::string& why) {
        result.error = "line " + std::to_string(lineNumber) + ": " + why;
        return result;
    };
    while (std::getline(lines, line)) {
        ++lineNumber;
        const size_t comment = line.find('#');
        if (comment != std::string::npos) line.erase(comment);
        std::istringstream words(line);
        std::string key, value;
        if (!(words >> key)) continue;
        // Handled before the settings, because the word after it is a source name and not a
        // number.
        if (key == "layer") {
            std::string source;
            // Every layer starts from the defaults; nothing carries over from the line before.
            EffectLayer layer;
            if (!(words >> source) || !sourceOf(source, layer.source))
                return fail("unknown layer source \"" + source + "\"");
            std::string error;
            if (!readLayer(words, layer, error)) return fail(error);
            result.spec.layers.push_back(layer);
            continue;
        }
        double number_ = 0.0;
        if (!(words >> value) || !number(value, number_)) return fail("\"" + key + "\" needs a number");
        if (key == "length") {
            if (number_ <= 0.0 || number_ > 60.0) return fail("length must lie in 0 .. 60 seconds");
            result.spec.length = number_;
        } else if (key == "peak") {
            if (number_ <= 0.0 || number_ > 1.0) return fail("peak must lie in 0 .. 1");
            result.spec.peak = number_;
        } else if (key == "seed") {
            // Setting the lowest bit keeps the generator's state from being 0. Seeds 4 and 5
            // therefore give the same noise.
            result.spec.seed = uint32_t(number_) | 1u;
        } else if (key == "channels") {
            if (number_ != 1.0 && number_ != 2.0) return fail("channels must be 1 or 2");
            result.spec.channels = int(number_);
        } else {
            return fail("unknown setting \"" + key + "\"");
        }
    }
    // Settings and layers may come in any order, so what is missing is known only here.
    if (result.spec.length <= 0.0 || result.spec.layers.empty()) {
        result.error = result.spec.length <= 0.0 ? "no length" : "no layers";
        return result;
    }
    result.ok = true;
    return result;
}

std::vector<float> renderEffect(const EffectSpec& spec, long rate) {
    const size_t frames = size_t(std::llround(spec.length * double(rate)));
    const size_t channels = size_t(spec.channels);
    std::vector<double> mix(frames * channels, 0.0);
    Noise noise{spec.seed};
    for (const EffectLayer& layer : spec.layers) {
        std::vector<double> mono(frames, 0.0);
        renderLayer(layer, rate, noise, mono);
        // Equal-power panning; mono effects take the layer as it is.
        const double angle = (std::clamp(layer.pan, -1.0, 1.0) + 1.0) * M_PI / 4.0;
        // Pan 0 gives an angle of 45 degrees, where cosine and sine times the root of 2 are both
        // 1. Pan -1 gives about 1.41 on the left and 0 on the right.
        const double gains[2] = {channels == 2 ? std::cos(angle) * M_SQRT2 : 1.0,
                                 channels == 2 ? std::sin(angle) * M_SQRT2 : 1.0};
        for (size_t i = 0; i < frames; ++i)
            for (size_t c = 0; c < channels; ++c) mix[i * channels + c] += mono[i] * gains[c];
    }
    double loudest = 0.0;
    for (double v : mix) loudest = std::max(loudest, std::fabs(v));
    // A silent mix stays silent instead of being divided by 0.
    const double scale = loudest > 0.0 ? spec.peak / loudest : 0.0;
    // The last 10 ms fade to nothing.
    const size_t tail = std::min(frames, size_t(rate / 100));
    std::vector<float> out(mix.size());
    for (size_t i = 0; i < frames; ++i) {
        // At a rate of 44100 the last 441 frames fall from 440/441 to exactly 0. The peak was
        // measured before this fade, so an effect that is loudest in its tail ends up below
        // spec.peak.
        const double fade = i + tail >= frames ? double(frames - 1 - i) / double(std::max<size_t>(tail, 1)) : 1.0;
        for (size_t c = 0; c < channels; ++c) out[i * channels + c] = float(mix[i * channels + c] * scale * fade);
    }
    return out;
}

}  // namespace OggTool
