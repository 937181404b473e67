// Sound effects described in text and synthesised: layers of filtered noise and of tones (with
// pitch glides, vibrato, jitter and inharmonic partials), each under an attack, hold and decay
// envelope, mixed and normalised to a peak.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace OggTool {

struct EffectLayer {
    enum class Source { Noise, Sine, Triangle, Saw, Square };
    Source source = Source::Sine;
    double at = 0.0;  // start, seconds
    double attack = 0.005;
    double hold = 0.0;
    double decay = 0.2;  // seconds to fall 60 dB after the hold
    double gain = 1.0;
    double freq = 440.0;                // tones: the pitch at the start, Hz
    double to = 0.0;                    // tones: the pitch at the end of the decay (0: no glide)
    double vibrato = 0.0;               // Hz of the pitch wobble
    double depth = 0.0;                 // its depth, a fraction of the pitch
    double jitter = 0.0;                // random change of each period, a fraction (creaks, rattles)
    std::vector<double> partials{1.0};  // frequency ratios; higher ones decay faster
    double low = 0.0;                   // high-pass corner, Hz (0: none)
    double high = 0.0;                  // low-pass corner, Hz (0: none)
    double highTo = 0.0;                // the low-pass corner at the end of the decay (0: fixed)
    double pan = 0.0;                   // -1 left .. 1 right
};

struct EffectSpec {
    double length = 0.0;  // seconds
    double peak = 0.5;    // the loudest sample after normalising
    uint32_t seed = 1;
    int channels = 1;
    std::vector<EffectLayer> layers;
};

struct EffectParse {
    bool ok = false;
    std::string error;  // "line N: ..." when not ok
    EffectSpec spec;
};

// Lines "length S", "peak P", "seed N", "channels 1|2" and "layer SOURCE key value ...";
// '#' starts a comment.
EffectParse parseEffect(const std::string& text);

// Interleaved samples, round(length × rate) frames, peak-normalised and faded over the last
// milliseconds so the end never clicks.
std::vector<float> renderEffect(const EffectSpec& spec, long rate);

}  // namespace OggTool
