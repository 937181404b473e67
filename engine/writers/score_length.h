// The playing time of a tune written in ABC notation: its meter, its tempo and the bars of its first
// voice. The music is rendered to exactly that length, so a tune loops on its bar lines.
#pragma once

#include <string>

namespace OggTool {

struct ScoreLength {
    bool ok = false;
    std::string error;  // what is wrong with the score when not ok
    int bars = 0;       // bars of the first voice
    double barSeconds = 0.0;
    double seconds = 0.0;  // bars × barSeconds
};

// Reads the header fields M: (meter, "C" is 4/4) and Q: (tempo, "1/4=72" or a bare number of
// quarter notes a minute), then counts the bar lines of the first voice. Repeat signs are refused:
// a repeat would make the tune longer than its written bars.
ScoreLength readScoreLength(const std::string& abc);

// The length in frames at the given rate, rounded to the nearest frame.
long long scoreFrames(const ScoreLength& length, long rate);

}  // namespace OggTool
