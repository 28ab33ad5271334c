#pragma once
// What the media libraries say while they read a movie (a damaged header, a
// reference that is missing) is for whoever looks into that movie, not for
// the user, who gets the kit's one-line reasons: it goes through the kit and
// is dropped unless asked for. CADRELLE_MEDIA_LOG in the environment asks for
// it in every program of ours: "error", "warning", "info", "verbose" or
// "debug" show the lines of that urgency and above on standard error (any
// other value that is not empty or "0": "warning"). A program may ask on its
// own behalf as well; the more talkative of the two wins.

namespace media_log {

enum class Level { kNone, kErrors, kWarnings, kInfo, kVerbose, kDebug };

// Shows the libraries' lines of this urgency and above on standard error.
void Show(Level level);

// What CADRELLE_MEDIA_LOG asks for; kNone when it is not set.
Level Asked(const char* value);

} // namespace media_log
